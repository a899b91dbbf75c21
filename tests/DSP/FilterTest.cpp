// The resonator, state-variable filter and all-pass section: set-up, limits
// and processing checks (their responses are in FilterResponseTest).
#include <gtest/gtest.h>

#include <vector>

#include "CAllPassFilter.h"
#include "CIIR2OrderFilter.h"
#include "CStateVariableFilter.h"

TEST(CIIR2OrderFilterTest, CoefficientsAtQuarterRate)
{
    CIIR2OrderFilter filter;
    ASSERT_EQ(filter.Initialize(), 0);
    ASSERT_EQ(filter.SetFilterFrequency(0.25f), 0);
    const float* c = filter.GetCoeffs();
    // The filter still has its initial q of 1, so r = exp(-pi * 0.25 / (1 + 1)) = 0.675.
    const double r = std::exp(-3.141592653589793 / 8.0);
    EXPECT_FLOAT_EQ(c[0], static_cast<float>(1 - r));
    // This coefficient carries the cosine of the pole angle, which is 90 degrees at a quarter of
    // the sample rate. The computed cosine may miss zero slightly, hence the tolerance.
    EXPECT_NEAR(c[1], 0.0f, 1e-7f);
    // Feedback is stored with the opposite sign to the denominator, where this term is +r * r.
    EXPECT_FLOAT_EQ(c[2], static_cast<float>(-r * r));
    EXPECT_FLOAT_EQ(c[5], static_cast<float>(-r));
    ASSERT_EQ(filter.SetFilterQFactor(0.2f), 0);
    // A q of 0.2 is accepted but held to the lower limit of 0.5.
    EXPECT_EQ(filter.GetFilterQFactor(), 0.5f);
}

TEST(CIIR2OrderFilterTest, ProcessChecksComeInOrder)
{
    CIIR2OrderFilter filter;
    float sample = 1.0f;
    float* buffers[1] = {&sample};
    // This call has several faults at once, and the status shows that the channel count of 2 is
    // checked before the missing buffers and the missing set-up.
    EXPECT_EQ(filter.Process(nullptr, nullptr, 2, 1, 0, nullptr), kStatusBadArgument);
    EXPECT_EQ(filter.Process(buffers, buffers, 1, 1, 0, nullptr), kStatusBuffersNotReady);
    EXPECT_EQ(filter.SetFilterFrequency(0.1f), ToShortStatus(kErrAssertion));
    ASSERT_EQ(filter.Initialize(), 0);
    EXPECT_EQ(filter.Process(nullptr, buffers, 1, 1, 0, nullptr), kStatusMissingObject);
    // The setter accepts any type given here, and the range is checked only when processing. The
    // state-variable filter refuses a bad type in its setter instead.
    ASSERT_EQ(filter.SetFilterType(5), 0);
    EXPECT_EQ(filter.Process(buffers, buffers, 1, 1, 0, nullptr), kStatusFilterTypeRange);
    ASSERT_EQ(filter.SetFilterType(1), 0);
    EXPECT_EQ(filter.Process(buffers, buffers, 1, 1, 0, nullptr), 0);
    // Type 1 answers success and leaves the sample as it was.
    EXPECT_EQ(sample, 1.0f);
}

TEST(CStateVariableFilterTest, CutOffIsLimitedAndTypeIsChecked)
{
    CStateVariableFilter filter;
    filter.SetFilterCutOffFreq(0.3f);
    // The getter answers 2 sin(pi fc). The cut-off is held to 0.2, so 0.3 and 0.2 both give 2
    // sin(0.2 pi) = 1.1755705.
    EXPECT_NEAR(filter.GetFilterCutOffFreq(), 1.1755705f, 1e-6f);
    filter.SetFilterCutOffFreq(0.2f);
    EXPECT_NEAR(filter.GetFilterCutOffFreq(), 1.1755705f, 1e-6f);
    ASSERT_EQ(filter.SetFilterType(3), 0);
    EXPECT_EQ(filter.SetFilterType(5), kStatusFilterTypeRange);
    // A refused type does not keep the earlier one: the filter had type 3 and falls back to
    // low-pass.
    EXPECT_EQ(filter.GetFilterType(), CStateVariableFilter::kLowPass);
    EXPECT_EQ(filter.SetFilterType(-1), kStatusFilterTypeRange);
    filter.SetFilterQFactor(1.0f);
    // The getter answers a damping, which stays at 1/1024 for the highest q and does not reach
    // zero.
    EXPECT_FLOAT_EQ(filter.GetFilterQFactor(), 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(filter.GetLowPassAmpFactor(), 1.0f / 16.0f);
    filter.SetAmpFactorByRatio(20.0f);
    // The ratio of 20 is held to 10, then multiplied by the factor of 1/16 that q has set.
    EXPECT_FLOAT_EQ(filter.GetLowPassAmpFactor(), 10.0f / 16.0f);
}

TEST(CStateVariableFilterTest, NotchWithoutResonanceSettlesToConstantInput)
{
    CStateVariableFilter filter;
    ASSERT_EQ(filter.SetFilterType(CStateVariableFilter::kNotch), 0);
    filter.SetFilterCutOffFreq(0.05f);
    // At zero frequency the numerator and denominator of the notch both sum to F * F, so a
    // constant passes with gain 1. The 4000 samples give the transient time to fade before the
    // last one is read.
    std::vector<float> x(4000, 0.7f);
    ASSERT_EQ(filter.ProcessInPlace(x.data(), static_cast<std::uint32_t>(x.size()), nullptr), 0);
    EXPECT_NEAR(x.back(), 0.7f, 1e-5f);
}

TEST(CStateVariableFilterTest, AddFlagAddsToOutput)
{
    for (std::int16_t type = 0; type <= 4; ++type) {
        // Processing advances a filter's state, so plain and added output come from two filters
        // that start alike. Running one filter twice would compare different parts of the
        // response.
        CStateVariableFilter a;
        CStateVariableFilter b;
        ASSERT_EQ(a.SetFilterType(type), 0);
        ASSERT_EQ(b.SetFilterType(type), 0);
        std::vector<float> in = {1.0f, 0.5f, -0.25f, 0.0f};
        std::vector<float> plain(4, 0.0f), added(4, 2.0f);
        float* i[1] = {in.data()};
        float* p[1] = {plain.data()};
        float* s[1] = {added.data()};
        ASSERT_EQ(a.Process(i, p, 1, 4, 0, nullptr), 0);
        ASSERT_EQ(b.Process(i, s, 1, 4, 1, nullptr), 0);
        for (int n = 0; n < 4; ++n)
            EXPECT_FLOAT_EQ(added[n], plain[n] + 2.0f) << "type " << type;
    }
}

TEST(CAllPassFilterTest, MissingDelayLineAndAddFlag)
{
    CAllPassFilter filter;
    float sample = 1.0f;
    float* buffers[1] = {&sample};
    EXPECT_EQ(filter.Process(buffers, buffers, 1, 1, 0, nullptr), kStatusMissingObject);
    // The sample form has no status to return, so without a delay line it answers silence.
    EXPECT_EQ(filter.Process(1.0f), 0.0f);
    EXPECT_EQ(filter.SetAllPassFilterDelay(3.0), kStatusMissingObject);
    EXPECT_EQ(filter.GetAllPassFilterMaxDelay(), 0.0);

    ASSERT_EQ(filter.Initialize(0.5f, 2.0f, 10.0f), 0);
    // The largest delay is the initial delay plus the extra room: 2 + 10 = 12.
    EXPECT_EQ(filter.GetAllPassFilterMaxDelay(), 12.0);
    std::vector<float> in = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The output starts at 1 and the add flag is set, so every expected value below is 1 plus the
    // filter's own output. The response is -0.5 at frame 0, nothing for frames 1 to 3, and 1 -
    // 0.25 = 0.75 at frame 4.
    std::vector<float> out(5, 1.0f);
    float* i[1] = {in.data()};
    float* o[1] = {out.data()};
    ASSERT_EQ(filter.Process(i, o, 2, 5, 1, nullptr), 0);
    // y = -g at once, then (1 - g^2) after the loop of d + 2 = 4 samples.
    EXPECT_FLOAT_EQ(out[0], 1.0f - 0.5f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FLOAT_EQ(out[4], 1.0f + 0.75f);
}
