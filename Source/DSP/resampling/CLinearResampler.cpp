#include "CLinearResampler.h"

void CLinearResampler::ClearHistory()
{
    mPhase = 0.0;
    mLast[0] = 0.0f;
    mLast[1] = 0.0f;
}

OSStatus CLinearResampler::Initialize()
{
    ClearHistory();
    return kStatusNoErr;
}

OSStatus CLinearResampler::Process(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames,
                                   float** outOutput, std::uint32_t inOutCapacity, std::uint32_t* outFrames,
                                   std::uint8_t inAdd, void*)
{
    const std::uint32_t made = Process(inInput, inChannels, inInputFrames, outOutput, inOutCapacity, inAdd);
    if (outFrames != nullptr)
        *outFrames = made;
    return made > inOutCapacity ? kStatusTooManyFramesOut : kStatusNoErr;
}

template <int Channels, bool Add>
std::uint32_t CLinearResampler::Interpolate(float** inInput, std::uint32_t inInputFrames, float** outOutput,
                                            std::uint32_t inOutputFrames)
{
    const float step = static_cast<float>(inInputFrames) / static_cast<float>(inOutputFrames);
    const double lastIndex = static_cast<double>(inInputFrames) - 1.0;
    double p = mPhase;
    std::uint32_t k = 0;
    auto put = [&](int inChannel, float inValue) {
        if constexpr (Add)
            outOutput[inChannel][k] += inValue;
        else
            outOutput[inChannel][k] = inValue;
    };
    for (; p < 0.0 && k < inOutputFrames; ++k, p += step) {
        const float t = static_cast<float>(p + 1.0);
        for (int c = 0; c < Channels; ++c)
            put(c, mLast[c] + t * (inInput[c][0] - mLast[c]));
    }
    for (; p <= lastIndex && k < inOutputFrames; ++k, p += step) {
        const std::uint32_t i = static_cast<std::uint32_t>(p);
        const float t = static_cast<float>(p - i);
        for (int c = 0; c < Channels; ++c) {
            const float* in = inInput[c];
            const float a = in[i];
            put(c, t == 0.0f ? a : a + t * (in[i + 1] - a));
        }
    }
    for (int c = 0; c < Channels; ++c)
        mLast[c] = inInput[c][inInputFrames - 1];
    mPhase = p - static_cast<double>(inInputFrames);
    return k;
}

std::uint32_t CLinearResampler::Process(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames,
                                        float** outOutput, std::uint32_t inOutputFrames, std::uint8_t inAdd)
{
    if (inInputFrames == 0 || inOutputFrames == 0 || inInput == nullptr || outOutput == nullptr || inChannels == 0)
        return 0;
    const int channels = inChannels >= 2 ? 2 : 1;
    if (inInputFrames == inOutputFrames) {
        for (int c = 0; c < channels; ++c) {
            const float* in = inInput[c];
            float* out = outOutput[c];
            if (inAdd != 0)
                for (std::uint32_t n = 0; n < inInputFrames; ++n)
                    out[n] += in[n];
            else
                for (std::uint32_t n = 0; n < inInputFrames; ++n)
                    out[n] = in[n];
        }
        mPhase = 0.0;
        return inInputFrames;
    }
    if (channels == 2)
        return inAdd != 0 ? Interpolate<2, true>(inInput, inInputFrames, outOutput, inOutputFrames)
                          : Interpolate<2, false>(inInput, inInputFrames, outOutput, inOutputFrames);
    return inAdd != 0 ? Interpolate<1, true>(inInput, inInputFrames, outOutput, inOutputFrames)
                      : Interpolate<1, false>(inInput, inInputFrames, outOutput, inOutputFrames);
}
