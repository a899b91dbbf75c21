/*
 * Sums three delay lines that run side by side, each fed with the input plus its own last output
 * times the decay. Unlike a matrix network, no line hears another, so mState can be updated inside
 * the line loop. SetAllPassDelayRange changes the all-pass lengths under the processing lock.
 */
#include "CPAllPassReverb.h"

#include <algorithm>

#include "CAppError.h"

CPAllPassReverb::CPAllPassReverb()
{
    mName = "CPAllPassReverb";
    CPAllPassReverb::SetReverbDecayTime(0.5f);
}

OSStatus CPAllPassReverb::SetReverbDecayTime(float inDecay)
{
    return ApplyDecay(inDecay, 0.45f, 0.55f, [&] { mDecay = inDecay; });
}

OSStatus CPAllPassReverb::SetAllPassDelayRange(float inShortestMs, float inLongestMs)
{
    try {
        // Taken before any length changes, so no block runs with a half-changed set; the
        // destructor releases it on a throw too.
        StProcessingLock lock(*this);
        const auto lengths = ComputeLineLengths(mRate, inShortestMs, inLongestMs);
        for (std::uint32_t k = 0; k < kLineCount; ++k) {
            CAllPassFilter* allPass = LException::ThrowIfNil(mLines[k].allPass.get());
            const auto maxDelay = static_cast<std::uint32_t>(allPass->GetAllPassFilterMaxDelay());
            // A computed length of 1200 with a maximum of 1000 is set as 1000 instead of failing.
            LException::ThrowIfError(allPass->SetAllPassFilterDelay(std::min(lengths[k], maxDelay)));
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CPAllPassReverb::SetAllPassDelayRange FAILED", e.GetErrorCode());
        return StatusFromException(e.GetErrorCode());
    }
}

OSStatus CPAllPassReverb::Process(float** inInput, float** outOutput, std::uint16_t,
                                  std::uint32_t inFrames, std::uint8_t inAdd, void*)
{
    return RunBlock(inInput, outOutput, inFrames, [&](const float* x, float* out, std::uint32_t frames) {
        // One copy per block, so all its frames use the same factor.
        const float decay = mDecay;
        for (std::uint32_t n = 0; n < frames; ++n) {
            if (inAdd == 0)
                out[n] = 0.0f;
            for (std::uint32_t i = 0; i < kLineCount; ++i) {
                const float z = decay * mState[i] + x[n];
                const float y = RunLine(i, z);
                mState[i] = y;
                out[n] += mOutputGain[i] * y;
            }
        }
    });
}
