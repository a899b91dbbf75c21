/*
 * Runs samples through an all-pass section whose delayed value is kept one step ahead: mHistory[0]
 * holds the last output of the delay line, which is the h of the next sample. Initialize has to
 * succeed before audio passes; until then the buffer forms answer kStatusMissingObject and the
 * sample form 0. All forms share the delay line and mHistory[0], so they continue one stream.
 */
#include "CAllPassFilter.h"

#include <new>

#include "CAppError.h"

OSStatus CAllPassFilter::Initialize(float inGain, float inDelay, float inMaxDelay)
{
    try {
        LException::ThrowIfError(InitializeFilterHist(1));
        mDelay.reset(LException::ThrowIfNil(new (std::nothrow) CDigitalDelay));
        LException::ThrowIfError(
            mDelay->Initialize(inDelay, static_cast<std::int32_t>(inMaxDelay), 0.0, 0.5));
        mGain = inGain;
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CAllPassFilter::Initialize FAILED", e.GetErrorCode());
        // Dropping the delay line makes every Process form refuse to run after a failed setup,
        // even if the history was allocated.
        mDelay.reset();
        return StatusFromException(e.GetErrorCode());
    }
}

OSStatus CAllPassFilter::SetAllPassFilterDelay(double inDelay)
{
    if (!mDelay)
        return kStatusMissingObject;
    return mDelay->SetCurrentDelay(inDelay);
}

double CAllPassFilter::GetAllPassFilterDelay()
{
    return mDelay ? mDelay->GetCurrentDelay() : 0.0;
}

double CAllPassFilter::GetAllPassFilterMaxDelay()
{
    return mDelay ? static_cast<double>(mDelay->GetMaxDelay()) : 0.0;
}

void CAllPassFilter::ClearHistory()
{
    // Both are cleared together: a leftover mHistory[0] would still be heard in the next output
    // sample.
    if (mDelay)
        mDelay->ClearHistory();
    if (mHistory)
        mHistory[0] = 0.0f;
}

OSStatus CAllPassFilter::Process(float** inInput, float** outOutput, std::uint16_t, std::uint32_t inFrames,
                                 std::uint8_t inAdd, void*)
{
    if (inInput == nullptr || outOutput == nullptr || inInput[0] == nullptr || outOutput[0] == nullptr || !mDelay ||
        !mHistory)
        return kStatusMissingObject;
    const float* in = inInput[0];
    float* out = outOutput[0];
    float h = mHistory[0];
    for (std::uint32_t n = 0; n < inFrames; ++n) {
        // With gain 0.5, h = 0.2 and input 1.0, w is 1.1 and y is 0.2 - 0.55 = -0.35. in[n] is
        // read before out[n] is written, which lets ProcessInPlace pass one buffer for both.
        const float w = FlushDenormal(static_cast<float>(static_cast<double>(in[n]) + mGain * h));
        const float y = static_cast<float>(h - mGain * w);
        if (inAdd != 0)
            out[n] += y;
        else
            out[n] = y;
        h = mDelay->InterpolatedDelay(w, 1);
    }
    mHistory[0] = h;
    return kStatusNoErr;
}

OSStatus CAllPassFilter::ProcessInPlace(float* ioSamples, std::uint32_t inFrames, void*)
{
    float* buffers[1] = {ioSamples};
    return Process(buffers, buffers, 1, inFrames, 0, nullptr);
}

float CAllPassFilter::Process(float inX)
{
    if (!mDelay || !mHistory)
        return 0.0f;
    const float h = mHistory[0];
    const float w = FlushDenormal(static_cast<float>(static_cast<double>(inX) + mGain * h));
    mHistory[0] = mDelay->Delay(w);
    return static_cast<float>(h - mGain * w);
}
