#pragma once
// CEfxRTFreqShifter ("Frequency Shifter", 'frqS'): shifts the pitch of a
// selection by a ratio while keeping its length, on the grain-based shifter
// of the DSP library. Off line only; as many frames come out as go in (the
// shifter's delay is reported through GetIOLatency for the caller to make up).
// Grain sizes count blocks of the audio driver's output buffer (512 frames
// without a driver); blocks are fed at most one driver buffer long.
//
// Parameter 0 the ratio (above 0), 1 (not counted) the grain size in
// blocks. Command 141 as the pitch changer's; 143 the grain size (double*).

#include <cstdint>
#include <memory>

#include "CEfxPitchChanger.h"

class CRTFreqShifter;

constexpr std::int32_t kEfxShifterCmdSetGrainSize = 143;

class CEfxRTFreqShifter : public CEfxPitchChanger {
public:
    static constexpr double kMaxShifterRatio = 2.0;

    CEfxRTFreqShifter();
    ~CEfxRTFreqShifter() override;

    using CEfxPitchChanger::Initialize;
    // The pitch changer's parts, then the shifter: a grain of 100 ms, at
    // most twice that, at least one driver buffer.
    OSStatus Initialize(std::uint32_t inSampleRate) override;
    double GetGrainSize() const;
    double GetMaxGrainSize() const;
    double GetMinGrainSize() const { return 1.0; }
    std::uint32_t GetBlockFrames() const { return mBlockFrames; }
    // 0 blocks or no shifter: 2397; above the maximum: the maximum.
    virtual OSStatus DoSetGrainSize(std::uint32_t inBlocks);
    // Not above 0, or no shifter: 2397; the shifter's refusal otherwise.
    OSStatus DoSetPitchChangeRatio(double inRatio) override;
    double GetPitchChangeRatio() const override;

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("frqS"); }
    float GetParameterValue(std::uint32_t inIndex) const override;
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;
    double GetIORatio() const override { return 1.0; }
    std::uint32_t GetIOLatency() const override;
    std::uint32_t GetNumOfFramesOnBufferOut() const override;
    OSStatus GetAudioBufferOut(float** outBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                               std::uint32_t inPosition, std::uint32_t* outDelivered) override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoClearProcessorHistorySelf() override;

    using CEfxPitchChanger::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t inMaxOutput,
                                 std::uint32_t* outProduced, std::uint8_t inAdd, float inSampleRate,
                                 std::uint8_t inAsync) override;

private:
    std::unique_ptr<CRTFreqShifter> mShifter;
    std::uint32_t mBlockFrames = 512;
};
