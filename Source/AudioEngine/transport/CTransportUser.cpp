/*
 * Keeps the transport state of a player in atomics: the play state, the direction, the cycle range
 * and the position to return to. Requests arrive as commands, DoCommandSelf maps them to the Do...
 * operations, and these store the new state together with the one it replaces. The fast moves
 * depend on that saved state and direction to resume what they interrupted. The key and toggle
 * operations choose a command from the current state and send it back through DoCommand.
 */
#include "CTransportUser.h"

#include "CAppError.h"
#include "CLinearResampler.h"
#include "CStateVariableFilter.h"
#include "StatusCodes.h"

namespace {

// One flag shared by all transport users, on by default; DoStop without an argument reads it.
std::atomic<std::uint8_t> gReturnToStartPositionOnStopFlag{1};

constexpr float kMaxLPCutOff = 0.5f;

} // namespace

CTransportUser::CTransportUser() = default;

// Locked and detached first, so that no cycle renders the player while the
// objects of its render path go.
CTransportUser::~CTransportUser()
{
    Lock();
    SetAudioManager(nullptr, 0);
    mResampler.reset();
    mLowPassLeft.reset();
    mLowPassRight.reset();
}

// Depends on the cycle mode, not on the on/off switch in mCycleOn. Both ends are loaded once, so
// the test and the subtraction see the same values: 1000 to 5000 gives 4000, and an end before the
// start gives 0 instead of a wrapped unsigned number.
std::uint32_t CTransportUser::GetCycleLength() const
{
    if (mCycleMode.load() == 0)
        return 0;
    const std::uint32_t start = mCycleStart.load();
    const std::uint32_t end = mCycleEnd.load();
    return end >= start ? end - start : 0;
}

std::int16_t CTransportUser::GetCycle(std::uint32_t* outStart, std::uint32_t* outEnd) const
{
    if (outStart != nullptr)
        *outStart = mCycleStart.load();
    if (outEnd != nullptr)
        *outEnd = mCycleEnd.load();
    return mCycleMode.load();
}

OSStatus CTransportUser::SetCycleMode(std::int16_t inMode, std::uint32_t inStart, std::uint32_t inEnd)
{
    mCycleMode.store(inMode);
    mCycleStart.store(inStart);
    mCycleEnd.store(inEnd);
    return kStatusNoErr;
}

// Answers whether the cycle was on before the command, so a caller can restore it later.
// DoSetCycleON differs: it answers the low byte of the command's status.
std::uint8_t CTransportUser::DoSetCycleOFF()
{
    const std::uint8_t wasOn = mCycleOn.load();
    std::uint32_t flag = 0;
    DoCommand(kTransportCmdSetCycle, &flag);
    return wasOn;
}

std::uint8_t CTransportUser::DoSetCycleON()
{
    std::uint32_t flag = 1;
    return static_cast<std::uint8_t>(DoCommand(kTransportCmdSetCycle, &flag) & 0xFF);
}

OSStatus CTransportUser::DoSetCycleOnOff(std::uint8_t inOn)
{
    mCycleOn.store(inOn);
    return kStatusNoErr;
}

// The old state and direction are saved before they are overwritten. The start position is not
// recorded here; kTransportCmdMarkStartPosition does that.
OSStatus CTransportUser::DoPlay(std::int16_t inDirection)
{
    mRequestedPlayState.store(kPlayStatePlaying);
    mPreviousPlayState.store(mPlayState.load());
    mPreviousDirection.store(mDirection.load());
    mDirection.store(inDirection);
    mPlayState.store(kPlayStatePlaying);
    return kStatusNoErr;
}

// The result depends on the state being left. With play started at a marked 48000 and the return
// flag set, the first stop goes back to 48000 and a second one, finding the transport already
// stopped, goes to 0. Stopping from pause, a fast move or scrubbing leaves the position alone. The
// new state is stored before DoGoTo runs.
OSStatus CTransportUser::DoStop(std::uint8_t inReturnToStart)
{
    const std::int16_t old = mPlayState.load();
    mRequestedPlayState.store(kPlayStateStopped);
    mPlayState.store(kPlayStateStopped);
    mPreviousPlayState.store(old);
    if (old == kPlayStateStopped)
        DoGoTo(0);
    else if (old == kPlayStatePlaying && inReturnToStart != 0)
        DoGoTo(mLastStartPlayPosition.load());
    return kStatusNoErr;
}

OSStatus CTransportUser::DoStop()
{
    return DoStop(GetReturnToStartPositionOnStopFlag());
}

OSStatus CTransportUser::DoPause()
{
    return EnterPlayState(kPlayStatePaused);
}

OSStatus CTransportUser::DoAudioScrub()
{
    return EnterPlayState(kPlayStateScrubbing);
}

// Leaves mDirection untouched, so a paused or scrubbing transport still knows which way it last
// played.
OSStatus CTransportUser::EnterPlayState(std::int16_t inState)
{
    mPreviousPlayState.store(mPlayState.load());
    mRequestedPlayState.store(inState);
    mPlayState.store(inState);
    return kStatusNoErr;
}

OSStatus CTransportUser::DoStartFastForward()
{
    return StartFastMove(kPlayStateFastForward, 1);
}

OSStatus CTransportUser::DoStartFastBackward()
{
    return StartFastMove(kPlayStateFastBackward, -1);
}

OSStatus CTransportUser::StartFastMove(std::int16_t inFastState, std::int16_t inDirection)
{
    // A repeated start must not save again: the fast state would replace the state to resume, and
    // the direction to restore would be lost.
    if (mPlayState.load() == inFastState)
        return kStatusNoErr;
    mPreviousPlayState.store(mPlayState.load());
    mPreviousDirection.store(mDirection.load());
    mDirection.store(inDirection);
    mRequestedPlayState.store(inFastState);
    mPlayState.store(inFastState);
    return kStatusNoErr;
}

OSStatus CTransportUser::DoStopFastForward()
{
    return ResumeAfterFastMove(kPlayStateFastForward);
}

OSStatus CTransportUser::DoStopFastBackward()
{
    return ResumeAfterFastMove(kPlayStateFastBackward);
}

// Example: during forward play a fast backward move saves playing and 1, then sets the direction
// to -1. Stopping it puts 1 back and calls DoPlay(1).
OSStatus CTransportUser::ResumeAfterFastMove(std::int16_t inFastState)
{
    // Only a running fast move is stopped: the release of an arrow key that
    // moved to a marker (Shift held) leaves the transport where it is, and
    // never starts again a play that a stop had ended.
    if (mPlayState.load() != inFastState)
        return kStatusNoErr;
    mDirection.store(mPreviousDirection.load());
    const std::int16_t previous = mPreviousPlayState.load();
    // The fast move being stopped is never resumed.
    if (previous == inFastState)
        return kStatusNoErr;
    switch (previous) {
    case kPlayStateStopped:
        // The state is still the fast one here, so DoStop moves neither to 0 nor to the last
        // start, and the transport stays where the fast move brought it.
        return DoStop();
    case kPlayStatePlaying:
        return DoPlay(mPreviousDirection.load());
    case kPlayStateFastForward:
        return DoStartFastForward();
    case kPlayStateFastBackward:
        return DoStartFastBackward();
    case kPlayStateScrubbing:
        return DoAudioScrub();
    case kPlayStatePaused:
        return DoPause();
    default:
        return kStatusNoErr;
    }
}

namespace {

// Fast moves, scrubbing and recording count as running, so the toggles below stop or pause them
// rather than start play.
bool IsStoppedOrPaused(std::int16_t inState)
{
    return inState == kPlayStateStopped || inState == kPlayStatePaused;
}

} // namespace

OSStatus CTransportUser::DoSwitchPlayState()
{
    return DoCommand(IsStoppedOrPaused(mPlayState.load()) ? kTransportCmdPlay : kTransportCmdStop, nullptr);
}

OSStatus CTransportUser::DoSwitchPauseState()
{
    return DoCommand(IsStoppedOrPaused(mPlayState.load()) ? kTransportCmdPlay : kTransportCmdPause, nullptr);
}

// The first press while running pauses; the next one, now paused, goes to the start.
OSStatus CTransportUser::DoHitOnReturnKey()
{
    return DoCommand(IsStoppedOrPaused(mPlayState.load()) ? kTransportCmdGoToStart : kTransportCmdPause, nullptr);
}

OSStatus CTransportUser::DoHitOnSpaceBarKey()
{
    return DoSwitchPlayState();
}

OSStatus CTransportUser::DoSetLPCutOffFreq(float inCutOff)
{
    // The limit itself is refused: 0.49 is stored, 0.5 is not. A refused value leaves the old
    // cut-off in place.
    if (inCutOff >= kMaxLPCutOff) {
        DoErrorDebug("Error in DoSetLPCutOffFreq", kStatusCutOffOutOfRange);
        return kStatusCutOffOutOfRange;
    }
    mLPCutOff.store(inCutOff);
    return kStatusNoErr;
}

// Turns a stored state back into the command that enters it, so the change takes the same path as
// a user's request. An unknown state is ignored without an error.
OSStatus CTransportUser::SetPlayingState(std::int16_t inState)
{
    std::int32_t command = 0;
    switch (inState) {
    case kPlayStateStopped:
        command = kTransportCmdStop;
        break;
    case kPlayStatePlaying:
        // The playing state alone does not tell the direction; whichever way the transport last
        // moved decides between the two play commands.
        command = mDirection.load() == 1 ? kTransportCmdPlay : kTransportCmdPlayBackward;
        break;
    case kPlayStateFastForward:
        command = kTransportCmdStartFastForward;
        break;
    case kPlayStateFastBackward:
        command = kTransportCmdStartFastBackward;
        break;
    case kPlayStateScrubbing:
        command = kTransportCmdScrub;
        break;
    case kPlayStateRecording:
        command = kTransportCmdRecord;
        break;
    case kPlayStatePaused:
        command = kTransportCmdPause;
        break;
    default:
        return kStatusNoErr;
    }
    return DoCommand(command, nullptr);
}

// Most cases drop the status of their operation and answer no error; the cut-off, the cycle mode
// update and the generator's own commands pass theirs on. A command that needs a value ignores a
// null parameter without reporting it.
OSStatus CTransportUser::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kTransportCmdPlay:
        DoPlay(1);
        return kStatusNoErr;
    case kTransportCmdPlayBackward:
        DoPlay(-1);
        return kStatusNoErr;
    case kTransportCmdStop:
        DoStop();
        return kStatusNoErr;
    case kTransportCmdRecord:
        DoRec();
        return kStatusNoErr;
    case kTransportCmdStartFastForward:
        DoStartFastForward();
        return kStatusNoErr;
    case kTransportCmdStopFastForward:
        DoStopFastForward();
        return kStatusNoErr;
    case kTransportCmdStartFastBackward:
        DoStartFastBackward();
        return kStatusNoErr;
    case kTransportCmdStopFastBackward:
        DoStopFastBackward();
        return kStatusNoErr;
    case kTransportCmdScrub:
        DoAudioScrub();
        return kStatusNoErr;
    case kTransportCmdSetCycle:
        // The parameter is a 32-bit flag of which the low byte counts: 1 switches the cycle on,
        // while 256 would store 0.
        if (inParam != nullptr)
            DoSetCycleOnOff(static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(inParam) & 0xFFu));
        return kStatusNoErr;
    case kTransportCmdPause:
        DoPause();
        return kStatusNoErr;
    case kTransportCmdSwitchPlay:
        DoSwitchPlayState();
        return kStatusNoErr;
    case kTransportCmdSwitchPause:
        DoSwitchPauseState();
        return kStatusNoErr;
    case kTransportCmdReturnKey:
        DoHitOnReturnKey();
        return kStatusNoErr;
    case kTransportCmdSpaceBarKey:
        DoHitOnSpaceBarKey();
        return kStatusNoErr;
    case kTransportCmdGoTo:
        if (inParam != nullptr)
            DoGoTo(*static_cast<const std::uint32_t*>(inParam));
        return kStatusNoErr;
    case kTransportCmdGoToNextMarker:
        DoGoToNextMarker();
        return kStatusNoErr;
    case kTransportCmdGoToPrevMarker:
        DoGoToPrevMarker();
        return kStatusNoErr;
    case kTransportCmdGoToStart:
        DoGoToStart();
        return kStatusNoErr;
    case kTransportCmdGoToEnd:
        DoGoToEnd();
        return kStatusNoErr;
    case kTransportCmdGoToLoopStart:
        DoGoToLoopStart();
        return kStatusNoErr;
    case kTransportCmdGoToLoopEnd:
        DoGoToLoopEnd();
        return kStatusNoErr;
    case kTransportCmdSetLPCutOff:
        if (inParam == nullptr)
            return kStatusNoErr;
        return DoSetLPCutOffFreq(*static_cast<const float*>(inParam));
    case kTransportCmdMarkStartPosition:
        // This is the position DoStop returns to, so it has to be marked when play starts, before
        // the position moves on.
        mLastStartPlayPosition.store(GetCurrentRelativePosition());
        return kStatusNoErr;
    case kTransportCmdUpdateCycleMode:
        return DoUpdateCycleMode();
    default:
        return CAudioGenerator::DoCommandSelf(inMessage, inParam);
    }
}

void CTransportUser::SetPlaySpeedResampler(std::unique_ptr<CLinearResampler> inResampler)
{
    // The assignment deletes the old resampler, so it happens under the lock, where no one else
    // holding that lock can be using it. A null pointer removes the resampler.
    StLockableLocker locker(*this);
    mResampler = std::move(inResampler);
}

void CTransportUser::SetLowPassFilters(std::unique_ptr<CStateVariableFilter> inLeft,
                                       std::unique_ptr<CStateVariableFilter> inRight)
{
    // Both filters change under one lock, so a holder of the lock never meets a new left filter
    // beside an old right one.
    StLockableLocker locker(*this);
    mLowPassLeft = std::move(inLeft);
    mLowPassRight = std::move(inRight);
}

void CTransportUser::SetReturnToStartPositionOnStopFlag(std::uint8_t inFlag)
{
    // Takes effect at the next DoStop without an argument, for every transport user; a stop
    // already done is not revisited.
    gReturnToStartPositionOnStopFlag.store(inFlag);
}

std::uint8_t CTransportUser::GetReturnToStartPositionOnStopFlag()
{
    return gReturnToStartPositionOnStopFlag.load();
}
