// Hot paths of CNumericalUtilities that run in the audio I/O callback and the
// off-line processing loops: sample conversions, mixing, gain. Items are
// samples (frames × channels), so items_per_second gives ns per sample as
// 1e9 / items_per_second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "CNumericalUtilities.h"

namespace {

// Times sample conversions, buffer adding, mixing down and gain on blocks of 4096 frames.
// PlanarBuffers supplies the per-channel float arrays, and SetSamples turns the iteration count
// into a sample count at the end of each benchmark. Buffers are allocated and filled before the
// timed loop, and the channel count comes from the benchmark argument, except for gain, which is
// fixed at stereo.
constexpr std::uint32_t kFrames = 4096;

// Owns one float vector per channel plus the array of raw pointers that the utilities take. The
// pointers stay valid only while the vectors are neither resized nor replaced, and a copied object
// would still point at the original's samples.
struct PlanarBuffers {
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;
    explicit PlanarBuffers(std::uint32_t inChannels) : channels(inChannels, std::vector<float>(kFrames))
    {
        for (std::uint32_t c = 0; c < inChannels; ++c) {
            // Gives a repeating pattern from -1.0 to 0.99, shifted by 13 steps per channel. For i
            // = 30 and c = 1, 223 % 200 is 23, which becomes 0.23 - 1 = -0.77.
            for (std::uint32_t i = 0; i < kFrames; ++i)
                channels[c][i] = static_cast<float>((i * 7 + c * 13) % 200) / 100.0f - 1.0f;
            pointers.push_back(channels[c].data());
        }
    }
    float** Get() { return pointers.data(); }
};

// One iteration counts 4096 samples per channel, so six channels add 24576 items. The cast comes
// first to keep the product in 64 bits.
void SetSamples(benchmark::State& state, std::uint32_t inChannels)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFrames * inChannels);
}

void BM_Interleaved16ToFloat32(benchmark::State& state)
{
    const auto channels = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::int16_t> source(kFrames * channels);
    // The narrowing cast wraps, so the source holds both signs: i = 1058 gives 32798, stored as
    // -32738.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::int16_t>(i * 31);
    PlanarBuffers dest(channels);
    for (auto _ : state) {
        CNumericalUtilities::Interleaved16ToFloat32(source.data(), dest.Get(), channels, kFrames);
        // Makes the compiler treat the converted samples as read, so the stores can't be dropped
        // as unused.
        benchmark::ClobberMemory();
    }
    SetSamples(state, channels);
}
BENCHMARK(BM_Interleaved16ToFloat32)->Arg(1)->Arg(2)->Arg(6);

void BM_Interleaved24ToFloat32(benchmark::State& state)
{
    const auto channels = static_cast<std::uint32_t>(state.range(0));
    // Packed 24-bit samples take three bytes each, so two channels need 4096 * 2 * 3 = 24576
    // bytes.
    std::vector<std::uint8_t> source(kFrames * channels * 3);
    // Since 17 is odd, the products modulo 256 pass through every byte value before repeating.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint8_t>(i * 17);
    PlanarBuffers dest(channels);
    for (auto _ : state) {
        CNumericalUtilities::Interleaved24ToFloat32(source.data(), dest.Get(), channels, kFrames);
        benchmark::ClobberMemory();
    }
    SetSamples(state, channels);
}
BENCHMARK(BM_Interleaved24ToFloat32)->Arg(1)->Arg(2);

void BM_Float32ToInterleaved16(benchmark::State& state)
{
    const auto channels = static_cast<std::uint32_t>(state.range(0));
    PlanarBuffers source(channels);
    std::vector<std::int16_t> dest(kFrames * channels);
    for (auto _ : state) {
        CNumericalUtilities::Float32ToInterleaved16(source.Get(), dest.data(), channels, kFrames);
        benchmark::ClobberMemory();
    }
    SetSamples(state, channels);
}
BENCHMARK(BM_Float32ToInterleaved16)->Arg(1)->Arg(2)->Arg(6);

void BM_CopyBufferArrayAdd(benchmark::State& state)
{
    const auto channels = static_cast<std::uint32_t>(state.range(0));
    PlanarBuffers source(channels);
    PlanarBuffers dest(channels);
    for (auto _ : state) {
        CNumericalUtilities::CopyBufferArray(source.Get(), dest.Get(), channels, kFrames, 1);
        benchmark::ClobberMemory();
    }
    SetSamples(state, channels);
}
BENCHMARK(BM_CopyBufferArrayAdd)->Arg(1)->Arg(2)->Arg(6);

void BM_MixBufferArrayToMono(benchmark::State& state)
{
    const auto channels = static_cast<std::uint32_t>(state.range(0));
    PlanarBuffers source(channels);
    // The destination has a single channel whatever the argument, while SetSamples below counts
    // the source channels.
    PlanarBuffers dest(1);
    for (auto _ : state) {
        CNumericalUtilities::MixBufferArray(source.Get(), dest.Get(), kFrames, channels, 1,
                                            CNumericalUtilities::kMixConvertChannels, 1);
        benchmark::ClobberMemory();
    }
    SetSamples(state, channels);
}
BENCHMARK(BM_MixBufferArrayToMono)->Arg(2)->Arg(6);

void BM_ApplyGainToStereoBuffer(benchmark::State& state)
{
    PlanarBuffers buffers(2);
    // Alternate gains so that the values stay bounded over many iterations.
    float gain = 0.5f;
    for (auto _ : state) {
        CNumericalUtilities::ApplyGainToStereoBuffer(buffers.pointers[0], buffers.pointers[1], kFrames, gain,
                                                     gain * 0.5f);
        // The exact comparison is reliable because gain only ever holds 0.5 or 2.0, and both are
        // exact in binary floating point.
        gain = gain == 0.5f ? 2.0f : 0.5f;
        benchmark::ClobberMemory();
    }
    SetSamples(state, 2);
}
BENCHMARK(BM_ApplyGainToStereoBuffer);

} // namespace
