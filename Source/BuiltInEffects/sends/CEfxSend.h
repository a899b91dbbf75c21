#pragma once
// CEfxSend ("Effx Slots Send", 'EfxS'): an effect slot that holds a chain of
// its own, of 2 or 4 slots. Each block runs through the inner chain, slot
// after slot, with each slot's gain and meters; the chain's result passes
// the effect's channel gains and is mixed with the dry input by the effect's
// balance. The inner chain is the generator's own chain (switched by its
// chain-on flag) and is stored with the generator's project data. No
// programs and no parameters of its own: the panel shows the chain.
//
// Processing never changes the caller's input buffers; a failed call leaves
// the meters as they were.

#include <cstdint>

#include "CVelmoEffect.h"

class CEfxSend : public CVelmoEffect {
public:
    static constexpr std::int32_t kIDTwoSlots = 37;
    static constexpr std::int32_t kIDFourSlots = 38;

    CEfxSend() = default;
    ~CEfxSend() override;

    // Under the lock: work buffers of 8192 frames for inChannels channels, and
    // an inner chain of inSlots slots switched on (none for 0 slots).
    virtual OSStatus Initialize(std::uint32_t inChannels, std::uint32_t inSlots);
    using CVelmoEffect::Initialize;

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("EfxS"); }
    bool GetIfFeatureNeeded(std::int16_t inFeature) const override;
    std::uint32_t GetNumOfParameters() const override { return 2; }
    float GetParameterValue(std::uint32_t) const override { return 0.0f; }
    OSStatus DoSetParameterValue(std::int32_t, float) override { return 0; }
    bool AcceptsProgramChunks() const override { return false; }
    OSStatus GetChunk(void**, std::uint8_t, std::int32_t*) override { return kStatusUnsupported; }
    OSStatus SetChunk(const void*, std::uint8_t, std::int32_t) override { return kStatusUnsupported; }
    bool HasCustomEditor() const override { return true; }
    std::uint32_t GetNumOfPrograms() const override { return 0; }
    OSStatus DoSetCurrentProgram(std::uint32_t) override { return kStatusUnsupported; }
    std::uint32_t GetIOLatency() const override;

    using CVelmoEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

protected:
    bool HasDSPObjects() const override { return true; }
    void ProcessKernel(float* const*, float* const*, std::uint16_t, std::uint32_t) override {}
};
