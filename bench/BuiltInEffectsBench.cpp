// The built-in effects on their hot path: the 7-band equaliser per stereo
// sample beside seven second-order sections of the DSP library (its peer),
// and one 256-frame stereo cycle through the seven built-in effects in
// series, also given as the share of one core it takes at 48 kHz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "C7BandGraphicEQ.h"
#include "CBuiltInEffectTable.h"
#include "CEfx7BandsEQ.h"
#include "CEfxMultiTapDelayWFbk.h"
#include "CIIR_Filter.h"

namespace {

// Times the equaliser and its peer over the same 256-frame stereo block, then the whole chain of
// effects passing audio between two such blocks. Filters and effects are set up before each loop
// and keep their state across iterations, so the loops measure running audio and no set-up. The
// blocks aren't refilled either: later iterations work on what earlier ones left there. Chain
// effects are owned by unique_ptr and end through Release.
constexpr std::uint32_t kFrames = 256;
constexpr double kRate = 48000.0;

struct StereoBlock {
    std::vector<float> left = std::vector<float>(kFrames);
    std::vector<float> right = std::vector<float>(kFrames);
    StereoBlock()
    {
        // 0.05 radians a frame is about 382 Hz at 48 kHz, with a peak of 0.25 and the same signal
        // on both channels.
        for (std::uint32_t i = 0; i < kFrames; ++i)
            left[i] = right[i] = 0.25f * static_cast<float>(std::sin(0.05 * i));
    }
};

// Gains fall from 3 for band 0 to -3 for band 6; band 3 gets 0.
void SetAllBands(C7BandGraphicEQ& ioEQ)
{
    for (std::uint32_t b = 0; b < 7; ++b)
        ioEQ.SetBandGain(b, 3.0f - static_cast<float>(b), 1);
}

void BM_GraphicEQStereoSample(benchmark::State& state)
{
    C7BandGraphicEQ left;
    C7BandGraphicEQ right;
    left.Initialize(static_cast<float>(kRate));
    right.Initialize(static_cast<float>(kRate));
    SetAllBands(left);
    SetAllBands(right);
    StereoBlock block;
    for (auto _ : state) {
        left.Process(block.left.data(), kFrames, nullptr);
        right.Process(block.right.data(), kFrames, nullptr);
        benchmark::DoNotOptimize(block.left.data());
        benchmark::DoNotOptimize(block.right.data());
    }
    // One item is a frame of both channels, so the time per item is the cost of a stereo sample.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames);
}
BENCHMARK(BM_GraphicEQStereoSample);

// The peer: seven cascaded second-order sections per channel.
void BM_SevenSecondOrderSectionsStereoSample(benchmark::State& state)
{
    // One overall gain, then four coefficients a section: band 6 fills 25 to 28, the last of the
    // 29. c[0] isn't used; coeffs[0] stands at 0.5 instead.
    float coeffs[1 + 7 * 4];
    coeffs[0] = 0.5f;
    for (std::uint32_t b = 0; b < 7; ++b) {
        const auto c = C7BandGraphicEQ::ComputeBandCoeffs(b, kRate);
        coeffs[1 + 4 * b] = c[1];
        coeffs[2 + 4 * b] = c[2];
        coeffs[3 + 4 * b] = c[3];
        coeffs[4 + 4 * b] = c[4];
    }
    // Two history values for each of the seven sections, kept apart per channel.
    float historyLeft[14] = {};
    float historyRight[14] = {};
    StereoBlock block;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kFrames; ++i) {
            // The result replaces its input and is filtered again in the next iteration, so any
            // gain compounds; the factor 0.01 scales every pass down.
            block.left[i] = CIIR_Filter::IIR_Filter(block.left[i], coeffs, 7, historyLeft) * 0.01f;
            block.right[i] = CIIR_Filter::IIR_Filter(block.right[i], coeffs, 7, historyRight) * 0.01f;
        }
        benchmark::DoNotOptimize(block.left.data());
        benchmark::DoNotOptimize(block.right.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames);
}
BENCHMARK(BM_SevenSecondOrderSectionsStereoSample);

struct Releaser {
    void operator()(CAudioEffect* inEffect) const { inEffect->Release(nullptr); }
};
using Effect = std::unique_ptr<CAudioEffect, Releaser>;

// The ID must be one that Create knows, because the effect is used at once.
Effect Make(std::int32_t inID)
{
    CAudioEffect* effect = nullptr;
    CBuiltInEffectTable::Create(inID, static_cast<std::uint32_t>(kRate), &effect);
    std::uint32_t on = 1;
    effect->DoCommand(kAGCmdTurnOn, &on);
    return Effect(effect);
}

void BM_SevenBuiltInEffectsInSeries256(benchmark::State& state)
{
    std::vector<Effect> chain;
    chain.push_back(Make(CBuiltInEffectTable::kID7BandsEQ));
    auto* plainDelay = new CEfxDelay();
    plainDelay->Initialize(static_cast<std::uint32_t>(kRate), -1);
    std::uint32_t on = 1;
    plainDelay->DoCommand(kAGCmdTurnOn, &on);
    // The chain takes ownership here; emplace_back can build the unique_ptr straight from the raw
    // pointer, which push_back could not.
    chain.emplace_back(plainDelay);
    for (std::int32_t id : {9, 16, 17, 18, 19})
        chain.push_back(Make(id));
    auto* eq = static_cast<CEfx7BandsEQ*>(chain[0].get());
    for (std::uint32_t b = 0; b < 7; ++b) {
        CEfx7BandsEQ::EQChannelGainMsg message{0, b, 2.0f};
        eq->DoCommand(kEfxEQCmdSetChannelGain, &message);
    }
    // The cast relies on 19 being the last ID in the list above, as the one for the EQ relies on
    // index 0.
    auto* multi = static_cast<CEfxMultiTapDelayWFbk*>(chain.back().get());
    for (std::uint32_t tap = 0; tap < 4; ++tap) {
        CEfxMultiTapDelayWFbk::TapValueMsg time{100.0f * static_cast<float>(tap + 1), tap};
        CEfxMultiTapDelayWFbk::TapValueMsg level{0.5f, tap};
        CEfxMultiTapDelayWFbk::TapValueMsg feedback{0.4f, tap};
        multi->DoCommand(kEfxTapCmdSetDelayTime, &time);
        multi->DoCommand(kEfxTapCmdSetLevel, &level);
        multi->DoCommand(kEfxTapCmdSetFeedback, &feedback);
    }
    StereoBlock a;
    StereoBlock b;
    for (auto _ : state) {
        float* in[2] = {a.left.data(), a.right.data()};
        float* out[2] = {b.left.data(), b.right.data()};
        for (Effect& effect : chain) {
            std::uint32_t produced = 0;
            effect->ProcessAudioBuffers(0, in, out, 2, kFrames, &produced, 0, static_cast<float>(kRate), 0);
            // The output becomes the next effect's input. With seven effects the last result lands
            // in b, while a holds the sixth's output, which the next iteration starts from.
            std::swap(in, out);
        }
        benchmark::DoNotOptimize(a.left.data());
    }
    // The cycle's share of one core in real time at 48 kHz.
    // (seconds per cycle) / (seconds of sound per cycle) × 100.
    state.counters["core_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / (100.0 * kRate / kFrames),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// 256 frames last 5.33 ms, so core_percent reads 1 when a cycle takes 53.3 µs.
BENCHMARK(BM_SevenBuiltInEffectsInSeries256);

} // namespace
