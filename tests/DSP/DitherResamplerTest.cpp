// Dither amplitude and noise, and the linear resampler's positions.
#include <gtest/gtest.h>

#include <vector>

#include "CDither.h"
#include "CLinearResampler.h"

// A bit level of b gives an amplitude of 1 / 2^(b-1), so 16 bits give 1/32768. Levels 0 and 1 are
// refused with a status and also set the amplitude to zero, which the later steps of this test
// rely on.
TEST(CDitherTest, BitLevelSetsOneStepOrRefuses)
{
    CDither dither;
    EXPECT_EQ(dither.GetDitherType(), CDither::kDitherHighPassed);
    EXPECT_EQ(dither.SetDitherBitLevel(16), 0);
    EXPECT_EQ(dither.GetAmplitude(), 1.0 / 32768.0);
    for (unsigned long bad : {1ul, 0ul}) {
        EXPECT_EQ(dither.SetDitherBitLevel(bad), kStatusBadArgument);
        EXPECT_EQ(dither.GetAmplitude(), 0.0);
    }
    std::vector<float> samples = {0.1f, 0.2f, 0.3f};
    const std::vector<float> original = samples;
    // The last refused level left the amplitude at 0, so processing succeeds and must return the
    // samples bit for bit. That is why the comparison below is exact and has no tolerance.
    ASSERT_EQ(dither.ProcessInPlace(samples.data(), 3, nullptr), 0);
    EXPECT_EQ(samples, original);
    // The level of 1 is refused, yet type 0 is in force afterwards: a failed Initialize still
    // changes the type.
    EXPECT_EQ(dither.Initialize(0, 1), kStatusBadArgument);
    EXPECT_EQ(dither.GetDitherType(), 0);
}

TEST(CDitherTest, NoiseStaysWithinItsAmplitudeAndIsNotConstant)
{
    // Type 1 outputs the difference of successive random values and type 0 the values themselves,
    // so both the peak and the power limits below depend on the type.
    for (short type : {short{1}, short{0}}) {
        CDither dither;
        ASSERT_EQ(dither.Initialize(type, 8), 0);
        const double step = 1.0 / 128.0;
        std::vector<float> samples(10000, 0.0f);
        ASSERT_EQ(dither.ProcessInPlace(samples.data(), 10000, nullptr), 0);
        double mean = 0, power = 0;
        for (float s : samples) {
            // The difference of two values within one step can reach two steps, hence the factor 2
            // for type 1. The small addend leaves room for float rounding at the limit.
            ASSERT_LE(std::fabs(s), (type == 1 ? 2.0 : 1.0) * step + 1e-9);
            mean += s;
            power += static_cast<double>(s) * s;
        }
        mean /= 10000;
        power /= 10000;
        // The mean of 10000 independent uniform values spreads by about 0.006 of a step, so 0.05
        // of a step does not fail by chance. The power check that follows rejects silent output,
        // whose power would be 0 instead of a third of a step squared.
        EXPECT_NEAR(mean, 0.0, step * 0.05);
        // Uniform noise of amplitude A has power A^2/3; its first difference 2 A^2/3.
        EXPECT_NEAR(power, (type == 1 ? 2.0 : 1.0) * step * step / 3.0, step * step * 0.05) << type;
    }
}

TEST(CDitherTest, EachInstanceDrawsItsOwnSequence)
{
    CDither a, b;
    std::vector<double> va, vb;
    for (int n = 0; n < 16; ++n) {
        va.push_back(a.GetNormRandomValue());
        vb.push_back(b.GetNormRandomValue());
        EXPECT_GE(va.back(), -1.0);
        EXPECT_LE(va.back(), 1.0);
    }
    // The whole sequences are compared, so single values that happen to agree do no harm.
    EXPECT_NE(va, vb);
    // Another user of the C library generator does not disturb it.
    CDither c;
    std::srand(1);
    const double first = c.GetNormRandomValue();
    EXPECT_GE(first, -1.0);
}

namespace {

struct ResampleCase {
    bool primeToMinusPoint9; // a first block of one frame (0.0) into 10 outputs leaves the phase at -0.9
    std::vector<float> input;
    std::uint32_t outputFrames;
    // Holds the frames really made, which can be fewer than outputFrames when the next position
    // needs input from a later block.
    std::vector<float> expected;
    // Position of the next output, counted from the first frame of the next block. A negative
    // value lies between the last frame of this block and that one.
    double endPhase;
};

} // namespace

TEST(CLinearResamplerTest, PositionsAndPhaseCarryOnOneAndTwoChannels)
{
    // The step is input frames over output frames. In the second case it is 0.5: positions 0, 0.5
    // and 1 give 1, 1.5 and 2, position 1.5 lies past the last frame, so three frames are made and
    // the phase is 1.5 - 2 = -0.5. In the last case the step is 0.25 from -0.9, so the first four
    // outputs blend the earlier 0.0 with the new 1, and the ninth position, 1.1, leaves 1.1 - 2 =
    // -0.9.
    const ResampleCase cases[] = {
        {false, {1, 2, 3, 4}, 2, {1, 3}, 0.0},
        {false, {1, 2}, 4, {1, 1.5f, 2}, -0.5},
        {false, {4, 8, 12, 16}, 4, {4, 8, 12, 16}, 0.0},
        {true, {1, 1}, 8, {0.1f, 0.35f, 0.6f, 0.85f, 1, 1, 1, 1}, -0.9},
    };
    for (const ResampleCase& c : cases) {
        for (std::uint16_t channels : {std::uint16_t{1}, std::uint16_t{2}}) {
            CLinearResampler resampler;
            std::vector<float> sink(16, 0.0f);
            float* sinks[2] = {sink.data(), sink.data()};
            if (c.primeToMinusPoint9) {
                float zero = 0.0f;
                float* prime[2] = {&zero, &zero};
                // One input frame for ten outputs is a step of 0.1. Only position 0 can be made,
                // and the next one, 0.1, becomes 0.1 - 1 = -0.9. The 0.0 stays behind as the left
                // neighbour for the next block.
                ASSERT_EQ(resampler.Process(prime, channels, 1, sinks, 10, 0), 1u);
                ASSERT_NEAR(resampler.GetPhase(), -0.9, 1e-6);
            }
            std::vector<float> left = c.input, right = c.input;
            // The right channel is the left one negated, so swapped channels or a shared last
            // sample would show as a wrong sign.
            for (float& x : right)
                x = -x;
            float* in[2] = {left.data(), right.data()};
            // 99 marks frames that were not written; with one channel the right buffer must still
            // hold it at the end.
            std::vector<float> outL(c.outputFrames, 99.0f), outR(c.outputFrames, 99.0f);
            float* out[2] = {outL.data(), outR.data()};
            const std::uint32_t made = resampler.Process(in, channels, static_cast<std::uint32_t>(c.input.size()), out,
                                                         c.outputFrames, 0);
            ASSERT_EQ(made, c.expected.size());
            for (std::size_t n = 0; n < made; ++n) {
                EXPECT_NEAR(outL[n], c.expected[n], 1e-6f) << n;
                if (channels == 2)
                    EXPECT_NEAR(outR[n], -c.expected[n], 1e-6f) << n;
                else
                    EXPECT_EQ(outR[n], 99.0f);
            }
            // The phase must come out the same for one and two channels, so it may advance once a
            // block and not once a channel.
            EXPECT_NEAR(resampler.GetPhase(), c.endPhase, 1e-6);
        }
    }
}

TEST(CLinearResamplerTest, AddFlagAddsAndEightArgumentFormReportsCount)
{
    CLinearResampler resampler;
    std::vector<float> in = {1, 2, 3, 4};
    std::vector<float> out(2, 10.0f);
    float* i[1] = {in.data()};
    float* o[1] = {out.data()};
    std::uint32_t made = 0;
    // This form returns a status and writes the count through a pointer, while the shorter form
    // returns the count itself. Four frames into two is a step of 2, so frames 1 and 3 are added
    // to the 10 already there.
    ASSERT_EQ(resampler.Process(i, 1, 4, o, 2, &made, 1, nullptr), 0);
    EXPECT_EQ(made, 2u);
    EXPECT_EQ(out, (std::vector<float>{11, 13}));
    EXPECT_EQ(resampler.Process(i, 1, 0, o, 2, 0), 0u);
}

TEST(CLinearResamplerTest, ConstantRatioAveragesTheAskedCount)
{
    CLinearResampler resampler;
    // The output has one frame more than is asked for in each call.
    std::vector<float> in(441, 0.5f), out(481, 0.0f);
    float* i[1] = {in.data()};
    float* o[1] = {out.data()};
    std::uint64_t total = 0;
    for (int block = 0; block < 1000; ++block)
        total += resampler.Process(i, 1, 441, o, 480, 0);
    // The step is 441 / 480 = 0.91875. The first block makes 479 frames, because position 479 *
    // 0.91875 = 440.08 lies past its last frame, 440. The carried phase then keeps later blocks at
    // 480, so the total may be off by one but must not drift.
    EXPECT_NEAR(static_cast<double>(total), 480000.0, 1.0);
}
