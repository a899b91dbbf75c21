/*
 * Joins pasted material to a file by shaping three streams with three gain envelopes and summing
 * them. Initialize builds the envelopes over one paste range with levels that hand over from
 * stream to stream. Fade commands then go to the two envelopes that meet at the edge concerned,
 * which keeps both sides of a cross-fade alike. The fade lengths are read back from the envelopes,
 * and processing is left to the shared stream-summing call.
 */
#include "CEfxXPaste.h"

#include <algorithm>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioSelection.h"
#include "CRealTimeGuard.h"
#include "EnvelopeStreams.h"
#include "StEffectChange.h"
#include "StatusCodes.h"

CEfxXPaste::CEfxXPaste() = default;

CEfxXPaste::~CEfxXPaste() = default;

OSStatus CEfxXPaste::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 44, "X-Paste", outName);
    return 0;
}

bool CEfxXPaste::GetIfFeatureNeeded(std::int16_t inFeature) const
{
    return inFeature == 1 || inFeature == 2 ? false : CVelmoEffect::GetIfFeatureNeeded(inFeature);
}

CEfxInOutGain* CEfxXPaste::GetStreamGain(std::uint32_t inStream) const
{
    switch (inStream) {
    case 0:
        return mA.get();
    case 1:
        return mB.get();
    case 2:
        return mC.get();
    default:
        return nullptr;
    }
}

OSStatus CEfxXPaste::Initialize(std::uint32_t inSampleRate, const CAudioSelection* inRange,
                                std::uint32_t inMaxFadeIn, std::uint32_t inMaxFadeOut)
{
    StEffectChange change(*this);
    // The old gains and limits go first, so any failure below, a null range included, leaves no
    // gains and both limits at 0.
    mA.reset();
    mB.reset();
    mC.reset();
    mMaxFadeIn = 0;
    mMaxFadeOut = 0;
    if (inRange == nullptr)
        return kStatusNilPointer;
    InOutGainPtr gains[3] = {InOutGainPtr(new (std::nothrow) CEfxInOutGain()),
                             InOutGainPtr(new (std::nothrow) CEfxInOutGain()),
                             InOutGainPtr(new (std::nothrow) CEfxInOutGain())};
    OSStatus status = gains[0] && gains[1] && gains[2] ? 0 : kStatusNilPointer;
    if (status == 0)
        status = InitializePrgNamesArray(1);
    mSampleRate = static_cast<float>(inSampleRate);
    // Rows are the streams A, B and C; columns are the head, middle and tail levels. Each column
    // holds a single 1, so outside the fades one stream passes at full level and the others are
    // silent.
    const float levels[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (std::uint32_t k = 0; k < 3 && status == 0; ++k)
        status = gains[k]->Initialize(inSampleRate, inRange, levels[k][0], levels[k][1], levels[k][2]);
    if (status != 0) {
        DoErrorDebug("Error: [CEfxXPaste::Initialize] FAILED", status);
        return status;
    }
    const std::uint32_t length = inRange->GetSelectionLength();
    // A fade cannot outlast the range: a largest fade of 4000 over a 1000-frame range becomes
    // 1000.
    mMaxFadeIn = std::min(inMaxFadeIn, length);
    mMaxFadeOut = std::min(inMaxFadeOut, length);
    std::uint32_t on = 1;
    for (InOutGainPtr& gain : gains)
        gain->DoCommand(kAGCmdTurnOn, &on);
    // The members are filled last, when all three gains are initialized and switched on.
    mA = std::move(gains[0]);
    mB = std::move(gains[1]);
    mC = std::move(gains[2]);
    return 0;
}

std::uint32_t CEfxXPaste::GetFadeInLength() const
{
    // Fades are held to the paste range, which fits 32 bits.
    return mA ? static_cast<std::uint32_t>(std::clamp<std::int64_t>(mA->GetFadeInLength(0), 0, mMaxFadeIn)) : 0;
}

std::uint32_t CEfxXPaste::GetFadeOutLength() const
{
    // Read from B, which shares the fade-out commands with C.
    return mB ? static_cast<std::uint32_t>(std::clamp<std::int64_t>(mB->GetFadeOutLength(0), 0, mMaxFadeOut)) : 0;
}

OSStatus CEfxXPaste::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    if (inMessage < kEfxXPasteCmdSetFadeIn || inMessage > kEfxXPasteCmdSetFadeOutCurve)
        return CVelmoEffect::DoCommandSelf(inMessage, inParam);
    if (!mA || !mB)
        return kStatusMissingObject;
    if (inParam == nullptr)
        return kStatusNilPointer;
    const bool fadeIn = inMessage == kEfxXPasteCmdSetFadeIn || inMessage == kEfxXPasteCmdSetFadeInCurve;
    // B takes part in both cross-fades: its rise pairs with the fall of A, its fall with the rise
    // of C.
    CEfxInOutGain* targets[2] = {fadeIn ? mA.get() : mB.get(), fadeIn ? mB.get() : mC.get()};
    std::int32_t command = 0;
    if (inMessage == kEfxXPasteCmdSetFadeIn || inMessage == kEfxXPasteCmdSetFadeOut) {
        // The message number decides which structure the parameter is taken for, so the caller
        // must pass the matching one. Its channel field is overwritten with 2, both channels, in
        // the caller's own memory.
        auto* message = static_cast<CEfxInOutGain::SetEfxInOutFadeMsg*>(inParam);
        message->channel = 2;
        command = fadeIn ? kEfxInOutCmdSetFadeIn : kEfxInOutCmdSetFadeOut;
    } else {
        auto* message = static_cast<CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg*>(inParam);
        message->channel = 2;
        command = fadeIn ? kEfxInOutCmdFadeInCurveByExp : kEfxInOutCmdFadeOutCurveByExp;
    }
    for (CEfxInOutGain* target : targets)
        if (target != nullptr)
            target->DoCommand(command, inParam);
    return 0;
}

OSStatus CEfxXPaste::DoClearProcessorHistorySelf()
{
    if (!mA || !mB)
        return kStatusMissingObject;
    for (CEfxInOutGain* gain : {mA.get(), mB.get(), mC.get()})
        if (gain != nullptr)
            gain->DoClearProcessorHistorySelf();
    return 0;
}

OSStatus CEfxXPaste::ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                         std::uint16_t inChannels, std::uint32_t inFrames,
                                         std::uint32_t* outProduced, std::uint8_t inAdd, float, std::uint8_t)
{
    // In stream order, as the input array is laid out: for stereo, buffers 0 and 1 belong to A, 2
    // and 3 to B, 4 and 5 to C.
    CEfxInOutGain* gains[3] = {mA.get(), mB.get(), mC.get()};
    return ProcessEnvelopeStreamsCall(*this, gains, 3, inPosition, inInput, outOutput, inChannels, inFrames,
                                      outProduced, inAdd);
}
