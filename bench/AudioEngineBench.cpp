// One output cycle of 256 frames through an output manager and the master mix
// with a number of stereo generators, each applying its channel gains; and the
// main thread's time for attaching (and detaching) a generator while another
// thread renders cycles of the mix back to back.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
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

// The master mix with inCount generators and an output manager pulling it.
struct BenchEngine {
    explicit BenchEngine(std::int64_t inCount) : mix(new CAudioManager)
    {
        mix->Initialize(8192, 0, nullptr);
        std::uint32_t on = 1;
        mix->DoCommand(kAGCmdTurnOn, &on);
        for (std::int64_t i = 0; i < inCount; ++i) {
            generators.push_back(std::make_unique<BenchGenerator>());
            generators.back()->SetAudioManager(mix, 0);
        }
        output.Initialize(2, kFrames);
        output.SetAudioManager(mix);
    }
    ~BenchEngine()
    {
        generators.clear();
        output.SetAudioManager(nullptr);
        mix->Release(nullptr);
    }
    void Cycle()
    {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        std::uint32_t produced = 0;
        output.FillOutAudioBuffers(device, 2, kFrames, &produced, 44100.0f);
        benchmark::DoNotOptimize(left.data());
    }

    CAudioManager* mix;
    std::vector<std::unique_ptr<BenchGenerator>> generators;
    CAudioOutputManager output;
    std::vector<float> left = std::vector<float>(kFrames);
    std::vector<float> right = std::vector<float>(kFrames);
    float* device[2] = {left.data(), right.data()};
};

void BM_OutputCycle(benchmark::State& state)
{
    BenchEngine engine(state.range(0));
    for (auto _ : state)
        engine.Cycle();
}
BENCHMARK(BM_OutputCycle)->Arg(8)->Arg(32)->Arg(64)->Arg(128);

// Main-thread time of one attach of a generator to a mix of 64 while another
// thread renders the mix back to back (manual time: the attach only); the
// detach that follows each attach is reported as detach_us. Compare with
// BM_OutputCycle/64: an edit that waited for the cycle under way would take
// about one cycle.
void BM_AttachWhileRendering(benchmark::State& state)
{
    BenchEngine engine(64);
    std::atomic<bool> running{true};
    std::thread renderer([&] {
        while (running.load())
            engine.Cycle();
    });
    BenchGenerator extra;
    double detachSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        extra.SetAudioManager(engine.mix, 0);
        const auto attached = std::chrono::steady_clock::now();
        extra.SetAudioManager(nullptr, 0);
        const auto detached = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(attached - start).count());
        detachSeconds += std::chrono::duration<double>(detached - attached).count();
    }
    running.store(false);
    renderer.join();
    state.counters["detach_us"] =
        benchmark::Counter(detachSeconds * 1.0e6 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1)));
}
BENCHMARK(BM_AttachWhileRendering)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
