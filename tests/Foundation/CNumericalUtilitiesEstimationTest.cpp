// The numerical functions of the filter design and the linear-prediction
// toolkit: special functions, primes, Cholesky factorisation, Burg's
// estimate and least-squares autoregressive interpolation of gaps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "CNumericalUtilities.h"

namespace {

using CNU = CNumericalUtilities;

// The phase of 0.3 keeps the first sample away from zero. At the default amplitude the mean square
// over many periods is 0.5² / 2 = 0.125, which the refusal test for the estimate relies on.
std::vector<float> Sine(std::size_t inCount, double inStep, double inAmplitude = 0.5)
{
    std::vector<float> samples(inCount);
    for (std::size_t t = 0; t < inCount; ++t)
        samples[t] = static_cast<float>(inAmplitude * std::sin(inStep * static_cast<double>(t) + 0.3));
    return samples;
}

// An m x m matrix with row pointers, as the factorisation and LSAR take it.
struct Matrix {
    // The cells start at zero, and rows[i] points at cell i * inSize of the same buffer. A copied
    // Matrix would still hold row pointers into the source's cells, so pass it by reference or
    // build a new one.
    explicit Matrix(std::size_t inSize) : cells(inSize * inSize), rows(inSize)
    {
        for (std::size_t i = 0; i < inSize; ++i)
            rows[i] = cells.data() + i * inSize;
    }
    std::vector<float> cells;
    std::vector<float*> rows;
};

// An empty vector would divide 0 by 0 and give NaN, so callers need at least one value.
double RMS(const std::vector<double>& inValues)
{
    double sum = 0.0;
    for (double value : inValues)
        sum += value * value;
    return std::sqrt(sum / static_cast<double>(inValues.size()));
}

} // namespace

TEST(NumericalSpecialFunctionsTest, SincAndBesselI0MatchTheirDefinitions)
{
    EXPECT_EQ(CNU::Sinc(0.0f), 1.0f);
    // This is the unnormalised form sin(x) / x, whose first zero lies at pi and not at 1. The
    // float pi is slightly off, hence a tolerance instead of an exact 0.
    EXPECT_NEAR(CNU::Sinc(std::numbers::pi_v<float>), 0.0f, 1e-6f);
    EXPECT_NEAR(CNU::Sinc(0.5f), std::sin(0.5f) / 0.5f, 1e-7f);
    EXPECT_EQ(CNU::BesselI0(0.0f), 1.0f);
    for (const float x : {1.0f, 3.0f, 8.0f, 15.0f}) {
        const double expected = std::cyl_bessel_i(0.0, static_cast<double>(x));
        // The ratio is compared because I0 grows roughly exponentially: it is about 1.27 at x = 1
        // but about 340000 at x = 15, where one absolute tolerance would not fit both.
        EXPECT_NEAR(CNU::BesselI0(x) / expected, 1.0, 1e-5) << "x = " << x;
    }
}

TEST(NumericalSpecialFunctionsTest, GreatestCommonDivisor)
{
    struct Case {
        int a, b, expected;
    };
    // 44100 = 300 * 147 and 48000 = 300 * 160, and 147 and 160 share no factor. The order of the
    // arguments must not matter, and a zero operand gives back the other one.
    for (const Case& c : {Case{44100, 48000, 300}, Case{48000, 44100, 300}, Case{7, 0, 7}, Case{0, 9, 9},
                          Case{17, 5, 1}, Case{96000, 32000, 32000}})
        EXPECT_EQ(CNU::GCD(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

TEST(NumericalSpecialFunctionsTest, PrimeTableAndSearch)
{
    std::vector<std::uint32_t> table(1024, 0);
    // The table starts with 1, which is not a prime, so entry n holds the n-th prime for n from 1
    // on. That is why table[1023] is later expected to be the 1023rd prime.
    CNU::FillPrimeNumberArray(table.data(), 1);
    EXPECT_EQ(table[0], 1u);
    CNU::FillPrimeNumberArray(table.data(), 6);
    EXPECT_EQ(std::vector<std::uint32_t>(table.begin(), table.begin() + 6),
              (std::vector<std::uint32_t>{1, 2, 3, 5, 7, 11}));
    struct Case {
        std::uint32_t value, expected;
    };
    // The search returns the first entry that is not below the value: 4 gives 5, and 11 gives
    // itself. Past the end of the table it settles for the last entry, so 1000 gives 11, which is
    // smaller than what was asked for.
    for (const Case& c : {Case{4, 5}, Case{11, 11}, Case{0, 1}, Case{5, 7}, Case{1000, 11}})
        EXPECT_EQ(CNU::SearchForPrimeNumber(table.data(), 6, c.value), c.expected) << c.value;
    // With no entries there is no last one to fall back on, and the result is 0.
    EXPECT_EQ(CNU::SearchForPrimeNumber(table.data(), 0, 4), 0u);
    CNU::FillPrimeNumberArray(table.data(), 1024);
    EXPECT_EQ(table[1023], 8147u);
}

TEST(CholeskyTest, SolvesASymmetricPositiveDefiniteSystemAndKeepsTheUpperTriangle)
{
    Matrix m(3);
    const float input[3][3] = {{4, 12, -16}, {12, 37, -43}, {-16, -43, 98}};
    // Only the diagonal and the cells above it are filled; those below stay 0. A factorisation
    // that read its input from the lower triangle would therefore miss the expected factor.
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            m.rows[i][j] = input[i][j];
    float diagonal[3];
    // The factor by hand: sqrt(4) = 2, 12 / 2 = 6, -16 / 2 = -8, sqrt(37 - 36) = 1, (-43 + 48) / 1
    // = 5 and sqrt(98 - 64 - 25) = 3. Its diagonal goes to the separate array, the rest below the
    // matrix diagonal.
    ASSERT_EQ(CNU::CholeskyDecompose(m.rows.data(), 3, diagonal), 0);
    EXPECT_FLOAT_EQ(diagonal[0], 2.0f);
    EXPECT_FLOAT_EQ(diagonal[1], 1.0f);
    EXPECT_FLOAT_EQ(diagonal[2], 3.0f);
    EXPECT_FLOAT_EQ(m.rows[1][0], 6.0f);
    EXPECT_FLOAT_EQ(m.rows[2][0], -8.0f);
    EXPECT_FLOAT_EQ(m.rows[2][1], 5.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            EXPECT_EQ(m.rows[i][j], input[i][j]);

    // A x = b for x = (1, -2, 0.5).
    const float b[3] = {4 - 24 - 8, 12 - 74 - 21.5f, -16 + 86 + 49};
    float x[3];
    // The solve needs both results of the decomposition, the lower cells and the diagonal array.
    // Here b is (-28, -83.5, 119); forward substitution gives (-14, 0.5, 1.5), and back
    // substitution then gives (1, -2, 0.5).
    CNU::CholeskySolve(m.rows.data(), 3, diagonal, b, x);
    EXPECT_NEAR(x[0], 1.0f, 1e-4f);
    EXPECT_NEAR(x[1], -2.0f, 1e-4f);
    EXPECT_NEAR(x[2], 0.5f, 1e-4f);
}

TEST(CholeskyTest, RefusesMatricesThatAreNotPositiveDefinite)
{
    struct Case {
        const char* what;
        float cells[2][2];
    };
    // A pivot has to be strictly positive. The singular matrix fails at the second one with 4 - 2²
    // = 0, the indefinite one with 1 - 3² = -8; the other two fail at the first.
    for (const Case& c : {Case{"zero first pivot", {{0, 1}, {1, 2}}}, Case{"negative first pivot", {{-1, 0}, {0, 1}}},
                          Case{"singular", {{1, 2}, {2, 4}}}, Case{"indefinite", {{1, 3}, {3, 1}}}}) {
        Matrix m(2);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                m.rows[i][j] = c.cells[i][j];
        float diagonal[2];
        EXPECT_EQ(CNU::CholeskyDecompose(m.rows.data(), 2, diagonal), -1) << c.what;
    }
}

TEST(LPCEstimateTest, RefusesBlocksWithoutEnergyAndOrderZero)
{
    const std::vector<float> zeros(256, 0.0f);
    const std::vector<float> sine = Sine(256, 0.1);
    std::uint32_t order = 99;
    float residual = -1.0f;
    float coefficients[16];
    // The two numbers after the sample count are the lowest and the highest order to try. Silence
    // has no energy to normalise by, so it is refused whatever the orders are.
    EXPECT_EQ(CNU::LPCEstimate(zeros.data(), 256, 1, 8, &order, &residual, coefficients, 0.0f), -1);
    EXPECT_EQ(CNU::LPCEstimate(sine.data(), 256, 1, 0, &order, &residual, coefficients, 0.0f), -1);
    EXPECT_NEAR(residual, 0.125f, 0.01f); // the mean square is reported before the refusal
    // The constant 0.1 gives the block energy, so its length, one sample over the limit, is what
    // gets it refused.
    std::vector<float> tooLong(CNU::kLPCMaxSamples + 1, 0.1f);
    EXPECT_EQ(CNU::LPCEstimate(tooLong.data(), static_cast<std::uint32_t>(tooLong.size()), 1, 8, &order, &residual,
                               coefficients, 0.0f),
              -1);
    EXPECT_EQ(CNU::LPCEstimate(sine.data(), 256, 1, CNU::kLPCMaxOrder + 1, &order, &residual, coefficients, 0.0f),
              -1);
}

TEST(LPCEstimateTest, RecoversTheCoefficientsOfAnAutoregressiveProcess)
{
    // x[t] = 1.6 x[t-1] - 0.8 x[t-2] + white noise.
    std::vector<float> samples(4096, 0.0f);
    std::srand(7);
    // The recursion needs two earlier samples, so the first two stay 0 and the noise, within
    // ±0.005, sets it going. The poles have a radius of sqrt(0.8), about 0.89, so the signal stays
    // bounded.
    for (std::size_t t = 2; t < samples.size(); ++t) {
        const float noise = 0.01f * (static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX) - 0.5f);
        samples[t] = 1.6f * samples[t - 1] - 0.8f * samples[t - 2] + noise;
    }
    std::uint32_t order = 0;
    float residual = 0.0f;
    float coefficients[CNU::kLPCMaxOrder];
    // Equal lowest and highest orders pin the result to order 2, so exactly two coefficients can
    // be compared with the recursion above.
    ASSERT_EQ(CNU::LPCEstimate(samples.data(), 4096, 2, 2, &order, &residual, coefficients, 0.0f), 0);
    EXPECT_EQ(order, 2u);
    EXPECT_NEAR(coefficients[0], 1.6f, 0.02f);
    EXPECT_NEAR(coefficients[1], -0.8f, 0.02f);
    EXPECT_GT(residual, 0.0f);

    // A pure sine is predicted exactly at order 2: the residual stops falling
    // there, so a search up to order 40 ends early.
    const std::vector<float> sine = Sine(2048, 0.2);
    ASSERT_EQ(CNU::LPCEstimate(sine.data(), 2048, 1, 40, &order, &residual, coefficients, 0.0f), 0);
    EXPECT_LT(order, 40u);
    ASSERT_EQ(CNU::LPCEstimate(sine.data(), 2048, 2, 2, &order, &residual, coefficients, 0.0f), 0);
    // A sine obeys s[t] = 2 cos(w) s[t-1] - s[t-2] for a step of w, whatever its phase and
    // amplitude. For w = 0.2 the first coefficient is about 1.960.
    EXPECT_NEAR(coefficients[0], 2.0f * std::cos(0.2f), 1e-3f);
    EXPECT_NEAR(coefficients[1], -1.0f, 1e-3f);
}

TEST(LSARInterpolateTest, RestoresOneSampleOfASineFromItsExactModel)
{
    const double step = 0.05;
    const std::vector<float> original = Sine(64, step);
    std::vector<float> samples = original;
    // The true value is 0.5 * sin(1.8), about 0.487, so a routine that left the damaged sample
    // alone would fail clearly.
    samples[30] = 0.9f;
    const std::uint32_t missing[1] = {30};
    const float coefficients[2] = {static_cast<float>(2.0 * std::cos(step)), -1.0f};
    // The work matrix has one row and one column for each missing sample, not for each
    // coefficient.
    Matrix work(1);
    ASSERT_EQ(CNU::LSARInterpolate(samples.data(), 64, missing, 1, 2, coefficients, work.rows.data(), 1), 0);
    EXPECT_NEAR(samples[30], original[30], 1e-5f);
    // The restored sample is right only within a tolerance, so the exact value is put back to let
    // the whole block be compared bit for bit.
    samples[30] = original[30];
    EXPECT_EQ(samples, original); // nothing else moved
}

TEST(LSARInterpolateTest, FillsA64SampleGapInASineBelowMinus60dB)
{
    // A period is 44100 / 440, about 100 samples, so the gap spans nearly two thirds of a cycle
    // and a straight line across it would not do.
    const double step = 2.0 * std::numbers::pi * 440.0 / 44100.0;
    const std::size_t count = 2048;
    const std::vector<float> original = Sine(count, step);
    std::vector<float> samples = original;
    const std::uint32_t gapStart = 1000;
    const std::uint32_t gapLength = 64;
    std::vector<std::uint32_t> missing;
    for (std::uint32_t i = 0; i < gapLength; ++i) {
        missing.push_back(gapStart + i);
        samples[gapStart + i] = 0.0f;
    }

    // The model comes from the intact signal before the gap. A pure sine is
    // a degenerate process for high orders: a little noise in the estimate
    // keeps the model well conditioned.
    std::uint32_t order = 0;
    float residual = 0.0f;
    float coefficients[CNU::kLPCMaxOrder];
    std::srand(11);
    // Passing gapStart as the length keeps the zeroed samples out of the estimate, and 32 as both
    // lowest and highest order rules out an early stop.
    ASSERT_EQ(CNU::LPCEstimate(samples.data(), gapStart, 32, 32, &order, &residual, coefficients, 1e-3f), 0);
    ASSERT_EQ(order, 32u);

    Matrix work(gapLength);
    ASSERT_EQ(CNU::LSARInterpolate(samples.data(), static_cast<std::uint32_t>(count), missing.data(), gapLength,
                                   order, coefficients, work.rows.data(), 1),
              0);
    std::vector<double> errors;
    std::vector<double> reference;
    for (std::uint32_t index : missing) {
        errors.push_back(static_cast<double>(samples[index]) - original[index]);
        reference.push_back(original[index]);
    }
    // The error is measured against the level of the full sine, about 0.354, so -60 dB allows an
    // RMS error of about 0.00035.
    const double sineRMS = 0.5 / std::sqrt(2.0);
    EXPECT_LT(20.0 * std::log10(RMS(errors) / sineRMS), -60.0);
}

TEST(LSARInterpolateTest, RefusalsLeaveTheRightSamples)
{
    const double step = 0.05;
    const float coefficients[2] = {static_cast<float>(2.0 * std::cos(step)), -1.0f};
    Matrix work(2);

    // Values outside -1..1 with the range check: -1, the gap stays at 0.
    std::vector<float> loud = Sine(64, step, 1.5);
    const std::vector<float> loudOriginal = loud;
    const std::uint32_t peak[1] = {31}; // near the sine's maximum of 1.5
    // The value is 1.5 * sin(1.85), about 1.44. If it were within ±1, the range check below would
    // have nothing to refuse.
    ASSERT_GT(std::fabs(loud[31]), 1.0f);
    EXPECT_EQ(CNU::LSARInterpolate(loud.data(), 64, peak, 1, 2, coefficients, work.rows.data(), 1), -1);
    EXPECT_EQ(loud[31], 0.0f);
    // Without the range check the value is restored.
    EXPECT_EQ(CNU::LSARInterpolate(loud.data(), 64, peak, 1, 2, coefficients, work.rows.data(), 0), 0);
    EXPECT_NEAR(loud[31], loudOriginal[31], 1e-4f);

    // An index outside the block, or the same index twice (no unique
    // solution): -1 and the samples untouched.
    struct Case {
        const char* what;
        std::uint32_t missing[2];
    };
    // Index 64 is the first one past a block of 64. The valid index 10 comes before it, so
    // clearing samples while still checking the list would show up as a change. The range check is
    // off, which leaves the indices as the cause of the refusal.
    for (const Case& c : {Case{"outside", {10, 64}}, Case{"twice", {10, 10}}}) {
        std::vector<float> samples = Sine(64, step);
        const std::vector<float> before = samples;
        EXPECT_EQ(CNU::LSARInterpolate(samples.data(), 64, c.missing, 2, 2, coefficients, work.rows.data(), 0), -1)
            << c.what;
        EXPECT_EQ(samples, before) << c.what;
    }
}
