#pragma once
// CAEPreviewer: lets the user hear an off-line effect on the selection before
// it is applied. An audio generator on the preview channel (the master mix's
// aux list, soloed while it is active) that pulls the file's player itself at
// the file's rate, runs the effect and converts the result to the output
// rate. While active, the player's own slot chain is off; deactivation puts
// it back as it was.
//
// Commands: 137 switches play, 154/155/156 (std::uint32_t* flag) solo the
// preview channel, attach to it and switch the player's chain, 157 activates,
// 158 deactivates; every other command goes to the player first (so the
// player's transport follows), then to the transport base.
//
// Threads: FillAudioBuffers runs on the audio thread, everything else on the
// main thread. The buffers are made and freed under the generator lock; a
// render call on a locked previewer renders nothing.

#include <atomic>
#include <cstdint>
#include <vector>

#include "CReferenceable.h"
#include "CTransportUser.h"

class CAudioEffect;
class CAudioFile;
class CAudioFilePlayer;

constexpr std::int32_t kPreviewerCmdSoloAux = 154;       // std::uint32_t* flag
constexpr std::int32_t kPreviewerCmdAttachAux = 155;     // std::uint32_t* flag
constexpr std::int32_t kPreviewerCmdPlayerSends = 156;   // std::uint32_t* flag
constexpr std::int32_t kPreviewerCmdActivate = 157;
constexpr std::int32_t kPreviewerCmdDeactivate = 158;

class CAEPreviewer : public CTransportUser, public CReferenceable {
public:
    static constexpr std::uint32_t kDefaultFrames = 8192;

    CAEPreviewer();
    ~CAEPreviewer() override;

    // References the player and the effect, makes the rate converter and
    // buffers of 8192 frames for 2 channels and registers for ticks.
    virtual OSStatus Initialize(CAudioFilePlayer* inPlayer, CAudioEffect* inEffect, std::int16_t inChannelCode);
    std::int16_t GetChannelCode() const { return mChannelCode.load(); }
    void SetChannelCode(std::int16_t inCode) { mChannelCode.store(inCode); }
    bool IsActive() const { return mInactive.load() == 0; }
    CAudioFilePlayer* GetPlayer() const { return mPlayer; }
    CAudioEffect* GetEffect() const { return mEffect; }

    virtual OSStatus DoActivate();
    virtual OSStatus DoDeactivate();
    // 0 frames or channels: 2395; memory exhausted: the memory alert, -108.
    virtual OSStatus AllocateAudioBuffers(std::uint32_t inFrames, std::uint32_t inChannels);
    virtual void DeallocateAudioBuffers();

    OSStatus FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                              std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                              float inSampleRate) override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    void DoTimePoll(EventRecord* inEvent) override;
    bool IsCycleON() const override;
    using CTransportUser::DoStop;
    OSStatus DoStop(std::uint8_t inReturnToStart) override;
    OSStatus DoPause() override;

protected:
    // The effect this previewer runs (the cross-fade loop's own for that kind).
    virtual CAudioEffect* RenderedEffect() const { return mEffect; }
    // Fills the second input (input buffers inChannels.., cleared) at
    // inOffset for inFrames frames read at the player's position inPosition;
    // the base has none.
    virtual void ReadSecondInput(std::uint32_t, std::uint16_t, std::uint32_t, std::uint32_t) {}
    virtual bool HasSecondInput() const { return false; }
    // Reads inFrames frames of the second file from inFrom into the second
    // half of the input buffers at inOffset; the rest stays as it was.
    void ReadFileInto(CAudioFile* inFile, std::int64_t inFrom, std::uint16_t inChannels, std::uint32_t inOffset,
                      std::uint32_t inFrames, bool inCutAtEnd);
    float** InputBuffers() { return mInPointers.data(); }
    std::uint32_t AllocatedFrames() const { return mNumOfFrames; }
    std::uint32_t AllocatedChannels() const { return mNumOfChannels; }

    CAudioFilePlayer* mPlayer = nullptr;
    CAudioEffect* mEffect = nullptr;

private:
    // The file frames one output request needs, carrying the fraction.
    std::uint32_t FileFramesFor(std::uint32_t inWanted, double inRatio, std::uint32_t inCap);

    std::uint8_t mPlayerSendsWereOn = 1;
    std::vector<std::vector<float>> mIn;
    std::vector<std::vector<float>> mOut;
    std::vector<float*> mInPointers;
    std::vector<float*> mOutPointers;
    std::uint32_t mNumOfChannels = 0;
    std::uint32_t mNumOfFrames = 0;
    std::atomic<std::uint32_t> mInactive{1};
    std::atomic<std::int16_t> mChannelCode{2};
    double mReadFraction = 0.0;
    bool mRegistered = false;
};
