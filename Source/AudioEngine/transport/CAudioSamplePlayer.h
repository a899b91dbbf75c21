#pragma once
// CAudioSamplePlayer: lets the user hear an audio file from inside the open
// dialogs before opening it. A dialog makes one player for its life, bound to
// the master mix; selecting one file and switching listening on calls
// DoStartPlay, switching it off DoStopPlay. The player owns one file player
// (CAudioSampleBase) attached to the mix's aux list, reopens it on each new
// file and drives it with transport commands. Main thread only.

#include <cstdint>

#include "FSRef.h"
#include "MacTypes.h"

class CAudioManager;
class CAudioSampleBase;

// A preview player without a sample.
constexpr OSStatus kStatusPreviewWithoutSample = -32091;

class CAudioSamplePlayer {
public:
    // Streaming buffer of the previewed file, in frames.
    static constexpr std::uint32_t kPreviewBufferFrames = 8192;
    static constexpr std::int16_t kPreviewOpenMode = 3;

    CAudioSamplePlayer() = default;
    CAudioSamplePlayer(const CAudioSamplePlayer&) = delete;
    CAudioSamplePlayer& operator=(const CAudioSamplePlayer&) = delete;
    // Stops playing and releases the sample.
    virtual ~CAudioSamplePlayer();

    // Stops, releases the old sample, makes a new one attached to inMix's aux
    // list. 'nilP' when no sample can be made.
    virtual OSStatus Initialize(CAudioManager* inMix);
    // Opens inFile into the sample and plays it from its start. A failure
    // releases the sample.
    virtual OSStatus DoStartPlay(const FSRef* inFile);
    // Stops, goes to the start and switches the sample off; -32091 without
    // a sample.
    virtual OSStatus DoStopPlay();
    virtual bool IsPlaying() const { return mPlaying != 0; }

    bool HasSample() const { return mSample != nullptr; }

private:
    void ReleaseSample();

    CAudioSampleBase* mSample = nullptr;
    std::uint8_t mPlaying = 0;
};
