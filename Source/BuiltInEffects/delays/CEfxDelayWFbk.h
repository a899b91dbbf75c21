#pragma once
// CEfxDelayWFbk ("Delay", 'eDFx'): an echo whose delay lines feed their own
// output back through a one-pole low-pass, so that each repeat is quieter
// and duller than the one before; one delay time, feedback and cut-off for
// both channels. Commands besides those of the plain delay: 145 feedback
// (0 to 1), 146 feedback cut-off in Hz (limited to half the sample rate).
// Programs replay 141, 145, 146, 143, 104, 105.

#include "CEfxDelay.h"

constexpr std::int32_t kEfxFbkCmdSetFeedback = 145; // float* 0 to 1
constexpr std::int32_t kEfxFbkCmdSetCutOff = 146;   // float* Hz

class CEfxDelayWFbk : public CEfxDelay {
public:
    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("eDFx"); }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    // Outside 0 to 1, or without lines: nothing changes; answers 0.
    virtual OSStatus DoSetFeedbackDepth(float inFeedback);
    // Records the hertz given; the lines get the cut-off limited to half
    // the sample rate, as a fraction of the rate.
    virtual OSStatus DoSetFeedbackCutoffFreq(float inHertz);

    // The cut-off of a line for a frequency in Hz at a rate: at most 0.5; a
    // rate of 0 gives a value the line refuses.
    static float NormalisedCutOff(float inHertz, float inSampleRate);

protected:
    const float* GetDefaultRow(std::uint32_t& outFields) const override;
    std::uint32_t GetNumOfRowParameters() const override { return 6; }
    std::int32_t GetParameterField(std::uint32_t inIndex) const override;
    void ReplayProgram() override;
    void ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                       std::uint32_t inFrames) override;
    float GetKernelProgramBalance() const override { return GetRowValue(1); }
};
