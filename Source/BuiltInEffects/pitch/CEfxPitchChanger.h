#pragma once
// CEfxPitchChanger ("Pitch Change", 'ptcC'): changes the pitch of a
// selection by resampling each block of input frames into exactly as many
// output frames as the caller asks for (linear interpolation, continuous
// across calls), with an anti-image low-pass when the output is longer than
// 4/3 of the input. Off line only; the caller sizes each block's output from
// GetIORatio (1 / ratio). The frequency shifter derives from it.
//
// One parameter, the ratio (above 0). Command 141 takes a PitchRatioMsg; a
// refused ratio answers 2398 with the ratio that holds written back.
// One call handles at most the work buffers' 8192 frames of input and of
// output; a longer input block is refused (2405) and the caller splits it.

#include <atomic>
#include <cstdint>
#include <memory>

#include "CVelmoEffect.h"

class CLinearResampler;
class CStateVariableFilter;

constexpr std::int32_t kEfxPitchCmdSetRatio = 141;

class CEfxPitchChanger : public CVelmoEffect {
public:
    struct PitchRatioMsg {
        double ratio = 1.0;
        double semitones = 0.0;
    };

    CEfxPitchChanger();
    ~CEfxPitchChanger() override;

    virtual OSStatus Initialize();
    virtual double GetPitchChangeRatio() const { return mRatio.load(std::memory_order_relaxed); }
    // Above 0 (and finite), else 2397 and the ratio stays.
    virtual OSStatus DoSetPitchChangeRatio(double inRatio);

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("ptcC"); }
    bool GetIfFeatureNeeded(std::int16_t inFeature) const override;
    std::uint32_t GetNumOfParameters() const override { return 1; }
    float GetParameterValue(std::uint32_t inIndex) const override;
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;
    bool AcceptsProgramChunks() const override { return false; }
    OSStatus GetChunk(void**, std::uint8_t, std::int32_t*) override { return kStatusUnsupported; }
    OSStatus SetChunk(const void*, std::uint8_t, std::int32_t) override { return kStatusUnsupported; }
    bool HasCustomEditor() const override { return true; }
    OSStatus DoSetCurrentProgram(std::uint32_t) override { return kStatusUnsupported; }
    double GetIORatio() const override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoClearProcessorHistorySelf() override;

    using CVelmoEffect::ProcessAudioBuffers;
    // inFrames input frames into inMaxOutput output frames (held to 8192).
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t inMaxOutput,
                                 std::uint32_t* outProduced, std::uint8_t inAdd, float inSampleRate,
                                 std::uint8_t inAsync) override;

protected:
    bool HasDSPObjects() const override { return mResampler != nullptr; }
    void ProcessKernel(float* const*, float* const*, std::uint16_t, std::uint32_t) override {}
    void Dispose();
    // The status checks of the processing call; 0 to go on.
    OSStatus CheckProcessing(std::uint16_t inChannels, bool inEntered);
    // Gains, wet/dry balance (the dry term only where the input has a frame)
    // and the output; then the meters.
    void FinishOutput(std::uint32_t inInputFrames, float* const* outOutput,
                      std::uint16_t inChannels, std::uint32_t inFrames, std::uint8_t inAdd);

    std::atomic<double> mRatio{1.0};
    std::unique_ptr<CLinearResampler> mResampler;
    std::unique_ptr<CStateVariableFilter> mLeftFilter;
    std::unique_ptr<CStateVariableFilter> mRightFilter;
};
