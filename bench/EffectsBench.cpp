// 256 stereo frames through the VST host and the tests' gain plug-in, beside
// a direct call of the same plug-in's process function: the ratio of the two
// is the host's share of a block (channel adaptation, events, balance and
// meters).

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <vector>

#include "CVSTPlugIn.h"

#ifdef VELMORA_TEST_GAIN_PLUGIN

namespace {

// Times the same gain plug-in twice, once loaded through CVSTPlugIn and once through its own
// AEffect, on identical constant input. Both benchmarks process a fresh Block of 256 frames per
// iteration and do loading and switching on before the timed loop, so only block processing is
// measured. If the plug-in can't be loaded, each reports an error and returns.
constexpr std::uint32_t kFrames = 256;

// The vectors must stay declared above the pointer arrays: members initialise in declaration
// order, and in and out take the vectors' data addresses. A copied Block would still point into
// the original's buffers.
struct Block {
    std::vector<float> left = std::vector<float>(kFrames, 0.25f);
    std::vector<float> right = std::vector<float>(kFrames, -0.25f);
    std::vector<float> outLeft = std::vector<float>(kFrames);
    std::vector<float> outRight = std::vector<float>(kFrames);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
};

// Stands in for the host callback on the direct path. Only the version query gets a real answer,
// 2400 for VST 2.4; a plug-in's entry point commonly refuses to create an effect when that query
// returns 0.
VstIntPtr NullHost(AEffect*, VstInt32 inOpcode, VstInt32, VstIntPtr, void*, float)
{
    return inOpcode == audioMasterVersion ? 2400 : 0;
}

void BM_VSTHostGain256(benchmark::State& state)
{
    CVSTPlugIn plugIn;
    if (plugIn.Load(VELMORA_TEST_GAIN_PLUGIN, 44100.0f) != 0) {
        state.SkipWithError("plug-in not loaded");
        return;
    }
    plugIn.DoTurnOn(1);
    Block block;
    std::uint32_t produced = 0;
    for (auto _ : state) {
        plugIn.ProcessAudioBuffers(0, block.in, block.out, 2, kFrames, &produced, 0, 44100.0f, 0);
        benchmark::DoNotOptimize(block.outLeft.data());
    }
}
BENCHMARK(BM_VSTHostGain256);

void BM_VSTDirectGain256(benchmark::State& state)
{
    void* library = dlopen(VELMORA_TEST_GAIN_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    // Each step passes null on, so a missing library, a missing symbol and a refusing entry point
    // all end in the single check on effect below.
    auto entry = library != nullptr ? reinterpret_cast<VSTPluginMainProc>(dlsym(library, "VSTPluginMain")) : nullptr;
    AEffect* effect = entry != nullptr ? entry(NullHost) : nullptr;
    if (effect == nullptr) {
        state.SkipWithError("plug-in not loaded");
        return;
    }
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    // Value 1 switches processing on. It follows effOpen and precedes the first processReplacing,
    // the order the VST 2 interface expects.
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    Block block;
    for (auto _ : state) {
        effect->processReplacing(effect, block.in, block.out, kFrames);
        benchmark::DoNotOptimize(block.outLeft.data());
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(BM_VSTDirectGain256);

} // namespace

#endif
