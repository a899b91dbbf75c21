// One 256-frame stereo cycle through a chain of the seven built-in effects
// (7-band EQ, Delay, Chorus, Stereoizer, feedback Delay, DualDelay,
// MultiTap Delay), beside the same chain of seven empty slots that only
// copy (the chain's own floor). The counter "realtime_x_48k" is the seconds
// of 48 kHz audio processed per second of CPU: its inverse is the share of
// one core the chain takes while playing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BuiltInEffectsInSlots.h"
#include "CAudioEffectControl.h"
#include "CAudioSendsMgr.h"

namespace {

constexpr std::uint32_t kFrames = 256;

void RunChain(benchmark::State& state, bool inEffects)
{
    InstallBuiltInEffectsInSlots();
    const std::int32_t ids[] = {7, 17, 9, 16, 17, 18, 19};
    auto chain = std::make_unique<CAudioSendsMgr>();
    chain->Initialize(kFrames, 7, nullptr, 1);
    std::uint32_t on = 1;
    chain->DoCommand(kAGCmdTurnOn, &on);
    for (std::uint32_t i = 0; i < 7; ++i) {
        CAudioEffectControl* slot = chain->GetEffectControl(i + 1);
        std::uint32_t rate = 48000;
        slot->DoCommand(kAIOPCmdSetSampleRate, &rate);
        if (inEffects) {
            CAudioEffectControl::NewEffectMsg message{1, ids[i]};
            if (slot->DoCommand(kSlotCmdNewEffect, &message) != 0)
                state.SkipWithError("a built-in effect could not be made");
        } else {
            slot->DoCommand(kAGCmdTurnOn, &on);
        }
    }
    std::vector<float> left(kFrames);
    std::vector<float> right(kFrames);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        left[f] = 0.5f * std::sin(0.05f * static_cast<float>(f));
        right[f] = 0.5f * std::cos(0.031f * static_cast<float>(f));
    }
    std::vector<float> outLeft(kFrames);
    std::vector<float> outRight(kFrames);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    std::uint32_t position = 0;
    for (auto _ : state) {
        std::uint32_t produced = 0;
        chain->ProcessAudioBuffersASync(position, in, out, 2, kFrames, kFrames, &produced, 0, 48000.0f);
        position += kFrames;
        benchmark::DoNotOptimize(outLeft.data());
    }
    state.counters["realtime_x_48k"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames / 48000.0, benchmark::Counter::kIsRate);
}

void BM_ChainOfSevenBuiltInEffects(benchmark::State& state)
{
    RunChain(state, true);
}
void BM_ChainOfSevenEmptySlots(benchmark::State& state)
{
    RunChain(state, false);
}

} // namespace

BENCHMARK(BM_ChainOfSevenBuiltInEffects);
BENCHMARK(BM_ChainOfSevenEmptySlots);
