#pragma once
// CEfxChorus ("Chorus", 'efxC'): the mono sum of the input through one delay
// line read at two taps that a sine oscillator sweeps in opposite
// directions, D·(1 + m) for the left channel and D·(1 − m) for the right, m
// = depth × sin(phase). The taps stay within the line whatever the delay
// and depth. Commands besides those of the delay: 145 depth (0 to 1),
// 146 rate in Hz. Programs replay 141, 145, 146, 143, 104, 105.

#include "CEfxDelay.h"

constexpr std::int32_t kEfxChorusCmdSetDepth = 145; // float* depth
constexpr std::int32_t kEfxChorusCmdSetRate = 146;  // float* Hz

class CEfxChorus : public CEfxDelay {
public:
    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("efxC"); }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    // Out of 0 to 1: ignored, 0.
    virtual OSStatus DoSetChorusLFODepth(float inDepth);
    // Negative, or a rate of 0: 2397.
    virtual OSStatus DoSetChorusLFORate(float inRate);

    double GetDepth() const { return mDepth.load(std::memory_order_relaxed); }
    double GetPhaseIncrement() const { return mPhaseIncrement.load(std::memory_order_relaxed); }

protected:
    const float* GetDefaultRow(std::uint32_t& outFields) const override;
    std::uint32_t GetNumOfRowParameters() const override { return 6; }
    std::int32_t GetParameterField(std::uint32_t inIndex) const override;
    void ReplayProgram() override;
    bool HasDSPObjects() const override { return mLeft != nullptr; }
    void ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                       std::uint32_t inFrames) override;
    float GetKernelProgramBalance() const override { return GetRowValue(3); }

private:
    std::atomic<double> mDepth{0.0};
    std::atomic<double> mPhaseIncrement{0.0};
    double mSampleCounter = 0.0;
};
