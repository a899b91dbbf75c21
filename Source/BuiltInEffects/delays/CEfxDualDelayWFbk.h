#pragma once
// CEfxDualDelayWFbk ("DualDelay", 'eDFx' like the feedback Delay): the
// feedback delay with its own delay time, feedback and cut-off per channel.
// Commands: 141, 145 and 146 set both channels; 148 to 150 the left delay,
// feedback and cut-off, 151 to 153 the right ones. Programs (9 fields)
// replay 148 to 153, 143, 104, 105. Its programs and banks share the
// feedback Delay's ID but not its parameter count, so neither loads the
// other's.

#include "CEfxDelayWFbk.h"

constexpr std::int32_t kEfxDualCmdSetLeftDelayTime = 148;  // float* ms
constexpr std::int32_t kEfxDualCmdSetLeftFeedback = 149;   // float*
constexpr std::int32_t kEfxDualCmdSetLeftCutOff = 150;     // float* Hz
constexpr std::int32_t kEfxDualCmdSetRightDelayTime = 151; // float* ms
constexpr std::int32_t kEfxDualCmdSetRightFeedback = 152;  // float*
constexpr std::int32_t kEfxDualCmdSetRightCutOff = 153;    // float* Hz

class CEfxDualDelayWFbk : public CEfxDelayWFbk {
public:
    // Channel 0 left, 1 right, any other both.
    enum : std::uint32_t { kLeft = 0, kRight = 1, kBoth = 2 };

    OSStatus GetEffectName(StringPtr outName) const override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;

    // Too long a delay answers 2397 and records nothing.
    virtual OSStatus DoSetDelayTime(float inMSec, std::uint32_t inChannel);
    virtual OSStatus DoSetFeedbackDepth(float inFeedback, std::uint32_t inChannel);
    virtual OSStatus DoSetFeedbackCutoffFreq(float inHertz, std::uint32_t inChannel);
    using CEfxDelayWFbk::DoSetDelayTime;
    using CEfxDelayWFbk::DoSetFeedbackCutoffFreq;
    using CEfxDelayWFbk::DoSetFeedbackDepth;

protected:
    const float* GetDefaultRow(std::uint32_t& outFields) const override;
    std::uint32_t GetNumOfRowParameters() const override { return 12; }
    std::int32_t GetParameterField(std::uint32_t inIndex) const override;
    void ReplayProgram() override;
    float GetKernelProgramBalance() const override { return GetRowValue(0); }
};
