// The resonant filter effect: its magnitude response against the
// state-variable difference equations built here from the coefficient
// formulas, the held cut-off, the slope's output trim, refused values that
// leave the filter and the program row as they were.
#include <gtest/gtest.h>

#include <complex>

#include "BuiltInTestSupport.h"
#include "CEfxSVFilter.h"

namespace {

constexpr double kRate = 44100.0;

// The steady-state gain in dB of one channel of an effect at a frequency: a
// second of settling, then the amplitude of the sine component over one
// second (whole cycles of an integer frequency).
double MeasuredGainDB(CAudioEffect& ioEffect, double inHz)
{
    const std::size_t frames = 2 * static_cast<std::size_t>(kRate);
    const Stereo input = Sine(inHz, kRate, frames, 0.25f);
    Stereo output;
    EXPECT_EQ(ProcessInBlocks(ioEffect, input, output, 2, 512), 0);
    double a = 0.0;
    double b = 0.0;
    const std::size_t from = frames / 2;
    for (std::size_t i = from; i < frames; ++i) {
        const double phase = 2.0 * std::numbers::pi * inHz * static_cast<double>(i) / kRate;
        a += output.left[i] * std::sin(phase);
        b += output.left[i] * std::cos(phase);
    }
    const double n = static_cast<double>(frames - from);
    const double amplitude = 2.0 * std::sqrt(a * a + b * b) / n;
    return 20.0 * std::log10(amplitude / 0.25);
}

// One low-pass stage of the state-variable filter at a frequency:
//   low[n] = low[n-1] + F band[n-1]
//   high[n] = x[n] - low[n] - D band[n-1]
//   band[n] = band[n-1] + F high[n]
// with F = 2 sin(pi fc / rate), D = 2^(-10 q), output trim 2^(-4 q).
std::complex<double> LowPassStage(double inCutOff, double inQ, double inHz)
{
    const double f = 2.0 * std::sin(std::numbers::pi * inCutOff / kRate);
    const double d = std::pow(2.0, -10.0 * inQ);
    const std::complex<double> u = std::polar(1.0, -2.0 * std::numbers::pi * inHz / kRate); // z^-1
    const std::complex<double> band = f / ((1.0 - u) + f * f * u / (1.0 - u) + f * d * u);
    const std::complex<double> low = f * u * band / (1.0 - u);
    return low * std::pow(2.0, -4.0 * inQ);
}

struct SVFCase {
    std::uint32_t slope;
    float resonance;
};

} // namespace

TEST(ResonantFilter, LowPassMatchesTheDifferenceEquations)
{
    const SVFCase cases[] = {{1, 0.0f}, {2, 0.0f}, {3, 0.6f}, {4, 0.0f}, {4, 0.6f}};
    const double frequencies[] = {100.0, 400.0, 900.0, 1000.0, 1200.0, 2000.0, 3000.0};
    for (const SVFCase& c : cases) {
        auto filter = MakeBuiltIn<CEfxSVFilter>(CBuiltInEffectTable::kIDResLowPass);
        ASSERT_NE(filter, nullptr);
        float cutOff = 1000.0f;
        float resonance = c.resonance;
        std::uint32_t slope = c.slope;
        ASSERT_EQ(filter->DoCommand(kEfxSVFCmdSetCutOff, &cutOff), 0);
        ASSERT_EQ(filter->DoCommand(kEfxSVFCmdSetResonance, &resonance), 0);
        ASSERT_EQ(filter->DoCommand(kEfxSVFCmdSetSlope, &slope), 0);
        for (double hz : frequencies) {
            filter->DoClearProcessorHistorySelf();
            // Each stage beyond the first trims the output by 1 dB.
            const double expected = 20.0 * static_cast<double>(c.slope) *
                                        std::log10(std::abs(LowPassStage(1000.0, c.resonance * 0.5, hz))) -
                                    static_cast<double>(c.slope) * static_cast<double>(c.slope - 1);
            EXPECT_NEAR(MeasuredGainDB(*filter, hz), expected, 0.1)
                << "slope " << c.slope << " resonance " << c.resonance << " at " << hz << " Hz";
        }
    }
}

TEST(ResonantFilter, TypesDefaultsAndRefusedValues)
{
    struct TypeCase {
        std::int32_t id;
        std::uint32_t type;
        float cutOff;
    };
    for (const TypeCase& c : {TypeCase{11, 0, 8820.0f}, TypeCase{12, 1, 20.0f}, TypeCase{13, 2, 1000.0f},
                              TypeCase{14, 4, 1000.0f}, TypeCase{15, 3, 1000.0f}}) {
        auto filter = MakeBuiltIn<CEfxSVFilter>(c.id);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->GetFilterType(), c.type) << c.id;
        EXPECT_FLOAT_EQ(filter->GetParameterValue(0), c.cutOff) << c.id;
        EXPECT_EQ(filter->GetNumOfPrograms(), 16u);
    }
    auto filter = MakeBuiltIn<CEfxSVFilter>(CBuiltInEffectTable::kIDResLowPass);
    // A cut-off above the maximum filters at the maximum but is recorded as asked.
    float high = 20000.0f;
    ASSERT_EQ(filter->DoCommand(kEfxSVFCmdSetCutOff, &high), 0);
    EXPECT_FLOAT_EQ(filter->GetParameterValue(0), 20000.0f);
    // Refused slope and type: the filter and its program row stay.
    std::uint32_t five = 5;
    EXPECT_EQ(filter->DoCommand(kEfxSVFCmdSetSlope, &five), kStatusBadArgument);
    EXPECT_EQ(filter->DoCommand(kEfxSVFCmdSetType, &five), kStatusBadArgument);
    EXPECT_EQ(filter->GetSlope(), 1u);
    EXPECT_EQ(filter->GetParameterValue(2), 1.0f);
    EXPECT_EQ(filter->GetParameterValue(3), 0.0f);
    EXPECT_EQ(filter->DoSetCurrentProgram(16), kStatusBuiltInIndexPastEnd);
    EXPECT_EQ(filter->DoSetParameterValue(6, 1.0f), kStatusBuiltInIndexPastEnd);

    // Slope 0 passes the signal through untouched.
    std::uint32_t zero = 0;
    ASSERT_EQ(filter->DoCommand(kEfxSVFCmdSetSlope, &zero), 0);
    const Stereo input = Sine(5000.0, kRate, 2048);
    Stereo output;
    ASSERT_EQ(ProcessInBlocks(*filter, input, output, 2, 512), 0);
    EXPECT_EQ(output.left, input.left);
    EXPECT_EQ(output.right, input.right);

    // A program change replays its row without recording into it.
    float cutOff = 500.0f;
    ASSERT_EQ(filter->DoCommand(kEfxSVFCmdSetCutOff, &cutOff), 0);
    ASSERT_EQ(filter->DoSetCurrentProgram(1), 0);
    EXPECT_FLOAT_EQ(filter->GetParameterValue(0), 8820.0f);
    ASSERT_EQ(filter->DoSetCurrentProgram(0), 0);
    EXPECT_FLOAT_EQ(filter->GetParameterValue(0), 500.0f);
    EXPECT_EQ(filter->GetSlope(), 0u);
}
