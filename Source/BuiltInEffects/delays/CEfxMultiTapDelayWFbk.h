#pragma once
// CEfxMultiTapDelayWFbk ("MultiTap Delay", 'eMtD'): four independent
// feedback delays (taps) fed with the mono sum of the input, each with its
// own time, feedback, cut-off, level and pan, mixed into two channels (one
// channel: the taps' levels only). Commands 148 to 152 carry a TapValueMsg:
// 148 delay time, 149 feedback, 150 cut-off, 151 level, 152 pan. Programs
// (23 fields) replay for each tap 151, 148, 152, 149, 150, then 143, 104,
// 105. Levels, pans and the balance are read from the current row once per
// block.

#include <array>

#include "CEfxDelayWFbk.h"

constexpr std::int32_t kEfxTapCmdSetDelayTime = 148; // TapValueMsg* ms
constexpr std::int32_t kEfxTapCmdSetFeedback = 149;  // TapValueMsg*
constexpr std::int32_t kEfxTapCmdSetCutOff = 150;    // TapValueMsg* Hz
constexpr std::int32_t kEfxTapCmdSetLevel = 151;     // TapValueMsg* 0 to 1
constexpr std::int32_t kEfxTapCmdSetPan = 152;       // TapValueMsg* 0 left to 1 right

class CEfxMultiTapDelayWFbk : public CEfxDelayWFbk {
public:
    static constexpr std::uint32_t kNumOfTaps = 4;

    struct TapValueMsg {
        float value = 0.0f;
        std::uint32_t tap = 0;
    };

    ~CEfxMultiTapDelayWFbk() override;

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("eMtD"); }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoClearProcessorHistorySelf() override;

    virtual void DisposeDelayBank();
    // A tap above 3 answers 2397 in every setter.
    virtual OSStatus DoSetTapLevel(float inLevel, std::uint32_t inTap);
    virtual OSStatus DoSetTapPanpot(float inPan, std::uint32_t inTap);
    virtual OSStatus DoSetTapDelayTime(float inMSec, std::uint32_t inTap);
    virtual OSStatus DoSetTapFeedbackDepth(float inFeedback, std::uint32_t inTap);
    virtual OSStatus DoSetTapFeedbackCutoffFreq(float inHertz, std::uint32_t inTap);

    CDigitalDelay* GetTapLine(std::uint32_t inTap) const
    {
        return inTap < kNumOfTaps ? mTaps[inTap].get() : nullptr;
    }

protected:
    const float* GetDefaultRow(std::uint32_t& outFields) const override;
    std::uint32_t GetNumOfRowParameters() const override { return 26; }
    std::int32_t GetParameterField(std::uint32_t inIndex) const override;
    void ReplayProgram() override;
    OSStatus CreateDelayLines(std::int32_t inMaxDelay) override;
    void DisposeDelayLines() override;
    bool HasDSPObjects() const override { return mTaps[0] != nullptr; }
    void ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                       std::uint32_t inFrames) override;
    float GetKernelProgramBalance() const override { return GetRowValue(20); }

private:
    // A tap's level or pan (0 to 1) recorded in the row; the kernel reads it.
    OSStatus SetTapRowValue(float inValue, std::uint32_t inTap, std::int32_t inFirstParameter);
    void ReplayTapField(std::int32_t inCommand, std::uint32_t inTap, std::uint32_t inField);

    std::array<std::unique_ptr<CDigitalDelay>, kNumOfTaps> mTaps;
};
