// The send effect: its forms in the effect slot's list, the dry path through
// channel gains and balance when no inner slot runs, the inner chain's path,
// and the refusal of a locked effect that leaves the meters as they were.

#include "BuiltInEffectsInSlots.h"
#include "BuiltInTestSupport.h"
#include "CAudioEffectControl.h"
#include "CAudioSendsMgr.h"
#include "CEfxSend.h"
#include "StatusCodes.h"

namespace {

// The name is a Pascal string: byte 0 holds the length and the text starts at byte 1, with no
// terminator to rely on. The buffer starts as zeros, so a call that writes nothing gives an empty
// string along with the failed check.
std::string Name(const CAudioEffect& inEffect)
{
    Str255 name{};
    EXPECT_EQ(inEffect.GetEffectName(name), 0);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// Processes inBlocks blocks of the sine; answers the output's last block.
Stereo RunBlocks(CAudioEffect& ioEffect, const Stereo& inInput, int inBlocks, std::uint32_t inBlock = 512)
{
    // One output block serves all the passes, so only the last pass survives. Every pass feeds the
    // same input from its start. With 40 passes of 512 frames, 20480 frames go through before the
    // block that is answered.
    Stereo out(inBlock);
    for (int b = 0; b < inBlocks; ++b) {
        float* in[2] = {const_cast<float*>(inInput.left.data()), const_cast<float*>(inInput.right.data())};
        float* o[2] = {out.left.data(), out.right.data()};
        std::uint32_t produced = 0;
        EXPECT_EQ(ioEffect.ProcessAudioBuffers(0, in, o, 2, inBlock, &produced, 0, 44100.0f, 0), 0);
        EXPECT_EQ(produced, inBlock);
    }
    return out;
}

TEST(SendEffect, FormsOfTheSlotListHaveTheirInnerSlotsAndNames)
{
    struct Case {
        std::int32_t id;
        std::uint32_t slots;
        const char* name;
    };
    for (const Case c : {Case{37, 2, "2 Effx Slots Send"}, Case{38, 4, "4 Effx Slots Send"}}) {
        auto effect = MakeBuiltIn<CEfxSend>(c.id);
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->GetAudioSendsManager(), nullptr);
        EXPECT_EQ(effect->GetAudioSendsManager()->GetNumOfEffectSlots(), c.slots);
        EXPECT_EQ(Name(*effect), c.name);
        EXPECT_EQ(effect->GetEffUniqueID(), TypeCode("EfxS"));
        EXPECT_EQ(effect->GetNumOfParameters(), 2u);
        EXPECT_EQ(effect->GetParameterValue(1), 0.0f);
        // Parameter 0 accepts a set with status 0 but keeps nothing: after 0.7 it still reads 0.
        EXPECT_EQ(effect->DoSetParameterValue(0, 0.7f), 0);
        EXPECT_EQ(effect->GetParameterValue(0), 0.0f);
        EXPECT_FALSE(effect->GetIfFeatureNeeded(1));
        EXPECT_EQ(effect->GetIOLatency(), 0u);
    }
    // An effect initialized directly, and not by one of the two list ids, has no inner chain, and
    // its name carries no slot count.
    CEfxSend bare;
    ASSERT_EQ(bare.Initialize(2, 0), 0);
    EXPECT_EQ(bare.GetAudioSendsManager(), nullptr);
    EXPECT_EQ(Name(bare), "Effx Slots Send");
}

TEST(SendEffect, WithoutARunningInnerSlotTheInputPassesThroughGainsAndBalance)
{
    auto effect = MakeBuiltIn<CEfxSend>(38);
    ASSERT_NE(effect, nullptr);
    float left = 0.5f;
    float right = 0.25f;
    effect->DoCommand(kAGCmdSetGainLeft, &left);
    effect->DoCommand(kAGCmdSetGainRight, &right);
    double balance = 0.75;
    effect->DoCommand(kAIOPCmdSetBalance, &balance);
    const Stereo input = Sine(441.0, 44100.0, 512);
    const Stereo kept = input;
    // The gain stages glide to their values; after that the output is steady.
    const Stereo out = RunBlocks(*effect, input, 40);
    EXPECT_EQ(input.left, kept.left) << "the caller's input is never changed";
    for (std::size_t i = 0; i < 512; ++i) {
        // The balance mixes the gained signal with the untouched input: balance x gain x in + (1 -
        // balance) x in. The left channel comes out at 0.75 x 0.5 + 0.25 = 0.625 of the input, the
        // right at 0.75 x 0.25 + 0.25 = 0.4375. Unequal gains would show swapped channels.
        ASSERT_NEAR(out.left[i], 0.75f * 0.5f * input.left[i] + 0.25f * input.left[i], 1e-5f) << i;
        ASSERT_NEAR(out.right[i], 0.75f * 0.25f * input.right[i] + 0.25f * input.right[i], 1e-5f) << i;
    }
}

TEST(SendEffect, TheInnerChainProcessesTheBlock)
{
    InstallBuiltInEffectsInSlots();
    auto effect = MakeBuiltIn<CEfxSend>(37);
    ASSERT_NE(effect, nullptr);
    auto* chain = dynamic_cast<CAudioSendsMgr*>(effect->GetAudioSendsManager());
    ASSERT_NE(chain, nullptr);
    // Inner slot 1 holds another send effect whose own gains halve the signal.
    CAudioEffectControl::NewEffectMsg message{CAudioEffectControl::kKindBuiltIn, 37};
    ASSERT_EQ(chain->GetEffectControl(1)->DoCommand(kSlotCmdNewEffect, &message), 0);
    CAudioEffect* inner = chain->GetEffectControl(1)->GetAudioEffect();
    ASSERT_NE(inner, nullptr);
    // The inner effect is switched on by its own command before the chain is asked whether it will
    // process. Without that answer the outer effect would take its dry path and the halving would
    // not be heard.
    std::uint32_t on = 1;
    inner->DoCommand(kAGCmdTurnOn, &on);
    float half = 0.5f;
    inner->DoCommand(kAGCmdSetGainLeft, &half);
    inner->DoCommand(kAGCmdSetGainRight, &half);
    ASSERT_TRUE(chain->WillProcessAudioBuffers());
    const Stereo input = Sine(441.0, 44100.0, 512);
    // The inner send has empty slots of its own, so it runs its dry path at gain 0.5. The outer
    // one must pass that result on unchanged, which gives half the input.
    const Stereo out = RunBlocks(*effect, input, 40);
    for (std::size_t i = 0; i < 512; ++i)
        ASSERT_NEAR(out.left[i], 0.5f * input.left[i], 1e-5f) << i;
}

TEST(SendEffect, ALockedEffectAnswers3290AndKeepsItsMeters)
{
    auto effect = MakeBuiltIn<CEfxSend>(37);
    ASSERT_NE(effect, nullptr);
    const Stereo input = Sine(441.0, 44100.0, 512, 0.8f);
    // One block before the lock puts a peak of 0.8 into the meters, the value that must outlive
    // the refused call.
    RunBlocks(*effect, input, 1);
    effect->Lock();
    Stereo out(512);
    float* in[2] = {const_cast<float*>(input.left.data()), const_cast<float*>(input.right.data())};
    float* o[2] = {out.left.data(), out.right.data()};
    // Starting from 7 shows that the refusal itself writes the 0.
    std::uint32_t produced = 7;
    EXPECT_EQ(effect->ProcessAudioBuffers(0, in, o, 2, 512, &produced, 0, 44100.0f, 0), kStatusLocked);
    EXPECT_EQ(produced, 0u);
    effect->Unlock();
    // The levels are published by the poll, so it has to run before they are read. A refused call
    // that had metered silence or reset the peak would show here.
    effect->DoTimePoll(nullptr);
    EXPECT_NEAR(effect->GetPublishedVMeterLevels().peakLeft, 0.8f, 1e-3f);
    // More channels than the buffers hold, and 0 frames.
    EXPECT_EQ(effect->ProcessAudioBuffers(0, in, o, 3, 512, &produced, 0, 44100.0f, 0), -9379);
    // For this effect a block of 0 frames is a success, not an error.
    EXPECT_EQ(effect->ProcessAudioBuffers(0, in, o, 2, 0, &produced, 0, 44100.0f, 0), 0);
}

} // namespace
