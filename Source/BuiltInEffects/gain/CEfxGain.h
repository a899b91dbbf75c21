#pragma once
// CEfxGain ("MultiChannels Gain", 'Gain'): one linear gain per channel, at
// least two. No programs; parameter n is the gain of channel n. The base of
// the normalise effect of the editor.
//
// The gains are relaxed atomics: the main thread sets them while the audio
// thread or the off-line processing call reads them.

#include <atomic>
#include <cstdint>
#include <memory>

#include "CVelmoEffect.h"

class CEfxGain : public CVelmoEffect {
public:
    CEfxGain();
    ~CEfxGain() override;

    // Under the lock: old gains and buffers go; n = 0 fails with 'nilP', 1 is
    // raised to 2; n gains of 1.0 and work buffers of 8192 frames for n
    // channels. After a failure the effect has no gains and no buffers.
    OSStatus Initialize(std::uint32_t inChannels) override;

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("Gain"); }
    bool GetIfFeatureNeeded(std::int16_t inFeature) const override;
    std::uint32_t GetNumOfParameters() const override { return 2; }
    float GetParameterValue(std::uint32_t inIndex) const override;
    // An index past the gains is ignored; answers 0 either way.
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;
    bool AcceptsProgramChunks() const override { return false; }
    OSStatus GetChunk(void**, std::uint8_t, std::int32_t*) override { return kStatusUnsupported; }
    OSStatus SetChunk(const void*, std::uint8_t, std::int32_t) override { return kStatusUnsupported; }
    bool HasCustomEditor() const override { return true; }
    std::uint32_t GetNumOfPrograms() const override { return 0; }
    OSStatus DoSetCurrentProgram(std::uint32_t) override { return kStatusUnsupported; }

    using CVelmoEffect::ProcessAudioBuffers;
    // At most the work buffers' 8192 frames per call; the output count says
    // how many were processed.
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

    std::uint32_t GetGainCount() const { return mGainCount; }

protected:
    bool HasDSPObjects() const override { return mGains != nullptr; }
    void ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                       std::uint32_t inFrames) override;
    void SetAllGains(float inGain);
    void ReleaseGains();

private:
    std::unique_ptr<std::atomic<float>[]> mGains;
    std::uint32_t mGainCount = 0;
};
