/*
 * Shapes several streams with one envelope each and sums them into one output.
 * ProcessEnvelopeStreamsCall makes the checks of a processing call, then lets SumEnvelopeStreams
 * do the work and reports frames and meter levels. The envelopes write into the input buffers, so
 * a caller must not expect its input unchanged.
 */
#include "EnvelopeStreams.h"

#include <algorithm>

#include "CEfxInOutGain.h"
#include "CRealTimeGuard.h"
#include "CVelmoEffect.h"
#include "StatusCodes.h"

std::uint32_t SumEnvelopeStreams(CEfxInOutGain* const* inEnvelopes, std::uint32_t inCount, bool inBypassed,
                                 std::uint64_t inPosition, float** ioInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint8_t inAdd)
{
    std::uint32_t n = 0;
    const bool all = std::all_of(inEnvelopes, inEnvelopes + inCount, [](CEfxInOutGain* e) { return e != nullptr; });
    // The envelopes run as a full set or not at all, since a sum with one missing would lack its
    // share of the level.
    if (!inBypassed && all) {
        for (std::uint32_t s = 0; s < inCount; ++s) {
            // In stereo, stream 1 starts at buffer 2 and stream 2 at buffer 4.
            float** stream = ioInput + static_cast<std::size_t>(s) * inChannels;
            inEnvelopes[s]->ProcessAt(inPosition, stream, stream, inChannels, inFrames, &n);
        }
    }
    if (n == 0) {
        for (std::uint16_t c = 0; c < inChannels; ++c)
            if (outOutput[c] != ioInput[c])
                std::copy(ioInput[c], ioInput[c] + inFrames, outOutput[c]);
        return inFrames;
    }
    for (std::uint16_t c = 0; c < inChannels; ++c) {
        float* out = outOutput[c];
        for (std::uint32_t i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (std::uint32_t s = 0; s < inCount; ++s)
                sum += ioInput[static_cast<std::size_t>(s) * inChannels + c][i];
            // Written after all streams are read at this frame, so the output may share the first
            // stream's buffers.
            out[i] = inAdd != 0 ? out[i] + sum : sum;
        }
    }
    return n;
}

OSStatus ProcessEnvelopeStreamsCall(CVelmoEffect& ioEffect, CEfxInOutGain* const* inEnvelopes,
                                    std::uint32_t inCount, std::uint64_t inPosition, float** ioInput,
                                    float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                                    std::uint32_t* outProduced, std::uint8_t inAdd)
{
    // Cleared first, so the early returns report no frames.
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inFrames == 0)
        return kStatusBuiltInZeroFrames;
    const StRealTimeTryReader entry(ioEffect.GetGuard());
    OSStatus status = entry.Entered() ? 0 : kStatusLocked;
    // Tested after the lock, so an effect that is both locked and off answers that it is off.
    if (!ioEffect.IsAudioGeneratorOn())
        status = kStatusBuiltInEffectOff;
    if (status != 0) {
        ioEffect.SetLastVMeterLevels(nullptr, 0, 0);
        return status;
    }
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, 2);
    if (ioInput == nullptr || outOutput == nullptr || channels == 0)
        return 0;
    // With three stereo streams this checks six inputs but two outputs, as the sum has a single
    // stream.
    for (std::uint32_t c = 0; c < inCount * channels; ++c)
        if (ioInput[c] == nullptr || (c < channels && outOutput[c] == nullptr))
            return 0;
    const std::uint32_t n = SumEnvelopeStreams(inEnvelopes, inCount, ioEffect.IsEffectBypassON(), inPosition,
                                               ioInput, outOutput, channels, inFrames, inAdd);
    if (outProduced != nullptr)
        *outProduced = n;
    // The first stream was shaped in place, so the meters show it after its envelope.
    ioEffect.SetLastVMeterLevels(ioInput, channels, n);
    return 0;
}
