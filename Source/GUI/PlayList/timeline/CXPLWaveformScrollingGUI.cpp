/*
 * Keeps zoom, scroll position and frame window in step for the scrolling track view. A zoom from a
 * button, the menu or the wheel is not carried out directly: it goes to the PlayList as a command
 * and is done when it comes back through ListenFromManager. Zooming by a factor stores the new
 * scale first, sizes the image and lanes by it, and only then scrolls, because the scroll target
 * is counted in pixels of the new scale. Playback updates use the same scroll path, held back by
 * mForceFree and mScrolling.
 */
#include "CXPLWaveformScrollingGUI.h"

#include <algorithm>
#include <cmath>

#include <QWheelEvent>

#include "CAppError.h"
#include "CAudioSelection.h"
#include "CPlayListRegionPrms.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXFrameWindowView.h"
#include "StatusCodes.h"

namespace {
// Value messages of the zoom buttons and menu, and their PlayList commands.
struct ZoomMessage {
    std::int32_t message;
    std::int32_t command;
};
// Messages without a row here, such as 1105 to 1109, are left to the base class by
// ListenToMessageFromController.
constexpr ZoomMessage kZoomMessages[] = {
    {1103, CXPLWaveformScrollingGUI::kCmdZoomIn},      {1104, CXPLWaveformScrollingGUI::kCmdZoomOut},
    {1110, CXPLWaveformScrollingGUI::kCmdVZoomIn},     {1111, CXPLWaveformScrollingGUI::kCmdVZoomOut},
    {1112, CXPLWaveformScrollingGUI::kCmdFullZoomIn},  {1113, CXPLWaveformScrollingGUI::kCmdFullZoomOut},
    {1114, CXPLWaveformScrollingGUI::kCmdVFullZoomOut}, {1115, CXPLWaveformScrollingGUI::kCmdHVFullZoomOut},
};
} // namespace

CXPLWaveformScrollingGUI::CXPLWaveformScrollingGUI(QWidget* inParent)
    : CXPlayListWaveformGUI(inParent)
{
}

std::uint32_t CXPLWaveformScrollingGUI::GetFollowMode()
{
    return CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode();
}

// Returns the value it replaces, so that a caller can put it back afterwards.
std::uint32_t CXPLWaveformScrollingGUI::SetForceFreeMarker(std::uint32_t inValue)
{
    const std::uint32_t previous = mForceFree;
    mForceFree = inValue;
    return previous;
}

bool CXPLWaveformScrollingGUI::Follows() const
{
    return GetFollowMode() != 0 && mForceFree == 0;
}

// ---- Zoom ---------------------------------------------------------------------------------------

OSStatus CXPLWaveformScrollingGUI::SetAudioFramesPerPix(std::int32_t inFramesPerPixel, bool)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    if (inFramesPerPixel <= 0)
        return kStatusBadArgument;
    // Compared before rounding: asking for the zoom in force does nothing, while another value is
    // rounded and laid out even if it ends at the same zoom.
    if (inFramesPerPixel == GetAudioFramesPerPix())
        return 0;
    StoreFramesPerPixel(RoundFramesPerPixel(inFramesPerPixel));
    // The zoom is read back because rounding may have changed it. The image width is rounded up so
    // that the last frames keep a column: 1000 frames at 128 give (1000 + 127) / 128 = 8 pixels.
    const std::int64_t fpp = GetAudioFramesPerPix();
    const std::int64_t total = mPlayList->GetTotalLength();
    ResizeImageTo((total + fpp - 1) / fpp, height(), true);
    UpdateTrackWaveformGUIList();
    // The visible stretch changed even where the view does not scroll.
    UpdateFrameWindowView(true);
    RedrawRuler();
    update();
    return 0;
}

OSStatus CXPLWaveformScrollingGUI::RefreshWaveformLength(bool inRedraw)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    const std::int64_t total = mPlayList->GetTotalLength();
    // Zoom 0 marks an empty PlayList. The first refresh after a region arrives finds it and takes
    // the next branch, which zooms to the whole length and scrolls to the start. Later refreshes
    // keep the zoom and only size the image.
    if (total == 0) {
        StoreFramesPerPixel(0);
        ResizeImageTo(0, height(), inRedraw);
    } else if (GetAudioFramesPerPix() <= 0) {
        ResizeImageTo(0, height(), false);
        DoZoomFromTo(0, static_cast<std::uint32_t>(total));
        ScrollToByAudioFrame(0.0, true);
    } else {
        const std::int64_t fpp = GetAudioFramesPerPix();
        ResizeImageTo((total + fpp - 1) / fpp, height(), inRedraw);
    }
    UpdateTrackWaveformGUIList();
    UpdateFrameWindowView(false);
    RedrawRuler();
    if (inRedraw)
        update();
    return 0;
}

// Must run after the new zoom is stored, since it counts in image pixels, and needs a PlayList
// while following; both callers see to that. With a width of 801 half is 400: a frame at image x
// 1000 gives 600, one at 300 gives 0. While following, inFrame plays no part.
std::int64_t CXPLWaveformScrollingGUI::ZoomTargetX(std::uint32_t inFrame) const
{
    const double half = std::floor(width() * 0.5);
    if (!Follows())
        return static_cast<std::int64_t>(std::max(0.0, std::trunc(SampleFrameToImage(inFrame)) - half));
    const double p = std::trunc(SampleFrameToImage(mPlayList->GetCurrentRelativePosition()));
    return p >= half ? static_cast<std::int64_t>(p - half) : 0;
}

OSStatus CXPLWaveformScrollingGUI::DoHZoomIn(std::uint32_t inFactor, std::uint32_t inFrame)
{
    if (inFactor == 0) {
        DoErrorDebug("CXPLWaveformScrollingGUI::DoHZoomIn FAILED", kStatusGeneralFailure);
        return kStatusAssertion;
    }
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // The factor is capped so that the cast cannot turn negative, and the result stays at 1 or
    // more: 1024 by 2 gives 512, 1 by 2 gives 0 and so 1. In the last case the zoom stays, but the
    // scroll below still runs.
    const std::int32_t next = std::max<std::int32_t>(1, GetAudioFramesPerPix() / static_cast<std::int32_t>(std::min<std::uint32_t>(inFactor, 0x7FFFFFFF)));
    if (const OSStatus status = SetAudioFramesPerPix(next, true); status != 0)
        return status;
    ScrollTo(ZoomTargetX(inFrame), std::int64_t{0}, true);
    return 0;
}

OSStatus CXPLWaveformScrollingGUI::DoHZoomOut(std::uint32_t inFactor)
{
    if (inFactor == 0) {
        DoErrorDebug("CXPLWaveformScrollingGUI::DoHZoomOut FAILED", kStatusGeneralFailure);
        return kStatusAssertion;
    }
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // An image no wider than the view is already visible from end to end, so zooming out stops
    // here.
    if (GetImageWidth() <= width())
        return 0;
    // The frame at the visible centre stays there.
    const std::uint32_t centre = GetVisibleCentreFrame();
    // The product is taken in 64 bits, then capped at the largest multiple of 128 that a signed
    // 32-bit value holds.
    const std::int64_t next = std::min<std::int64_t>(static_cast<std::int64_t>(GetAudioFramesPerPix()) * inFactor, 0x7FFFFF80);
    if (const OSStatus status = SetAudioFramesPerPix(static_cast<std::int32_t>(next), true); status != 0)
        return status;
    ScrollTo(ZoomTargetX(centre), std::int64_t{0}, true);
    return 0;
}

OSStatus CXPLWaveformScrollingGUI::DoHFullZoomOut()
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    const std::uint32_t total = mPlayList->GetTotalLength();
    return total > 0 ? DoZoomFromTo(0, total) : 0;
}

OSStatus CXPLWaveformScrollingGUI::DoZoomToSelectedRegions()
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // Without a selection the whole length is taken. Otherwise the range runs from the start of
    // the first counted region to the end of the last, the counter starting at 1, and takes in
    // what lies between them. A range without frames changes nothing.
    std::uint32_t first = 0;
    std::uint32_t end = mPlayList->GetNumOfFrames();
    if (const std::uint32_t count = mPlayList->GetSelectedRegionCount(); count > 0) {
        const CPlayListRegionPrms* a = mPlayList->GetSelectedRegionPrmsByCounter(1);
        const CPlayListRegionPrms* b = mPlayList->GetSelectedRegionPrmsByCounter(count);
        if (a == nullptr || b == nullptr)
            return kStatusNilPointer;
        first = a->GetTrackStart();
        end = b->GetTrackEnd();
    }
    return end > first ? DoZoomFromTo(first, end) : 0;
}

void CXPLWaveformScrollingGUI::SendZoomCommand(std::int32_t inCommand)
{
    if (mPlayList != nullptr)
        mPlayList->DoCommand(inCommand, nullptr);
}

void CXPLWaveformScrollingGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kCmdZoomIn:
        DoHZoomIn(2);
        return;
    case kCmdZoomOut:
        DoHZoomOut(2);
        return;
    case kCmdFullZoomIn:
        DoHFullZoomIn(0);
        return;
    case kCmdFullZoomOut:
        DoHFullZoomOut();
        return;
    case kCmdZoomToRange:
        if (inParam != nullptr) {
            const auto* selection = static_cast<const CAudioSelection*>(inParam);
            if (selection->GetEnd() > selection->GetStart())
                DoZoomFromTo(selection->GetStart(), selection->GetEnd());
        }
        return;
    case kCmdVZoomIn:
        DoVZoomIn(2);
        return;
    case kCmdVZoomOut:
        DoVZoomOut(2);
        return;
    case kCmdVFullZoomOut:
        DoVFullZoomOut();
        return;
    case kCmdHVFullZoomOut:
        DoHVFullZoomOut();
        return;
    case kCmdScrollToFrame:
        if (inParam != nullptr)
            ScrollToByAudioFrame(*static_cast<const std::uint32_t*>(inParam), true);
        return;
    default:
        CXPlayListWaveformGUI::ListenFromManager(inMessage, inParam);
        return;
    }
}

OSStatus CXPLWaveformScrollingGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    for (const ZoomMessage& zoom : kZoomMessages) {
        if (zoom.message == inMessage) {
            SendZoomCommand(zoom.command);
            return 0;
        }
    }
    return CXPlayListWaveformGUI::ListenToMessageFromController(inMessage, inParam);
}

// ---- Following and scrolling --------------------------------------------------------------------

void CXPLWaveformScrollingGUI::UpdatePlaybackPosition(std::uint32_t inFrame)
{
    const double pi = std::trunc(SampleFrameToImage(inFrame));
    const double previous = mPlaybackImageX;
    // Stored even when nothing scrolls, so that the next update can tell from it which way the
    // marker moves.
    mPlaybackImageX = pi;
    if (!mScrolling && GetFollowMode() != 0 && mForceFree == 0 && !IsDraggingMarker() && mPlayList != nullptr &&
        GetAudioFramesPerPix() > 0) {
        const double w = width();
        const double pf = ImageToFrameX(pi);
        const bool outside = pf < 0.0 || pf > w;
        const bool forward = pi > previous;
        const bool backward = pi < previous;
        const bool playing = mPlayList->GetPlayingState() != 0;
        double x = -1.0;
        bool scroll = false;
        // Mode 1 scrolls once the marker passes the middle in its direction of travel, or is out
        // of view. In a view 1000 wide, moving forward at view x 501, the origin becomes pi - 500
        // and the marker is back at the middle.
        if (GetFollowMode() == 1) {
            const double h = w * 0.5;
            if (outside || (forward && pf > h) || (backward && pf < h)) {
                x = pi - h;
                scroll = true;
            }
        } else {
            // Paging waits until the marker is within one hundredth of the width from the edge it
            // moves towards. In a view 1000 wide and playing forward, at view x 991 it scrolls to
            // pi - 10, so the marker starts the new page 10 pixels in; backward it lands 10 pixels
            // from the right. When not playing it is centred.
            const double m = w * kPageMargin;
            if (forward && (outside || w - pf < m)) {
                x = playing ? pi - m : pi - w * 0.5;
                scroll = true;
            } else if (backward && (outside || pf < m)) {
                x = playing ? pi - w + m : pi - w * 0.5;
                scroll = true;
            }
        }
        if (scroll)
            ScrollTo(static_cast<std::int64_t>(std::max(0.0, std::trunc(x))), std::int64_t{0}, true);
    }
    // The value 2 is used up by this one update, whether or not it would have scrolled; 1 stays
    // until it is set back.
    if (mForceFree == 2)
        mForceFree = 0;
    CXPlayListWaveformGUI::UpdatePlaybackPosition(inFrame);
}

bool CXPLWaveformScrollingGUI::ScrollTo(std::int64_t inX, std::int64_t inY, bool inRedraw)
{
    // The flag is up during the base call, so a playback update that arrives meanwhile does not
    // start a scroll inside this one. The frame window is told only if the view really moved.
    mScrolling = true;
    const bool moved = CXPlayListWaveformGUI::ScrollTo(inX, inY, inRedraw);
    mScrolling = false;
    if (moved)
        UpdateFrameWindowView(inRedraw);
    return moved;
}

bool CXPLWaveformScrollingGUI::ScrollBy(std::int64_t inDX, std::int64_t inDY, bool inRedraw)
{
    mScrolling = true;
    const bool moved = CXPlayListWaveformGUI::ScrollBy(inDX, inDY, inRedraw);
    mScrolling = false;
    if (moved)
        UpdateFrameWindowView(inRedraw);
    return moved;
}

OSStatus CXPLWaveformScrollingGUI::SetFrameWindowView(CXFrameWindowView* inFrameWindow)
{
    // The frame window scrolls this view (the overview under it only shows it).
    if (inFrameWindow != nullptr)
        inFrameWindow->SetScrollingGUI(this);
    // The base stores the pointer and shows the whole PlayList in the frame window; the update
    // after it narrows that to the visible stretch, so it has to come second.
    CXPlayListWaveformGUI::SetFrameWindowView(inFrameWindow);
    UpdateFrameWindowView(false);
    return 0;
}

void CXPLWaveformScrollingGUI::UpdateFrameWindowView(bool inRedraw)
{
    if (mFrameWindow == nullptr)
        return;
    const auto left = static_cast<double>(GetOriginX());
    mFrameWindow->ChangeFrameWindow(ImageToSampleFrame(left), ImageToSampleFrame(left + width()), inRedraw);
}

void CXPLWaveformScrollingGUI::resizeEvent(QResizeEvent* inEvent)
{
    CXPlayListWaveformGUI::resizeEvent(inEvent);
    UpdateFrameWindowView(true);
}

void CXPLWaveformScrollingGUI::wheelEvent(QWheelEvent* inEvent)
{
    // Accepted, so that the wheel does not also scroll an enclosing view.
    inEvent->accept();
    const QPoint delta = inEvent->angleDelta();
    // A purely horizontal turn scrolls 10 pixels for a full step of 120 units, and smaller turns
    // in proportion: 60 units give 5.
    if (delta.x() != 0 && delta.y() == 0) {
        ScrollBy(10 * delta.x() / kWheelStep, 0, true);
        return;
    }
    // Turns smaller than a step add up over several events: three of 50 make 150, which is one
    // step with 30 left over. A large turn runs the loop more than once.
    mWheelAccumulated += delta.y();
    const double leftFrame = std::trunc(ImageToSampleFrame(static_cast<double>(GetOriginX())));
    while (std::abs(mWheelAccumulated) >= kWheelStep) {
        const bool up = mWheelAccumulated > 0;
        mWheelAccumulated += up ? -kWheelStep : kWheelStep;
        if (inEvent->modifiers() & Qt::ControlModifier) {
            SendZoomCommand(up ? kCmdVZoomOut : kCmdVZoomIn);
        } else {
            SendZoomCommand(up ? kCmdZoomIn : kCmdZoomOut);
            // The zoom command places the view about its centre or the playback marker; scrolling
            // to the frame read before the loop puts the old left edge back, also after several
            // steps.
            ScrollToByAudioFrame(leftFrame, true);
        }
    }
}
