// The time stretcher and the frequency shifter built on it: latency, limits,
// length and pitch of a stretched tone, frequency of a shifted sine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "CRTFreqShifter.h"
#include "CRTTimeStretcher.h"
#include "DSPTestSignals.h"

namespace {

constexpr std::uint32_t kUnit = 512;
constexpr double kRate = 44100.0;

// Feeds inSignal, inInPerCall frames a call, asking one unit each call.
template <typename Algorithm>
std::vector<float> RunBlocks(Algorithm& inAlgorithm, const std::vector<float>& inSignal, std::uint32_t inInPerCall)
{
    std::vector<float> out;
    std::vector<float> block(kUnit);
    for (std::size_t pos = 0; pos + inInPerCall <= inSignal.size(); pos += inInPerCall) {
        float* in[1] = {const_cast<float*>(inSignal.data() + pos)};
        float* o[1] = {block.data()};
        std::uint32_t made = 0;
        EXPECT_EQ(inAlgorithm.Process(in, 1, inInPerCall, o, kUnit, &made, 0, nullptr), 0);
        out.insert(out.end(), block.begin(), block.begin() + made);
    }
    return out;
}

// The output of whole grains after the first (whose history is silence):
// grains start where the first one came out, after (units - 1) units.
std::vector<float> WholeGrains(const std::vector<float>& inOutput, std::uint32_t inUnits)
{
    const std::size_t grain = static_cast<std::size_t>(inUnits) * kUnit;
    const std::size_t first = (inUnits - 1) * static_cast<std::size_t>(kUnit) + grain;
    const std::size_t count = inOutput.size() > first ? (inOutput.size() - first) / grain : 0;
    return {inOutput.begin() + static_cast<std::ptrdiff_t>(first),
            inOutput.begin() + static_cast<std::ptrdiff_t>(first + count * grain)};
}

// The mean pitch: the cycles a tone advanced between its first and its last
// rising zero crossing (interpolated), over the time between them.
double MeanPitch(const std::vector<float>& inSignal, double inRate)
{
    double first = -1.0, last = -1.0;
    std::size_t cycles = 0;
    for (std::size_t n = 1; n < inSignal.size(); ++n) {
        if (inSignal[n - 1] < 0.0f && inSignal[n] >= 0.0f) {
            last = static_cast<double>(n - 1) + inSignal[n - 1] / (inSignal[n - 1] - inSignal[n]);
            if (first < 0.0)
                first = last;
            else
                ++cycles;
        }
    }
    return cycles > 0 ? inRate * static_cast<double>(cycles) / (last - first) : 0.0;
}

// Every grain of G frames inserts or drops L frames under a linear cross-fade
// between two copies of the input. Were the copies always L frames apart, a
// tone would be pulled toward a whole number of cycles per L frames, up to
// rate / (2 G) off over the grain. The splice lines the copies up instead
// (a jump up to one unit longer, the frames it leaves opening the next
// grain), so a steady tone keeps its pitch to a small fraction of a hertz.
constexpr double kPitchTolerance = 0.1;

} // namespace

TEST(CRTTimeStretcherTest, RatioOneDelaysByTheLatency)
{
    CRTTimeStretcher stretcher;
    ASSERT_EQ(stretcher.Initialize(8, 4, 2.0, 1, kUnit), 0);
    EXPECT_EQ(stretcher.GetIOLatency(), 1536u);
    std::vector<float> ramp(kUnit * 12);
    for (std::size_t n = 0; n < ramp.size(); ++n)
        ramp[n] = static_cast<float>(n + 1);
    const std::vector<float> out = RunBlocks(stretcher, ramp, kUnit);
    ASSERT_EQ(out.size(), ramp.size());
    for (std::size_t n = 0; n < out.size(); ++n)
        ASSERT_EQ(out[n], n < 1536 ? 0.0f : ramp[n - 1536]) << n;
}

// Doubling is the stretcher at its limit: the fade fills half of every
// grain and has one possible place; the jump alone lines the copies up.
TEST(CRTTimeStretcherTest, DoublingKeepsLengthWithinAGrainAndPitch)
{
    for (const std::uint32_t units : {4u, 16u}) {
        for (short method : {short{0}, short{1}, short{2}}) {
            CRTTimeStretcher stretcher;
            ASSERT_EQ(stretcher.Initialize(16, units, 2.0, 1, kUnit), 0);
            ASSERT_EQ(stretcher.SetSearchMethod(method), 0);
            ASSERT_EQ(stretcher.SetNextTStretchingRatio(0.5), 0);
            stretcher.ClearHistory();
            const std::vector<float> tone = dsptest::Sine(44100 * 2, 440.0, kRate);
            const std::vector<float> out = RunBlocks(stretcher, tone, kUnit / 2);
            const double grain = static_cast<double>(units * kUnit);
            EXPECT_NEAR(static_cast<double>(out.size()), 2.0 * static_cast<double>(tone.size()), grain);
            const std::vector<float> steady = WholeGrains(out, units);
            const double pitch = MeanPitch(steady, kRate);
            EXPECT_NEAR(pitch, 440.0, kPitchTolerance) << "grain " << units << " method " << method;
            std::printf("stretch x2 grain %u method %d: mean pitch %.3f Hz, median-period pitch %.3f Hz\n", units,
                        method, pitch, dsptest::MedianPeriodFrequency(steady, kRate));
        }
    }
}

// After a reset the stretcher has heard nothing before its first grain: the
// result must start at the tone's level, not fade into that silence and jump
// back. Every 256 frames of the first two grains out keep the level within
// 3 dB, and no step between frames is much larger than the tone's own.
TEST(CRTTimeStretcherTest, TheFirstGrainsAfterAResetKeepTheLevel)
{
    constexpr float kAmplitude = 0.5f;
    constexpr std::uint32_t kBlock = 256;
    const double level = kAmplitude / std::sqrt(2.0);
    const float sineStep = static_cast<float>(2.0 * kAmplitude * std::sin(3.14159265358979 * 440.0 / kRate));
    for (const std::uint32_t units : {4u, 8u}) {
        for (const double stretch : {1.2, 1.5, 1.8, 2.0, 0.75}) {
            for (short method : {short{0}, short{1}, short{2}}) {
                SCOPED_TRACE(testing::Message() << "grain " << units << " stretch " << stretch << " method " << method);
                CRTTimeStretcher stretcher;
                ASSERT_EQ(stretcher.Initialize(16, units, 2.0, 1, kUnit), 0);
                ASSERT_EQ(stretcher.SetSearchMethod(method), 0);
                ASSERT_EQ(stretcher.SetNextTStretchingRatio(1.0 / stretch), 0);
                // A first run, so the reset has something to forget.
                RunBlocks(stretcher, dsptest::Sine(44100, 1000.0, kRate, 0.9), kUnit);
                stretcher.ClearHistory();
                const auto perCall = static_cast<std::uint32_t>(std::lround(kUnit / stretch));
                const std::vector<float> tone = dsptest::Sine(44100, 440.0, kRate, kAmplitude);
                const std::vector<float> out = RunBlocks(stretcher, tone, perCall);
                const std::size_t from = (units - 1) * static_cast<std::size_t>(kUnit);
                const std::size_t to = from + 2 * static_cast<std::size_t>(units) * kUnit;
                ASSERT_GE(out.size(), to);
                for (std::size_t b = from; b < to; b += kBlock) {
                    double sum = 0.0;
                    for (std::size_t n = b; n < b + kBlock; ++n)
                        sum += static_cast<double>(out[n]) * out[n];
                    const double dB = 20.0 * std::log10(std::max(std::sqrt(sum / kBlock), 1e-9) / level);
                    EXPECT_NEAR(dB, 0.0, 3.0) << "frames " << b - from << " to " << b - from + kBlock;
                }
                float step = 0.0f;
                for (std::size_t n = from + 1; n < to; ++n)
                    step = std::max(step, std::fabs(out[n] - out[n - 1]));
                EXPECT_LE(step, 1.2f * sineStep);
            }
        }
    }
}

TEST(CRTTimeStretcherTest, SettersClampOrRefuse)
{
    CRTTimeStretcher stretcher;
    ASSERT_EQ(stretcher.Initialize(8, 4, 2.0, 2, kUnit), 0);
    EXPECT_EQ(stretcher.SetNextTStretchingRatio(3.0), kStatusBadArgument);
    EXPECT_EQ(stretcher.GetNextTStretchingRatio(), 2.0);
    for (double bad : {0.0, -1.0}) {
        EXPECT_EQ(stretcher.SetNextTStretchingRatio(bad), kStatusBadArgument);
        EXPECT_EQ(stretcher.GetNextTStretchingRatio(), 2.0);
    }
    EXPECT_EQ(stretcher.SetGrainSize(100), kStatusBadArgument);
    EXPECT_EQ(stretcher.GetGrainSize(), 8u);
    for (short bad : {short{3}, short{-1}})
        EXPECT_EQ(stretcher.SetSearchMethod(bad), kStatusBadArgument);
    EXPECT_EQ(stretcher.AllocateAudioBuffers(512, 0), kStatusZeroLengthAllocation);
    EXPECT_FALSE(stretcher.IsLocked());
    std::vector<float> block(kUnit);
    float* b[1] = {block.data()};
    std::uint32_t made = 7;
    EXPECT_EQ(stretcher.Process(b, 1, kUnit, b, kUnit, &made, 0, nullptr), kStatusFewerFramesCopied);
    EXPECT_EQ(made, 0u);
}

TEST(CRTTimeStretcherTest, SpliceRefusesTooLargeDifference)
{
    CRTTimeStretcher stretcher;
    ASSERT_EQ(stretcher.Initialize(8, 4, 2.0, 1, kUnit), 0);
    std::vector<float> in(100, 1.0f), out(4096, 0.0f);
    float* i[1] = {in.data()};
    float* o[1] = {out.data()};
    std::uint32_t made = 9;
    EXPECT_EQ(stretcher.DoTimeStretching(i, o, 1, 100, 50, 51, &made), kStatusBadArgument);
    EXPECT_EQ(made, 0u);
}

TEST(CRTTimeStretcherTest, BufferOutDeliversRestOfGrainThenNewInput)
{
    CRTTimeStretcher stretcher;
    ASSERT_EQ(stretcher.Initialize(8, 2, 2.0, 1, kUnit), 0);
    std::vector<float> ramp(kUnit * 5);
    for (std::size_t n = 0; n < ramp.size(); ++n)
        ramp[n] = static_cast<float>(n + 1);
    // Two calls make a grain, the third writes one unit and reads one.
    const std::vector<float> out = RunBlocks(stretcher, std::vector<float>(ramp.begin(), ramp.begin() + 3 * kUnit), kUnit);
    ASSERT_EQ(out.size(), 3u * kUnit);
    const std::uint32_t pending = stretcher.GetNumOfFramesOnBufferOut();
    EXPECT_EQ(pending, kUnit); // the grain is delivered; the third unit is pending
    std::vector<float> ahead(pending);
    float* a[1] = {ahead.data()};
    std::uint32_t got = 0;
    ASSERT_EQ(stretcher.GetAudioBufferOut(a, 1, pending, 0, &got), 0);
    ASSERT_EQ(got, pending);
    for (std::uint32_t n = 0; n < pending; ++n)
        ASSERT_EQ(ahead[n], ramp[2 * kUnit + n]) << n;
}

// The resampler turns each block of 512 frames into 512 / ratio frames,
// whole frames in each block and the fraction carried to the next (cut to
// whole frames alone, 440 Hz x 1.5 came out at 660.65 Hz and 1000 Hz x 1.5 at
// 1501.47 Hz); the stretcher then keeps the mean pitch. Between the fades a
// block's pitch is within one frame of its block of the asked one (the
// median period shows the blocks one frame short); an octave up the fades
// fill half of every grain, so only the mean is checked there.
TEST(CRTFreqShifterTest, ShiftsASineByTheAskedRatio)
{
    struct Case {
        double ratio;
        double input;
    };
    for (std::uint32_t units : {4u, 16u}) {
        for (const Case& c : {Case{1.5, 440.0}, Case{0.75, 1000.0}, Case{2.0, 300.0}, Case{1.5, 1000.0}}) {
            CRTFreqShifter shifter;
            ASSERT_EQ(shifter.Initialize(16, units, 2.0, 1, kUnit), 0);
            ASSERT_EQ(shifter.SetNextFreqShiftingRatio(c.ratio), 0);
            shifter.ClearHistory();
            EXPECT_DOUBLE_EQ(shifter.GetCurrentFreqShiftingRatio(), c.ratio);
            const std::vector<float> tone = dsptest::Sine(44100 * 3, c.input, kRate);
            const std::vector<float> out = RunBlocks(shifter, tone, kUnit);
            EXPECT_EQ(out.size(), tone.size() / kUnit * kUnit);
            const std::vector<float> steady = WholeGrains(out, units);
            const double expected = c.input * c.ratio;
            const double perCall = kUnit / c.ratio;
            const double mean = MeanPitch(steady, kRate);
            const double between = dsptest::MedianPeriodFrequency(steady, kRate);
            EXPECT_NEAR(mean, expected, kPitchTolerance) << "grain " << units << " ratio " << c.ratio;
            if (std::fabs(kUnit - perCall) < kUnit / 2.0) {
                EXPECT_NEAR(between, expected, expected / std::floor(perCall)) << "grain " << units << " ratio "
                                                                                << c.ratio;
            }
            std::printf("shift x%.2f of %.0f Hz, grain %u: mean pitch %.3f Hz, median-period pitch %.3f Hz\n",
                        c.ratio, c.input, units, mean, between);
        }
    }
}

TEST(CRTFreqShifterTest, LimitsAndMissingStretcher)
{
    CRTFreqShifter empty;
    EXPECT_EQ(empty.GetCurrentFreqShiftingRatio(), 1.0);
    EXPECT_EQ(empty.SetGrainSize(2), kStatusMissingObject);

    CRTFreqShifter shifter;
    ASSERT_EQ(shifter.Initialize(8, 4, 2.0, 2, kUnit), 0);
    EXPECT_EQ(shifter.SetNextFreqShiftingRatio(0.25), kStatusBadArgument);
    EXPECT_DOUBLE_EQ(shifter.GetNextFreqShiftingRatio(), 0.5);
    std::vector<float> block(8 * kUnit * 2 + 1);
    float* b[2] = {block.data(), block.data()};
    std::uint32_t made = 3;
    EXPECT_EQ(shifter.Process(b, 2, kUnit, b, static_cast<std::uint32_t>(block.size()), &made, 0, nullptr),
              kStatusFewerFramesCopied);
    EXPECT_EQ(made, 0u);
    // An octave up: 512 frames become 256 resampled frames and 512 come out.
    ASSERT_EQ(shifter.SetNextFreqShiftingRatio(2.0), 0);
    shifter.ClearHistory();
    ASSERT_EQ(shifter.Process(b, 2, kUnit, b, kUnit, &made, 0, nullptr), 0);
    EXPECT_EQ(made, kUnit);
}
