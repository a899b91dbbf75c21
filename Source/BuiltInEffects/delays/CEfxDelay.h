#pragma once
// CEfxDelay ("Delay", 'efxD'): a plain delay of both channels on two delay
// lines, and the base of the chorus, the stereoizer and the feedback delays.
// The off-line processing delays the unprocessed signal with it by the
// latency of the effect being applied.
//
// Commands (the data points at the value): 141 delay time in ms (float),
// 142 delay time in samples (std::uint32_t), 143 program balance (float),
// 104 and 105 the channel gains (float), recorded as parameters 2 and 3.
// Programs: 16 rows; a program change replays 141, 143, 104, 105.

#include <cstdint>
#include <memory>

#include "CBuiltInProgramRows.h"
#include "CVelmoEffect.h"

#include "CDigitalDelay.h"

constexpr std::int32_t kEfxDelayCmdSetDelayTime = 141;          // float* ms
constexpr std::int32_t kEfxDelayCmdSetDelayTimeInSamples = 142; // std::uint32_t* samples
constexpr std::int32_t kEfxDelayCmdSetBalance = 143;            // float* balance

class CEfxDelay : public CVelmoEffect {
public:
    // The maximum delay when none is given: 2000 ms.
    static constexpr double kDefaultMaxDelayMSec = 2000.0;

    CEfxDelay();
    ~CEfxDelay() override;

    // Lines of inMaxDelay samples (0 or less: 2000 ms), 16 programs, program
    // 0 replayed, buffers of 8192 frames for 2 channels. A rate of 0: 'nilP'.
    virtual OSStatus Initialize(std::uint32_t inSampleRate, std::int32_t inMaxDelay);
    // Every row from the default row, the default names, the default bank's
    // location, program 0 selected.
    OSStatus InitializePrgBank() override;

    std::uint32_t GetMaxDelayMSecTime() const;
    std::uint32_t GetMaxDelaySampleTime() const { return mMaxDelay; }
    // Delay time of both lines; too long answers 2397 (the ms are still
    // recorded, so the panel shows them).
    virtual OSStatus DoSetDelayTime(float inMSec);
    virtual OSStatus DoSetDelayTimeInSamples(std::uint32_t inSamples);
    // 0 to 1, else 2397.
    virtual OSStatus DoSetIntEfxBalance(float inBalance);

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("efxD"); }
    std::uint32_t GetNumOfParameters() const override { return GetNumOfRowParameters(); }
    float GetParameterValue(std::uint32_t inIndex) const override;
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;
    OSStatus DoSetCurrentProgram(std::uint32_t inProgram) override;
    bool HasCustomEditor() const override { return true; }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoClearProcessorHistorySelf() override;

    CDigitalDelay* GetLeftLine() const { return mLeft.get(); }
    CDigitalDelay* GetRightLine() const { return mRight.get(); }

protected:
    // The row layout of the effect: its default row and field count, the
    // number of parameters, and the field each parameter maps to (-1: none).
    virtual const float* GetDefaultRow(std::uint32_t& outFields) const;
    virtual std::uint32_t GetNumOfRowParameters() const { return 4; }
    virtual std::int32_t GetParameterField(std::uint32_t inIndex) const;
    // Sends the current row to the effect itself, in the effect's order.
    virtual void ReplayProgram();
    // Makes the delay lines (the multi-tap delay makes its taps instead).
    virtual OSStatus CreateDelayLines(std::int32_t inMaxDelay);
    virtual void DisposeDelayLines();

    // The current row's field.
    float GetRowValue(std::uint32_t inField) const { return mRows.Get(mCurrentProgram, inField); }
    // The row's field sent as a command to the effect itself.
    void ReplayField(std::int32_t inCommand, std::uint32_t inField);
    // Makes one initialised line of inMaxDelay samples.
    static OSStatus MakeLine(std::int32_t inMaxDelay, std::unique_ptr<CDigitalDelay>& outLine);
    // The delay in samples of a time in ms at the effect's rate.
    double MSecToDelay(float inMSec) const;
    // Whether a line can take the delay: 0 up to its length (a negative or
    // not-a-number time from a stored program is refused).
    static bool IsDelayWithin(double inDelay, CDigitalDelay& inLine)
    {
        return inDelay >= 0.0 && inDelay <= static_cast<double>(inLine.GetMaxDelay());
    }

    bool HasDSPObjects() const override { return mLeft != nullptr && mRight != nullptr; }
    void ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                       std::uint32_t inFrames) override;

    std::unique_ptr<CDigitalDelay> mLeft;
    std::unique_ptr<CDigitalDelay> mRight;
    std::uint32_t mMaxDelay = 0;
    CBuiltInProgramRows mRows;
};
