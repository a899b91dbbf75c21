// The gain stage and the one-pole smoother it uses.
#include <gtest/gtest.h>

#include <vector>

#include "CAmplifier.h"
#include "CIIR_Filter.h"

namespace {

std::vector<float> Ones(std::size_t inFrames)
{
    return std::vector<float>(inFrames, 1.0f);
}

} // namespace

TEST(CAmplifierTest, SteadyUnityGainLeavesSamplesBitExact)
{
    for (std::int16_t type : {std::int16_t{0}, std::int16_t{1}}) {
        CAmplifier amp;
        ASSERT_EQ(amp.Initialize(type, 0.01f), 0);
        std::vector<float> samples = {0.1f, -0.3333333f, 1e-30f, 0.999999f};
        const std::vector<float> original = samples;
        // The target equals the gain the amplifier starts with, so there is no ramp and no
        // smoothing, and even a tiny sample like 1e-30 must survive exactly.
        float target = 1.0f;
        ASSERT_EQ(amp.Process(samples.data(), 4, &target), 0);
        EXPECT_EQ(samples, original) << "type " << type;
    }
}

TEST(CAmplifierTest, LinearRampStartsAtOldGainAndEndsAtTarget)
{
    CAmplifier amp;
    amp.SetGain(0.0f);
    std::vector<float> samples = Ones(4);
    float target = 1.0f;
    ASSERT_EQ(amp.Process(samples.data(), 4, &target), 0);
    // Frame n gets the old gain plus n / 4 of the change, so the target itself is first reached by
    // the next block. Steps of a quarter are exact in float, which allows an exact comparison.
    EXPECT_EQ(samples, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    std::vector<float> next = Ones(2);
    ASSERT_EQ(amp.Process(next.data(), 2, &target), 0);
    EXPECT_EQ(next, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(amp.GetGain(), 1.0f);
}

TEST(CAmplifierTest, ZeroFramesSetsGainWithoutTouchingBuffer)
{
    CAmplifier amp;
    float target = 0.5f;
    float sample = 1.0f;
    // With no frames there is nothing to spread a ramp over, so the gain goes straight to the
    // target.
    ASSERT_EQ(amp.Process(&sample, 0, &target), 0);
    EXPECT_EQ(amp.GetGain(), 0.5f);
    EXPECT_EQ(sample, 1.0f);
}

TEST(CAmplifierTest, SmoothedStepDecaysByOneMinusAAndSnapsToTarget)
{
    CAmplifier amp;
    ASSERT_EQ(amp.Initialize(CAmplifier::kInterpolationSmooth, 0.01f), 0);
    // About 0.061 for a cut-off of 0.01, so each sample keeps about 0.939 of the one before.
    const float a = static_cast<float>(1.0 - std::exp(-2.0 * 3.141592653589793 * 0.01));
    std::vector<float> samples = Ones(2000);
    float target = 0.0f;
    ASSERT_EQ(amp.Process(samples.data(), 2000, &target), 0);
    // The first frame still has the old gain of 1, as in the linear ramp.
    EXPECT_EQ(samples[0], 1.0f);
    float expected = 1.0f;
    std::size_t snapped = 0;
    for (std::size_t n = 1; n < samples.size(); ++n) {
        // The decay alone would not reach exact zero this soon, so the first exact zero marks the
        // snap to the target.
        if (samples[n] == 0.0f) {
            snapped = n;
            break;
        }
        expected = a * 0.0f + (1.0f - a) * expected;
        EXPECT_NEAR(samples[n], expected, 1e-6f) << n;
    }
    // 0 here means that no snap was found in the whole block.
    ASSERT_GT(snapped, 0u);
    // The snap comes once the gain is within 0.0001 of the target. The value before it is larger
    // by one decay step at most, hence the division by 1 - a. From 1.0 that takes about 147
    // samples.
    EXPECT_LE(samples[snapped - 1], 0.0001f / (1.0f - a) + 1e-6f);
    for (std::size_t n = snapped; n < samples.size(); ++n)
        ASSERT_EQ(samples[n], 0.0f) << n;
    EXPECT_EQ(amp.GetGain(), 0.0f);
}

TEST(CAmplifierTest, InterpolationTypeOutOfRangeIsRefusedAndKept)
{
    CAmplifier amp;
    for (std::int16_t bad : {std::int16_t{3}, std::int16_t{-1}}) {
        EXPECT_EQ(amp.SetInterpolationType(bad), kStatusBadArgument);
        EXPECT_EQ(amp.GetInterpolationType(), CAmplifier::kInterpolationLinear);
    }
    // Initialize passes on the refusal of a bad type.
    EXPECT_EQ(amp.Initialize(7, 0.01f), kStatusBadArgument);
}

TEST(CAmplifierTest, SmoothingWithoutFilterLeavesBufferAndGainUntouched)
{
    CAmplifier amp;
    // Only Initialize was given a cut-off in the earlier tests. Choosing the smooth type by its
    // setter leaves the amplifier without a smoother, and processing then answers success but
    // applies no gain and does not take over the target.
    ASSERT_EQ(amp.SetInterpolationType(CAmplifier::kInterpolationSmooth), 0);
    std::vector<float> samples = Ones(8);
    float target = 0.25f;
    ASSERT_EQ(amp.Process(samples.data(), 8, &target), 0);
    EXPECT_EQ(samples, Ones(8));
    EXPECT_EQ(amp.GetGain(), 1.0f);
}

TEST(CAmplifierTest, MissingTargetAnswersMissingObject)
{
    CAmplifier amp;
    float sample = 1.0f;
    EXPECT_EQ(amp.Process(&sample, 1, nullptr), kStatusMissingObject);
    // Through the base type the general entry points are reached. Both answer unsupported, as the
    // amplifier works only through its own form with a target.
    CAlgorithmInPlace& base = amp;
    float* buffers[1] = {&sample};
    EXPECT_EQ(base.Process(buffers, buffers, 1, 1, 0, nullptr), kStatusUnsupported);
    EXPECT_EQ(base.ProcessInPlace(&sample, 1, nullptr), kStatusUnsupported);
}

TEST(CRCLowPassFilterTest, BufferIsUntouchedWhenStateIsWithinResolutionOfFirstSample)
{
    CRCLowPassFilter filter;
    // The state starts at 0 and the first sample is only 0.00005 away, so the filter returns at
    // once. The large samples after it are not looked at, and the state does not move either.
    std::vector<float> samples = {0.00005f, 1.0f, -1.0f};
    const std::vector<float> original = samples;
    ASSERT_EQ(filter.Process(samples.data(), 3, nullptr), 0);
    EXPECT_EQ(samples, original);
    EXPECT_EQ(filter.GetState(), 0.0f);
}

TEST(CRCLowPassFilterTest, BufferOutputLagsStateByOneSample)
{
    CRCLowPassFilter filter;
    filter.SetFilterCutOffFreq(0.1f);
    const float a = filter.GetCoeffA();
    std::vector<float> samples = {1.0f, 1.0f, 1.0f};
    ASSERT_EQ(filter.Process(samples.data(), 3, nullptr), 0);
    // Each output is the state before that sample is taken in. With a = 0.467 the outputs are 0,
    // 0.467 and 0.715, one sample behind the state.
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_FLOAT_EQ(samples[1], a);
    EXPECT_FLOAT_EQ(samples[2], a + (1 - a) * a);
    EXPECT_EQ(filter.Process(nullptr, 1, nullptr), kStatusMissingObject);
}

TEST(CIIRFilterTest, ArraysOfZeroLengthAreRefused)
{
    CIIR_Filter filter;
    ASSERT_EQ(filter.InitializeFilterHist(4), 0);
    // The refused length also drops the earlier array of four, so afterwards the length is 0 and
    // the pointer is null.
    EXPECT_EQ(filter.InitializeFilterHist(0), kStatusBadArgument);
    EXPECT_EQ(filter.GetHistoryLength(), 0u);
    EXPECT_EQ(filter.GetHistory(), nullptr);
    EXPECT_EQ(filter.InitializeFilterCoeff(0), kStatusBadArgument);
}

TEST(CIIRFilterTest, ZeroSectionsScalesInput)
{
    const float coeffs[1] = {0.5f};
    // The history is deliberately not zero: with no sections it must have no effect, and the
    // result is the input times the scale, 2 * 0.5 = 1. A negative count acts like zero.
    float history[2] = {3.0f, 4.0f};
    EXPECT_EQ(CIIR_Filter::IIR_Filter(2.0f, coeffs, 0, history), 1.0f);
    EXPECT_EQ(CIIR_Filter::IIR_Filter(2.0f, coeffs, -3, history), 1.0f);
}
