// The resonant filter effect: its magnitude response against the
// state-variable difference equations built here from the coefficient
// formulas, the held cut-off, the slope's output trim, refused values that
// leave the filter and the program row as they were.
#include <gtest/gtest.h>

#include <complex>

#include "BuiltInTestSupport.h"
#include "CEfxParametricFilter.h"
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

namespace {

// One band of the equaliser: y = x + (10^(g/20) - 1) BP(x), with
// BP(z) = (1 - r)(1 - r z^-2) / (1 - 2 r cos(2 pi f) z^-1 + r^2 z^-2),
// r = exp(-pi f / (Q + 1)), f = centre / rate, Q = 3 q + 0.5.
double EqualiserBandDB(double inCentre, double inQControl, double inGainDB, double inHz)
{
    const double f = inCentre / kRate;
    const double q = 3.0 * inQControl + 0.5;
    const double r = std::exp(-std::numbers::pi * f / (q + 1.0));
    const std::complex<double> u = std::polar(1.0, -2.0 * std::numbers::pi * inHz / kRate);
    const std::complex<double> bp =
        (1.0 - r) * (1.0 - r * u * u) / (1.0 - 2.0 * r * std::cos(2.0 * std::numbers::pi * f) * u + r * r * u * u);
    const double k = std::pow(10.0, inGainDB / 20.0) - 1.0;
    return 20.0 * std::log10(std::abs(1.0 + k * bp));
}

} // namespace

TEST(ParametricEqualiser, BandMatchesTheDifferenceEquation)
{
    struct Case {
        float gain;
        float q;
    };
    const double frequencies[] = {100.0, 400.0, 800.0, 1000.0, 1300.0, 3000.0, 8000.0};
    for (const Case& c : {Case{6.0206f, 0.0f}, Case{6.0206f, 1.0f}, Case{-12.0f, 0.5f}}) {
        auto eq = MakeBuiltIn<CEfxParametricFilter>(CBuiltInEffectTable::kIDParametricEQ);
        ASSERT_NE(eq, nullptr);
        CEfxParametricFilter::EQPrmsMsg band{2, c.gain, c.q, 1000.0f};
        ASSERT_EQ(eq->DoCommand(kEfxPEQCmdSetBand, &band), 0);
        for (double hz : frequencies) {
            eq->DoClearProcessorHistorySelf();
            EXPECT_NEAR(MeasuredGainDB(*eq, hz), EqualiserBandDB(1000.0, c.q, c.gain, hz), 0.1)
                << "gain " << c.gain << " q " << c.q << " at " << hz << " Hz";
        }
    }
}

TEST(ParametricEqualiser, FlatBandsPassTheInputExactlyAndRefusedBandsChangeNothing)
{
    auto eq = MakeBuiltIn<CEfxParametricFilter>(CBuiltInEffectTable::kIDParametricEQ);
    ASSERT_NE(eq, nullptr);
    CEfxParametricFilter::EQPrmsMsg band{1, 0.0f, 0.7f, 2500.0f};
    ASSERT_EQ(eq->DoCommand(kEfxPEQCmdSetBand, &band), 0);
    const Stereo input = Sine(1234.0, kRate, 20000);
    Stereo output;
    ASSERT_EQ(ProcessInBlocks(*eq, input, output, 2, 512), 0);
    EXPECT_EQ(output.left, input.left);
    EXPECT_EQ(output.right, input.right);

    // Rows store gain, Q control, frequency per band; the parameters run the other way.
    EXPECT_FLOAT_EQ(eq->GetParameterValue(3), 2500.0f);
    EXPECT_FLOAT_EQ(eq->GetParameterValue(4), 0.7f);
    EXPECT_FLOAT_EQ(eq->GetParameterValue(0), 78.125f);
    CEfxParametricFilter::EQPrmMsg bad{4, 3.0f};
    EXPECT_EQ(eq->DoCommand(kEfxPEQCmdSetGain, &bad), kStatusBadArgument);
    EXPECT_EQ(eq->DoSetParameterValue(14, 1.0f), kStatusBuiltInIndexPastEnd);
    // Above half the rate: filtered at half the rate, recorded as asked.
    CEfxParametricFilter::EQPrmMsg high{3, 30000.0f};
    EXPECT_EQ(eq->DoCommand(kEfxPEQCmdSetFreq, &high), 0);
    EXPECT_FLOAT_EQ(eq->GetParameterValue(9), 30000.0f);
}
