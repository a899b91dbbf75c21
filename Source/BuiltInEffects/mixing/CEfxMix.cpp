/*
 * Mixes two streams, each with its own CEfxInOutGain envelope, owned here. Initialize builds both
 * envelopes and switches them on, and ProcessAudioBuffers hands them to
 * ProcessEnvelopeStreamsCall, which does the work. The two envelopes are stored together or not at
 * all.
 */
#include "CEfxMix.h"

#include <algorithm>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioSelection.h"
#include "CNumericalUtilities.h"
#include "EnvelopeStreams.h"
#include "StEffectChange.h"
#include "StatusCodes.h"

CEfxMix::CEfxMix() = default;

CEfxMix::~CEfxMix() = default;

OSStatus CEfxMix::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 66, "Mix", outName);
    return 0;
}

bool CEfxMix::GetIfFeatureNeeded(std::int16_t inFeature) const
{
    return inFeature == 1 || inFeature == 2 ? false : CAudioEffect::GetIfFeatureNeeded(inFeature);
}

// Gives Initialize the head, middle and tail gains of the first envelope: 1.0 throughout, where
// the second envelope gets 0, 1, 0.
void CEfxMix::GetEnvelope1Gains(float& outHead, float& outMiddle, float& outTail) const
{
    outHead = outMiddle = outTail = 1.0f;
}

OSStatus CEfxMix::Initialize(std::uint32_t inSampleRate, const CAudioSelection* inSelection1,
                             const CAudioSelection* inSelection2)
{
    StEffectChange change(*this);
    // The old envelopes go before the arguments are checked, so a failed call leaves the effect
    // with none and not with the earlier pair.
    mEnvelope1.reset();
    mEnvelope2.reset();
    if (inSelection1 == nullptr)
        return kStatusNilPointer;
    OSStatus status = 0;
    // Built in locals and moved to the members only once every step has worked; on an early return
    // the locals free themselves.
    InOutGainPtr first(new (std::nothrow) CEfxInOutGain());
    InOutGainPtr second(new (std::nothrow) CEfxInOutGain());
    if (!first || !second)
        status = kStatusNilPointer;
    if (status == 0)
        status = InitializePrgNamesArray(1);
    mSampleRate = static_cast<float>(inSampleRate);
    float head = 1.0f;
    float middle = 1.0f;
    float tail = 1.0f;
    GetEnvelope1Gains(head, middle, tail);
    if (status == 0)
        status = first->Initialize(inSampleRate, inSelection1, head, middle, tail);
    // Without a second selection, the second envelope follows the first selection.
    if (status == 0)
        status = second->Initialize(inSampleRate, inSelection2 != nullptr ? inSelection2 : inSelection1, 0.0f, 1.0f,
                                    0.0f);
    if (status != 0) {
        DoErrorDebug("Error: [CEfxMix::Initialize] FAILED", status);
        return status;
    }
    std::uint32_t on = 1;
    first->DoCommand(kAGCmdTurnOn, &on);
    second->DoCommand(kAGCmdTurnOn, &on);
    mEnvelope1 = std::move(first);
    mEnvelope2 = std::move(second);
    return 0;
}

OSStatus CEfxMix::DoClearProcessorHistorySelf()
{
    if (!mEnvelope1 || !mEnvelope2)
        return kStatusMissingObject;
    mEnvelope1->DoClearProcessorHistorySelf();
    mEnvelope2->DoClearProcessorHistorySelf();
    return 0;
}

// Checks made before a block is processed. Zero frames are refused at once and leave the meters
// alone, while a locked or switched-off effect also clears them. If both hold, the switched-off
// status wins.
OSStatus CEfxMix::StartProcessing(std::uint32_t inFrames, std::uint32_t* outProduced)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inFrames == 0)
        return kStatusBuiltInZeroFrames;
    OSStatus status = IsLocked() ? kStatusLocked : 0;
    if (!IsAudioGeneratorOn())
        status = kStatusBuiltInEffectOff;
    if (status != 0)
        SetLastVMeterLevels(nullptr, 0, 0);
    return status;
}

OSStatus CEfxMix::ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                      std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                      std::uint8_t inAdd, float, std::uint8_t)
{
    // Borrowed pointers in stream order, first envelope then second; ownership stays with the
    // members. Both are null until Initialize has succeeded.
    CEfxInOutGain* gains[2] = {mEnvelope1.get(), mEnvelope2.get()};
    return ProcessEnvelopeStreamsCall(*this, gains, 2, inPosition, inInput, outOutput, inChannels, inFrames,
                                      outProduced, inAdd);
}
