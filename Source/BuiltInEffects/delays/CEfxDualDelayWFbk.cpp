/*
 * Gives the two feedback lines separate settings while still accepting the commands that set both.
 * The three-way setters take a channel, update the matching line or lines and pick the parameter
 * number to record under. Twelve parameters share nine row fields: DoSetParameterValue writes two
 * fields for parameters 0, 4 and 5, and leaves the rest to the inherited mapping. Sample-count,
 * balance and gain commands go on to the base classes, whose recording comes back through that
 * override.
 */
#include "CEfxDualDelayWFbk.h"

#include "CAppError.h"
#include "CDigitalDelay.h"
#include "StatusCodes.h"

namespace {

// Balance, left gain, right gain, then delay, feedback and cut-off of the
// left and of the right channel.
constexpr float kDualDefaults[] = {0.5f, 1.0f, 1.0f, 500.0f, 0.0f, 8000.0f, 500.0f, 0.0f, 8000.0f};
// Parameter index to row field; parameters 0, 4 and 5 set both channels.
constexpr std::int32_t kDualFields[] = {-1, 0, 1, 2, -1, -1, 4, 5, 3, 7, 8, 6};
// The two fields of the parameters that set both channels.
constexpr std::uint32_t kBothFields[][2] = {{3, 6}, {0, 0}, {0, 0}, {0, 0}, {4, 7}, {5, 8}};

// Guards the lookup in kBothFields: its rows 1 to 3 are fillers that must not be written through,
// and it has no row past 5.
bool SetsBoth(std::int32_t inIndex)
{
    return inIndex == 0 || inIndex == 4 || inIndex == 5;
}

} // namespace

OSStatus CEfxDualDelayWFbk::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 60, "DualDelay", outName);
    return 0;
}

const float* CEfxDualDelayWFbk::GetDefaultRow(std::uint32_t& outFields) const
{
    outFields = 9;
    return kDualDefaults;
}

std::int32_t CEfxDualDelayWFbk::GetParameterField(std::uint32_t inIndex) const
{
    // Parameters 0, 4 and 5 map to -1 because two fields cannot answer one read; GetParameterValue
    // gives 0 for them.
    return inIndex < 12 ? kDualFields[inIndex] : -1;
}

OSStatus CEfxDualDelayWFbk::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    // The base has the same test, but the branch below writes to the rows directly and would
    // bypass it during a replay.
    if (mProgramApplied == 0)
        return 0;
    if (SetsBoth(inIndex)) {
        for (std::uint32_t field : kBothFields[inIndex])
            mRows.Set(mCurrentProgram, field, inValue);
        return 0;
    }
    return CEfxDelayWFbk::DoSetParameterValue(inIndex, inValue);
}

void CEfxDualDelayWFbk::ReplayProgram()
{
    // Replayed channel by channel: a command for both would give the two lines one value and lose
    // the difference stored in the row.
    ReplayField(kEfxDualCmdSetLeftDelayTime, 3);
    ReplayField(kEfxDualCmdSetLeftFeedback, 4);
    ReplayField(kEfxDualCmdSetLeftCutOff, 5);
    ReplayField(kEfxDualCmdSetRightDelayTime, 6);
    ReplayField(kEfxDualCmdSetRightFeedback, 7);
    ReplayField(kEfxDualCmdSetRightCutOff, 8);
    ReplayField(kEfxDelayCmdSetBalance, 0);
    ReplayField(kAGCmdSetGainLeft, 1);
    ReplayField(kAGCmdSetGainRight, 2);
}

OSStatus CEfxDualDelayWFbk::DoSetDelayTime(float inMSec, std::uint32_t inChannel)
{
    if (!mLeft || !mRight)
        return 0;
    const double delay = MSecToDelay(inMSec);
    // The lines have equal length, so the right one stands for both, whichever channel is set.
    if (!IsDelayWithin(delay, *mRight)) {
        DoErrorDebug("ERROR into CEfxDelayWFbk::DoSetChorusDelayTime", kStatusBadArgument);
        return kStatusBadArgument;
    }
    // Tested by exclusion, so a channel other than 0 or 1 reaches both lines.
    if (inChannel != kRight)
        mLeft->SetCurrentDelay(delay);
    if (inChannel != kLeft)
        mRight->SetCurrentDelay(delay);
    // 250 ms for the right channel is recorded as parameter 11, which is field 6; for both
    // channels parameter 0 fills fields 3 and 6.
    DoSetParameterValue(inChannel == kLeft ? 8 : inChannel == kRight ? 11 : 0, inMSec);
    return 0;
}

OSStatus CEfxDualDelayWFbk::DoSetFeedbackDepth(float inFeedback, std::uint32_t inChannel)
{
    if (!(inFeedback >= 0.0f && inFeedback <= 1.0f)) {
        NoteRefusedValue();
        return 0;
    }
    if (!mLeft || !mRight)
        return 0;
    if (inChannel != kRight)
        mLeft->SetDelayFeedback(inFeedback);
    if (inChannel != kLeft)
        mRight->SetDelayFeedback(inFeedback);
    DoSetParameterValue(inChannel == kLeft ? 6 : inChannel == kRight ? 9 : 4, inFeedback);
    return 0;
}

OSStatus CEfxDualDelayWFbk::DoSetFeedbackCutoffFreq(float inHertz, std::uint32_t inChannel)
{
    if (!mLeft || !mRight)
        return 0;
    const float cutOff = NormalisedCutOff(inHertz, mSampleRate);
    if (inChannel != kRight)
        mLeft->SetLPCutOff(cutOff);
    if (inChannel != kLeft)
        mRight->SetLPCutOff(cutOff);
    DoSetParameterValue(inChannel == kLeft ? 7 : inChannel == kRight ? 10 : 5, inHertz);
    return 0;
}

OSStatus CEfxDualDelayWFbk::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // Dereferences inParam, so it may be called only after the null test in each case below.
    const auto value = [inParam]() { return *static_cast<const float*>(inParam); };
    switch (inMessage) {
    case kEfxDelayCmdSetDelayTime:
        return inParam == nullptr ? 0 : DoSetDelayTime(value(), kBoth);
    case kEfxFbkCmdSetFeedback:
        return inParam == nullptr ? 0 : DoSetFeedbackDepth(value(), kBoth);
    case kEfxFbkCmdSetCutOff:
        return inParam == nullptr ? 0 : DoSetFeedbackCutoffFreq(value(), kBoth);
    case kEfxDualCmdSetLeftDelayTime:
        return inParam == nullptr ? 0 : DoSetDelayTime(value(), kLeft);
    case kEfxDualCmdSetLeftFeedback:
        return inParam == nullptr ? 0 : DoSetFeedbackDepth(value(), kLeft);
    case kEfxDualCmdSetLeftCutOff:
        return inParam == nullptr ? 0 : DoSetFeedbackCutoffFreq(value(), kLeft);
    case kEfxDualCmdSetRightDelayTime:
        return inParam == nullptr ? 0 : DoSetDelayTime(value(), kRight);
    case kEfxDualCmdSetRightFeedback:
        return inParam == nullptr ? 0 : DoSetFeedbackDepth(value(), kRight);
    case kEfxDualCmdSetRightCutOff:
        return inParam == nullptr ? 0 : DoSetFeedbackCutoffFreq(value(), kRight);
    default:
        return CEfxDelayWFbk::DoCommandSelf(inMessage, inParam);
    }
}
