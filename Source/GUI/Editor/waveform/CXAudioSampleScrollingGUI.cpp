/*
 * Zooms and scrolls a waveform horizontally and keeps the playback line in view. Control messages
 * are mostly turned into view commands, and the commands that arrive through ListenFromManager do
 * the zooming; some messages zoom this view directly. A change of scale first stores the frames
 * per pixel, then resizes the image, then refreshes selection, markers and visible range, and only
 * then may the view scroll, because positions are converted with the stored scale. Scrolling and
 * resizing broadcast the visible frames to listeners.
 */
#include "CXAudioSampleScrollingGUI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <QResizeEvent>
#include <QWheelEvent>

#include "CAppError.h"
#include "CAudioLoop.h"
#include "CAudioMarker.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "StatusCodes.h"
#include "WaveformCommands.h"

namespace {
constexpr std::uint32_t kMaxMode = 2;
}

CXAudioSampleScrollingGUI::CXAudioSampleScrollingGUI(QWidget* inParent)
    : CXAudioSampleWaveformGUI(inParent)
{
}

namespace {
// Stores a follow or zoom position mode of 0 to 2; 2397 (reported with its
// caller's text) for another value.
OSStatus StoreMode(std::uint32_t inMode, std::uint32_t& outField, const char* inWarning)
{
    // A bad mode leaves the field as it was. The code returned differs from the one that is
    // reported.
    if (inMode > kMaxMode) {
        DoErrorDebug(inWarning, kStatusGeneralFailure);
        return kStatusBadArgument;
    }
    outField = inMode;
    return 0;
}
} // namespace

OSStatus CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(std::uint32_t inMode)
{
    return StoreMode(inMode, sDefaultPlaybackMarkerMode,
                     "Warning: unknown playback marker mode in CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode()");
}

OSStatus CXAudioSampleScrollingGUI::SetPlaybackMarkerMode(std::uint32_t inMode)
{
    return StoreMode(inMode, mPlaybackMarkerMode,
                     "Warning: unknown playback marker mode in CXAudioSampleScrollingGUI::SetPlaybackMarkerMode()");
}

// Any value but 0 stops the view from following playback; 2 does so only until the next
// UpdatePlaybackPosition, which resets it to 0. The previous value is returned so that a caller
// can restore it.
std::uint32_t CXAudioSampleScrollingGUI::SetForceFreeMarker(std::uint32_t inFlag)
{
    const std::uint32_t previous = mForceFree;
    mForceFree = inFlag;
    return previous;
}

OSStatus CXAudioSampleScrollingGUI::SetZoomPosMode(std::uint32_t inMode)
{
    return StoreMode(inMode, mZoomPosMode, "Warning: unknown zoom pos. mode in CXAudioSampleScrollingGUI::SetZoomPosMode()");
}

// Without a sample the request is dropped and still answered with 0. The mode is stored before the
// broadcast, so a listener that asks for it gets the new one.
OSStatus CXAudioSampleScrollingGUI::DoSetMouseMode(std::int32_t inMode)
{
    if (GetSample() == nullptr)
        return 0;
    switch (inMode) {
    case kMouseModeSelection:
        mMouseMode = inMode;
        BroadcastMessage(kMsgMouseModeSelection, nullptr);
        return 0;
    case kMouseModeDrawing:
        // Drawing starts with a zoom in at the playback position; the zoom-out methods leave
        // drawing mode again.
        DoZoomToPlayback();
        mMouseMode = inMode;
        BroadcastMessage(kMsgMouseModeDrawing, nullptr);
        return 0;
    default:
        return kStatusBadArgument;
    }
}

OSStatus CXAudioSampleScrollingGUI::SetManagerSelf()
{
    if (const OSStatus status = CXAudioSampleWaveformGUI::SetManagerSelf(); status != 0)
        return status;
    const std::int64_t fpp = GetAudioFramesPerPix();
    const std::int64_t frames = GetSample()->GetNumOfFrames();
    // Rounds up so that a last, partly filled pixel column is kept: 1000 frames at 300 per pixel
    // give 1299 / 300 = 4 columns. A scale of 0 means none is set yet and gives an empty image.
    ResizeImageTo(fpp > 0 ? (frames + fpp - 1) / fpp : 0, GetImageHeight(), true);
    ReadSelectionFromModel();
    return 0;
}

void CXAudioSampleScrollingGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kViewCmdHZoomIn:
        DoHZoomIn(2);
        return;
    case kViewCmdHZoomOut:
        DoHZoomOut(2);
        return;
    case kViewCmdZoomToPlayback:
        DoZoomToPlayback();
        return;
    case kViewCmdHFullZoomOut:
        DoHFullZoomOut();
        return;
    case kViewCmdZoomToSelection:
        // The commands that carry a selection or a frame are ignored when the parameter is null.
        if (inParam != nullptr) {
            const auto* selection = static_cast<const CAudioSelection*>(inParam);
            DoZoomFromTo(selection->GetStart(), selection->GetEnd());
        }
        return;
    case kViewCmdHVFullZoomOut:
        DoHVFullZoomOut();
        return;
    case kViewCmdScrollToFrame:
        if (inParam != nullptr)
            ScrollToByAudioFrame(*static_cast<const std::uint32_t*>(inParam), true);
        return;
    default:
        CXAudioSampleWaveformGUI::ListenFromManager(inMessage, inParam);
    }
}

OSStatus CXAudioSampleScrollingGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    struct Route {
        std::int32_t message;
        std::int32_t command;
    };
    // These messages go out as commands rather than being carried out here; the ones in the switch
    // below act on this view alone.
    static constexpr Route kRoutes[] = {{1103, kViewCmdHZoomIn},        {1104, kViewCmdHZoomOut},
                                        {1110, kViewCmdVZoomIn},        {1111, kViewCmdVZoomOut},
                                        {1112, kViewCmdZoomToPlayback}, {1113, kViewCmdHFullZoomOut},
                                        {1114, kViewCmdVFullZoomOut},   {1115, kViewCmdHVFullZoomOut}};
    for (const Route& route : kRoutes) {
        if (route.message == inMessage) {
            SendCommand(route.command, nullptr);
            return 0;
        }
    }
    switch (inMessage) {
    case 1106:
    case 1116:
        DoZoomToSelection();
        return 0;
    case 1117:
        DoZoomToLoop();
        return 0;
    case 1118:
        DoZoomToPlayback();
        return 0;
    case 1119:
        DoZoomToEdit();
        return 0;
    case kMsgMouseModeSelection:
        return DoSetMouseMode(kMouseModeSelection);
    case kMsgMouseModeDrawing:
        return DoSetMouseMode(kMouseModeDrawing);
    default:
        return CXAudioSampleWaveformGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

// The second argument is not used. An unchanged scale returns early, without a resize or a
// broadcast.
OSStatus CXAudioSampleScrollingGUI::SetAudioFramesPerPix(std::int32_t inFramesPerPixel, bool)
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr) {
        DoErrorDebug("CXAudioSampleScrollingGUI::SetAudioFramesPerPix FAILED", kStatusGeneralFailure);
        return kStatusNilPointer;
    }
    if (inFramesPerPixel <= 0)
        return kStatusBadArgument;
    if (inFramesPerPixel == GetAudioFramesPerPix())
        return 0;
    // The rounded scale may differ from the requested one, so the image width below is computed
    // from the stored value.
    const std::int32_t stored = RoundFramesPerPixel(inFramesPerPixel);
    StoreFramesPerPixel(stored);
    const std::int64_t frames = sample->GetNumOfFrames();
    ResizeImageTo((frames + stored - 1) / stored, GetImageHeight(), true);
    ReadSelectionFromModel();
    // Markers and visible range follow the resize, since they depend on the new scale and image.
    UpdateAllMarkersPosition(true);
    UpdateFrameWindowView();
    update();
    return 0;
}

// UpdatePlaybackPosition makes the same two tests and adds its own for scrolling and tracking.
bool CXAudioSampleScrollingGUI::IsFollowing() const
{
    return sDefaultPlaybackMarkerMode != 0 && mForceFree == 0;
}

// Gives the left edge that puts the frame in the middle of the view; while following, the playback
// position replaces inFrame. A frame at image x 1000 in a view 600 wide gives 700, and one at x
// 200 gives -100, which is held at 0.
std::int64_t CXAudioSampleScrollingGUI::ZoomTargetX(std::uint32_t inFrame) const
{
    CAudioSample* sample = GetSample();
    const double frame = IsFollowing() && sample != nullptr ? sample->GetPlaybackPosition() : inFrame;
    const double x = std::floor(SampleFrameToImage(frame)) - std::floor(GetWidth() * 0.5);
    return static_cast<std::int64_t>(std::max(0.0, x));
}

OSStatus CXAudioSampleScrollingGUI::DoHZoomIn(std::uint32_t inFactor, std::uint32_t inFrame)
{
    if (inFactor == 0 || GetSample() == nullptr) {
        DoErrorDebug("CXAudioSampleScrollingGUI::DoHZoomIn FAILED", kStatusGeneralFailure);
        return inFactor == 0 ? kStatusAssertion : kStatusNilPointer;
    }
    // Integer division could reach 0, so the scale stops at 1 frame per pixel: 5 goes to 2, then
    // to 1, and stays there.
    const auto next = static_cast<std::int32_t>(std::max<std::int64_t>(1, GetAudioFramesPerPix() / inFactor));
    if (const OSStatus status = SetAudioFramesPerPix(next, true); status != 0)
        return status;
    // Runs after the scale is set, as the target is an x at the new scale. At 1 frame per pixel
    // the scale no longer changes, but the view is still centred.
    ScrollTo(ZoomTargetX(inFrame), std::int64_t{0}, true);
    return 0;
}

OSStatus CXAudioSampleScrollingGUI::DoHZoomOut(std::uint32_t inFactor)
{
    if (inFactor == 0 || GetSample() == nullptr) {
        DoErrorDebug("CXAudioSampleScrollingGUI::DoHZoomOut FAILED", kStatusGeneralFailure);
        return inFactor == 0 ? kStatusAssertion : kStatusNilPointer;
    }
    // Comes before the width test, so drawing mode ends even when the image already fits and
    // nothing is zoomed.
    if (mMouseMode == kMouseModeDrawing)
        DoSetMouseMode(kMouseModeSelection);
    if (GetImageWidth() <= width())
        return 0;
    // The left frame has to be read before the scale changes, because the same origin would
    // afterwards mean another frame. Frame 400 is at x 100 with 4 frames per pixel and at x 50
    // with 8.
    const double leftFrame = std::floor(ImageToSampleFrame(static_cast<double>(GetOriginX())));
    // Multiplied in 64 bits and capped, so that repeated zooming out cannot overflow the 32-bit
    // scale.
    const std::int64_t next = std::min<std::int64_t>(static_cast<std::int64_t>(GetAudioFramesPerPix()) * inFactor,
                                                     std::numeric_limits<std::int32_t>::max());
    if (const OSStatus status = SetAudioFramesPerPix(static_cast<std::int32_t>(next), true); status != 0)
        return status;
    std::int64_t x = static_cast<std::int64_t>(SampleFrameToImage(leftFrame));
    // Following overrides the kept left edge and centres the playback position; the 0 passed here
    // is then not used.
    if (IsFollowing())
        x = ZoomTargetX(0);
    ScrollTo(x, std::int64_t{0}, true);
    return 0;
}

OSStatus CXAudioSampleScrollingGUI::DoHFullZoomOut()
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr || sample->GetNumOfFrames() == 0)
        return 0;
    return DoZoomFromTo(0, sample->GetNumOfFrames());
}

OSStatus CXAudioSampleScrollingGUI::DoZoomFromTo(std::uint32_t inFirst, std::uint32_t inEnd)
{
    // An empty or reversed range does not end drawing mode.
    if (inEnd > inFirst && mMouseMode == kMouseModeDrawing)
        DoSetMouseMode(kMouseModeSelection);
    return CXAudioSampleWaveformGUI::DoZoomFromTo(inFirst, inEnd);
}

OSStatus CXAudioSampleScrollingGUI::DoZoomToSelection()
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kStatusNilPointer;
    // Having no selection is not an error; the view just stays as it is.
    if (!sample->IsThereAudioSelection())
        return 0;
    return DoZoomFromTo(sample->GetAudioSelectionStart(), sample->GetAudioSelectionEnd());
}

OSStatus CXAudioSampleScrollingGUI::DoZoomToLoop()
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr || !sample->IsAudioLoopOn())
        return 0;
    return DoZoomFromTo(sample->GetLoopStartPosition(), sample->GetLoopEndPosition());
}

OSStatus CXAudioSampleScrollingGUI::DoZoomToPlayback()
{
    if (CAudioSample* sample = GetSample())
        DoHFullZoomIn(sample->GetPlaybackPosition());
    return 0;
}

OSStatus CXAudioSampleScrollingGUI::DoZoomToEdit()
{
    if (CAudioSample* sample = GetSample())
        DoHFullZoomIn(sample->GetEditPosition());
    return 0;
}

OSStatus CXAudioSampleScrollingGUI::DoZoomToNearestMarkers(std::uint32_t inFrame)
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kStatusNilPointer;
    const CAudioMarker* previous = sample->GetPreviousMarker(inFrame);
    const CAudioMarker* next = sample->GetNextMarker(inFrame);
    // A side without a marker falls back to the start or end of the sample, so a sample without
    // markers is shown whole.
    const std::uint32_t from = previous != nullptr ? previous->GetPosition() : 0;
    const std::uint32_t to = next != nullptr ? next->GetPosition() : sample->GetNumOfFrames();
    return DoZoomFromTo(from, to);
}

OSStatus CXAudioSampleScrollingGUI::RefreshWaveformLength(bool inSelection, bool inMarkers, bool inRedraw)
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kStatusNilPointer;
    const std::int64_t frames = sample->GetNumOfFrames();
    const std::int32_t fpp = GetAudioFramesPerPix();
    // A scale of 0 is left behind by an empty sample. Once there are frames again, the whole
    // sample is fitted to give a valid scale.
    if (fpp == 0 && frames > 0) {
        DoZoomFromTo(0, static_cast<std::uint32_t>(frames));
    } else {
        // Clearing the scale makes the next call with frames take the branch above. The test for 0
        // frames in the resize below also keeps the division away from a scale of 0.
        if (frames == 0)
            StoreFramesPerPixel(0);
        ResizeImageTo(frames == 0 ? 0 : (frames + fpp - 1) / fpp, GetImageHeight(), false);
        if (inSelection)
            ReadSelectionFromModel();
        if (inMarkers)
            UpdateAllMarkersPosition(true);
        UpdateFrameWindowView();
    }
    if (inRedraw)
        update();
    return 0;
}

bool CXAudioSampleScrollingGUI::ScrollTo(std::int64_t inX, std::int64_t inY, bool inRedraw)
{
    // While this flag is set, UpdatePlaybackPosition does not scroll, so a position update
    // arriving during the scroll or its broadcast cannot start another one.
    mScrolling = true;
    const bool moved = CXAudioSampleWaveformGUI::ScrollTo(inX, inY, inRedraw);
    if (moved)
        UpdateFrameWindowView();
    mScrolling = false;
    return moved;
}

void CXAudioSampleScrollingGUI::resizeEvent(QResizeEvent* inEvent)
{
    CXAudioSampleWaveformGUI::resizeEvent(inEvent);
    // A new width changes the last visible frame even if the origin stays put.
    UpdateFrameWindowView();
}

void CXAudioSampleScrollingGUI::UpdateFrameWindowView()
{
    const double left = static_cast<double>(GetOriginX());
    VisibleFrames frames;
    // Clamped before the cast, because converting a double outside the 32-bit range is undefined.
    // The last frame is taken from the view's right edge, so it can lie beyond the end of the
    // sample.
    frames.first = static_cast<std::uint32_t>(std::clamp(ImageToSampleFrame(left), 0.0, 4294967295.0));
    frames.last = static_cast<std::uint32_t>(std::clamp(ImageToSampleFrame(left + width()), 0.0, 4294967295.0));
    // The parameter points at a local, so listeners must copy the values during the call.
    BroadcastMessage(kMsgVisibleFramesChanged, &frames);
}

void CXAudioSampleScrollingGUI::UpdatePlaybackPosition(std::uint32_t inFrame)
{
    const bool follow = !mScrolling && sDefaultPlaybackMarkerMode != 0 && mForceFree == 0 && !IsTracking();
    if (follow) {
        // Here p is the line's new x in the image, q the same point within the view and o the
        // line's previous x in the image; comparing p with o gives the direction of play.
        const double p = std::floor(SampleFrameToImage(inFrame));
        const double w = GetWidth();
        const double q = ImageToFrameX(p);
        const double o = GetPlaybackLineImageX();
        const bool outside = q < 0.0 || q > w;
        std::optional<double> target;
        if (sDefaultPlaybackMarkerMode == 1) {
            // Mode 1 keeps the line centred but scrolls only when it is outside or moving away
            // from the middle. In a view 800 wide with its origin at 500, moving right to p = 1000
            // gives q = 500, past 400, so the origin becomes 600.
            const double h = w * 0.5;
            if (outside || (p > o && q > h) || (p < o && q < h))
                target = p - h;
        } else {
            // The other mode turns pages: the view jumps when the line gets within the margin of
            // the edge it moves towards, and the line lands one margin from the opposite edge.
            // With a width of 800 and a margin of 80, moving right to q = 730 leaves 70, so the
            // origin becomes p - 80.
            const double m = w * GetFollowMargin();
            if (p > o && (outside || w - q < m))
                target = p - m;
            else if (p < o && (outside || q < m))
                target = p - w + m;
        }
        if (target)
            ScrollTo(static_cast<std::int64_t>(std::max(0.0, *target)), std::int64_t{0}, true);
    }
    // Cleared only after the follow test above, so the value 2 holds for exactly one update.
    if (mForceFree == 2)
        mForceFree = 0;
    // The base runs last, since the direction test above needs the line's position from before
    // this update.
    CXAudioSampleWaveformGUI::UpdatePlaybackPosition(inFrame);
}

void CXAudioSampleScrollingGUI::wheelEvent(QWheelEvent* inEvent)
{
    const QPoint delta = inEvent->angleDelta();
    // Multiplied before dividing, so that deltas smaller than a wheel step still scroll where they
    // amount to a whole unit.
    if (delta.x() != 0)
        ScrollBy(static_cast<std::int64_t>(delta.x()) * 10 / kWheelStep, 0, true);
    if (delta.y() != 0) {
        // Small deltas from fine wheels and touchpads add up until a full step is reached. Two and
        // a half steps send two commands and leave half a step for the next event.
        mWheelAccumulated += delta.y();
        const bool ctrl = (inEvent->modifiers() & Qt::ControlModifier) != 0;
        while (std::abs(mWheelAccumulated) >= kWheelStep) {
            const bool up = mWheelAccumulated > 0;
            mWheelAccumulated += up ? -kWheelStep : kWheelStep;
            const std::int32_t command = ctrl ? (up ? kViewCmdVZoomOut : kViewCmdVZoomIn)
                                              : (up ? kViewCmdHZoomIn : kViewCmdHZoomOut);
            SendCommand(command, nullptr);
        }
    }
    // Ignoring the event lets Qt pass it on to the parent widget, although it was acted on here.
    inEvent->ignore();
}
