// The 7-band graphic equaliser: its coefficients follow the sample rate
// (those of the table at 44.1 kHz, bit for bit), a band's response matches
// the band-pass formula, and the effect's link, parameters and programs.
#include <gtest/gtest.h>

#include <complex>

#include "BuiltInTestSupport.h"
#include "CEfx7BandsEQ.h"

namespace {

// Checks the equaliser against numbers worked out here rather than against stored audio.
// FormulaResponseDB gives the expected gain from kFrequencies, and Amplitude extracts the level of
// one sine from processed samples, so the two can be compared in decibels. Tests that process
// audio create the effect through MakeBuiltIn, set bands with SetBand and run a sine through in
// blocks. Level measurements leave out the start of the output, where the filters are still
// settling. The last test follows parameter indexes, programs and reset through one effect object,
// so its steps depend on their order.
constexpr double kFrequencies[7] = {60.0, 150.0, 400.0, 1000.0, 2400.0, 6000.0, 15000.0};

// The gain in dB of x + g·band(x) at f, from the band-pass design formula.
double FormulaResponseDB(std::uint32_t inBand, double inGainDB, double inHz, double inRate)
{
    // Bands 0 to 5 share one Q and the top band is much wider: at 1000 Hz a Q of 5/3 means a
    // nominal width of 600 Hz.
    const double q = inBand < 6 ? 5.0 / 3.0 : 0.7;
    const double w0 = 2.0 * std::numbers::pi * kFrequencies[inBand] / inRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    // The coefficients are divided by 1 + alpha. The middle numerator term is zero and the last is
    // -b0, which is why the band below is written as b0 * (1 - z2). At the centre frequency the
    // band comes out as exactly 1.
    const double b0 = alpha / (1.0 + alpha);
    const double a1 = -2.0 * std::cos(w0) / (1.0 + alpha);
    const double a2 = (1.0 - alpha) / (1.0 + alpha);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * inHz / inRate);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> band = b0 * (1.0 - z2) / (1.0 + a1 * z1 + a2 * z2);
    // The band is added to the untouched input, so its share is the linear gain minus one: 0 dB
    // gives 0 and leaves the signal alone, 6 dB gives about 0.995.
    const double g = std::pow(10.0, inGainDB / 20.0) - 1.0;
    return 20.0 * std::log10(std::abs(1.0 + g * band));
}

// The amplitude of the f component of the samples from inFrom on (least
// squares on a sine and a cosine).
double Amplitude(const std::vector<float>& inSamples, std::size_t inFrom, double inHz, double inRate)
{
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (std::size_t i = inFrom; i < inSamples.size(); ++i) {
        // The phase counts from the start of the vector, not from inFrom. The offset only turns
        // the sine and cosine shares into each other, and the result does not depend on it.
        const double phase = 2.0 * std::numbers::pi * inHz * static_cast<double>(i) / inRate;
        const double s = std::sin(phase);
        const double c = std::cos(phase);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += inSamples[i] * s;
        xc += inSamples[i] * c;
    }
    // Solves the two normal equations for the sine and cosine shares. The cross term sc keeps the
    // answer right when the window holds no whole number of cycles. With fewer than two samples
    // the determinant is zero and the result is meaningless.
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    // Joining both shares drops the phase, so a phase shift in the filter does not change the
    // measured level.
    return std::hypot(a, b);
}

// Returns void because ASSERT_EQ needs that. A failed assertion leaves only this helper, and the
// calling test goes on.
void SetBand(CEfx7BandsEQ& ioEQ, std::uint32_t inChannel, std::uint32_t inBand, float inDB)
{
    CEfx7BandsEQ::EQChannelGainMsg message{inChannel, inBand, inDB};
    ASSERT_EQ(ioEQ.DoCommand(kEfxEQCmdSetChannelGain, &message), 0);
}

} // namespace

TEST(GraphicEQ, CoefficientsAreTheTableAt44100AndTheFormulaAtOtherRates)
{
    for (std::uint32_t b = 0; b < 7; ++b) {
        // At 44100 Hz the comparison is exact; the other rates allow float rounding, since the
        // reference is worked out in double.
        EXPECT_EQ(C7BandGraphicEQ::ComputeBandCoeffs(b, 44100.0), C7BandGraphicEQ::k44100Coeffs[b]) << b;
        for (double rate : {48000.0, 96000.0}) {
            const double q = b < 6 ? 5.0 / 3.0 : 0.7;
            const double w0 = 2.0 * std::numbers::pi * kFrequencies[b] / rate;
            const double alpha = std::sin(w0) / (2.0 * q);
            const auto coeffs = C7BandGraphicEQ::ComputeBandCoeffs(b, rate);
            // Index 0 holds b0 and index 1 holds a1. For band 3 at 48000 Hz, alpha is about
            // 0.0392, so they are about 0.0377 and -1.908.
            EXPECT_FLOAT_EQ(coeffs[0], static_cast<float>(alpha / (1.0 + alpha)));
            EXPECT_FLOAT_EQ(coeffs[1], static_cast<float>(-2.0 * std::cos(w0) / (1.0 + alpha)));
        }
    }
    C7BandGraphicEQ eq;
    ASSERT_EQ(eq.Initialize(48000.0f), 0);
    EXPECT_EQ(eq.GetBandCenterFrequency(0), 60.0f);
    EXPECT_EQ(eq.GetBandCenterFrequency(6), 15000.0f);
    // An index past the last band answers 0 instead of an error.
    EXPECT_EQ(eq.GetBandCenterFrequency(7), 0.0f);
    EXPECT_EQ(eq.Initialize(0.0f), kStatusBadArgument);
}

TEST(GraphicEQ, Band3AtSixDecibelsDoublesAThousandHertzSineAtEachRate)
{
    for (std::uint32_t rate : {44100u, 48000u, 96000u}) {
        auto eq = MakeBuiltIn<CEfx7BandsEQ>(CBuiltInEffectTable::kID7BandsEQ, rate);
        ASSERT_NE(eq, nullptr);
        // 6.0206 dB is a factor of 2, so the stored share is 2 - 1 = 1. Only channel 0 is set; the
        // link carries it to channel 1.
        SetBand(*eq, 0, 3, 6.0206f);
        EXPECT_NEAR(eq->GetEqualiser(0)->GetBandGain(3), 1.0f, 1e-5f);
        EXPECT_NEAR(eq->GetEqualiser(1)->GetBandGain(3), 1.0f, 1e-5f); // linked
        const Stereo input = Sine(1000.0, rate, rate);
        Stereo output;
        ASSERT_EQ(ProcessInBlocks(*eq, input, output, 2, 512, static_cast<float>(rate)), 0);
        const std::size_t settled = rate / 2;
        // The division treats the input sine as 0.5 high, so the expected output amplitude is 1.0.
        EXPECT_NEAR(Amplitude(output.left, settled, 1000.0, rate) / 0.5, 2.0, 0.002) << rate;
        EXPECT_NEAR(Amplitude(output.right, settled, 1000.0, rate) / 0.5, 2.0, 0.002) << rate;
    }
}

TEST(GraphicEQ, EachBandFollowsTheFormulaWithinFiveHundredthsOfADecibel)
{
    // The largest factor keeps the top band below half the rate: 15000 * 1.4 = 21000 Hz, against
    // 22050 Hz at a rate of 44100.
    const double multipliers[] = {0.5, 0.7071, 1.0, 1.25, 1.4};
    for (std::uint32_t rate : {44100u, 48000u}) {
        auto eq = MakeBuiltIn<CEfx7BandsEQ>(CBuiltInEffectTable::kID7BandsEQ, rate);
        ASSERT_NE(eq, nullptr);
        for (std::uint32_t band = 0; band < 7; ++band) {
            // Sets all seven bands on each pass, so the band raised in the previous pass goes back
            // to 0 dB.
            for (std::uint32_t b = 0; b < 7; ++b)
                SetBand(*eq, 0, b, b == band ? 6.0f : 0.0f);
            for (double multiplier : multipliers) {
                const double hz = kFrequencies[band] * multiplier;
                eq->DoCommand(kAIOPCmdClearHistory, nullptr);
                // Two seconds of input, of which only the second one is measured.
                const Stereo input = Sine(hz, rate, 2 * rate);
                Stereo output;
                ASSERT_EQ(ProcessInBlocks(*eq, input, output, 1, 8192, static_cast<float>(rate)), 0);
                const double measured = 20.0 * std::log10(Amplitude(output.left, rate, hz, rate) / 0.5);
                EXPECT_NEAR(measured, FormulaResponseDB(band, 6.0, hz, rate), 0.05)
                    << "band " << band << " at " << hz << " Hz, " << rate << " Hz";
            }
        }
    }
}

TEST(GraphicEQ, FlatBandsPassTheInputExactlyAndOneChannelUsesTheLeftEqualiser)
{
    auto eq = MakeBuiltIn<CEfx7BandsEQ>(CBuiltInEffectTable::kID7BandsEQ);
    ASSERT_NE(eq, nullptr);
    const Stereo input = Sine(440.0, 44100.0, 4096);
    Stereo output;
    ASSERT_EQ(ProcessInBlocks(*eq, input, output, 2, 333), 0);
    // Exact equality holds only if a band at 0 dB adds nothing at all, not even rounding noise.
    EXPECT_EQ(output.left, input.left);
    EXPECT_EQ(output.right, input.right);

    // The link goes off first, so that the 12 dB set on channel 1 stays there and would show up if
    // the one-channel run used the wrong equaliser.
    std::uint32_t link = 0;
    eq->DoCommand(kEfxEQCmdSetLink, &link);
    SetBand(*eq, 1, 3, 12.0f); // only the right equaliser
    ASSERT_EQ(ProcessInBlocks(*eq, input, output, 1, 512), 0);
    EXPECT_EQ(output.left, input.left);
}

TEST(GraphicEQ, LinkParametersAndProgramRows)
{
    auto eq = MakeBuiltIn<CEfx7BandsEQ>(CBuiltInEffectTable::kID7BandsEQ);
    ASSERT_NE(eq, nullptr);
    Str255 name = {0};
    eq->GetProgramName(5, name);
    // The name is a length-prefixed string: byte 0 is the count and the text starts at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Flat EQ");

    SetBand(*eq, 0, 2, -3.0f);
    EXPECT_FLOAT_EQ(eq->GetParameterValue(2), -3.0f);
    // The right channel's bands follow the seven of the left, so band 2 is at index 2 and at 2 + 7
    // = 9.
    EXPECT_FLOAT_EQ(eq->GetParameterValue(9), -3.0f);
    std::uint32_t off = 0;
    eq->DoCommand(kEfxEQCmdSetLink, &off);
    EXPECT_FLOAT_EQ(eq->GetParameterValue(14), 0.0f);
    SetBand(*eq, 0, 4, 2.0f);
    EXPECT_FLOAT_EQ(eq->GetParameterValue(4), 2.0f);
    EXPECT_FLOAT_EQ(eq->GetParameterValue(11), 0.0f);
    EXPECT_EQ(eq->GetEqualiser(1)->GetBandGain(4), 0.0f);

    CEfx7BandsEQ::EQChannelGainMsg bad{0, 7, 3.0f};
    EXPECT_EQ(eq->DoCommand(kEfxEQCmdSetChannelGain, &bad), kStatusBadArgument);
    // The call succeeds, yet the link still reads as off: 0.7 is not enough to switch it on.
    EXPECT_EQ(eq->DoSetParameterValue(14, 0.7f), 0);
    EXPECT_EQ(eq->GetParameterValue(14), 0.0f);
    EXPECT_EQ(eq->GetParameterValue(17), 0.0f);
    EXPECT_EQ(eq->DoSetParameterValue(17, 1.0f), kStatusBuiltInIndexPastEnd);

    // A program change restores each channel apart, then the link.
    std::uint32_t program = 1;
    eq->DoCommand(kEffCmdSetCurrentProgram, &program);
    EXPECT_EQ(eq->GetEqualiser(0)->GetBandGain(2), 0.0f);
    EXPECT_TRUE(eq->AreChannelsInSync());
    program = 0;
    eq->DoCommand(kEffCmdSetCurrentProgram, &program);
    // Program 0 kept the earlier edits: 2 dB on the left gives 10^0.1 - 1, about 0.259, and the
    // right stays flat. Were the link active while the channels are restored, the left gain would
    // spill over to the right.
    EXPECT_NEAR(eq->GetEqualiser(0)->GetBandGain(4), std::pow(10.0f, 0.1f) - 1.0f, 1e-6f);
    EXPECT_EQ(eq->GetEqualiser(1)->GetBandGain(4), 0.0f);
    EXPECT_FALSE(eq->AreChannelsInSync());

    // Reset flattens the program and keeps its link.
    float gain = 0.5f;
    eq->DoCommand(kAGCmdSetGainLeft, &gain);
    EXPECT_FLOAT_EQ(eq->GetParameterValue(15), 0.5f);
    eq->DoCommand(kAGCmdResetToDefaults, nullptr);
    EXPECT_EQ(eq->GetParameterValue(4), 0.0f);
    EXPECT_EQ(eq->GetParameterValue(15), 1.0f);
    EXPECT_EQ(eq->GetEqualiser(0)->GetBandGain(4), 0.0f);
    EXPECT_FALSE(eq->AreChannelsInSync());
}
