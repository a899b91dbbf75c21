// Reduction of stored samples to the overview's 16-bit minimum/maximum
// records, group by group of 128 frames as the overview rebuild does, for
// every width, byte order and channel count.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "CXDataUtilities.h"

namespace {

constexpr unsigned long kGroupFrames = 128;
constexpr unsigned long kFrames = 1 << 16;

// Arguments: format code, endian code, channels.
void ReduceToGroups(benchmark::State& ioState)
{
    const auto format = static_cast<long>(ioState.range(0));
    const auto endian = static_cast<long>(ioState.range(1));
    const auto channels = static_cast<unsigned long>(ioState.range(2));
    const unsigned long frameBytes = channels * CXDataUtilities::BytesPerSample(format);
    std::vector<char> bytes(kFrames * frameBytes);
    std::uint32_t state = 7;
    for (char& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<char>(state >> 24);
    }
    std::vector<short> records(kFrames / kGroupFrames * 2 * channels);
    for (auto _ : ioState) {
        for (unsigned long g = 0; g < kFrames / kGroupFrames; ++g)
            CXDataUtilities::GetMinMaxData(bytes.data() + g * kGroupFrames * frameBytes, kGroupFrames, channels,
                                           records.data() + g * 2 * channels, format, endian);
        benchmark::DoNotOptimize(records.data());
    }
    ioState.SetBytesProcessed(static_cast<std::int64_t>(ioState.iterations() * bytes.size()));
}
BENCHMARK(ReduceToGroups)
    ->ArgNames({"format", "endian", "channels"})
    ->ArgsProduct({{1, 2, 3, 4, 5}, {CXDataUtilities::kLittleEndian, CXDataUtilities::kBigEndian}, {1, 2}});

} // namespace
