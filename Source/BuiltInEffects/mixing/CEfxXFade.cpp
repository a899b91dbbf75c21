/*
 * Supplies the parts that turn the two-envelope mix into a cross-fade, and the stereo channel copy
 * built on it. The base class holds both envelopes; the code here sets the levels of the first and
 * passes fade commands to the pair, so both follow one shape. The channel copy needs its
 * Initialize before processing, since that picks the source channel and provides the work buffers.
 * Its processing then shapes copies of the two channels, adds them into the destination channel
 * and passes the source channel on unshaped.
 */
#include "CEfxXFade.h"

#include <algorithm>

#include "CAudioSelection.h"
#include "CAppError.h"
#include "CNumericalUtilities.h"
#include "CRealTimeGuard.h"
#include "StatusCodes.h"

OSStatus CEfxXFade::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 70, "X-Replace", outName);
    return 0;
}

// Full level before and after the selection and silence inside it, so the edited file gives way
// there to source 2.
void CEfxXFade::GetEnvelope1Gains(float& outHead, float& outMiddle, float& outTail) const
{
    outHead = 1.0f;
    outMiddle = 0.0f;
    outTail = 1.0f;
}

OSStatus CEfxXFade::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // The range test relies on the four command numbers being contiguous. Envelopes not yet
    // created are skipped, and the answer is still 0.
    if (inMessage >= kEfxInOutCmdSetFadeIn && inMessage <= kEfxInOutCmdFadeOutCurveByExp) {
        for (CEfxInOutGain* envelope : {GetEnvelope1(), GetEnvelope2()})
            if (envelope != nullptr)
                envelope->DoCommand(inMessage, inParam);
        return 0;
    }
    return CEfxMix::DoCommandSelf(inMessage, inParam);
}

OSStatus CEfxXFade::GetEnvStageCurveExpAtIndex(std::uint32_t inChannel, std::uint32_t inIndex, float* outExp) const
{
    if (GetEnvelope1() == nullptr)
        return kStatusMissingObject;
    return GetEnvelope1()->GetEnvStageCurveExpAtIndex(inChannel, inIndex, outExp);
}

std::uint64_t CEfxXFade::GetMaxInOutLength() const
{
    return GetEnvelope1() != nullptr ? GetEnvelope1()->GetMaxInOutLength() : 0;
}

std::int16_t CEfxXFade::GetInitChannelID() const
{
    return GetEnvelope1() != nullptr ? GetEnvelope1()->GetInitChannelID() : 0;
}

// ---- X-Copy ---------------------------------------------------------------------------

OSStatus CEfxXCopyChannel::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 0, "X-Copy", outName);
    return 0;
}

OSStatus CEfxXCopyChannel::Initialize(std::uint32_t inSampleRate, const CAudioSelection* inSelection,
                                      const CAudioSelection*)
{
    if (inSelection == nullptr)
        return kStatusNilPointer;
    if (inSelection->GetChannel() > 1)
        return kStatusBadArgument;
    mSourceChannel = inSelection->GetChannel();
    // One selection goes to both envelopes, so the fall of one and the rise of the other lie on
    // the same frames.
    OSStatus status = CEfxXFade::Initialize(inSampleRate, inSelection, inSelection);
    // Buffers from an earlier Initialize are kept and used again.
    if (status == 0 && GetOutputBuffers() == nullptr)
        status = AllocateAudioBuffers(kDefaultFrameCapacity, kWorkChannels);
    if (status != 0)
        DoErrorDebug("Error: [CEfxXCopyChannel::Initialize] FAILED", status);
    return status;
}

OSStatus CEfxXCopyChannel::ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                               std::uint16_t inChannels, std::uint32_t inFrames,
                                               std::uint32_t* outProduced, std::uint8_t inAdd, float, std::uint8_t)
{
    const StRealTimeTryReader entry(GetGuard());
    if (!entry.Entered()) {
        if (outProduced != nullptr)
            *outProduced = 0;
        SetLastVMeterLevels(nullptr, 0, 0);
        return inFrames == 0 ? kStatusBuiltInZeroFrames : kStatusLocked;
    }
    if (const OSStatus status = StartProcessing(inFrames, outProduced); status != 0)
        return status;
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, 2);
    if (inInput == nullptr || outOutput == nullptr || channels == 0)
        return 0;
    for (std::uint16_t c = 0; c < channels; ++c)
        if (inInput[c] == nullptr || outOutput[c] == nullptr)
            return 0;
    float** work = GetOutputBuffers();
    // The work buffers hold at most their capacity per call.
    const std::uint32_t frames = std::min(inFrames, std::max(GetFrameCapacity(), 1u));
    std::uint32_t n = 0;
    // With channel 0 selected, s is 0 and d is 1: channel 0 is copied onto channel 1.
    const std::uint32_t s = mSourceChannel;
    const std::uint32_t d = 1 - s;
    if (channels == 2 && !IsEffectBypassON() && GetEnvelope1() != nullptr && GetEnvelope2() != nullptr &&
        work != nullptr) {
        // ProcessAt shapes its buffers in place, so it gets copies; the untouched input is still
        // needed for the source channel's output and the meters.
        CNumericalUtilities::CopyBufferArray(inInput, work, 2, frames, 0);
        float* dest[1] = {work[d]};
        float* source[1] = {work[s]};
        GetEnvelope1()->ProcessAt(inPosition, dest, dest, 1, frames, &n);
        GetEnvelope2()->ProcessAt(inPosition, source, source, 1, frames, &n);
    }
    // A count of 0 means the envelopes did not run or produced nothing. The input then passes
    // through for all inFrames, as this path needs no work buffers and so is not held to their
    // capacity.
    if (n == 0) {
        CNumericalUtilities::CopyBufferArray(inInput, outOutput, channels, inFrames, inAdd);
        n = inFrames;
    } else {
        for (std::uint32_t i = 0; i < n; ++i) {
            const float mixed = work[d][i] + work[s][i];
            // Read before either output is written, so output buffers that are the input buffers
            // still give the right result.
            const float kept = inInput[s][i];
            if (inAdd != 0) {
                outOutput[d][i] += mixed;
                outOutput[s][i] += kept;
            } else {
                outOutput[d][i] = mixed;
                outOutput[s][i] = kept;
            }
        }
    }
    if (outProduced != nullptr)
        *outProduced = n;
    SetLastVMeterLevels(inInput, channels, n);
    return 0;
}
