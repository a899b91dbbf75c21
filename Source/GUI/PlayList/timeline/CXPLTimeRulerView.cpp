/*
 * Draws the CD pauses, the cycle range and the marker heads on the PlayList's time ruler, and lets
 * the mouse change the range or drag a head. A press chooses mMode, and the move and release
 * handlers follow that mode until the release clears it. For a cycle gesture DoSingleClick sets
 * the anchor and range, DragTo moves the free end, and EndClick decides whether the play position
 * must follow. The ruler holds a reference to its PlayList, while the marker heads come from the
 * track view.
 */
#include "CXPLTimeRulerView.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "CAppError.h"
#include "CAudioMarker.h"
#include "CPlayList.h"
#include "CTransportUser.h"
#include "CXWindow.h"
#include "PlayListLaneMessages.h"
#include "StatusCodes.h"

CXPLTimeRulerView::CXPLTimeRulerView(QWidget* inParent)
    : CXTimeRulerView(inParent)
{
    // Without tracking, Qt reports moves only while a button is down, and the cursor would not be
    // adjusted during hovering.
    setMouseTracking(true);
}

CXPLTimeRulerView::~CXPLTimeRulerView()
{
    if (mPlayList != nullptr)
        mPlayList->Release(nullptr);
}

OSStatus CXPLTimeRulerView::Initialize(CXWaveformGUI* inView, CPlayList* inPlayList)
{
    if (const OSStatus status = CXRulerView::Initialize(inView); status != 0) {
        DoErrorDebug("ERROR into CXPLTimeRulerView::Initialize()", status);
        return status;
    }
    // The new PlayList is retained before the old one is released, so passing the same one again
    // cannot drop its last reference in between.
    if (inPlayList != nullptr)
        inPlayList->AddRef(nullptr);
    if (mPlayList != nullptr)
        mPlayList->Release(nullptr);
    mPlayList = inPlayList;
    update();
    return 0;
}

CXPlayListWaveformGUI* CXPLTimeRulerView::TrackView() const
{
    // Null when there is no view or it is of another class; callers have to test for it.
    return dynamic_cast<CXPlayListWaveformGUI*>(GetWaveformView());
}

std::uint32_t CXPLTimeRulerView::FrameAt(double inX) const
{
    // Clamped before the cast, because converting a double outside the 32-bit range is undefined.
    // Places before the first frame give 0.
    return static_cast<std::uint32_t>(std::clamp(std::trunc(XCoordToSampleFrame(inX)), 0.0, 4294967295.0));
}

// ---- Drawing ------------------------------------------------------------------------------------

void CXPLTimeRulerView::DrawBackPlane(QPainter& ioPainter, const QRect& inRect)
{
    ioPainter.save();
    FillBackground(ioPainter, inRect);
    const CXWaveformGUI* view = GetWaveformView();
    if (view == nullptr || mPlayList == nullptr || view->GetAudioFramesPerPix() <= 0) {
        ioPainter.restore();
        return;
    }
    const double grey = 10200.0 / 65535.0;
    const QColor pauseColour = QColor::fromRgbF(static_cast<float>(grey), static_cast<float>(grey), static_cast<float>(grey), 0.25f);
    const std::int64_t right = static_cast<std::int64_t>(inRect.left()) + inRect.width();
    const std::uint32_t total = mPlayList->GetTotalLength();
    if (mPlayList->GetCDTracksCount() > 0) {
        // Walk the boundaries of the pauses from the left edge; boundaries
        // that share a pixel column are passed over, not the end of the walk.
        std::int64_t x0 = inRect.left();
        std::uint64_t f = FrameAt(static_cast<double>(x0));
        while (f < total) {
            // Preset to the end of the PlayList, so the walk stops there if no boundary is
            // reported.
            std::uint32_t next = total;
            const bool inPause = mPlayList->IsItOnCDTrackPause(static_cast<std::uint32_t>(f), &next);
            // The walk must advance by at least one frame each time, or it would never end. As f
            // is below total, f + 1 still fits in 32 bits.
            if (next <= f)
                next = static_cast<std::uint32_t>(f + 1);
            const auto xN = static_cast<std::int64_t>(std::trunc(SampleFrameToXCoord(next)));
            // Suppose frame 0 is at x 0 and a pixel holds 100 frames. A pause ending at frame 250
            // fills columns 0 and 1, and x0 becomes 2. A boundary at frame 270 falls in column 2
            // again, so nothing is drawn, but f still moves on.
            if (xN > x0) {
                if (inPause)
                    ioPainter.fillRect(QRect(static_cast<int>(x0), kPauseTop, static_cast<int>(std::min(xN, right + 1) - x0),
                                             kPauseHeight),
                                       pauseColour);
                x0 = xN;
            }
            if (xN >= right || next >= total)
                break;
            f = next;
        }
    }
    std::uint32_t cs = 0;
    std::uint32_t ce = 0;
    if (mPlayList->GetCycle(&cs, &ce) != 0 && cs < ce) {
        const std::uint32_t f0 = FrameAt(inRect.left());
        const std::uint32_t f1 = FrameAt(static_cast<double>(right));
        // Only a range that touches the painted stretch is drawn, with its ends cut to the
        // rectangle. If the stretch covers frames 1000 to 5000 and the range is 3000 to 9000, the
        // bar runs from the column of 3000 to the right edge.
        if (f1 >= cs && f0 <= ce) {
            const auto x0 = f0 < cs ? static_cast<std::int64_t>(std::trunc(SampleFrameToXCoord(cs))) : inRect.left();
            const auto x1 = ce < f1 ? static_cast<std::int64_t>(std::trunc(SampleFrameToXCoord(ce))) : right;
            const double c = 25500.0 / 65535.0;
            if (x0 < x1)
                ioPainter.fillRect(QRect(static_cast<int>(x0), kCycleTop, static_cast<int>(x1 - x0), kCycleHeight),
                                   QColor::fromRgbF(static_cast<float>(c), static_cast<float>(c), static_cast<float>(c), 1.0f));
        }
    }
    ioPainter.restore();
}

// The left edge of a marker's head, used for both painting and hit testing so that the two agree.
// A playback head is centred on its frame's pixel, a CD index head starts there, and other heads
// have their last column there: at pixel 100, a head w wide starts at 101 - w.
double CXPLTimeRulerView::HeadLeft(const CXPlayListWaveformGUI::MarkerInfo& inMarker) const
{
    const double x = std::floor(SampleFrameToXCoord(inMarker.frame));
    switch (inMarker.type) {
    case kMarkerPlayback:
        return x - kPlaybackHeadWidth / 2;
    case kMarkerCDIndex:
        return x;
    default:
        return x - kCDHeadWidth + 1;
    }
}

void CXPLTimeRulerView::paintEvent(QPaintEvent* inEvent)
{
    // The base ruler paints first, so that the heads lie on top of it.
    CXTimeRulerView::paintEvent(inEvent);
    const CXPlayListWaveformGUI* view = TrackView();
    if (view == nullptr)
        return;
    QPainter painter(this);
    for (const auto& marker : view->GetMarkers()) {
        if (!marker.shown)
            continue;
        const double left = HeadLeft(marker);
        const int w = marker.type == kMarkerPlayback ? kPlaybackHeadWidth : kCDHeadWidth;
        const QColor colour = marker.type == kMarkerPlayback ? QColor(0xFF, 0xFF, 0xFF)
                              : marker.type == kMarkerCDIndex ? QColor(0x40, 0xC0, 0xFF)
                                                              : QColor(0xFF, 0xB0, 0x40);
        painter.fillRect(QRectF(left, height() - 12, w, 12), colour);
    }
}

// The index of the shown head under inX, or -1. Where heads overlap, a playback head gives way to
// a later one, while the first head of another type is kept. The index counts in GetMarkers,
// hidden markers included, and holds only as long as that list is unchanged.
int CXPLTimeRulerView::HeadAt(double inX) const
{
    const CXPlayListWaveformGUI* view = TrackView();
    if (view == nullptr)
        return -1;
    const auto markers = view->GetMarkers();
    int found = -1;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (!markers[i].shown)
            continue;
        const double left = HeadLeft(markers[i]);
        const int w = markers[i].type == kMarkerPlayback ? kPlaybackHeadWidth : kCDHeadWidth;
        if (inX >= left && inX < left + w && (found < 0 || markers[static_cast<std::size_t>(found)].type == kMarkerPlayback))
            found = static_cast<int>(i);
    }
    return found;
}

// ---- Cycle range --------------------------------------------------------------------------------

OSStatus CXPLTimeRulerView::DoSingleClick(std::uint32_t inFrame, bool inShift)
{
    if (mPlayList == nullptr || GetWaveformView() == nullptr) {
        DoErrorDebug("ERROR into CXPLTimeRulerView::DoSingleClick()", kStatusNilPointer);
        return kStatusNilPointer;
    }
    const std::uint32_t f = inFrame;
    std::uint32_t s = 0;
    std::uint32_t e = 0;
    // Without a cycle mode there is no range, whatever the bounds say.
    if (mPlayList->GetCycle(&s, &e) == 0)
        s = e = 0;
    std::uint32_t first = f;
    std::uint32_t second = f;
    std::uint32_t anchor = f;
    // Shift moves the nearer end of the range and anchors the other. With a range of 1000 to 5000,
    // a click at 2000 gives 2000 to 5000 with the anchor at 5000, and one at 4000 gives 1000 to
    // 4000 with the anchor at 1000. At the exact middle the start moves.
    if (inShift) {
        if (e > s) {
            if (f < s) {
                first = f, second = e, anchor = e;
            } else if (f > e) {
                first = s, second = f, anchor = s;
            } else if (f - s > e - f) {
                first = s, second = f, anchor = s;
            } else {
                first = f, second = e, anchor = e;
            }
        } else {
            // With no range to extend, the new one spans from the play position to the click.
            const std::uint32_t p = mPlayList->GetCurrentRelativePosition();
            first = std::min(p, f), second = std::max(p, f), anchor = p;
        }
    }
    if (const OSStatus status = mPlayList->SetCycleMode(3, first, second); status != 0) {
        DoErrorDebug("ERROR into CXPLTimeRulerView::DoSingleClick()", status);
        return status;
    }
    // A plain click gives an empty range and moves the play position at once. After a Shift-click
    // that made a range, EndClick decides about the position.
    if (first == second) {
        std::uint32_t frame = first;
        mPlayList->DoCommand(kTransportCmdGoTo, &frame);
    }
    mPlayList->DoCommand(kTransportCmdMarkStartPosition, nullptr);
    // The gesture's state is stored only after the range was accepted; mLastFrame is the clicked
    // frame, which may differ from the anchor after a Shift-click.
    mAnchor = anchor;
    mFirst = first;
    mSecond = second;
    mLastFrame = f;
    mMoved = false;
    update();
    return 0;
}

OSStatus CXPLTimeRulerView::DragTo(double inX)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    const std::uint32_t f = FrameAt(std::max(inX, 0.0));
    // The anchor goes first even when the drag runs to the left, so the bounds may be in
    // descending order. EndClick sorts them for its own test.
    if (const OSStatus status = mPlayList->SetCycleMode(3, mAnchor, f); status != 0) {
        DoErrorDebug("ERROR into CXPLTimeRulerView::DoSingleClick()", status);
        return status;
    }
    mFirst = mAnchor;
    mSecond = f;
    mLastFrame = f;
    mMoved = true;
    update();
    return 0;
}

OSStatus CXPLTimeRulerView::EndClick()
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // Equal frames mean a plain click, whose position is already set, or a drag that came back to
    // its anchor. Otherwise the position moves if it lies outside the range. After a drag from
    // 1000 to 4000, position 2000 stays and 9000 goes to 1000; a drag from 4000 back to 1000 goes
    // to 4000 in either case.
    if (mLastFrame != mAnchor) {
        const std::uint32_t a = mMoved ? std::min(mAnchor, mLastFrame) : mFirst;
        const std::uint32_t b = mMoved ? std::max(mAnchor, mLastFrame) : mSecond;
        // A drag to the left brings the position to the anchor.
        const std::uint32_t target = mMoved ? mAnchor : a;
        const std::uint32_t p = mPlayList->GetCurrentRelativePosition();
        if (p < a || p > b || (mMoved && mLastFrame < mAnchor)) {
            std::uint32_t frame = target;
            mPlayList->DoCommand(kTransportCmdGoTo, &frame);
        }
    }
    update();
    return 0;
}

OSStatus CXPLTimeRulerView::DoDoubleClick(std::uint32_t inFrame)
{
    if (mPlayList == nullptr) {
        DoErrorDebug("ERROR into CXPLTimeRulerView::DoDoubleClick()", kStatusNilPointer);
        return kStatusNilPointer;
    }
    // The CD track under the mouse becomes the range; nothing outside every track.
    if (const std::int32_t index = mPlayList->GetCDTrackIndexAt(inFrame); index > 0)
        mPlayList->DoSetPlaybackCycleOnCDTrack(mPlayList->CDIndexToCDTrackID(index), false);
    // The position goes to the clicked frame itself, not to the start of the track that became the
    // range.
    std::uint32_t frame = inFrame;
    mPlayList->DoCommand(kTransportCmdGoTo, &frame);
    mPlayList->DoCommand(kTransportCmdMarkStartPosition, nullptr);
    update();
    return 0;
}

// ---- Mouse --------------------------------------------------------------------------------------

OSStatus CXPLTimeRulerView::AdjustMouse()
{
    if (QGuiApplication::keyboardModifiers() & Qt::MetaModifier)
        return CXTimeRulerView::AdjustMouse();
    setCursor(ResourceCursor(kCursorID, Qt::IBeamCursor));
    return 0;
}

void CXPLTimeRulerView::mousePressEvent(QMouseEvent* inEvent)
{
    inEvent->accept();
    if (inEvent->button() != Qt::LeftButton)
        return;
    const std::uint32_t modifiers = CXWindow::ModifierBits(inEvent->modifiers());
    const double x = inEvent->position().x();
    mLastX = x;
    // The whole gesture belongs to the base ruler: kBase makes the moves and the release go there
    // as well.
    if ((modifiers & pllane::kControlKey) != 0) {
        mMode = Mode::kBase;
        CXTimeRulerView::mousePressEvent(inEvent);
        return;
    }
    // Heads are tested before the range, so pressing on one leaves the cycle untouched.
    if (const int head = HeadAt(x); head >= 0 && TrackView() != nullptr) {
        CXPlayListWaveformGUI* view = TrackView();
        mMode = Mode::kHead;
        view->StartMarkerDrag(view->GetMarkers()[static_cast<std::size_t>(head)], modifiers, x);
        return;
    }
    // A refused click leaves no mode, so later moves cannot drag from the anchor of an earlier
    // gesture.
    mMode = DoSingleClick(FrameAt(x), (modifiers & pllane::kShiftKey) != 0) == 0 ? Mode::kCycle : Mode::kNone;
}

void CXPLTimeRulerView::mouseDoubleClickEvent(QMouseEvent* inEvent)
{
    inEvent->accept();
    if (inEvent->button() != Qt::LeftButton)
        return;
    const double x = inEvent->position().x();
    if ((CXWindow::ModifierBits(inEvent->modifiers()) & pllane::kControlKey) != 0)
        return;
    if (const int head = HeadAt(x); head >= 0 && TrackView() != nullptr) {
        CXPlayListWaveformGUI* view = TrackView();
        const auto marker = view->GetMarkers()[static_cast<std::size_t>(head)];
        // A double click on a playback head does nothing more, but it is still kept from reaching
        // the range.
        if (marker.type != kMarkerPlayback) {
            pllane::RegionRecord record{marker.id};
            view->ListenToMessageFromController(pllane::kCDHeadDoubleClicked, &record);
        }
        mMode = Mode::kNone;
        return;
    }
    // Qt sends another release after a double click; without a mode that release does nothing.
    mMode = Mode::kNone;
    DoDoubleClick(FrameAt(x));
}

void CXPLTimeRulerView::mouseMoveEvent(QMouseEvent* inEvent)
{
    const double x = inEvent->position().x();
    if (!(inEvent->buttons() & Qt::LeftButton)) {
        AdjustMouse();
        return;
    }
    switch (mMode) {
    case Mode::kBase:
        CXTimeRulerView::mouseMoveEvent(inEvent);
        break;
    case Mode::kHead:
        if (TrackView() != nullptr)
            TrackView()->MoveMarkerTo(x);
        break;
    case Mode::kCycle:
        // Purely vertical movement is no drag. It leaves mMoved false, so EndClick still treats
        // the gesture as a click.
        if (x != mLastX)
            DragTo(x);
        break;
    default:
        break;
    }
    mLastX = x;
}

void CXPLTimeRulerView::mouseReleaseEvent(QMouseEvent* inEvent)
{
    const Mode mode = mMode;
    // Cleared before the handlers run, so an event arriving during them finds no gesture under
    // way.
    mMode = Mode::kNone;
    switch (mode) {
    case Mode::kBase:
        CXTimeRulerView::mouseReleaseEvent(inEvent);
        break;
    case Mode::kHead:
        if (TrackView() != nullptr)
            TrackView()->EndMarkerDrag();
        break;
    case Mode::kCycle:
        EndClick();
        break;
    default:
        break;
    }
}
