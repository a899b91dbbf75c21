// The effect base: its work buffers and the pass-through of an effect that
// does not process.

#include <gtest/gtest.h>

#include <vector>

#include "TestEffect.h"

namespace {

// Drives the effect base with constant-valued stereo buffers to check its capacity, its
// pass-through and its dry/processed mix. Outputs are prefilled with a value the effect would not
// produce, so a frame that was left alone can be told from one that was written. The vectors are
// declared before the pointer array because members are initialized in declaration order and the
// pointers are taken from them.
struct Planar {
    explicit Planar(std::uint32_t inFrames, float inValue = 0.0f)
        : left(inFrames, inValue), right(inFrames, inValue), pointers{left.data(), right.data()}
    {
    }
    std::vector<float> left;
    std::vector<float> right;
    float* pointers[2];
};

} // namespace

TEST(AudioEffect, InitializeWithoutChannelsFailsAndASecondOneSucceeds)
{
    TestEffect effect(TypeCode("Tst1"), 1, 1);
    EXPECT_EQ(effect.Initialize(0), kStatusNilPointer);
    EXPECT_EQ(effect.GetFrameCapacity(), 0u);
    EXPECT_FALSE(effect.IsLocked());
    EXPECT_EQ(effect.Initialize(2), 0);
    EXPECT_EQ(effect.GetFrameCapacity(), 8192u);
    EXPECT_EQ(effect.GetChannelCount(), 2u);
    // A request for 0 frames fails and also drops the 2 channels set up by Initialize.
    EXPECT_EQ(effect.AllocateAudioBuffers(0, 2), CAudioEffect::kStatusZeroAllocation);
    EXPECT_EQ(effect.GetChannelCount(), 0u);
}

TEST(AudioEffect, PassThroughCopiesAndRefusesWhatItCannotHold)
{
    TestEffect effect(TypeCode("Tst1"), 1, 1);
    ASSERT_EQ(effect.Initialize(2), 0);
    // 8193 is one frame over the capacity of 8192, so the same buffers serve the refused block and
    // the accepted ones.
    Planar input(8193, 0.5f);
    input.right.assign(8193, -0.25f);
    Planar output(8193, 7.0f);
    std::uint32_t produced = 99;

    EXPECT_EQ(effect.ProcessAudioBuffers(0, input.pointers, output.pointers, 2, 0, &produced, 0, 44100.0f, 0), 0);
    EXPECT_EQ(produced, 99u) << "0 frames leaves the produced count alone";

    EXPECT_EQ(effect.ProcessAudioBuffers(0, input.pointers, output.pointers, 2, 64, &produced, 0, 44100.0f, 0), 0);
    EXPECT_EQ(produced, 0u) << "an effect switched off produces nothing";
    EXPECT_EQ(output.left[0], 7.0f);

    effect.DoTurnOn(1);
    EXPECT_EQ(effect.ProcessAudioBuffers(0, input.pointers, output.pointers, 2, 8193, &produced, 0, 44100.0f, 0),
              kStatusAssertion);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(effect.ProcessAudioBuffers(0, input.pointers, output.pointers, 2, 256, &produced, 0, 44100.0f, 0), 0);
    EXPECT_EQ(produced, 256u);
    EXPECT_EQ(output.left[255], 0.5f);
    EXPECT_EQ(output.right[255], -0.25f);
    // Frame 256 still holds the prefill: exactly 256 frames, 0 to 255, were written.
    EXPECT_EQ(output.left[256], 7.0f);
    EXPECT_EQ(effect.ProcessAudioBuffers(0, input.pointers, output.pointers, 2, 256, &produced, 1, 44100.0f, 0), 0);
    // 0.5 left by the previous call plus 0.5 of input.
    EXPECT_EQ(output.left[0], 1.0f) << "the add flag adds";
}

TEST(AudioEffect, FillOutBufferArrayMixesByBalance)
{
    TestEffect effect(TypeCode("Tst1"), 1, 1);
    struct Case {
        float balance;
        float expected;
    };
    // The output is balance * processed + (1 - balance) * dry, so 0.25 gives 0.25 + 0.375 = 0.625.
    // Balances outside 0 to 1 are held to the nearer end: 2 gives the processed 1.0, -1 gives the
    // dry 0.5.
    for (const Case c : {Case{0.25f, 0.25f * 1.0f + 0.75f * 0.5f}, Case{1.0f, 1.0f}, Case{2.0f, 1.0f},
                         Case{-1.0f, 0.5f}}) {
        Planar dry(4, 0.5f);
        Planar processed(4, 1.0f);
        Planar output(4, 0.0f);
        ASSERT_EQ(effect.FillOutBufferArray(dry.pointers, processed.pointers, output.pointers, 2, 4, 0, c.balance), 0);
        EXPECT_FLOAT_EQ(output.left[3], c.expected) << c.balance;
        EXPECT_FLOAT_EQ(output.right[0], c.expected) << c.balance;
    }
    Planar any(4);
    EXPECT_EQ(effect.FillOutBufferArray(nullptr, any.pointers, any.pointers, 2, 4, 0, 1.0f), kStatusMissingObject);
}
