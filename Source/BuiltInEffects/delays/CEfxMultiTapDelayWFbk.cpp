/*
 * Feeds the mono sum of the input to a bank of delay lines and mixes their outputs by level and
 * pan. Delay time, feedback and cut-off are pushed into a tap's line by its setter, whereas level
 * and pan live in the program row and are read by ProcessKernel at the start of a block.
 * CreateDelayLines fills mTaps and leaves the inherited mLeft and mRight empty, so the inherited
 * time, feedback and cut-off setters change nothing here. Tap commands carry a TapValueMsg with
 * the value and the tap number.
 */
#include "CEfxMultiTapDelayWFbk.h"

#include "CAppError.h"
#include "CDigitalDelay.h"
#include "StatusCodes.h"

namespace {

// Row fields: levels 0-3, delay times 4-7, pans 8-11, feedbacks 12-15,
// cut-offs 16-19, balance 20, left gain 21, right gain 22.
constexpr std::uint32_t kLevelField = 0;
constexpr std::uint32_t kTimeField = 4;
constexpr std::uint32_t kPanField = 8;
constexpr std::uint32_t kFeedbackField = 12;
constexpr std::uint32_t kCutOffField = 16;
// All levels start at 0, so the kernel puts out silence until a tap is raised. The number of
// values must match the 23 fields reported by GetDefaultRow.
constexpr float kMultiTapDefaults[] = {0.0f,     0.0f,     0.0f,     0.0f,     0.0f,     0.0f,    0.0f,   0.0f,
                                       0.5f,     0.5f,     0.5f,     0.5f,     0.0f,     0.0f,    0.0f,   0.0f,
                                       16000.0f, 16000.0f, 16000.0f, 16000.0f, 0.5f,     1.0f,    1.0f};
// Parameter index to row field.
constexpr std::int32_t kMultiTapFields[] = {-1, 20, 21, 22, -1, -1, 12, 13, 14, 15, 16, 17, 18,
                                            19, 4,  5,  6,  7,  8,  9,  10, 11, 0,  1,  2,  3};
// The parameter of a tap's value: field + this offset.
constexpr std::int32_t kLevelParameter = 22;
// These constants are the parameters of tap 0, and the setters add the tap number: the pan of tap
// 2 is parameter 20, which kMultiTapFields sends to field 10.
constexpr std::int32_t kPanParameter = 18;
constexpr std::int32_t kTimeParameter = 14;
constexpr std::int32_t kFeedbackParameter = 6;
constexpr std::int32_t kCutOffParameter = 10;

} // namespace

CEfxMultiTapDelayWFbk::~CEfxMultiTapDelayWFbk()
{
    DisposeDelayBank();
}

OSStatus CEfxMultiTapDelayWFbk::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 61, "MultiTap Delay", outName);
    return 0;
}

const float* CEfxMultiTapDelayWFbk::GetDefaultRow(std::uint32_t& outFields) const
{
    outFields = 23;
    return kMultiTapDefaults;
}

std::int32_t CEfxMultiTapDelayWFbk::GetParameterField(std::uint32_t inIndex) const
{
    return inIndex < 26 ? kMultiTapFields[inIndex] : -1;
}

OSStatus CEfxMultiTapDelayWFbk::CreateDelayLines(std::int32_t inMaxDelay)
{
    // Stops at the first failure with the earlier taps still made; CEfxDelay::Initialize then
    // calls DisposeDelayLines to drop them.
    for (auto& tap : mTaps)
        if (const OSStatus status = MakeLine(inMaxDelay, tap); status != 0)
            return status;
    return 0;
}

void CEfxMultiTapDelayWFbk::DisposeDelayLines()
{
    DisposeDelayBank();
}

void CEfxMultiTapDelayWFbk::DisposeDelayBank()
{
    for (auto& tap : mTaps)
        tap.reset();
}

void CEfxMultiTapDelayWFbk::ReplayTapField(std::int32_t inCommand, std::uint32_t inTap, std::uint32_t inField)
{
    // The four values of a kind lie side by side in the row, so the delay time of tap 2 is field 4
    // + 2 = 6.
    TapValueMsg message{GetRowValue(inField + inTap), inTap};
    ReplayCommand(inCommand, &message);
}

void CEfxMultiTapDelayWFbk::ReplayProgram()
{
    for (std::uint32_t tap = 0; tap < kNumOfTaps; ++tap) {
        ReplayTapField(kEfxTapCmdSetLevel, tap, kLevelField);
        ReplayTapField(kEfxTapCmdSetDelayTime, tap, kTimeField);
        ReplayTapField(kEfxTapCmdSetPan, tap, kPanField);
        ReplayTapField(kEfxTapCmdSetFeedback, tap, kFeedbackField);
        ReplayTapField(kEfxTapCmdSetCutOff, tap, kCutOffField);
    }
    ReplayField(kEfxDelayCmdSetBalance, 20);
    ReplayField(kAGCmdSetGainLeft, 21);
    ReplayField(kAGCmdSetGainRight, 22);
}

OSStatus CEfxMultiTapDelayWFbk::SetTapRowValue(float inValue, std::uint32_t inTap, std::int32_t inFirstParameter)
{
    // Refuses a tap past the end, a value outside 0 to 1 and not-a-number. The tap must be checked
    // here, since a larger one would run into the parameters of the next kind.
    if (inTap >= kNumOfTaps || !(inValue >= 0.0f && inValue <= 1.0f))
        return kStatusBadArgument;
    // Recording is all that is needed, as the kernel takes level and pan from the row. During a
    // replay this does nothing, and the row already holds the value.
    DoSetParameterValue(inFirstParameter + static_cast<std::int32_t>(inTap), inValue);
    return 0;
}

OSStatus CEfxMultiTapDelayWFbk::DoSetTapLevel(float inLevel, std::uint32_t inTap)
{
    return SetTapRowValue(inLevel, inTap, kLevelParameter);
}

OSStatus CEfxMultiTapDelayWFbk::DoSetTapPanpot(float inPan, std::uint32_t inTap)
{
    return SetTapRowValue(inPan, inTap, kPanParameter);
}

OSStatus CEfxMultiTapDelayWFbk::DoSetTapDelayTime(float inMSec, std::uint32_t inTap)
{
    // Has to come before mTaps is indexed.
    if (inTap >= kNumOfTaps)
        return kStatusBadArgument;
    CDigitalDelay* line = mTaps[inTap].get();
    if (line == nullptr)
        return 0;
    const double delay = MSecToDelay(inMSec);
    // Checked against the tap's own line. A refused time is not recorded, unlike in the inherited
    // setter for both channels.
    if (!IsDelayWithin(delay, *line)) {
        DoErrorDebug("ERROR into CEfxMultiTapDelayWFbk::DoSetTapDelayTime", kStatusBadArgument);
        return kStatusBadArgument;
    }
    line->SetCurrentDelay(delay);
    DoSetParameterValue(kTimeParameter + static_cast<std::int32_t>(inTap), inMSec);
    return 0;
}

OSStatus CEfxMultiTapDelayWFbk::DoSetTapFeedbackDepth(float inFeedback, std::uint32_t inTap)
{
    if (inTap >= kNumOfTaps)
        return kStatusBadArgument;
    CDigitalDelay* line = mTaps[inTap].get();
    // An out-of-range feedback is noted and answers 0, whereas a bad tap number answers an error.
    if (!(inFeedback >= 0.0f && inFeedback <= 1.0f)) {
        NoteRefusedValue();
        return 0;
    }
    if (line == nullptr)
        return 0;
    line->SetDelayFeedback(inFeedback);
    DoSetParameterValue(kFeedbackParameter + static_cast<std::int32_t>(inTap), inFeedback);
    return 0;
}

OSStatus CEfxMultiTapDelayWFbk::DoSetTapFeedbackCutoffFreq(float inHertz, std::uint32_t inTap)
{
    if (inTap >= kNumOfTaps)
        return kStatusBadArgument;
    CDigitalDelay* line = mTaps[inTap].get();
    if (line == nullptr)
        return 0;
    // The line gets a fraction of the sample rate and the row gets the hertz: 16000 Hz at 44100 is
    // passed on as about 0.363.
    line->SetLPCutOff(NormalisedCutOff(inHertz, mSampleRate));
    DoSetParameterValue(kCutOffParameter + static_cast<std::int32_t>(inTap), inHertz);
    return 0;
}

OSStatus CEfxMultiTapDelayWFbk::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // Read as a TapValueMsg in the tap cases alone; for other messages the data may be a plain
    // float, so the default case hands on the untouched pointer.
    const auto* message = static_cast<const TapValueMsg*>(inParam);
    switch (inMessage) {
    case kEfxTapCmdSetDelayTime:
        return message == nullptr ? 0 : DoSetTapDelayTime(message->value, message->tap);
    case kEfxTapCmdSetFeedback:
        return message == nullptr ? 0 : DoSetTapFeedbackDepth(message->value, message->tap);
    case kEfxTapCmdSetCutOff:
        return message == nullptr ? 0 : DoSetTapFeedbackCutoffFreq(message->value, message->tap);
    case kEfxTapCmdSetLevel:
        return message == nullptr ? 0 : DoSetTapLevel(message->value, message->tap);
    case kEfxTapCmdSetPan:
        return message == nullptr ? 0 : DoSetTapPanpot(message->value, message->tap);
    default:
        return CEfxDelayWFbk::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CEfxMultiTapDelayWFbk::DoClearProcessorHistorySelf()
{
    // The taps are listed by hand, so this line must change along with kNumOfTaps.
    return ClearAlgorithmHistories({mTaps[0].get(), mTaps[1].get(), mTaps[2].get(), mTaps[3].get()});
}

void CEfxMultiTapDelayWFbk::ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                                          std::uint32_t inFrames)
{
    float leftWeight[kNumOfTaps];
    float rightWeight[kNumOfTaps];
    CDigitalDelay* lines[kNumOfTaps];
    std::uint32_t count = 0;
    for (std::uint32_t t = 0; t < kNumOfTaps; ++t) {
        // Missing taps are left out, so lines and weights are packed together and count may be
        // smaller than kNumOfTaps.
        if (!mTaps[t])
            continue;
        const float level = GetRowValue(kLevelField + t);
        const float pan = GetRowValue(kPanField + t);
        lines[count] = mTaps[t].get();
        // One channel: each tap at its level.
        leftWeight[count] = inChannels > 1 ? level * (1.0f - pan) : level;
        // The pan splits the level linearly: level 0.8 at pan 0.25 gives 0.6 left and 0.2 right,
        // which add up to the level again.
        rightWeight[count] = level * pan;
        ++count;
    }
    // The taps below add to the output, so it has to start at zero. The input must therefore not
    // share these buffers, or it would be wiped before it is read.
    for (std::uint16_t c = 0; c < inChannels; ++c)
        for (std::uint32_t i = 0; i < inFrames; ++i)
            ioWork[c][i] = 0.0f;
    for (std::uint32_t i = 0; i < inFrames; ++i) {
        const float x = inChannels > 1 ? (inInput[0][i] + inInput[1][i]) * 0.5f : inInput[0][i];
        for (std::uint32_t t = 0; t < count; ++t) {
            // Called even for a tap at level 0, so its line keeps taking input and has echoes
            // ready when the level is raised.
            const float y = lines[t]->InterpolatedDelayWFeedback2(x);
            ioWork[0][i] += y * leftWeight[t];
            if (inChannels > 1)
                ioWork[1][i] += y * rightWeight[t];
        }
    }
}
