// Cost per sample of the DSP algorithms, and the sample-rate converter beside
// libsoxr (very high quality) and libsamplerate (best sinc) on the same signal.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CAllPassFilter.h"
#include "CAmplifier.h"
#include "CDigitalDelay.h"
#include "CDither.h"
#include "CFDNReverb.h"
#include "CIIR2OrderFilter.h"
#include "CLinearResampler.h"
#include "CPAllPassReverb.h"
#include "CRTFreqShifter.h"
#include "CRTTimeStretcher.h"
#include "CSampleRateConverter.h"
#include "CStateVariableFilter.h"

#ifdef VELMORA_HAVE_SOXR
#include <soxr.h>
#endif
#ifdef VELMORA_HAVE_SAMPLERATE
#include <samplerate.h>
#endif

namespace {

// Each benchmark sets up one processor and a noise buffer, then calls it block by block in the
// timed loop, so that state carries over as in a running stream. Processors with equal input and
// output work in place on a buffer that isn't refilled, while the resamplers, stretcher and
// shifter read the same input again and write elsewhere. Where the output count is fixed
// beforehand, PerSample turns iterations into nanoseconds per sample. The three converters add up
// the frames really produced instead.
constexpr std::uint32_t kBlock = 512;

// A linear congruential generator that relies on unsigned 32-bit wrap-around. The fixed seed gives
// the same signal on each call, so the converters get equal input and stereo channels are
// identical. Reading the state as signed and scaling keeps samples within ±0.5; the first is about
// 0.0204.
std::vector<float> Noise(std::size_t inFrames)
{
    std::vector<float> v(inFrames);
    std::uint32_t x = 12345;
    for (float& s : v) {
        x = x * 1664525u + 1013904223u;
        s = static_cast<float>(static_cast<std::int32_t>(x)) / 2147483648.0f * 0.5f;
    }
    return v;
}

// Reports nanoseconds per processed sample (per frame of one channel): the
// counter is samples / 1e9 as an inverted rate, so its value reads in ns.
void PerSample(benchmark::State& ioState, std::int64_t inSamplesPerIteration)
{
    // For example, 1,000,000 iterations of 512 samples give 0.512; if they took 0.256 s, the
    // inverted rate reads 0.5 ns.
    ioState.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(ioState.iterations() * inSamplesPerIteration) / 1e9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AmplifierRamp(benchmark::State& state)
{
    CAmplifier amp;
    std::vector<float> x = Noise(kBlock);
    float target = 0.5f;
    for (auto _ : state) {
        // The first call goes to 2.0, the next to 0.5 and so on, so the target is a new one on
        // every call. Both values are exact in float, which makes the comparison reliable.
        target = target == 0.5f ? 2.0f : 0.5f; // keeps the level steady across iterations
        amp.Process(x.data(), kBlock, &target);
        benchmark::DoNotOptimize(x.data());
    }
    PerSample(state, kBlock);
}
BENCHMARK(BM_AmplifierRamp);

void BM_AmplifierSteady(benchmark::State& state)
{
    CAmplifier amp;
    // The gain already equals the target, so no ramp is due, and a gain of 1 leaves the level
    // unchanged however often the buffer is reprocessed.
    amp.SetGain(1.0f);
    std::vector<float> x = Noise(kBlock);
    float target = 1.0f;
    for (auto _ : state) {
        amp.Process(x.data(), kBlock, &target);
        benchmark::DoNotOptimize(x.data());
    }
    PerSample(state, kBlock);
}
BENCHMARK(BM_AmplifierSteady);

void BM_Resonator(benchmark::State& state)
{
    CIIR2OrderFilter filter;
    filter.Initialize();
    filter.SetFilterFrequency(0.05f);
    std::vector<float> x = Noise(kBlock);
    for (auto _ : state) {
        // From the second iteration on, the filter's input is its own earlier output.
        filter.ProcessInPlace(x.data(), kBlock, nullptr);
        benchmark::DoNotOptimize(x.data());
    }
    PerSample(state, kBlock);
}
BENCHMARK(BM_Resonator);

void BM_StateVariable(benchmark::State& state)
{
    CStateVariableFilter filter;
    filter.SetFilterType(CStateVariableFilter::kLowPass);
    filter.SetFilterCutOffFreq(0.05f);
    std::vector<float> x = Noise(kBlock);
    for (auto _ : state) {
        filter.ProcessInPlace(x.data(), kBlock, nullptr);
        benchmark::DoNotOptimize(x.data());
    }
    PerSample(state, kBlock);
}
BENCHMARK(BM_StateVariable);

void BM_AllPass(benchmark::State& state)
{
    CAllPassFilter filter;
    filter.Initialize(0.6f, 37.5f, 100.0f);
    std::vector<float> x = Noise(kBlock);
    for (auto _ : state) {
        filter.ProcessInPlace(x.data(), kBlock, nullptr);
        benchmark::DoNotOptimize(x.data());
    }
    PerSample(state, kBlock);
}
BENCHMARK(BM_AllPass);

void BM_DelayFeedback(benchmark::State& state)
{
    CDigitalDelay delay;
    delay.Initialize(4410.0, 44100, 0.5, 0.3);
    std::vector<float> x = Noise(kBlock);
    for (auto _ : state) {
        delay.DelayWFeedback2(x.data(), static_cast<std::int32_t>(kBlock));
        benchmark::DoNotOptimize(x.data());
    }
    PerSample(state, kBlock);
}
BENCHMARK(BM_DelayFeedback);

// Reverb can be any class with this Initialize and Process. Both instances run with the same three
// settings and one channel, so their figures compare directly.
template <typename Reverb>
void BM_Reverb(benchmark::State& state)
{
    Reverb reverb;
    reverb.Initialize(44100.0f, 30.0f, 60.0f);
    std::vector<float> x = Noise(kBlock);
    float* b[1] = {x.data()};
    for (auto _ : state) {
        // The same pointer array serves as input and output, so the reverb overwrites x.
        reverb.Process(b, b, 1, kBlock, 0, nullptr);
        benchmark::DoNotOptimize(x.data());
    }
    PerSample(state, kBlock);
}
BENCHMARK(BM_Reverb<CFDNReverb>);
BENCHMARK(BM_Reverb<CPAllPassReverb>);

void BM_Dither(benchmark::State& state)
{
    CDither dither;
    dither.Initialize(1, 16);
    std::vector<float> x = Noise(kBlock);
    for (auto _ : state) {
        dither.ProcessInPlace(x.data(), kBlock, nullptr);
        benchmark::DoNotOptimize(x.data());
    }
    PerSample(state, kBlock);
}
BENCHMARK(BM_Dither);

void BM_LinearResamplerStereo(benchmark::State& state)
{
    CLinearResampler resampler;
    // The output buffers hold 1024 frames, room enough for the 557 requested. The second is orr
    // because "or" is a reserved word in C++.
    std::vector<float> l = Noise(kBlock), r = Noise(kBlock), ol(kBlock * 2), orr(kBlock * 2);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    for (auto _ : state) {
        // 512 frames at 44.1 kHz become 557.28 at 48 kHz, hence 557 here. The figure below is per
        // output sample over both channels, 1114 a call.
        benchmark::DoNotOptimize(resampler.Process(in, 2, kBlock, out, 557, 0));
    }
    PerSample(state, 2 * 557);
}
BENCHMARK(BM_LinearResamplerStereo);

void BM_TimeStretcherStereo(benchmark::State& state)
{
    CRTTimeStretcher stretcher;
    stretcher.Initialize(8, 4, 2.0, 2, kBlock);
    // The ratio is input over output: 512 output frames at 0.7 need 358.4 input frames, hence the
    // 358 passed to Process. A change of ratio needs a new input count.
    stretcher.SetNextTStretchingRatio(0.7);
    stretcher.ClearHistory();
    std::vector<float> l = Noise(kBlock), r = Noise(kBlock), ol(kBlock), orr(kBlock);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    for (auto _ : state) {
        std::uint32_t made = 0;
        stretcher.Process(in, 2, 358, out, kBlock, &made, 0, nullptr);
        benchmark::DoNotOptimize(ol.data());
    }
    // Counts the 512 frames of output room on both channels, 1024 samples a call, not the value in
    // made.
    PerSample(state, 2 * kBlock);
}
BENCHMARK(BM_TimeStretcherStereo);

void BM_FreqShifterStereo(benchmark::State& state)
{
    CRTFreqShifter shifter;
    shifter.Initialize(8, 4, 2.0, 2, kBlock);
    shifter.SetNextFreqShiftingRatio(1.3);
    shifter.ClearHistory();
    std::vector<float> l = Noise(kBlock), r = Noise(kBlock), ol(kBlock), orr(kBlock);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    for (auto _ : state) {
        std::uint32_t made = 0;
        // Shifting keeps the length, so input and output are both 512 frames whatever the ratio;
        // compare the stretcher, where the ratio sets the input count.
        shifter.Process(in, 2, kBlock, out, kBlock, &made, 0, nullptr);
        benchmark::DoNotOptimize(ol.data());
    }
    PerSample(state, 2 * kBlock);
}
BENCHMARK(BM_FreqShifterStereo);

// The converters take 44.1 kHz to 48 kHz, one channel, 4096-frame blocks;
// the figure is per output sample.
constexpr std::uint32_t kConvertBlock = 4096;

void BM_ConvertOurs(benchmark::State& state)
{
    // 160/147 is 48000/44100 in lowest terms. A block of 4096 frames then gives about 4458, well
    // within the 8192 of y.
    auto converter = CSampleRateConverter::MakeSampleRateConverter(1, 160, 147, 140.0f, 2000.0f, 44100.0f, nullptr);
    std::vector<float> x = Noise(kConvertBlock), y(kConvertBlock * 2);
    float* in[1] = {x.data()};
    float* out[1] = {y.data()};
    std::int64_t produced = 0;
    for (auto _ : state) {
        std::uint32_t made = 0;
        converter->Process(in, 1, kConvertBlock, out, kConvertBlock * 2, &made, 0, nullptr);
        // 4096 × 160 / 147 isn't a whole number, so the output count can't be the same on every
        // call; the sum of the real counts is what the time is divided by.
        produced += made;
    }
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(produced) / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertOurs);

#ifdef VELMORA_HAVE_SOXR
void BM_ConvertSoxrVHQ(benchmark::State& state)
{
    // With one channel, interleaved and split layouts are the same, so the plain vectors can be
    // passed as they are.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_error_t error = nullptr;
    soxr_t soxr = soxr_create(44100, 48000, 1, &error, &io, &quality, nullptr);
    std::vector<float> x = Noise(kConvertBlock), y(kConvertBlock * 2);
    std::int64_t produced = 0;
    for (auto _ : state) {
        std::size_t done = 0, made = 0;
        // The stream object keeps its filter state between calls, so each block continues the last
        // one. made is the number of output frames written.
        soxr_process(soxr, x.data(), kConvertBlock, &done, y.data(), y.size(), &made);
        produced += static_cast<std::int64_t>(made);
    }
    soxr_delete(soxr);
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(produced) / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertSoxrVHQ);
#endif

#ifdef VELMORA_HAVE_SAMPLERATE
void BM_ConvertLibsamplerateBest(benchmark::State& state)
{
    int error = 0;
    SRC_STATE* src = src_new(SRC_SINC_BEST_QUALITY, 1, &error);
    std::vector<float> x = Noise(kConvertBlock), y(kConvertBlock * 2);
    std::int64_t produced = 0;
    for (auto _ : state) {
        // Zeroed, so end_of_input stays 0 and the library treats each block as part of a longer
        // stream with no final flush.
        SRC_DATA data{};
        data.data_in = x.data();
        data.input_frames = kConvertBlock;
        data.data_out = y.data();
        data.output_frames = static_cast<long>(y.size());
        // libsamplerate takes output rate over input rate, about 1.0884.
        data.src_ratio = 48000.0 / 44100.0;
        src_process(src, &data);
        produced += data.output_frames_gen;
    }
    src_delete(src);
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(produced) / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertLibsamplerateBest);
#endif

} // namespace
