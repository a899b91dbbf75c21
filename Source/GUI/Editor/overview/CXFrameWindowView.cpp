/*
 * Draws the visible range of a linked scrolling view as a bar and turns mouse input on it into
 * scrolls and zooms of that view. The range arrives by message from the view, and the scale from
 * the overview. Track counts clicks and starts a drag on the first; StartTracking, HotSpotAction
 * and EndTracking then share the anchor, the move mode and the dragging flag. While a new range is
 * drawn the flag is set and reports from the view are ignored; while the range is moved it stays
 * clear, so the bar follows those reports.
 */
#include "CXFrameWindowView.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>

#include "CMarkerManager.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXWaveformGUI.h"
#include "CXWindow.h"
#include "KeyModifiers.h"
#include "StatusCodes.h"

namespace {

constexpr OSStatus kStatusNotHandled = -9874;

QColor From16(int inRed, int inGreen, int inBlue)
{
    return QColor::fromRgba64(static_cast<quint16>(inRed), static_cast<quint16>(inGreen),
                              static_cast<quint16>(inBlue));
}

// The clamp comes before the cast, since converting a double outside the 32-bit range to an
// unsigned integer is undefined.
std::uint32_t ToFrame(double inFrames)
{
    return static_cast<std::uint32_t>(std::clamp(std::trunc(inFrames), 0.0, 4294967295.0));
}

// Window managers take Alt-drags for themselves, so Ctrl also moves.
constexpr std::uint32_t kMoveModifiers = kModifierAlt | kModifierCtrl;

void ForceFree(CXWaveformGUI* inView, std::uint32_t inFlag)
{
    if (auto* scrolling = dynamic_cast<CXAudioSampleScrollingGUI*>(inView); scrolling != nullptr)
        scrolling->SetForceFreeMarker(inFlag);
}

} // namespace

const QColor CXFrameWindowView::kDefaultForegroundColor = From16(64515, 37995, 0);
const QColor CXFrameWindowView::kDefaultBackgroundColor = From16(48195, 59415, 58650);
const QColor CXFrameWindowView::kDefaultFrameColor = From16(30855, 40545, 39780);

CXFrameWindowView::CXFrameWindowView(QWidget* inParent) : CXControl(inParent)
{
    setCursor(Qt::PointingHandCursor);
}

void CXFrameWindowView::SetScrollingGUI(CXWaveformGUI* inView)
{
    mScrolling = inView;
    if (mScrolling != nullptr)
        mScrolling->AddListener(this);
}

void CXFrameWindowView::SetForegroundColor(const QColor& inColor, bool inRedraw)
{
    mForeground = inColor;
    if (inRedraw)
        update();
}

void CXFrameWindowView::SetBackgroundColor(const QColor& inColor, bool inRedraw)
{
    mBackground = inColor;
    if (inRedraw)
        update();
}

void CXFrameWindowView::SetFrameColor(const QColor& inColor, bool inRedraw)
{
    mFrame = inColor;
    if (inRedraw)
        update();
}

void CXFrameWindowView::AudioFramesPerPixChanged(double inFramesPerPixel, double inImageWidth, bool inRedraw)
{
    mFramesPerPixel = inFramesPerPixel;
    mImageWidth = inImageWidth;
    if (inRedraw)
        update();
}

void CXFrameWindowView::ChangeFrameWindow(double inStart, double inEnd, bool inRedraw)
{
    mStart = inStart;
    mEnd = inEnd;
    if (inRedraw)
        update();
}

// A range being drawn belongs to the drag, so a scroll must not shift it.
void CXFrameWindowView::ScrollFrameWindowBy(double inFrames, bool inRedraw)
{
    if (mDragging)
        return;
    mStart += inFrames;
    mEnd += inFrames;
    if (inRedraw)
        update();
}

OSStatus CXFrameWindowView::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage == CXAudioSampleScrollingGUI::kMsgVisibleFramesChanged && inParam != nullptr && !mDragging) {
        const auto* frames = static_cast<const CXAudioSampleScrollingGUI::VisibleFrames*>(inParam);
        ChangeFrameWindow(frames->first, frames->last, true);
    }
    return kStatusNoErr;
}

void CXFrameWindowView::Draw(QPainter& ioPainter)
{
    ioPainter.save();
    ioPainter.setRenderHint(QPainter::Antialiasing, false);
    const QRect bounds = rect();
    ioPainter.fillRect(bounds, mFrame);
    const QRect inside = bounds.adjusted(1, 1, -1, -1);
    ioPainter.fillRect(inside, mBackground);
    if (mFramesPerPixel > 0.0 && inside.height() > 2) {
        // The bar: a rounded line, its round ends inside the range so that
        // the bar ends where the file ends; a range narrower than 2 pixels
        // still shows as 2 pixels, pushed back inside the file at its end.
        const double lineWidth = inside.height() - 2;
        auto [left, right] = GetBarEnds();
        // A bar from 799.5 to 800 becomes 798 to 800, and one from 0 to 0.5 becomes 0 to 2.
        if (right - left < 2.0) {
            right = std::max(right, 2.0);
            left = right - 2.0;
        }
        const double radius = std::min(lineWidth, right - left) / 2.0;
        const double y = QRectF(inside).center().y();
        ioPainter.setRenderHint(QPainter::Antialiasing, true);
        ioPainter.setPen(Qt::NoPen);
        ioPainter.setBrush(mForeground);
        ioPainter.drawRoundedRect(QRectF(left, y - lineWidth / 2.0, right - left, lineWidth), radius, radius);
    }
    ioPainter.restore();
}

std::pair<double, double> CXFrameWindowView::GetBarEnds() const
{
    if (!(mFramesPerPixel > 0.0))
        return {0.0, 0.0};
    // The two ends may be stored in either order, so they are sorted before they are scaled.
    // Frames 1000 to 5000 at 100 per pixel give 10 to 50.
    const double start = ClampToFile(std::min(mStart, mEnd));
    const double end = ClampToFile(std::max(mStart, mEnd));
    return {start / mFramesPerPixel, end / mFramesPerPixel};
}

void CXFrameWindowView::Track(const QPointF& inPoint, int)
{
    // Clicks are counted within the double-click interval, so that a third
    // click is a triple click.
    const auto now = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
    const bool near = std::fabs(inPoint.x() - mLastClickPoint.x()) <= 4 && std::fabs(inPoint.y() - mLastClickPoint.y()) <= 4;
    const auto interval = static_cast<std::uint64_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // The difference is unsigned: if the clock was set back it wraps to a huge number and the
    // count restarts at 1. A fourth quick click counts as 4 and does nothing below.
    mClicks = now - mLastClickMs <= interval && near ? mClicks + 1 : 1;
    mLastClickMs = now;
    mLastClickPoint = inPoint;
    if (mScrolling == nullptr || !(mFramesPerPixel > 0.0))
        return;
    if (mClicks == 2) {
        mScrolling->DoZoomToNearestMarkers(ToFrame(inPoint.x() * mFramesPerPixel));
        return;
    }
    if (mClicks == 3) {
        mScrolling->DoHFullZoomOut();
        return;
    }
    if (mClicks == 1)
        BeginTracking(inPoint);
}

// Divides by the frames per pixel, so it relies on the check in Track that they are above 0. The
// flag is cleared first, so that the range the view reports while it is centred is still accepted.
OSStatus CXFrameWindowView::StartTracking(const QPointF& inPoint, std::uint32_t inModifiers)
{
    if (mScrolling == nullptr)
        return kErrNilPointer;
    mDragging = false;
    mMoveMode = inModifiers & kMoveModifiers;
    mAnchor = 0.0;
    if (mEnd < mStart)
        mEnd = mStart;
    // Kept so that EndTracking can put the bar back if the drawn range turns out empty.
    mShownStart = mStart;
    mShownEnd = mEnd;
    const double f = mFramesPerPixel;
    const double s = mStart / f;
    const double e = mEnd / f + 1.0;
    ForceFree(mScrolling, 1);
    if ((inModifiers & kModifierShift) == 0) {
        mAnchor = inPoint.x();
        // The range is centred by scrolling to half its width left of the click. At 100 frames per
        // pixel, 1000 to 5000 spans pixels 10 to 51, so a click at 100 scrolls to (100 - 20.5) *
        // 100 = 7950.
        mScrolling->ScrollToByAudioFrame(std::max(0.0, (inPoint.x() - (e - s) / 2.0) * f), true);
        // The view has told the range it shows now.
        mShownStart = mStart;
        mShownEnd = mEnd;
    } else {
        const double x = std::clamp(inPoint.x(), 0.0, static_cast<double>(width()));
        // The anchor is the end that stays, in pixels. With the range at pixels 10 to 51 the
        // middle is 30.5: a click at 20 moves the start to frame 2000 and anchors at 51.
        if (x < s + (e - s) / 2.0) {
            mStart = ClampToFile(x * f);
            mAnchor = e;
        } else {
            mEnd = ClampToFile(x * f);
            mAnchor = s;
        }
        // Widens an empty range to one pixel's worth of frames. At the very end of the file the
        // clamp can still leave it empty, which EndTracking handles.
        if (mStart == mEnd)
            mEnd = ClampToFile(mStart + f);
        update();
    }
    if (mMoveMode == 0) {
        // Set after the scroll above, because from here on the view's reports no longer change the
        // range.
        mDragging = true;
        setCursor(Qt::IBeamCursor);
    }
    return kStatusNoErr;
}

OSStatus CXFrameWindowView::HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool, std::uint32_t)
{
    if (mScrolling == nullptr)
        return kErrNilPointer;
    const double right = width();
    const double c = std::clamp(inPoint.x(), 0.0, right);
    const double p = std::clamp(inPrevious.x(), 0.0, right);
    // Both positions are clamped first, so movement outside the strip counts as none.
    if (c == p)
        return kStatusNoErr;
    const double f = mFramesPerPixel;
    if (mMoveMode != 0) {
        // Moves by the distance since the previous point: 3 pixels at 100 frames per pixel take a
        // start of 1000 to 1300. mStart is left alone here; the view's report updates it.
        mScrolling->ScrollToByAudioFrame(std::max(0.0, (c - p) * f + mStart), true);
        return kStatusNoErr;
    }
    // Taking the smaller and larger of anchor and pointer lets the drag cross the anchor without
    // turning the range round.
    mStart = ClampToFile(std::min(mAnchor, c) * f);
    mEnd = ClampToFile(std::max(mAnchor, c) * f);
    if (mStart == mEnd)
        mEnd = ClampToFile(mStart + f);
    update();
    return kStatusNoErr;
}

OSStatus CXFrameWindowView::EndTracking(std::int16_t, std::int16_t, std::uint32_t inModifiers)
{
    if (mScrolling == nullptr)
        return kErrNilPointer;
    // Read before the mode is cleared. The flag is cleared before the zoom, so that a range the
    // view reports during it is accepted.
    const bool rangeDrag = mMoveMode == 0;
    mMoveMode = 0;
    mDragging = false;
    if (rangeDrag) {
        const std::uint32_t first = ToFrame(mStart);
        const std::uint32_t last = ToFrame(mEnd);
        // A range drawn wholly past the end is empty: there is nothing to
        // zoom to, and the bar shows the view's range again.
        if (last > first)
            mScrolling->DoZoomFromTo(first, last);
        else
            ChangeFrameWindow(mShownStart, mShownEnd, true);
    }
    ForceFree(mScrolling, 0);
    ChooseCursor(inModifiers);
    return kStatusNoErr;
}

OSStatus CXFrameWindowView::AdjustMouse()
{
    ChooseCursor(CXWindow::ModifierBits(QGuiApplication::queryKeyboardModifiers()));
    return kStatusNoErr;
}

void CXFrameWindowView::ChooseCursor(std::uint32_t inModifiers)
{
    setCursor((inModifiers & kMoveModifiers) != 0 ? Qt::OpenHandCursor : Qt::PointingHandCursor);
}

double CXFrameWindowView::ClampToFile(double inFrame) const
{
    // The strip may reach beyond the end of what it shows (its scale is
    // rounded up), and then only the bound file or PlayList knows its
    // length; one of no frames leaves no range at all. Without one the
    // strip's width stands for the length.
    double length = mImageWidth * mFramesPerPixel;
    bool known = length > 0.0;
    if (mScrolling != nullptr)
        if (auto* frames = dynamic_cast<CMarkerManager*>(mScrolling->GetManager()); frames != nullptr) {
            // 441000 frames in 800 pixels are shown at 640 per pixel, so the strip spans 512000
            // frames; frame 450000 is pulled back to 441000.
            length = static_cast<double>(frames->GetNumOfFrames());
            known = true;
        }
    return known ? std::clamp(inFrame, 0.0, length) : std::max(inFrame, 0.0);
}

OSStatus CXFrameWindowView::HandleMouseWheelMoved(int inAxis, int inDelta)
{
    if (mScrolling == nullptr)
        return kStatusNotHandled;
    if (inAxis == 0) {
        mScrolling->ScrollBy(10LL * inDelta, 0, true);
    } else if (inDelta > 0) {
        // Just the sign of a vertical turn counts: one event zooms by one step of 2, however large
        // its delta.
        mScrolling->DoHZoomIn(2);
    } else if (inDelta < 0) {
        mScrolling->DoHZoomOut(2);
    }
    return kStatusNotHandled;
}

void CXFrameWindowView::wheelEvent(QWheelEvent* inEvent)
{
    const QPoint delta = inEvent->angleDelta();
    // A usual wheel notch reports 120, so 240 counts as two steps. Smaller deltas, as from a
    // touchpad, would divide to 0 and are raised to one step in their direction.
    if (delta.x() != 0)
        HandleMouseWheelMoved(0, delta.x() / 120 != 0 ? delta.x() / 120 : (delta.x() > 0 ? 1 : -1));
    if (delta.y() != 0)
        HandleMouseWheelMoved(1, delta.y());
    // Leaves the event unaccepted, so Qt offers it to the parent widget too.
    inEvent->ignore();
}
