/*
 * Holds a waveform view on one loop point and moves that point on request. Nudges and ruler drags
 * select the marker, open a drag, send new positions to the model and close the drag. The view
 * does not scroll itself when it sends a move: it follows when the model's announcement comes back
 * through ListenFromManager. mAlignment decides which marker each step works on, and mLastScrollX
 * suppresses repeated scrolls, so code that changes the layout has to reset it first.
 */
#include "CXAudioSampleLoopGUI.h"

#include <algorithm>

#include <QPainter>

#include "CAudioMarker.h"
#include "CAudioSample.h"
#include "CAppError.h"
#include "CMarkerManager.h"
#include "StatusCodes.h"

CXAudioSampleLoopGUI::CXAudioSampleLoopGUI(QWidget* inParent) : CXAudioSampleWaveformGUI(inParent) {}

void CXAudioSampleLoopGUI::SetInitialZoom(std::uint32_t)
{
    // At one frame per pixel a frame number is also an image x, which the scroll code below relies
    // on.
    StoreFramesPerPixel(1);
}

OSStatus CXAudioSampleLoopGUI::SetManagerSelf()
{
    const OSStatus status = CXAudioSampleWaveformGUI::SetManagerSelf();
    if (status != kStatusNoErr) {
        DoErrorDebug("CXAudioSampleLoopGUI::SetManagerSelf FAILED", kStatusGeneralFailure);
        return status;
    }
    // The image is as wide as the file has frames; the scrollable view's
    // 64-bit origin carries it, no widget is that wide.
    if (CAudioSample* sample = GetSample(); sample != nullptr)
        ResizeImageTo(sample->GetNumOfFrames(), std::max<std::int64_t>(GetImageHeight(), height()), true);
    // Forgets the last scroll. Otherwise ScrollToLoopX would return early when the loop point has
    // the same x as before, although the image under it is new.
    mLastScrollX = -1;
    RefreshLoopScroll(true);
    return kStatusNoErr;
}

void CXAudioSampleLoopGUI::resizeEvent(QResizeEvent* inEvent)
{
    CXAudioSampleWaveformGUI::resizeEvent(inEvent);
    // The loop end stays at the right edge whatever the width.
    mLastScrollX = -1;
    RefreshLoopScroll(true);
}

// Selects the followed marker. The reset matters here too, as the new marker may lie at the x last
// scrolled to.
void CXAudioSampleLoopGUI::SetLoopPointAlignment(std::uint16_t inAlignment, bool inRedraw)
{
    if (inAlignment == mAlignment)
        return;
    mAlignment = inAlignment;
    mLastScrollX = -1;
    RefreshLoopScroll(inRedraw);
}

void CXAudioSampleLoopGUI::RefreshLoopScroll(bool)
{
    // kFollowNone takes the second branch and ends there without scrolling, because
    // UpdateLoopStartPosition tests the alignment itself.
    if (mAlignment == kFollowLoopEnd)
        UpdateLoopEndPosition();
    else
        UpdateLoopStartPosition();
}

// inX may be negative. The vertical origin is kept.
void CXAudioSampleLoopGUI::ScrollToLoopX(std::int64_t inX)
{
    if (inX == mLastScrollX)
        return;
    mLastScrollX = inX;
    ScrollTo(inX, GetOriginY(), true);
}

void CXAudioSampleLoopGUI::UpdateLoopStartPosition()
{
    std::uint32_t frame = 0;
    // The alignment is tested again because both views hear the announcements for both loop
    // points, and each must ignore the other's.
    if (mAlignment == kFollowLoopStart && LoopPoint(frame))
        ScrollToLoopX(frame);
}

void CXAudioSampleLoopGUI::UpdateLoopEndPosition()
{
    std::uint32_t frame = 0;
    // Puts the loop end just past the right edge: at frame 48000 in a view 300 wide, x is 47700
    // and the last pixel shows frame 47999. The cast comes before the subtraction because a loop
    // end at frame 100 gives -200, which would wrap around in unsigned arithmetic.
    if (mAlignment == kFollowLoopEnd && LoopPoint(frame))
        ScrollToLoopX(static_cast<std::int64_t>(frame) - width());
}

// Also false when the sample lacks the marker; outFrame is then left untouched. With kFollowNone
// the loop start is read.
bool CXAudioSampleLoopGUI::LoopPoint(std::uint32_t& outFrame) const
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return false;
    const CAudioMarker* marker = mAlignment == kFollowLoopEnd ? sample->GetLoopEndMarker() : sample->GetLoopStartMarker();
    if (marker == nullptr)
        return false;
    outFrame = marker->GetPosition();
    return true;
}

// Selects by marker kind, so the view needs no ID of its own for the loop point.
OSStatus CXAudioSampleLoopGUI::SelectLoopMarker()
{
    if (GetSample() == nullptr)
        return kStatusNoModel;
    MarkerStatusParams params;
    params.kind = mAlignment == kFollowLoopEnd ? kMarkerKindLoopEnd : kMarkerKindLoopStart;
    params.markerID = 0;
    params.flag = 1;
    return SendCommand(kCmdSelectMarker, &params);
}

// Sends the marker object itself as the parameter, where MoveLoopBy sends a frame position.
OSStatus CXAudioSampleLoopGUI::MarkerCommand(std::int32_t inCommand)
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kErrNilPointer;
    CAudioMarker* marker = mAlignment == kFollowLoopEnd ? sample->GetLoopEndMarker() : sample->GetLoopStartMarker();
    if (marker == nullptr)
        return kErrNilPointer;
    return SendCommand(inCommand, marker);
}

// Each start needs a matching EndMoveLoopBy, with the moves in between.
OSStatus CXAudioSampleLoopGUI::StartMoveLoopBy()
{
    return MarkerCommand(kPlayerCmdStartMarkerDrag);
}

OSStatus CXAudioSampleLoopGUI::EndMoveLoopBy()
{
    return MarkerCommand(kPlayerCmdEndMarkerDrag);
}

// The position is worked out from the marker's present place on every call, so repeated nudges add
// up. Both limits are included: in a file of 1000 frames, 995 moved by 10 stops at 1000, and 5
// moved by -10 stops at 0.
OSStatus CXAudioSampleLoopGUI::MoveLoopBy(std::int64_t inFrames)
{
    CAudioSample* sample = GetSample();
    std::uint32_t from = 0;
    if (sample == nullptr || !LoopPoint(from))
        return kStatusNoModel;
    // Whole frames in 64 bits, kept inside the file: a nudge of 1 moves
    // by exactly 1 however far into the file the loop point lies.
    std::uint32_t to = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(from) + inFrames, 0, sample->GetNumOfFrames()));
    return SendCommand(mAlignment == kFollowLoopEnd ? kCmdSetLoopEndMarker : kCmdSetLoopStartMarker, &to);
}

// Turns the crossing found into a relative move, so it passes through the same limits and command
// as a nudge: from 1000 with a crossing at 964, it moves by -36. When the search finds nothing,
// the loop point stays and kStatusNothingToChange is returned.
OSStatus CXAudioSampleLoopGUI::DoScrollToNextLeftZero()
{
    CAudioSample* sample = GetSample();
    std::uint32_t from = 0;
    if (sample == nullptr || !LoopPoint(from))
        return kStatusNoModel;
    std::uint32_t found = 0;
    if (!sample->GetPrevZeroCrossing(from, &found, mSearchLength))
        return kStatusNothingToChange;
    MoveLoopBy(static_cast<std::int64_t>(found) - from);
    return kStatusNoErr;
}

// The same search to the right, so the distance is positive.
OSStatus CXAudioSampleLoopGUI::DoScrollToNextRightZero()
{
    CAudioSample* sample = GetSample();
    std::uint32_t from = 0;
    if (sample == nullptr || !LoopPoint(from))
        return kStatusNoModel;
    std::uint32_t found = 0;
    if (!sample->GetNextZeroCrossing(from, &found, mSearchLength))
        return kStatusNothingToChange;
    MoveLoopBy(static_cast<std::int64_t>(found) - from);
    return kStatusNoErr;
}

// The marker is selected before the drag is opened; if that fails, no drag begins and the ruler is
// told so by false.
bool CXAudioSampleLoopGUI::StartTimeRulerDrag()
{
    if (SelectLoopMarker() != kStatusNoErr)
        return false;
    StartMoveLoopBy();
    return true;
}

bool CXAudioSampleLoopGUI::DragTimeRulerBy(double inDistance)
{
    // The distance is taken as whole frames and the fraction is dropped towards zero: 2.9 moves by
    // 2, and 0.7 by nothing.
    return MoveLoopBy(static_cast<std::int64_t>(inDistance)) == kStatusNoErr;
}

void CXAudioSampleLoopGUI::EndTimeRulerDrag()
{
    EndMoveLoopBy();
}

void CXAudioSampleLoopGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // After an undo that leaves no sample there is nothing to draw or follow, so the base class is
    // not called either.
    if (inMessage == kAGMsgAfterUndo && GetSample() == nullptr)
        return;
    // The base class takes in the change first, and the scroll follows on the updated view.
    CXAudioSampleWaveformGUI::ListenFromManager(inMessage, inParam);
    switch (inMessage) {
    case kAGMsgAfterUndo:
        RefreshLoopScroll(true);
        break;
    case kCmdSetLoopStartMarker:
        UpdateLoopStartPosition();
        break;
    case kCmdSetLoopEndMarker:
        UpdateLoopEndPosition();
        break;
    default:
        break;
    }
}

OSStatus CXAudioSampleLoopGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // The first message of a press opens the undo step; repeats move on;
    // the release closes it.
    struct Nudge {
        std::int32_t message;
        // True for the first message of a press, which opens the drag before it moves.
        bool start;
        int move; // frames, or +-2 with zero for a zero crossing
        // When set, only the sign of move counts: below zero searches to the left, otherwise to
        // the right.
        bool zero;
    };
    // One row per message that moves the loop point. kMsgStartLater10, for example, selects the
    // marker, opens the drag and moves by 10; the kMsgLater10 repeats then move by 10 more without
    // opening another.
    static constexpr Nudge kNudges[] = {
        {kMsgEarlier1, false, -1, false},      {kMsgLater1, false, 1, false},
        {kMsgStartEarlier1, true, -1, false},  {kMsgStartLater1, true, 1, false},
        {kMsgEarlier10, false, -10, false},    {kMsgLater10, false, 10, false},
        {kMsgStartEarlier10, true, -10, false}, {kMsgStartLater10, true, 10, false},
        {kMsgPrevZero, false, -1, true},       {kMsgNextZero, false, 1, true},
        {kMsgStartPrevZero, true, -1, true},   {kMsgStartNextZero, true, 1, true},
    };
    for (const Nudge& nudge : kNudges) {
        if (nudge.message != inMessage)
            continue;
        SelectLoopMarker();
        if (nudge.start)
            StartMoveLoopBy();
        if (!nudge.zero)
            MoveLoopBy(nudge.move);
        else if (nudge.move < 0)
            DoScrollToNextLeftZero();
        else
            DoScrollToNextRightZero();
        return kStatusNoErr;
    }
    switch (inMessage) {
    case kMsgEndEarlier1:
    case kMsgEndLater1:
    case kMsgEndEarlier10:
    case kMsgEndLater10:
    case kMsgEndPrevZero:
    case kMsgEndNextZero:
        // The release only closes the drag, as the press has already made its move.
        EndMoveLoopBy();
        return kStatusNoErr;
    case kMsgVZoomIn:
        DoVZoomIn(2);
        return kStatusNoErr;
    case kMsgVZoomOut:
        DoVZoomOut(2);
        return kStatusNoErr;
    default:
        return CXAudioSampleWaveformGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

// Markers of other kinds are still shown when visible.
bool CXAudioSampleLoopGUI::ShowsMarkerItem(const WaveformMarkerItem& inItem) const
{
    // The loop points are the views' edges: no lines for them.
    return inItem.visible && inItem.type != kMarkerKindLoopStart && inItem.type != kMarkerKindLoopEnd;
}
