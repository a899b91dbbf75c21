/*
 * Updates a low and a band state sample by sample and forms one of five outputs from them. The
 * setters turn cut-off and Q into coefficients, which Run loads once per block; Process picks the
 * Run instance that matches mType. Between blocks mHistory[0] holds the band state and mHistory[1]
 * the low state.
 */
#include "CStateVariableFilter.h"

CStateVariableFilter::CStateVariableFilter()
{
    CStateVariableFilter::SetFilterCutOffFreq(0.25f);
    CStateVariableFilter::SetFilterQFactor(0.0f);
    LException::ThrowIfError(InitializeFilterHist(2));
}

void CStateVariableFilter::SetFilterCutOffFreq(float inCutOff)
{
    // The constructor's 0.25 is therefore taken as 0.2, giving F = 2 sin(0.2 pi) = 1.176.
    const double fc = inCutOff > 0.2f ? 0.2 : static_cast<double>(inCutOff);
    mCutOff = static_cast<float>(2.0 * std::sin(mPi * fc));
}

OSStatus CStateVariableFilter::SetFilterQFactor(float inQ)
{
    mQ = static_cast<float>(1.0 / std::pow(2.0, 10.0 * static_cast<double>(inQ)));
    // The low-pass output is turned down as resonance rises: q = 0.5 gives D = 1/32 and a low-pass
    // factor of 1/4. This overwrites mLowPassAmp, so a gain from SetAmpFactorByRatio lasts only
    // until the next Q change.
    const double lowCorrection = std::pow(2.0, 4.0 * static_cast<double>(inQ));
    // A strongly negative q can underflow the power to 0, which must not become a divisor.
    mLowPassAmp = lowCorrection == 0.0 ? 1.0f : static_cast<float>(1.0 / lowCorrection);
    return kStatusNoErr;
}

OSStatus CStateVariableFilter::SetFilterType(std::int16_t inType)
{
    // Read as unsigned, a negative type becomes large (-1 is 65535), so one comparison covers both
    // ends of the range. A rejected type still changes the filter, to low-pass.
    if (static_cast<std::uint16_t>(inType) > static_cast<std::uint16_t>(kLowHighMinusInput)) {
        mType = kLowPass;
        return kStatusFilterTypeRange;
    }
    mType = inType;
    return kStatusNoErr;
}

OSStatus CStateVariableFilter::SetAmpFactorByRatio(float inDB)
{
    mLowPassAmp *= static_cast<float>(std::pow(10.0, static_cast<double>(inDB) / 20.0));
    return kStatusNoErr;
}

void CStateVariableFilter::ResetFilterHist()
{
    mHistory[0] = 0.0f;
    mHistory[1] = 0.0f;
}

template <int Type>
void CStateVariableFilter::Run(const float* inInput, float* outOutput, std::uint32_t inFrames, bool inAdd)
{
    const float f = mCutOff;
    const float d = mQ;
    const float lowAmp = mLowPassAmp;
    float band = mHistory[0];
    float low = mHistory[1];
    for (std::uint32_t n = 0; n < inFrames; ++n) {
        const float x = inInput[n];
        // The order matters: low takes the band of the previous sample, high takes the new low
        // with that same old band, and band then takes the new high.
        low = low + f * band;
        const float high = x - low - d * band;
        band = band + f * high;
        // The type is a template argument, so the loop does not branch on it. By the formula for
        // high, the notch equals x - d * (previous band) and the last form equals -d * (previous
        // band).
        float y;
        if constexpr (Type == kLowPass)
            y = low * lowAmp;
        else if constexpr (Type == kHighPass)
            y = high;
        else if constexpr (Type == kBandPass)
            y = band;
        else if constexpr (Type == kNotch)
            y = low + high;
        else
            y = low + high - x;
        if (inAdd)
            outOutput[n] += y;
        else
            outOutput[n] = y;
    }
    mHistory[0] = FlushDenormal(band);
    mHistory[1] = FlushDenormal(low);
}

OSStatus CStateVariableFilter::Process(float** inInput, float** outOutput, std::uint16_t inChannels,
                                       std::uint32_t inFrames, std::uint8_t inAdd, void*)
{
    if (inChannels > 1)
        return kStatusBadArgument;
    if (inInput == nullptr || outOutput == nullptr || inInput[0] == nullptr || outOutput[0] == nullptr)
        return kStatusMissingObject;
    const bool add = inAdd != 0;
    switch (mType) {
    case kLowPass:
        Run<kLowPass>(inInput[0], outOutput[0], inFrames, add);
        break;
    case kHighPass:
        Run<kHighPass>(inInput[0], outOutput[0], inFrames, add);
        break;
    case kBandPass:
        Run<kBandPass>(inInput[0], outOutput[0], inFrames, add);
        break;
    case kNotch:
        Run<kNotch>(inInput[0], outOutput[0], inFrames, add);
        break;
    case kLowHighMinusInput:
        Run<kLowHighMinusInput>(inInput[0], outOutput[0], inFrames, add);
        break;
    default:
        return kStatusFilterTypeRange;
    }
    return kStatusNoErr;
}

OSStatus CStateVariableFilter::ProcessInPlace(float* ioSamples, std::uint32_t inFrames, void*)
{
    float* buffers[1] = {ioSamples};
    return Process(buffers, buffers, 1, inFrames, 0, nullptr);
}
