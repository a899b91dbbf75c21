#pragma once
// CTransportUser: the audio generator with a transport: play state and the
// previous one, play direction, cycle (loop) range with mode and on flag, the
// position where play last started, and the go-to operations, driven by the
// transport commands 125 to 152. Players, recorders and previewers derive from
// it and override the operations that touch audio, calling the base versions
// for the state bookkeeping. Nothing starts or stops the device: a player
// renders according to its state whenever its mix pulls it.
//
// Threads: every transport operation runs on the main thread. The render path
// of a player reads the state fields and writes only the requested play state
// (when it stops on its own); its tick carries a difference out with
// SetPlayingState. These fields are atomics.

#include <atomic>
#include <cstdint>
#include <memory>

#include "CAudioGenerator.h"

class CLinearResampler;
class CStateVariableFilter;

// Play states.
constexpr std::int16_t kPlayStateStopped = 0;
constexpr std::int16_t kPlayStatePlaying = 1;
constexpr std::int16_t kPlayStateFastForward = 2;
constexpr std::int16_t kPlayStateFastBackward = 3;
constexpr std::int16_t kPlayStateScrubbing = 4;
constexpr std::int16_t kPlayStateRecording = 7;
constexpr std::int16_t kPlayStatePaused = 8;

// Transport commands.
constexpr std::int32_t kTransportCmdPlay = 125;
constexpr std::int32_t kTransportCmdPlayBackward = 126;
constexpr std::int32_t kTransportCmdStop = 127;
constexpr std::int32_t kTransportCmdRecord = 128;
constexpr std::int32_t kTransportCmdStartFastForward = 129;
constexpr std::int32_t kTransportCmdStopFastForward = 130;
constexpr std::int32_t kTransportCmdStartFastBackward = 131;
constexpr std::int32_t kTransportCmdStopFastBackward = 132;
constexpr std::int32_t kTransportCmdScrub = 134;
constexpr std::int32_t kTransportCmdSetCycle = 135;         // std::uint32_t* flag
constexpr std::int32_t kTransportCmdPause = 136;
constexpr std::int32_t kTransportCmdSwitchPlay = 137;
constexpr std::int32_t kTransportCmdSwitchPause = 138;
constexpr std::int32_t kTransportCmdReturnKey = 139;
constexpr std::int32_t kTransportCmdSpaceBarKey = 140;
constexpr std::int32_t kTransportCmdGoTo = 141;             // std::uint32_t* position
constexpr std::int32_t kTransportCmdGoToNextMarker = 142;
constexpr std::int32_t kTransportCmdGoToPrevMarker = 143;
constexpr std::int32_t kTransportCmdGoToStart = 144;
constexpr std::int32_t kTransportCmdGoToEnd = 145;
constexpr std::int32_t kTransportCmdGoToLoopStart = 146;
constexpr std::int32_t kTransportCmdGoToLoopEnd = 147;
constexpr std::int32_t kTransportCmdSetLPCutOff = 149;      // float* cut-off
constexpr std::int32_t kTransportCmdMarkStartPosition = 151;
constexpr std::int32_t kTransportCmdUpdateCycleMode = 152;

// A low-pass cut-off not below half the rate.
constexpr OSStatus kStatusCutOffOutOfRange = -9378;

class CTransportUser : public CAudioGenerator {
public:
    static constexpr float kDefaultLPCutOff = 0.25f;

    CTransportUser();
    ~CTransportUser() override;

    virtual std::int16_t GetPlayingState() const { return mPlayState.load(); }
    virtual std::int16_t GetPlaybackDirection() const { return mDirection.load(); }
    std::int16_t GetPreviousPlayingState() const { return mPreviousPlayState.load(); }
    std::int16_t GetPreviousDirection() const { return mPreviousDirection.load(); }
    // The state the transport should be in; a render path writes it when it
    // changes state on its own.
    std::int16_t GetRequestedPlayingState() const { return mRequestedPlayState.load(); }
    void SetRequestedPlayingState(std::int16_t inState) { mRequestedPlayState.store(inState); }

    virtual std::uint32_t GetCycleLength() const;
    virtual std::int16_t GetCycle(std::uint32_t* outStart, std::uint32_t* outEnd) const;
    virtual std::int16_t GetCycleMode() const { return mCycleMode.load(); }
    virtual OSStatus SetCycleMode(std::int16_t inMode, std::uint32_t inStart, std::uint32_t inEnd);
    virtual bool IsCycleON() const { return mCycleOn.load() != 0; }
    virtual std::uint8_t DoSetCycleOFF();
    virtual std::uint8_t DoSetCycleON();
    virtual std::uint32_t GetLastStartPlayPosition() const { return mLastStartPlayPosition.load(); }
    virtual std::uint32_t GetCurrentRelativePosition() const { return 0; }

    virtual OSStatus DoPlay(std::int16_t inDirection);
    virtual OSStatus DoStop(std::uint8_t inReturnToStart);
    virtual OSStatus DoStop();
    virtual OSStatus DoRec() { return 0; }
    virtual OSStatus DoPause();
    virtual OSStatus DoAudioScrub();
    virtual OSStatus DoStartFastForward();
    virtual OSStatus DoStopFastForward();
    virtual OSStatus DoStartFastBackward();
    virtual OSStatus DoStopFastBackward();

    virtual OSStatus DoSwitchPlayState();
    virtual OSStatus DoSwitchPauseState();
    virtual OSStatus DoHitOnReturnKey();
    virtual OSStatus DoHitOnSpaceBarKey();

    virtual OSStatus DoUpdateCycleMode() { return 0; }
    virtual OSStatus DoSetCycleOnOff(std::uint8_t inOn);

    virtual OSStatus DoGoTo(std::uint32_t) { return 0; }
    virtual OSStatus DoGoToNextMarker() { return 0; }
    virtual OSStatus DoGoToPrevMarker() { return 0; }
    virtual OSStatus DoGoToStart() { return DoGoTo(0); }
    virtual OSStatus DoGoToEnd() { return 0; }
    virtual OSStatus DoGoToLoopStart() { return 0; }
    virtual OSStatus DoGoToLoopEnd() { return 0; }

    virtual OSStatus DoSetLPCutOffFreq(float inCutOff);
    float GetLPCutOffFreq() const { return mLPCutOff.load(); }
    // Issues the command that leads to inState (through DoCommand, so the
    // views hear it); answers its result. States without a command: 0.
    virtual OSStatus SetPlayingState(std::int16_t inState);

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    static void SetReturnToStartPositionOnStopFlag(std::uint8_t inFlag);
    static std::uint8_t GetReturnToStartPositionOnStopFlag();

protected:
    // The play-speed resampler and the low-pass filters, made by the players
    // and owned (deleted) by the transport user.
    void SetPlaySpeedResampler(std::unique_ptr<CLinearResampler> inResampler);
    void SetLowPassFilters(std::unique_ptr<CStateVariableFilter> inLeft, std::unique_ptr<CStateVariableFilter> inRight);
    CLinearResampler* GetPlaySpeedResampler() const { return mResampler.get(); }
    CStateVariableFilter* GetLeftLowPassFilter() const { return mLowPassLeft.get(); }
    CStateVariableFilter* GetRightLowPassFilter() const { return mLowPassRight.get(); }
    // A render path that stops by itself at the end of its range marks it.
    void SetLastStartPlayPosition(std::uint32_t inPosition) { mLastStartPlayPosition.store(inPosition); }

    // Pause, scrub and recording: the state entered, the one left kept as the
    // previous.
    OSStatus EnterPlayState(std::int16_t inState);

private:
    // Starting a fast move: state and direction entered, the ones left kept
    // as the previous; nothing while the move already runs.
    OSStatus StartFastMove(std::int16_t inFastState, std::int16_t inDirection);
    // Stopping a fast move: the direction and play state from before it
    // come back (never the fast move inFastState itself). Nothing when
    // inFastState is not the state the transport is in.
    OSStatus ResumeAfterFastMove(std::int16_t inFastState);

    std::atomic<std::int16_t> mRequestedPlayState{kPlayStateStopped};
    std::atomic<std::uint32_t> mLastStartPlayPosition{0};
    std::atomic<std::int16_t> mPreviousPlayState{kPlayStateStopped};
    std::atomic<std::int16_t> mPlayState{kPlayStateStopped};
    std::atomic<std::int16_t> mPreviousDirection{1};
    std::atomic<std::int16_t> mDirection{1};
    std::unique_ptr<CLinearResampler> mResampler;
    std::unique_ptr<CStateVariableFilter> mLowPassLeft;
    std::unique_ptr<CStateVariableFilter> mLowPassRight;
    std::atomic<float> mLPCutOff{kDefaultLPCutOff};
    std::atomic<std::int16_t> mCycleMode{0};
    std::atomic<std::uint32_t> mCycleStart{0};
    std::atomic<std::uint32_t> mCycleEnd{0};
    std::atomic<std::uint8_t> mCycleOn{0};
};
