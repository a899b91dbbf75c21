#pragma once
// Helpers of the built-in effect tests: effects made through the table of
// built-in effects, switched on, run in blocks, and a view that records the
// commands that reach it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "CAudioEffect.h"
#include "CBuiltInEffectTable.h"
#include "CManagerGUI.h"

// The owner's reference of an effect.
struct EffectReleaser {
    void operator()(CAudioEffect* inEffect) const
    {
        if (inEffect != nullptr)
            inEffect->Release(nullptr);
    }
};
template <class T>
using EffectPtr = std::unique_ptr<T, EffectReleaser>;

// Made through the table, switched on.
template <class T>
EffectPtr<T> MakeBuiltIn(std::int32_t inID, std::uint32_t inRate = 44100)
{
    CAudioEffect* effect = nullptr;
    EXPECT_EQ(CBuiltInEffectTable::Create(inID, inRate, &effect), 0);
    std::uint32_t on = 1;
    if (effect != nullptr)
        effect->DoCommand(kAGCmdTurnOn, &on);
    return EffectPtr<T>(dynamic_cast<T*>(effect));
}

// Two planar channels of a length.
struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
    explicit Stereo(std::size_t inFrames = 0) : left(inFrames), right(inFrames) {}
};

// Runs the input through the effect in blocks of inBlock frames; answers
// the first non-zero status.
inline OSStatus ProcessInBlocks(CAudioEffect& ioEffect, const Stereo& inInput, Stereo& outOutput,
                                std::uint16_t inChannels, std::uint32_t inBlock, float inRate = 44100.0f)
{
    const std::size_t frames = inInput.left.size();
    outOutput = Stereo(frames);
    for (std::size_t start = 0; start < frames; start += inBlock) {
        const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(inBlock, frames - start));
        float* in[2] = {const_cast<float*>(inInput.left.data() + start), const_cast<float*>(inInput.right.data() + start)};
        float* out[2] = {outOutput.left.data() + start, outOutput.right.data() + start};
        std::uint32_t produced = 0;
        const OSStatus status = ioEffect.ProcessAudioBuffers(0, in, out, inChannels, count, &produced, 0, inRate, 0);
        if (status != 0)
            return status;
        EXPECT_EQ(produced, count);
    }
    return 0;
}

inline Stereo Sine(double inHz, double inRate, std::size_t inFrames, float inAmplitude = 0.5f)
{
    Stereo signal(inFrames);
    for (std::size_t i = 0; i < inFrames; ++i) {
        const float v = inAmplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * inHz * static_cast<double>(i) / inRate));
        signal.left[i] = v;
        signal.right[i] = v;
    }
    return signal;
}

inline float Peak(const std::vector<float>& inSamples, std::size_t inFrom)
{
    float peak = 0.0f;
    for (std::size_t i = inFrom; i < inSamples.size(); ++i)
        peak = std::max(peak, std::fabs(inSamples[i]));
    return peak;
}

// A view that records every command reaching it, with the float it carries
// (the first four bytes of the parameter).
class RecordingView : public CManagerGUI {
public:
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override
    {
        float value = 0.0f;
        if (inParam != nullptr)
            std::memcpy(&value, inParam, sizeof value);
        received.emplace_back(inMessage, value);
    }
    std::vector<std::pair<std::int32_t, float>> received;
};
