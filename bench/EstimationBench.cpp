// The linear-prediction toolkit as the off-line development operation uses
// it: Burg's estimate of high orders from blocks of 2048 samples, and
// least-squares interpolation of gaps (whose factorisation grows with the
// cube of the gap).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CNumericalUtilities.h"

namespace {

// Measures prediction estimation and gap filling on a synthetic block of 2048 samples. Signal
// builds the input for both benchmarks, and the interpolation benchmark first runs one untimed
// estimate to get the coefficients it needs. The benchmark argument is the prediction order in the
// first case and the gap length in the second.
constexpr std::uint32_t kBlock = 2048;

// Two sines alone could be predicted almost exactly from four past samples, so noise of at most
// 0.005 either way leaves a residual for higher orders to work on. std::rand is not reseeded here,
// so successive calls return different noise.
std::vector<float> Signal(std::uint32_t inCount)
{
    std::vector<float> samples(inCount);
    for (std::uint32_t t = 0; t < inCount; ++t)
        samples[t] = 0.4f * std::sin(0.0627f * static_cast<float>(t)) + 0.2f * std::sin(0.31f * static_cast<float>(t)) +
                     0.01f * (static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX) - 0.5f);
    return samples;
}

void BM_LPCEstimate(benchmark::State& ioState)
{
    const auto order = static_cast<std::uint32_t>(ioState.range(0));
    const std::vector<float> samples = Signal(kBlock);
    // Sized for the highest order the toolkit allows, so one buffer size serves both order 32 and
    // order 512.
    std::vector<float> coefficients(CNumericalUtilities::kLPCMaxOrder);
    for (auto _ : ioState) {
        std::uint32_t reached = 0;
        float residual = 0.0f;
        benchmark::DoNotOptimize(CNumericalUtilities::LPCEstimate(samples.data(), kBlock, order, order, &reached,
                                                                  &residual, coefficients.data(), 0.0f));
    }
    ioState.SetItemsProcessed(static_cast<std::int64_t>(ioState.iterations()) * kBlock);
}
BENCHMARK(BM_LPCEstimate)->Arg(32)->Arg(512)->Unit(benchmark::kMicrosecond);

void BM_LSARInterpolate(benchmark::State& ioState)
{
    const auto gap = static_cast<std::uint32_t>(ioState.range(0));
    constexpr std::uint32_t kOrder = 32;
    const std::vector<float> original = Signal(kBlock);
    std::vector<float> coefficients(CNumericalUtilities::kLPCMaxOrder);
    std::uint32_t reached = 0;
    float residual = 0.0f;
    // Coefficients come from the intact signal, before any sample counts as missing, and outside
    // the timed loop.
    CNumericalUtilities::LPCEstimate(original.data(), kBlock, kOrder, kOrder, &reached, &residual,
                                     coefficients.data(), 0.0f);
    // The gap is a run of ascending indices from the middle of the block: a gap of 512 covers
    // samples 1024 to 1535 and leaves 512 known samples after it.
    std::vector<std::uint32_t> missing(gap);
    for (std::uint32_t i = 0; i < gap; ++i)
        missing[i] = kBlock / 2 + i;
    // Working matrix of gap by gap floats in one allocation, with rows[i] pointing at its row i. A
    // gap of 512 needs 262144 floats, and row 2 starts at cell 1024. The cells must outlive the
    // row pointers and never be resized.
    std::vector<float> cells(static_cast<std::size_t>(gap) * gap);
    std::vector<float*> rows(gap);
    for (std::uint32_t i = 0; i < gap; ++i)
        rows[i] = cells.data() + static_cast<std::size_t>(i) * gap;
    for (auto _ : ioState) {
        // A fresh copy gives every iteration the same input, since the call gets writable samples.
        // The copy is part of the measured time.
        std::vector<float> samples = original;
        // Passes the order actually reached rather than kOrder, so the call uses the order the
        // estimate reported for these coefficients.
        benchmark::DoNotOptimize(CNumericalUtilities::LSARInterpolate(samples.data(), kBlock, missing.data(), gap,
                                                                      reached, coefficients.data(), rows.data(), 0));
    }
}
BENCHMARK(BM_LSARInterpolate)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

} // namespace
