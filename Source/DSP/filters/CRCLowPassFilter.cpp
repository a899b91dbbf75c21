/*
 * Smooths a signal toward its input with a single state value, mHistory[0], shared by the buffer
 * and sample forms. A new cut-off changes only the weights mA and mB, so the state carries on
 * without a jump.
 */
#include "CRCLowPassFilter.h"

CRCLowPassFilter::CRCLowPassFilter()
{
    LException::ThrowIfError(InitializeFilterHist(1));
    CRCLowPassFilter::SetFilterCutOffFreq(0.5f);
}

void CRCLowPassFilter::SetFilterCutOffFreq(float inCutOff)
{
    CDigitalFilter::SetFilterCutOffFreq(inCutOff);
    // A cut-off of 0.5 gives a = 1 - exp(-3.1416) = 0.957 and mB = 0.043. The weights sum to 1, so
    // a steady input passes at unity gain.
    const double a = 1.0 - std::exp(-m2Pi * static_cast<double>(inCutOff));
    mA = static_cast<float>(a);
    mB = 1.0f - mA;
}

void CRCLowPassFilter::ClearHistory()
{
    mHistory[0] = 0.0f;
}

OSStatus CRCLowPassFilter::Process(float* ioSamples, std::uint32_t inFrames, void*)
{
    if (ioSamples == nullptr)
        return kStatusMissingObject;
    if (inFrames == 0)
        return kStatusNoErr;
    float s = mHistory[0];
    const float x0 = ioSamples[0];
    // Only the first sample of the block is tested, and the state is kept as it is, whereas the
    // sample form moves it onto the input.
    if (s >= x0 - mMinResolution && s <= x0 + mMinResolution)
        return kStatusNoErr;
    for (std::uint32_t n = 0; n < inFrames; ++n) {
        const float x = ioSamples[n];
        ioSamples[n] = s;
        s = FlushDenormal(mA * x + mB * s);
    }
    mHistory[0] = s;
    return kStatusNoErr;
}

float CRCLowPassFilter::Process(float inX)
{
    const float s = mHistory[0];
    if (s >= inX - mMinResolution && s <= inX + mMinResolution) {
        mHistory[0] = inX;
        return inX;
    }
    mHistory[0] = FlushDenormal(mA * inX + mB * s);
    return s;
}
