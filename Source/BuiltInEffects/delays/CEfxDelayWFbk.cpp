/*
 * Runs each channel through its own feeding-back line, with feedback and cut-off added to the
 * plain delay's row as fields 4 and 5. The setters pass one value to both lines and then record it
 * through the inherited DoSetParameterValue, which ignores it during a replay. Commands not
 * handled here fall through to CEfxDelay.
 */
#include "CEfxDelayWFbk.h"

#include <algorithm>

#include "CDigitalDelay.h"

namespace {

// Delay time, balance, left gain, right gain, feedback, cut-off.
constexpr float kDelayWFbkDefaults[] = {500.0f, 0.5f, 1.0f, 1.0f, 0.0f, 8000.0f};

} // namespace

OSStatus CEfxDelayWFbk::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 59, "Delay", outName);
    return 0;
}

const float* CEfxDelayWFbk::GetDefaultRow(std::uint32_t& outFields) const
{
    outFields = 6;
    return kDelayWFbkDefaults;
}

std::int32_t CEfxDelayWFbk::GetParameterField(std::uint32_t inIndex) const
{
    return inIndex < 6 ? static_cast<std::int32_t>(inIndex) : -1;
}

float CEfxDelayWFbk::NormalisedCutOff(float inHertz, float inSampleRate)
{
    // Written as a negated comparison so that a not-a-number frequency is refused along with a
    // negative one.
    if (inSampleRate <= 0.0f || !(inHertz >= 0.0f))
        return -1.0f; // refused by the line
    // 8000 Hz at 44100 gives about 0.181; 30000 Hz is first limited to 22050 and gives 0.5.
    return std::min(inHertz, inSampleRate * 0.5f) / inSampleRate;
}

void CEfxDelayWFbk::ReplayProgram()
{
    ReplayField(kEfxDelayCmdSetDelayTime, 0);
    ReplayField(kEfxFbkCmdSetFeedback, 4);
    ReplayField(kEfxFbkCmdSetCutOff, 5);
    ReplayField(kEfxDelayCmdSetBalance, 1);
    ReplayField(kAGCmdSetGainLeft, 2);
    ReplayField(kAGCmdSetGainRight, 3);
}

OSStatus CEfxDelayWFbk::DoSetFeedbackDepth(float inFeedback)
{
    // Tested before the lines, so a refused value is noted even when there are none.
    if (!(inFeedback >= 0.0f && inFeedback <= 1.0f)) {
        NoteRefusedValue();
        return 0;
    }
    if (!mLeft || !mRight)
        return 0;
    mLeft->SetDelayFeedback(inFeedback);
    mRight->SetDelayFeedback(inFeedback);
    DoSetParameterValue(4, inFeedback);
    return 0;
}

OSStatus CEfxDelayWFbk::DoSetFeedbackCutoffFreq(float inHertz)
{
    if (!mLeft || !mRight)
        return 0;
    const float cutOff = NormalisedCutOff(inHertz, mSampleRate);
    mLeft->SetLPCutOff(cutOff);
    mRight->SetLPCutOff(cutOff);
    // The row keeps the hertz as given, not the fraction, so a replay works out the fraction again
    // from the current sample rate.
    DoSetParameterValue(5, inHertz);
    return 0;
}

OSStatus CEfxDelayWFbk::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kEfxFbkCmdSetFeedback:
        return inParam == nullptr ? 0 : DoSetFeedbackDepth(*static_cast<const float*>(inParam));
    case kEfxFbkCmdSetCutOff:
        return inParam == nullptr ? 0 : DoSetFeedbackCutoffFreq(*static_cast<const float*>(inParam));
    default:
        return CEfxDelay::DoCommandSelf(inMessage, inParam);
    }
}

void CEfxDelayWFbk::ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                                  std::uint32_t inFrames)
{
    for (std::uint32_t i = 0; i < inFrames; ++i)
        ioWork[0][i] = mLeft->InterpolatedDelayWFeedback2(inInput[0][i]);
    if (inChannels > 1)
        for (std::uint32_t i = 0; i < inFrames; ++i)
            ioWork[1][i] = mRight->InterpolatedDelayWFeedback2(inInput[1][i]);
}
