/*
 * Delays the right channel in place through one delay line, mLeft, whose current delay comes from
 * the plain delay's parameters.
 */
#include "CEfxStereoizer.h"

#include "CDigitalDelay.h"

namespace {

constexpr float kStereoizerDefaults[] = {5.0f, 1.0f, 1.0f, 1.0f};

} // namespace

OSStatus CEfxStereoizer::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 58, "Stereoizer", outName);
    return 0;
}

const float* CEfxStereoizer::GetDefaultRow(std::uint32_t& outFields) const
{
    outFields = 4;
    return kStereoizerDefaults;
}

void CEfxStereoizer::ProcessKernel(float* const*, float* const* ioWork, std::uint16_t inChannels,
                                   std::uint32_t inFrames)
{
    CDigitalDelay& line = *mLeft;
    if (inChannels == 1) {
        // The output stays as it is, but the line is still fed so its history follows the input.
        for (std::uint32_t i = 0; i < inFrames; ++i)
            line.FillDelayBuffer(ioWork[0][i]);
        return;
    }
    const double delay = line.GetCurrentDelay();
    for (std::uint32_t i = 0; i < inFrames; ++i) {
        // Fed before it is read, so the line already holds the current sample.
        line.FillDelayBuffer(ioWork[1][i]);
        ioWork[1][i] = line.InterpolatedDelay(delay);
    }
}
