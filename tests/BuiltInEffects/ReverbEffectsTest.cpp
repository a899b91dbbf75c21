// The two reverbs: the pre-delay's limit (a refused value is not recorded),
// refused settings, the right channel decorrelated from the left, the
// internal balance, range changes reaching the three algorithms.
#include <gtest/gtest.h>

#include "BuiltInTestSupport.h"
#include "CDigitalDelay.h"
#include "CEfxReverbFDN.h"
#include "CEfxReverbPAllPass.h"
#include "CReverb.h"

// Runs the same checks on both reverbs through their common base type, then looks at what differs
// between them. Settings go in as commands and are read back as parameters, so a refused value
// must leave the earlier one readable. Audio checks use an impulse for the reverb's own output and
// a sine for the dry path. The last test reads line delays from the three algorithms to see that a
// changed range has reached them.
TEST(Reverbs, SettingsAndRefusedValues)
{
    for (std::int32_t id : {CBuiltInEffectTable::kIDReverb1, CBuiltInEffectTable::kIDReverb2}) {
        auto reverb = MakeBuiltIn<CEfxReverb>(id);
        ASSERT_NE(reverb, nullptr) << id;
        EXPECT_EQ(reverb->GetPreDelayLine()->GetMaxDelay(), 4412);
        float ms = 100.0f;
        EXPECT_EQ(reverb->DoCommand(kEfxReverbCmdSetPreDelay, &ms), 0);
        // 100 ms at 44.1 kHz is 4410 frames, which fits the maximum of 4412. 100.1 ms would need
        // about 4414 and is refused.
        EXPECT_EQ(reverb->GetPreDelayLine()->GetCurrentDelay(), 4410.0);
        float tooLong = 100.1f;
        EXPECT_EQ(reverb->DoCommand(kEfxReverbCmdSetPreDelay, &tooLong), kStatusBadArgument);
        EXPECT_EQ(reverb->GetParameterValue(0), 100.0f) << "a refused pre-delay is not recorded";
        float balance = 1.5f;
        EXPECT_EQ(reverb->DoCommand(kEfxReverbCmdSetBalance, &balance), kStatusBadArgument);
        EXPECT_FLOAT_EQ(reverb->GetParameterValue(3), 0.2f);
        float decay = -0.1f;
        EXPECT_EQ(reverb->DoCommand(kEfxReverbCmdSetDecay, &decay), kStatusBadArgument);
        EXPECT_FLOAT_EQ(reverb->GetParameterValue(1), 0.5f);
        EXPECT_EQ(reverb->DoSetParameterValue(6, 1.0f), kStatusBuiltInIndexPastEnd);
        EXPECT_EQ(reverb->DoSetCurrentProgram(16), kStatusBuiltInIndexPastEnd);
        // Programs replay every value to the views.
        RecordingView view;
        // The view is attached before the program change, as it can record only what is sent from
        // then on.
        ASSERT_EQ(view.SetManager(reverb.get()), 0);
        EXPECT_EQ(reverb->DoSetCurrentProgram(3), 0);
        std::vector<std::int32_t> commands;
        for (const auto& [command, value] : view.received)
            commands.push_back(command);
        // Looks for each command anywhere in the list, so the order of the replay is left open.
        for (std::int32_t expected : {141, 142, 143, 144, 104, 105})
            EXPECT_NE(std::find(commands.begin(), commands.end(), expected), commands.end()) << expected;
        // The view is destroyed before the reverb, so it is detached while both still exist.
        view.SetManager(nullptr);
    }
}

TEST(Reverbs, StereoOutputIsDecorrelatedAndBalanceMixesTheDry)
{
    for (std::int32_t id : {CBuiltInEffectTable::kIDReverb1, CBuiltInEffectTable::kIDReverb2}) {
        auto reverb = MakeBuiltIn<CEfxReverb>(id);
        ASSERT_NE(reverb, nullptr);
        Stereo impulse(16384);
        // Both channels get the same impulse, so a difference between the outputs can come only
        // from the reverb itself.
        impulse.left[0] = 1.0f;
        impulse.right[0] = 1.0f;
        float allWet = 1.0f;
        ASSERT_EQ(reverb->DoCommand(kEfxReverbCmdSetBalance, &allWet), 0);
        Stereo output;
        ASSERT_EQ(ProcessInBlocks(*reverb, impulse, output, 2, 512), 0);
        EXPECT_NE(output.left, output.right) << id;
        EXPECT_GT(Peak(output.left, 1000), 0.0f) << "the tail rings on";

        // No reverb share: the dry input alone.
        reverb->DoClearProcessorHistorySelf();
        float dry = 0.0f;
        ASSERT_EQ(reverb->DoCommand(kEfxReverbCmdSetBalance, &dry), 0);
        const Stereo sine = Sine(440.0, 44100.0, 4096);
        ASSERT_EQ(ProcessInBlocks(*reverb, sine, output, 2, 512), 0);
        // Exact equality: with a balance of 0 the wet path must add nothing to the samples.
        EXPECT_EQ(output.left, sine.left);
    }
}

TEST(Reverbs, DelayLineRangeChangeReachesTheAlgorithms)
{
    auto reverb = MakeBuiltIn<CEfxReverbFDN>(CBuiltInEffectTable::kIDReverb1);
    ASSERT_NE(reverb, nullptr);
    float minimum = 60.0f;
    ASSERT_EQ(reverb->DoCommand(kEfxReverbCmdSetMinDelayLine, &minimum), 0);
    EXPECT_EQ(reverb->GetMinDelayLineValue(), 60.0f);
    // The shortest line of each algorithm lies at or above its new minimum.
    const double minima[] = {60.0, 61.2, 61.56};
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Starts far above real delays, so that the first line read replaces it.
        double shortest = 1e9;
        for (std::uint32_t line = 0; line < CReverb::kLineCount; ++line)
            shortest = std::min(shortest, reverb->GetAlgorithm(k)->GetLineDelay(line));
        // Converts milliseconds to frames and allows one frame for rounding: 60 * 44.1 - 1 = 2645
        // for the first algorithm.
        EXPECT_GE(shortest, minima[k] * 44.1 - 1.0) << k;
    }
    float allPass = 6.0f;
    // The command belongs to the second reverb only: the first answers that it is unsupported, the
    // second accepts the same value.
    EXPECT_EQ(reverb->DoCommand(kEfxReverbCmdSetMinAllPass, &allPass), kStatusUnsupported);
    auto second = MakeBuiltIn<CEfxReverbPAllPass>(CBuiltInEffectTable::kIDReverb2);
    EXPECT_EQ(second->DoCommand(kEfxReverbCmdSetMinAllPass, &allPass), 0);
}
