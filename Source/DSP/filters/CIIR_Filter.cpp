/*
 * Allocates the state and coefficient arrays of the recursive filters, and runs one sample through
 * a cascade of second-order sections in which each section filters the output of the one before.
 */
#include "CIIR_Filter.h"

#include <new>

OSStatus CIIR_Filter::AllocateArray(std::unique_ptr<float[]>& ioArray, std::uint32_t& ioLength, std::uint32_t inCount)
{
    // Emptied first, so that after either failure a length of 0 matches the null array.
    ioArray.reset();
    ioLength = 0;
    if (inCount == 0)
        return kStatusBadArgument;
    ioArray.reset(new (std::nothrow) float[inCount]());
    if (!ioArray)
        return kStatusMemFull;
    ioLength = inCount;
    return kStatusNoErr;
}

OSStatus CIIR_Filter::InitializeFilterHist(std::uint32_t inCount)
{
    return AllocateArray(mHistory, mHistoryLength, inCount);
}

OSStatus CIIR_Filter::InitializeFilterCoeff(std::uint32_t inCount)
{
    return AllocateArray(mCoeffs, mCoeffLength, inCount);
}

float CIIR_Filter::IIR_Filter(float inX, const float* inCoeffs, std::int32_t inSections, float* ioHistory)
{
    // Two sections read 9 coefficients and 4 history floats; with no sections the result is just
    // the scaled input.
    float out = inX * inCoeffs[0];
    const float* c = inCoeffs + 1;
    float* h = ioHistory;
    for (std::int32_t k = 0; k < inSections; ++k, c += 4, h += 2) {
        const float w1 = h[0];
        const float w2 = h[1];
        const float w = out - w1 * c[0] - w2 * c[1];
        out = w + w1 * c[2] + w2 * c[3];
        h[1] = w1;
        h[0] = FlushDenormal(w);
    }
    return out;
}
