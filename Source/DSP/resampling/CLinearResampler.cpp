/*
 * Resamples blocks by stepping a read position through the input and blending the two frames
 * around it. mPhase carries that position to the next call, measured from the next block's first
 * frame, so a negative value points back into the previous block. mLast and mBeforeLast keep the
 * two frames at positions -1 and -2 for that case. The count-based Process derives the step from
 * the two frame counts, while ProcessAtStep is given it; both run Interpolate. ClearHistory starts
 * a new stream.
 */
#include "CLinearResampler.h"

#include <algorithm>
#include <cmath>

void CLinearResampler::ClearHistory()
{
    mPhase = 0.0;
    for (int c = 0; c < 2; ++c) {
        mLast[c] = 0.0f;
        mBeforeLast[c] = 0.0f;
    }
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
    // The capacity doubles as the requested output count, so it also sets the ratio: 100 input
    // frames with a capacity of 200 are resampled at a step of 0.5.
    const std::uint32_t made = Process(inInput, inChannels, inInputFrames, outOutput, inOutCapacity, inAdd);
    if (outFrames != nullptr)
        *outFrames = made;
    return made > inOutCapacity ? kStatusTooManyFramesOut : kStatusNoErr;
}

// Stops when the position passes the last input frame or the output count is reached. From phase
// 0, 4 input frames at step 1.5 give frames at 0, 1.5 and 3; the position is then 4.5, and 0.5 is
// kept as the phase of the next block.
template <int Channels, bool Add>
std::uint32_t CLinearResampler::Interpolate(float** inInput, std::uint32_t inInputFrames, float** outOutput,
                                            std::uint32_t inOutputFrames, double inStep)
{
    const double step = inStep;
    const double lastIndex = static_cast<double>(inInputFrames) - 1.0;
    double p = mPhase;
    std::uint32_t k = 0;
    auto put = [&](int inChannel, float inValue) {
        if constexpr (Add)
            outOutput[inChannel][k] += inValue;
        else
            outOutput[inChannel][k] = inValue;
    };
    // Before this input: between the last two frames of the previous one,
    // or between its last frame and this input's first.
    for (; p < 0.0 && k < inOutputFrames; ++k, p += step) {
        // At p = -0.25, t is 0.75: a quarter of the last kept frame and three quarters of in[0].
        // Positions before -2 are held at mBeforeLast, the oldest frame kept.
        const bool fromLast = p >= -1.0;
        const float t = static_cast<float>(fromLast ? p + 1.0 : std::max(p + 2.0, 0.0));
        for (int c = 0; c < Channels; ++c) {
            const float a = fromLast ? mLast[c] : mBeforeLast[c];
            const float b = fromLast ? inInput[c][0] : mLast[c];
            put(c, a + t * (b - a));
        }
    }
    for (; p <= lastIndex && k < inOutputFrames; ++k, p += step) {
        const std::uint32_t i = static_cast<std::uint32_t>(p);
        const float t = static_cast<float>(p - i);
        for (int c = 0; c < Channels; ++c) {
            const float* in = inInput[c];
            const float a = in[i];
            // On the last input frame t is 0, and in[i + 1] would lie past the end of the input.
            put(c, t == 0.0f ? a : a + t * (in[i + 1] - a));
        }
    }
    for (int c = 0; c < Channels; ++c) {
        // mBeforeLast is set first: after a one-frame block it must take the old mLast, before
        // that is replaced.
        mBeforeLast[c] = inInputFrames > 1 ? inInput[c][inInputFrames - 2] : mLast[c];
        mLast[c] = inInputFrames > 0 ? inInput[c][inInputFrames - 1] : mLast[c];
    }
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
        // Equal counts are a plain copy that drops any carried phase. The kept frames need no
        // update, since a phase of 0 starts the next block on its own first frame.
        mPhase = 0.0;
        return inInputFrames;
    }
    // The count made can fall short of the request: 4 frames to 8 from phase 0 reaches 0 to 3 in
    // steps of 0.5, which is 7 frames. The next such block starts at -0.5 and makes all 8.
    const double step = static_cast<float>(inInputFrames) / static_cast<float>(inOutputFrames);
    if (channels == 2)
        return inAdd != 0 ? Interpolate<2, true>(inInput, inInputFrames, outOutput, inOutputFrames, step)
                          : Interpolate<2, false>(inInput, inInputFrames, outOutput, inOutputFrames, step);
    return inAdd != 0 ? Interpolate<1, true>(inInput, inInputFrames, outOutput, inOutputFrames, step)
                      : Interpolate<1, false>(inInput, inInputFrames, outOutput, inOutputFrames, step);
}

std::uint32_t CLinearResampler::ProcessAtStep(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames,
                                              float** outOutput, std::uint32_t inOutputFrames, double inStep,
                                              std::uint8_t inAdd)
{
    // The negated test also rejects a NaN step; a step of 0 would never move through the input.
    // There is no shortcut for equal counts here, so the phase survives a step of 1.
    if (inInputFrames == 0 || inOutputFrames == 0 || inInput == nullptr || outOutput == nullptr || inChannels == 0 ||
        !(inStep > 0.0))
        return 0;
    if (inChannels >= 2)
        return inAdd != 0 ? Interpolate<2, true>(inInput, inInputFrames, outOutput, inOutputFrames, inStep)
                          : Interpolate<2, false>(inInput, inInputFrames, outOutput, inOutputFrames, inStep);
    return inAdd != 0 ? Interpolate<1, true>(inInput, inInputFrames, outOutput, inOutputFrames, inStep)
                      : Interpolate<1, false>(inInput, inInputFrames, outOutput, inOutputFrames, inStep);
}

std::uint32_t CLinearResampler::InputFramesFor(std::uint32_t inOutputFrames, double inStep) const
{
    // Enough for the last output frame (at phase + (n - 1) * step, with the
    // input frame after it): the next call then starts less than two frames
    // before its first input frame, within the two frames kept from this one.
    if (inOutputFrames == 0)
        return 0;
    // With phase 0, step 1.5 and 4 output frames, the last one lies at 4.5 and needs input frames
    // 4 and 5, so the answer is ceil(5.5) = 6. The minimum of 1 covers a position far enough
    // before the block to give 0 or less, which could not be converted to an unsigned count.
    const double last = mPhase + inStep * static_cast<double>(inOutputFrames - 1);
    return static_cast<std::uint32_t>(std::max(1.0, std::ceil(last + 1.0)));
}
