#pragma once
// CAudioSendsMgr: the effect chain as every owner makes it. It adds the
// owner (the generator the chain belongs to; none for the mixes and the send
// effect), which is component 0 towards the mixer views, and serves the
// engine's insert-chain interface, so that mixes, players and live inputs
// run it through the factory that InstallEffectChains sets.

#include "CAudioExtSendsMgr.h"
#include "CAudioInsertChain.h"

class CAudioSendsMgr : public CAudioExtSendsMgr, public CAudioInsertChain {
public:
    CAudioSendsMgr();
    ~CAudioSendsMgr() override;

    // inOwner is not owned; null for the chains of mixes and the send effect.
    virtual OSStatus Initialize(std::uint32_t inFrames, std::uint32_t inSlots, CAudioGenerator* inOwner,
                                std::uint8_t inMayAddRemove);
    CAudioGenerator* GetOwner() const { return mOwner; }

    // ---- Insert-chain interface ---------------------------------------------
    std::uint32_t GetNumOfEffectSlots() const override { return GetNumOfAudioEffectControls(); }
    void SetChainOwner(CAudioGenerator* inOwner) override { mOwner = inOwner; }
    OSStatus DoCommand(std::int32_t inCommand, void* inParam) override;
    using CAudioExtSendsMgr::DoCommand;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    bool WillProcessAudioBuffers() override;
    std::uint32_t GetChainLatency() const override { return GetIOLatency(); }
    OSStatus ProcessAudioBuffersASync(std::uint32_t inPosition, float** inInput, float** outOutput,
                                      std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t inOutFrames,
                                      std::uint32_t* ioProduced, std::uint8_t inAdd, float inSampleRate) override;

protected:
    CAudioGenerator* GetComponentZero() override;
    const CAudioGenerator* GetComponentZero() const override;

private:
    using CAudioExtSendsMgr::Initialize;
    CAudioGenerator* mOwner = nullptr;
};

// Installs the factory through which the engine makes its chains (mixes,
// players, live inputs).
void InstallEffectChains();
