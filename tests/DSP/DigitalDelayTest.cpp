// The delay line: set-up limits, read forms, feedback and wrap-around.
#include <gtest/gtest.h>

#include <vector>

#include "CDigitalDelay.h"

namespace {

class DigitalDelayTest : public ::testing::Test {
protected:
    // Starts with no delay, a maximum of 100, no feedback and a cut-off of 0.5. A fatal failure in
    // SetUp keeps the test body from running on a line that was not set up.
    void SetUp() override { ASSERT_EQ(mLine.Initialize(0.0, 100, 0.0, 0.5), 0); }
    CDigitalDelay mLine;
};

} // namespace

TEST_F(DigitalDelayTest, LengthIsMaximumPlusTwoAndDelaysUpToItAreAccepted)
{
    EXPECT_EQ(mLine.GetMaxDelay(), 102);
    EXPECT_EQ(mLine.SetCurrentDelay(102.0), 0);
    // Half a sample past the length is refused, and the accepted 102.0 must survive the refusal.
    EXPECT_EQ(mLine.SetCurrentDelay(102.5), kStatusBadArgument);
    EXPECT_EQ(mLine.GetCurrentDelay(), 102.0);
}

TEST_F(DigitalDelayTest, SettersRefuseValuesOutOfRangeAndKeepTheOldOnes)
{
    // The upper limits themselves are accepted, here 1.0 and below 0.5 for the cut-off; the
    // getters then show that refused values did not replace them.
    EXPECT_EQ(mLine.SetDelayFeedback(1.0), 0);
    EXPECT_EQ(mLine.SetDelayFeedback(1.0001), kStatusBadArgument);
    EXPECT_EQ(mLine.SetDelayFeedback(-0.1), kStatusBadArgument);
    EXPECT_EQ(mLine.GetDelayFeedback(), 1.0);
    EXPECT_EQ(mLine.SetLPCutOff(0.5f), 0);
    EXPECT_EQ(mLine.SetLPCutOff(0.6f), kStatusBadArgument);
    EXPECT_EQ(mLine.SetLPCutOff(-0.1f), kStatusBadArgument);
    EXPECT_EQ(mLine.GetLPCutOff(), 0.5f);
}

TEST(DigitalDelaySetupTest, FailedInitializeLeavesNoSamples)
{
    CDigitalDelay line;
    // 0.2 is within range, so this status comes from the line not being initialised yet.
    EXPECT_EQ(line.SetLPCutOff(0.2f), ToShortStatus(kErrNilPointer));
    EXPECT_EQ(line.Initialize(0.0, 0, 0.0, 0.5), ToShortStatus(kErrAssertion));
    EXPECT_EQ(line.GetMaxDelay(), 0);
    // A delay beyond the line, a feedback or a cut-off out of range fail too.
    EXPECT_EQ(line.Initialize(20.0, 10, 0.0, 0.5), kStatusBadArgument);
    EXPECT_EQ(line.GetMaxDelay(), 0);
    EXPECT_EQ(line.Initialize(1.0, 10, 2.0, 0.5), kStatusBadArgument);
    EXPECT_EQ(line.Initialize(1.0, 10, 0.0, 0.7), kStatusBadArgument);
    EXPECT_EQ(line.GetMaxDelay(), 0);
}

TEST_F(DigitalDelayTest, ReadFormsAnswerTheDocumentedSamples)
{
    struct Case {
        double delay;
        bool interpolated;
        std::vector<float> expected; // answers to inputs 1, 2, 3, 4, 5
    };
    // The plain form answers the input D samples back. For a delay above zero the interpolated
    // form answers one sample later still: at 1.25 it reads 2.25 back, so the fourth answer is
    // 0.75 * 2 + 0.25 * 1 = 1.75. At zero both pass the input through.
    const Case cases[] = {
        {0.0, false, {1, 2, 3, 4, 5}},
        {3.0, false, {0, 0, 0, 1, 2}},
        {0.0, true, {1, 2, 3, 4, 5}},
        {1.0, true, {0, 0, 1, 2, 3}},
        {0.5, true, {0, 0.5f, 1.5f, 2.5f, 3.5f}},
        {1.25, true, {0, 0, 0.75f, 1.75f, 2.75f}},
    };
    for (const Case& c : cases) {
        // Samples left from the previous case would otherwise appear where the leading zeros are
        // expected.
        mLine.ClearHistory();
        ASSERT_EQ(mLine.SetCurrentDelay(c.delay), 0);
        for (std::size_t n = 0; n < c.expected.size(); ++n) {
            const float x = static_cast<float>(n + 1);
            const float y = c.interpolated ? mLine.InterpolatedDelay(x, 1) : mLine.Delay(x);
            EXPECT_FLOAT_EQ(y, c.expected[n]) << "delay " << c.delay << " interpolated " << c.interpolated << " n " << n;
        }
    }
}

TEST_F(DigitalDelayTest, FractionalReadMovesContinuouslyBetweenIntegerDelays)
{
    for (int n = 0; n < 50; ++n)
        mLine.FillDelayBuffer(static_cast<float>(n * n));
    float previous = mLine.InterpolatedDelay(3.0);
    // The bound lies slightly above 4 because repeated adding of 0.05 may overshoot it by a
    // rounding error, and the last step must still run.
    for (double d = 3.05; d <= 4.0001; d += 0.05) {
        const float y = mLine.InterpolatedDelay(d);
        EXPECT_LE(y, previous) << d; // the signal grows, so older samples are smaller
        previous = y;
    }
    // The final fractional read, at about 4, must meet the integer read without a jump.
    EXPECT_FLOAT_EQ(mLine.InterpolatedDelay(4.0), previous);
}

TEST_F(DigitalDelayTest, FeedbackOfImpulseHalvesEachPass)
{
    ASSERT_EQ(mLine.SetDelayFeedback(0.5), 0);
    const float expected[] = {1.0f, 0.5f, 0.25f, 0.125f};
    float x = 1.0f;
    for (float e : expected) {
        EXPECT_FLOAT_EQ(mLine.DelayWFeedback(x), e);
        // After the impulse the input is silent, so the later answers come from feedback alone. At
        // delay 0 a pass takes one sample.
        x = 0.0f;
    }
}

TEST_F(DigitalDelayTest, FeedbackLoopLengthsFollowTheReadForm)
{
    // Integer delay D: D + 1 samples per pass for the plain form, D + 2 interpolated.
    ASSERT_EQ(mLine.SetCurrentDelay(4.0), 0);
    ASSERT_EQ(mLine.SetDelayFeedback(0.5), 0);
    std::vector<float> plain(12, 0.0f);
    plain[0] = 1.0f;
    mLine.DelayWFeedback(plain.data(), static_cast<std::int32_t>(plain.size()));
    // The impulse first comes out after 4 samples and returns 5 later, at 9, halved once.
    EXPECT_FLOAT_EQ(plain[4], 1.0f);
    EXPECT_FLOAT_EQ(plain[9], 0.5f);

    CDigitalDelay interpolated;
    ASSERT_EQ(interpolated.Initialize(4.0, 100, 0.5, 0.5), 0);
    std::vector<float> out;
    for (int n = 0; n < 14; ++n)
        out.push_back(interpolated.InterpolatedDelayWFeedback(n == 0 ? 1.0f : 0.0f));
    // The interpolated form answers first at 4 + 1 = 5, and its pass of 6 samples puts the echo at
    // 11.
    EXPECT_FLOAT_EQ(out[5], 1.0f);
    EXPECT_FLOAT_EQ(out[11], 0.5f);
}

TEST_F(DigitalDelayTest, ReadsAcrossTheWrapAnswerTheRightSamples)
{
    ASSERT_EQ(mLine.SetCurrentDelay(10.0), 0);
    // 102 samples per turn: write three turns and check every read.
    for (int n = 0; n < 306; ++n) {
        const float y = mLine.Delay(static_cast<float>(n + 1));
        // The first ten answers are the empty line; from n = 10 on each is the input of ten calls
        // before, so n = 10 gives 1. Whole numbers this small are exact in a float, which allows
        // ASSERT_EQ.
        const float expected = n >= 10 ? static_cast<float>(n + 1 - 10) : 0.0f;
        ASSERT_EQ(y, expected) << n;
    }
    // 102 is one whole turn of the line, so it must answer the same as 0.
    EXPECT_EQ(mLine.Delay(102), mLine.Delay(0));
}
