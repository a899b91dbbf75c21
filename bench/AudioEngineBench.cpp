// One output cycle of 256 frames through an output manager and the master mix
// with a number of stereo generators, each applying its channel gains.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CAudioManager.h"
#include "CAudioOutputManager.h"

namespace {

constexpr std::uint32_t kFrames = 256;

class BenchGenerator : public CAudioGenerator {
public:
    BenchGenerator() : mLeft(kFrames), mRight(kFrames)
    {
        std::uint32_t on = 1;
        DoCommand(kAGCmdTurnOn, &on);
        SetGainMsg gain{0.8f};
        DoSetChannelGain(&gain, 2);
    }
    ~BenchGenerator() override { SetAudioManager(nullptr, 0); }

    OSStatus FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                              std::uint32_t* outProduced, std::uint8_t, float) override
    {
        const std::uint32_t frames = std::min(inFrames, kFrames);
        std::fill(mLeft.begin(), mLeft.begin() + frames, 0.25f);
        std::fill(mRight.begin(), mRight.begin() + frames, -0.25f);
        float* work[2] = {mLeft.data(), mRight.data()};
        ApplyChannelGains(work, inChannels, frames);
        for (std::uint16_t c = 0; c < inChannels && c < 2; ++c)
            for (std::uint32_t n = 0; n < frames; ++n)
                ioBuffers[c][n] += work[c][n];
        SetLastVMeterLevels(work, inChannels, frames);
        *outProduced = frames;
        return 0;
    }

private:
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

void BM_OutputCycle(benchmark::State& state)
{
    auto* mix = new CAudioManager;
    mix->Initialize(8192, 0, nullptr);
    std::uint32_t on = 1;
    mix->DoCommand(kAGCmdTurnOn, &on);
    std::vector<std::unique_ptr<BenchGenerator>> generators;
    for (int i = 0; i < state.range(0); ++i) {
        generators.push_back(std::make_unique<BenchGenerator>());
        generators.back()->SetAudioManager(mix, 0);
    }
    CAudioOutputManager output;
    output.Initialize(2, kFrames);
    output.SetAudioManager(mix);
    std::vector<float> left(kFrames), right(kFrames);
    float* device[2] = {left.data(), right.data()};
    for (auto _ : state) {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        std::uint32_t produced = 0;
        output.FillOutAudioBuffers(device, 2, kFrames, &produced, 44100.0f);
        benchmark::DoNotOptimize(left.data());
    }
    generators.clear();
    output.SetAudioManager(nullptr);
    mix->Release(nullptr);
}
BENCHMARK(BM_OutputCycle)->Arg(8)->Arg(32)->Arg(64)->Arg(128);

} // namespace
