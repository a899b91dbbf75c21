/*
 * Filters one channel with a two-pole band-pass in direct form II. Initialize allocates state and
 * coefficients; SetFilterQFactor ends in SetFilterFrequency, which derives the coefficients that
 * Process reads. The feedback terms c[1] and c[2] are stored ready to be added, the opposite sign
 * to the a1 and a2 that CIIR_Filter::IIR_Filter subtracts.
 */
#include "CIIR2OrderFilter.h"

#include <algorithm>

#include "CAppError.h"

OSStatus CIIR2OrderFilter::Initialize()
{
    try {
        LException::ThrowIfError(InitializeFilterHist(kHistoryCount));
        LException::ThrowIfError(InitializeFilterCoeff(kCoeffCount));
        // The cut-off is set before the Q because the Q setter recomputes from mCutOff, and the
        // arrays come before both because SetFilterFrequency rejects a coefficient array shorter
        // than kCoeffCount.
        mCutOff = 0.5f;
        SetFilterQFactor(1.0f);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CIIR2OrderFilter::Initialize FAILED", e.GetErrorCode());
        return StatusFromException(e.GetErrorCode());
    }
}

OSStatus CIIR2OrderFilter::SetFilterQFactor(float inQ)
{
    mQ = std::max(inQ, 0.5f);
    SetFilterFrequency(mCutOff);
    return kStatusNoErr;
}

OSStatus CIIR2OrderFilter::SetFilterFrequency(float inFrequency)
{
    if (mQ <= -1.0f || mCoeffLength < kCoeffCount) {
        DoErrorDebug("CIIR2OrderFilter::SetFilterFrequency FAILED", kErrAssertion);
        return ToShortStatus(kErrAssertion);
    }
    // For f = 0.25 and Q = 1, r = exp(-0.3927) = 0.675, which gives c[0] = 0.325, c[1] = 0, c[2] =
    // -0.456 and c[5] = -0.675.
    const double f = inFrequency;
    const double r = std::exp(-mPi * f / (static_cast<double>(mQ) + 1.0));
    float* c = mCoeffs.get();
    c[0] = static_cast<float>(1.0 - r);
    c[1] = static_cast<float>(2.0 * r * std::cos(m2Pi * f));
    c[2] = static_cast<float>(-r * r);
    c[3] = 1.0f;
    c[4] = 0.0f;
    c[5] = static_cast<float>(-r);
    mCutOff = inFrequency;
    return kStatusNoErr;
}

OSStatus CIIR2OrderFilter::SetAmpFactorByRatio(float inDB)
{
    // Calls accumulate: +20 dB followed by -20 dB multiplies by 10 and then by 0.1, back to the
    // starting factor.
    mAmpFactor *= static_cast<float>(std::pow(10.0, static_cast<double>(inDB) / 20.0));
    return kStatusNoErr;
}

void CIIR2OrderFilter::ClearHistory()
{
    if (mHistory)
        std::fill(mHistory.get(), mHistory.get() + mHistoryLength, 0.0f);
}

OSStatus CIIR2OrderFilter::Process(float** inInput, float** outOutput, std::uint16_t inChannels,
                                   std::uint32_t inFrames, std::uint8_t inAdd, void*)
{
    if (inChannels > 1)
        return kStatusBadArgument;
    if (mCoeffLength < kCoeffCount || mHistoryLength < kHistoryCount)
        return kStatusBuffersNotReady;
    if (inInput == nullptr || outOutput == nullptr || inInput[0] == nullptr || outOutput[0] == nullptr)
        return kStatusMissingObject;
    if (mType < 0 || mType > kTypeMax)
        return kStatusFilterTypeRange;
    // The other types in range answer success and leave the output as it was.
    if (mType != kTypeBandPass)
        return kStatusNoErr;

    const float* c = mCoeffs.get();
    const float c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c5 = c[5];
    float w1 = mHistory[1];
    float w2 = mHistory[2];
    const float* in = inInput[0];
    float* out = outOutput[0];
    for (std::uint32_t n = 0; n < inFrames; ++n) {
        const float w = FlushDenormal(c0 * in[n] + c1 * w1 + c2 * w2);
        // The w1 term is left out because c[4] is 0.
        const float y = c3 * w + c5 * w2;
        if (inAdd != 0)
            out[n] += y;
        else
            out[n] = y;
        w2 = w1;
        w1 = w;
    }
    // Slot 0 repeats w1; the next block resumes from slots 1 and 2.
    mHistory[0] = w1;
    mHistory[1] = w1;
    mHistory[2] = w2;
    return kStatusNoErr;
}

OSStatus CIIR2OrderFilter::ProcessInPlace(float* ioSamples, std::uint32_t inFrames, void*)
{
    float* buffers[1] = {ioSamples};
    return Process(buffers, buffers, 1, inFrames, 0, nullptr);
}
