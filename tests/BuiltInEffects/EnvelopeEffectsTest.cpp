// The envelope effects: the HAHD envelope's stages, offsets kept contiguous
// through edits, the stage at a frame, the rendered curve and the commands.
#include <gtest/gtest.h>

#include "BuiltInTestSupport.h"
#include "CEfxHAHDHEnv.h"

namespace {

// The offset carried by the stages behind the endless hold, which no frame can reach.
constexpr std::uint64_t kUnreachable = CEfxEnvelope::kUnreachableOffset;

// Stages are numbered from 1, so the loop includes the count itself and stage k ends up at
// position k - 1 of the result.
std::vector<std::uint64_t> Offsets(const CEfxEnvelope& inEnvelope, std::uint32_t inChannel)
{
    std::vector<std::uint64_t> offsets;
    for (std::uint32_t k = 1; k <= inEnvelope.GetNumOfStages(inChannel); ++k) {
        CEnvelopeStage* stage = nullptr;
        inEnvelope.GetEnvelopeStageItemAtIndex(inChannel, k, &stage);
        offsets.push_back(stage->GetEnvFrameOffset());
    }
    return offsets;
}

struct HAHDFixture : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so edits do not carry over. A fatal failure
    // here skips the test body.
    void SetUp() override { ASSERT_EQ(envelope.Initialize(44100), 0); }
    CEfxHAHDHEnv envelope;
};

} // namespace

TEST_F(HAHDFixture, InitializeMakesFiveStagesAndFrameZeroIsTheEndlessHold)
{
    for (std::uint32_t channel : {0u, 1u}) {
        EXPECT_EQ(Offsets(envelope, channel), (std::vector<std::uint64_t>{0, 0, 0, kUnreachable, kUnreachable}));
        CEnvelopeStage* stage = nullptr;
        std::uint32_t index = 0;
        std::uint32_t remaining = 0;
        // The first two stages have no length and also start at frame 0, so the lookup passes over
        // them to stage 3. The largest 32-bit value stands for a stage without end.
        ASSERT_EQ(envelope.GetEnvelopeStageItemAt(channel, 0, &stage, &index, &remaining), 0);
        EXPECT_EQ(index, 3u);
        EXPECT_EQ(remaining, 0xFFFFFFFFu);
        CEnvelopeStage* hold = nullptr;
        envelope.GetEnvelopeStageItemAtIndex(channel, 1, &hold);
        EXPECT_FALSE(hold->HasTable());
        float exponent = 0.0f;
        EXPECT_EQ(envelope.GetEnvStageCurveExpAtIndex(channel, 2, &exponent), 0);
        EXPECT_FLOAT_EQ(exponent, 0.5f);
    }
    EXPECT_EQ(envelope.GetNumOfPrograms(), 1u);
    EXPECT_FALSE(envelope.UseDefaultBankFile());
    EXPECT_EQ(envelope.DoSetParameterValue(1, 1.0f), kStatusBuiltInIndexPastEnd);
    EXPECT_EQ(envelope.GetParameterValue(1), 0.0f);
    EXPECT_EQ(envelope.GetParameterValue(0), 1.0f);
    // A stage number past the end overwrites the output with -1 instead of leaving it as it was.
    float exponent = 0.0f;
    EXPECT_EQ(envelope.GetEnvStageCurveExpAtIndex(0, 6, &exponent), kStatusBuiltInIndexPastEnd);
    EXPECT_EQ(exponent, -1.0f);
}

TEST_F(HAHDFixture, StageEditsMoveTheLaterOffsetsAndFollowTheSync)
{
    CEnvelopeStage hold(1.0, 1.0, 100, 0);
    // The view is attached before the edit so that it receives the notices; one edit in sync
    // brings two.
    RecordingView view;
    ASSERT_EQ(view.SetManager(&envelope), 0);
    ASSERT_EQ(envelope.DoSetHAHDStage(1, &hold, 0), 0); // in sync: both channels
    EXPECT_EQ(view.received.size(), 2u);
    // The 100-frame hold pushes stages 2 and 3 to frame 100, where both start because the attack
    // still has no length.
    for (std::uint32_t channel : {0u, 1u})
        EXPECT_EQ(Offsets(envelope, channel), (std::vector<std::uint64_t>{0, 100, 100, kUnreachable, kUnreachable}));

    std::int32_t off = 0;
    envelope.DoCommand(kEfxEnvCmdSetSync, &off);
    EXPECT_FALSE(envelope.AreChannelsInSync());
    // With the sync off only channel 0 changes: its attack runs from 100 to 150, and stage 3 moves
    // there.
    CEnvelopeStage attack(0.0, 1.0, 50, 0);
    envelope.DoSetHAHDStage(2, &attack, 0);
    EXPECT_EQ(Offsets(envelope, 0)[2], 150u);
    EXPECT_EQ(Offsets(envelope, 1)[2], 100u);
    // The envelope outlives this local view, so the view is detached before the test ends.
    view.SetManager(nullptr);

    EXPECT_EQ(envelope.DoSetEnvelopeStage(9, &hold, 0), kStatusBuiltInIndexPastEnd);
    // An exponent of 2.0 is held at 0.99. Channel 2 means both channels, so channel 1 is reached
    // with the sync off.
    CEfxEnvelope::EnvStageCurveByExpMsg curve{2, 2, 2.0f, 0};
    EXPECT_EQ(envelope.DoCommand(kEfxEnvCmdSetStageCurveExp, &curve), 0);
    float exponent = 0.0f;
    envelope.GetEnvStageCurveExpAtIndex(1, 2, &exponent);
    EXPECT_FLOAT_EQ(exponent, 0.99f);

    // The exponent is the curve's height at its middle: a point at (0.5, 0.25) gives 0.25, as 0.5
    // gives a straight line.
    envelope.DoSetEnvFadeControlPoint(0, 2, 0, 0.5, 0.25);
    envelope.GetEnvStageCurveExpAtIndex(0, 2, &exponent);
    EXPECT_FLOAT_EQ(exponent, 0.25f);
    EXPECT_EQ(envelope.DoCommand(kEfxEnvCmdSetStage, nullptr), 0);
}

TEST_F(HAHDFixture, TheCurveCrossesIntoTheNextStageAndStepsOverFrames)
{
    // The hold covers frames 0 to 9 and the attack 10 to 39, so the endless hold starts at frame
    // 40.
    CEnvelopeStage hold(0.25, 0.25, 10, 0);
    CEnvelopeStage attack(0.25, 1.0, 30, 0);
    envelope.DoSetHAHDStage(1, &hold, 2);
    envelope.DoSetHAHDStage(2, &attack, 2);
    std::vector<float> left(40), right(40);
    float* buffers[2] = {left.data(), right.data()};
    std::uint32_t produced = 0;
    // The request starts at frame 5, so entry i is frame 5 + i. Entry 20 is frame 25, 15 frames
    // into the attack, at 0.625.
    ASSERT_EQ(envelope.GetEnvelopeCurve(5, buffers, 2, 40, &produced, 1), 0);
    EXPECT_EQ(produced, 40u);
    EXPECT_FLOAT_EQ(left[0], 0.25f);
    EXPECT_FLOAT_EQ(left[5], 0.25f);                       // frame 10: the attack's start
    EXPECT_NEAR(left[20], 0.25f + 0.75f * (15.0f / 30.0f), 1e-3f); // exponent 0.5: straight
    EXPECT_FLOAT_EQ(left[39], 1.0f);                       // the endless hold
    EXPECT_EQ(left, right);

    // With a step of 10 the five entries are frames 10, 20, 30, 40 and 50; entry 1 is a third of
    // the way up, at 0.5.
    ASSERT_EQ(envelope.GetEnvelopeCurve(10, buffers, 1, 5, &produced, 10), 0);
    EXPECT_EQ(produced, 5u);
    EXPECT_NEAR(left[1], 0.25f + 0.75f * (10.0f / 30.0f), 1e-3f);
    EXPECT_FLOAT_EQ(left[4], 1.0f);

    // A locked envelope refuses the request and also resets the count, which still held 5 from the
    // call before.
    envelope.Lock();
    EXPECT_EQ(envelope.GetEnvelopeCurve(0, buffers, 2, 4, &produced, 1), kStatusLocked);
    envelope.Unlock();
    EXPECT_EQ(produced, 0u);
}
