// The chain's processing rules, one table row each, and the slot operations
// with their bad positions.

#include <functional>

#include "ChainTestSupport.h"

namespace {

constexpr std::uint32_t kFrames = 64;

// One row of the table: setUp gets a fresh chain with the given number of empty slots, already
// switched on.
struct RuleCase {
    const char* name;
    std::uint32_t slots;
    std::function<void(CAudioSendsMgr&)> setUp;
    float leftFactor;  // expected output = input × factor
    float rightFactor;
};

class ChainRules : public ChainTest {};

TEST_F(ChainRules, OutputFollowsTheRules)
{
    const RuleCase cases[] = {
        {"empty chain copies", 0, [](CAudioSendsMgr&) {}, 1.0f, 1.0f},
        {"chain off copies", 2,
         [](CAudioSendsMgr& c) {
             // The doubling effect is there to be bypassed: if the chain still ran its slots, the
             // output would be 2.0 times the input instead of 1.0.
             Load(c, 1, 1, kDoubleID);
             std::uint32_t off = 0;
             c.DoCommand(kAGCmdTurnOn, &off);
         },
         1.0f, 1.0f},
        {"locked chain copies", 1,
         [](CAudioSendsMgr& c) {
             Load(c, 1, 1, kDoubleID);
             // Stays locked while the block is processed; the loop unlocks the chain at the end of
             // the row.
             c.Lock();
         },
         1.0f, 1.0f},
        {"slot producing nothing passes the signal", 1, [](CAudioSendsMgr& c) { Load(c, 1, 1, kSilentID); }, 1.0f,
         1.0f},
        {"silent slot between two effects", 3,
         [](CAudioSendsMgr& c) {
             // 2 × 3 = 6 holds only if the third slot receives the doubled signal. The silent
             // slot's garbage passed on would come out as 123 × 3 = 369.
             Load(c, 1, 1, kDoubleID);
             Load(c, 2, 1, kSilentID);
             Load(c, 3, 1, kTripleID);
         },
         6.0f, 6.0f},
        {"slot gains 1.0 and 0.5 scale only channel 1", 1,
         [](CAudioSendsMgr& c) {
             std::uint32_t on = 1; // an empty slot that is on copies its input
             c.GetEffectControl(1)->DoCommand(kAGCmdTurnOn, &on);
             // The first value names the slot, the other two are the gains of channels 0 and 1.
             CAudioExtSendsMgr::ComponentGainsMsg gains{1, {1.0f}, {0.5f}};
             EXPECT_EQ(c.DoCommand(kChainCmdSetSndChGain, &gains), 0);
         },
         1.0f, 0.5f},
        {"slot that is off is skipped", 2,
         [](CAudioSendsMgr& c) {
             Load(c, 1, 1, kDoubleID);
             // The tripling effect stays loaded and only the slot is off, so a result of 6.0 would
             // mean that it still ran.
             Load(c, 2, 1, kTripleID);
             std::uint32_t off = 0;
             c.GetEffectControl(2)->DoCommand(kAGCmdTurnOn, &off);
         },
         2.0f, 2.0f},
    };
    for (const RuleCase& rule : cases) {
        SCOPED_TRACE(rule.name);
        auto chain = MakeChain(rule.slots, 1, kFrames);
        rule.setUp(*chain);
        std::vector<float> left(kFrames);
        std::vector<float> right(kFrames);
        // No sample is zero and the channels differ in sign and size, so silence, a swap or a
        // shifted frame all fail the comparison.
        for (std::uint32_t f = 0; f < kFrames; ++f) {
            left[f] = 0.001f * static_cast<float>(f + 1);
            right[f] = -0.002f * static_cast<float>(f + 1);
        }
        // Filled with 9.0 so that frames the chain does not write are noticed. The call passes 0
        // for adding, so these values must be replaced, not mixed in.
        std::vector<float> outLeft(kFrames, 9.0f);
        std::vector<float> outRight(kFrames, 9.0f);
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        std::uint32_t produced = 0;
        EXPECT_EQ(chain->ProcessAudioBuffersSync(0, in, out, 2, kFrames, kFrames, &produced, 0, 44100.0f), 0);
        EXPECT_EQ(produced, kFrames);
        for (std::uint32_t f = 0; f < kFrames; ++f) {
            // Exact comparison works because 1.0, 0.5 and 2.0 do not round, and doubling before
            // tripling rounds just as one multiplication by 6 does.
            ASSERT_EQ(outLeft[f], left[f] * rule.leftFactor) << f;
            ASSERT_EQ(outRight[f], right[f] * rule.rightFactor) << f;
        }
        chain->Unlock();
    }
}

TEST_F(ChainRules, MovingThreeToOneGivesCAB)
{
    auto chain = MakeChain(3);
    CAudioEffectControl* a = chain->GetEffectControl(1);
    CAudioEffectControl* b = chain->GetEffectControl(2);
    CAudioEffectControl* c = chain->GetEffectControl(3);
    // The old position, then the new one. The slots between move back by one, so A B C becomes C A
    // B.
    std::uint32_t move[2] = {3, 1};
    EXPECT_EQ(chain->DoCommand(kChainCmdMoveSlot, move), 0);
    // Comparing pointers shows that the slot objects themselves are reordered and not rebuilt.
    EXPECT_EQ(chain->GetEffectControl(1), c);
    EXPECT_EQ(chain->GetEffectControl(2), a);
    EXPECT_EQ(chain->GetEffectControl(3), b);
    EXPECT_FALSE(chain->IsLocked());
}

TEST_F(ChainRules, BadPositionsAnswer2397AndLeaveTheChainUnlocked)
{
    auto chain = MakeChain(3);
    const std::vector<CAudioEffectControl*> before = {chain->GetEffectControl(1), chain->GetEffectControl(2),
                                                      chain->GetEffectControl(3)};
    struct Bad {
        std::int32_t command;
        std::uint32_t a;
        std::uint32_t b;
    };
    // With three slots an add may go to 1 to 4, since count plus one appends, while a remove or
    // either end of a move must be 1 to 3. The values here lie just outside those ranges.
    const Bad cases[] = {{kChainCmdAddSlot, 0, 0},    {kChainCmdAddSlot, 5, 0},    {kChainCmdRemoveSlot, 0, 0},
                         {kChainCmdRemoveSlot, 4, 0}, {kChainCmdMoveSlot, 0, 1},   {kChainCmdMoveSlot, 1, 4},
                         {kChainCmdMoveSlot, 4, 1}};
    for (const Bad& bad : cases) {
        std::uint32_t data[2] = {bad.a, bad.b};
        EXPECT_EQ(chain->DoCommand(bad.command, data), 2397) << bad.command << " " << bad.a << " " << bad.b;
        EXPECT_FALSE(chain->IsLocked());
        // Fatal, so the loop below does not ask for slots that are no longer there.
        ASSERT_EQ(chain->GetNumOfAudioEffectControls(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(chain->GetEffectControl(i + 1), before[i]);
    }
}

TEST_F(ChainRules, AddAppendsAtCountPlusOneAndRemoveShiftsTheRest)
{
    auto chain = MakeChain(2);
    CAudioEffectControl* first = chain->GetEffectControl(1);
    CAudioEffectControl* second = chain->GetEffectControl(2);
    // Two slots exist, so 3 is count plus one, the last position an add accepts.
    std::uint32_t position = 3;
    EXPECT_EQ(chain->DoCommand(kChainCmdAddSlot, &position), 0);
    ASSERT_EQ(chain->GetNumOfAudioEffectControls(), 3u);
    EXPECT_EQ(chain->GetEffectControl(1), first);
    EXPECT_EQ(chain->GetEffectControl(2), second);
    position = 1;
    EXPECT_EQ(chain->DoCommand(kChainCmdRemoveSlot, &position), 0);
    ASSERT_EQ(chain->GetNumOfAudioEffectControls(), 2u);
    EXPECT_EQ(chain->GetEffectControl(1), second);
}

TEST_F(ChainRules, MixerComponentsOutOfRange)
{
    auto chain = MakeChain(2);
    CAudioGenerator::SetGainMsg gain{0.5f};
    // Component 0 is the chain itself and 1 to 2 are its slots, so -1 and 3 are the nearest values
    // outside.
    EXPECT_EQ(chain->DoSetMixerComponentSndChGain(-1, &gain, 0), -23398);
    EXPECT_EQ(chain->DoSetMixerComponentSndChGain(3, &gain, 0), -23398);
    // Metering refuses component 0, although setting a gain accepts it below.
    EXPECT_EQ(chain->DoSetMixerComponentVMeterMon(0, 1), -23398);
    // Goes to channel 1 of the chain's own gain, which is read back on the next line.
    EXPECT_EQ(chain->DoSetMixerComponentSndChGain(0, &gain, 1), 0);
    EXPECT_EQ(chain->GetChannelGain(1), 0.5f);
}

TEST_F(ChainRules, UnknownAndMissingBuiltInIDsLeaveTheSlotEmptyAndOff)
{
    auto chain = MakeChain(1);
    // One chain serves all four IDs, so each failed load must also leave the slot fit for the next
    // attempt.
    for (std::int32_t id : {10, 21, 36, 99}) {
        // Clearing the records first makes the count of 1 mean one alert for each failed load.
        mPresenter.ClearRecords();
        EXPECT_EQ(Load(*chain, 1, 1, id), -9374) << id;
        EXPECT_EQ(mPresenter.GetCount(), 1u) << id;
        EXPECT_FALSE(chain->GetEffectControl(1)->IsAudioEffectLoaded());
        EXPECT_FALSE(chain->GetEffectControl(1)->IsAudioGeneratorOn());
        EXPECT_EQ(chain->GetEffectControl(1)->GetAudioEffectType(), 0);
    }
}

TEST_F(ChainRules, APlugInUnitWithoutItsManagerLeavesTheSlotEmpty)
{
    // The fixture installs a VST manager only; the rest of the test depends on there being none
    // for this other kind.
    ASSERT_EQ(CSlotPlugInManager::GetAUPlugInManager(), nullptr);
    auto chain = MakeChain(1);
    // Answers 0 although nothing is loaded, unlike an unknown built-in ID, which answers -9374.
    // The status alone does not tell whether the slot holds an effect.
    EXPECT_EQ(Load(*chain, 1, 4, 0), 0);
    EXPECT_FALSE(chain->GetEffectControl(1)->IsAudioEffectLoaded());
}

TEST_F(ChainRules, AVSTWithoutAnEditorIsAcceptedAndStoredHidden)
{
    auto chain = MakeChain(1);
    ASSERT_EQ(Load(*chain, 1, 2, 0), 0);
    CAudioEffectControl* slot = chain->GetEffectControl(1);
    EXPECT_TRUE(slot->IsAudioEffectLoaded());
    EXPECT_EQ(slot->GetAudioEffectType(), 2);
    // The slot was given the list index 0 but keeps the plug-in's unique ID.
    EXPECT_EQ(slot->GetAudioEffectID(), TestVSTManager::UniqueID());
    EXPECT_EQ(slot->GetEditorWindow(), nullptr);
    EXPECT_TRUE(slot->IsAudioGeneratorOn());
    // Starts at 9 so that the 0 checked below must have been written by the call.
    std::uint32_t index = 9;
    EXPECT_TRUE(slot->GetVSTEffxIndex(&index));
    EXPECT_EQ(index, 0u);
    // The same ID is not found among the instruments, because the test manager lists none.
    EXPECT_FALSE(slot->GetVSTInstIndex(&index));
    EXPECT_EQ(slot->GetNumOfAUEffects(), 0u);
    Str255 name{};
    EXPECT_EQ(slot->GetAUEffectName(0, name), -10245);
}

TEST_F(ChainRules, ASlotEmptiedOrSwitchedOffShowsSilenceOnItsMeters)
{
    struct Case {
        const char* name;
        std::function<void(CAudioEffectControl&)> silence;
    };
    const Case cases[] = {
        {"emptied", [](CAudioEffectControl& s) { s.DoCommand(kSlotCmdDisposeEffect, nullptr); }},
        {"switched off",
         [](CAudioEffectControl& s) {
             std::uint32_t off = 0;
             s.DoCommand(kAGCmdTurnOn, &off);
         }},
    };
    // Each way of silencing gets its own chain, so the second case does not start from a slot that
    // is already empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chain = MakeChain(1);
        ASSERT_EQ(Load(*chain, 1, 1, kDoubleID), 0);
        CAudioEffectControl* slot = chain->GetEffectControl(1);
        Run(*chain, 1);
        // The published levels are read after a poll, here and again below, so that they reflect
        // the block just run.
        slot->DoTimePoll(nullptr);
        // Without a level above zero first, the zeros checked at the end would prove nothing.
        ASSERT_GT(slot->GetPublishedVMeterLevels().peakLeft, 0.0f);
        c.silence(*slot);
        Run(*chain, 1); // the chain passes the slot over from now on
        slot->DoTimePoll(nullptr);
        EXPECT_EQ(slot->GetPublishedVMeterLevels().peakLeft, 0.0f);
        EXPECT_EQ(slot->GetPublishedVMeterLevels().peakRight, 0.0f);
    }
}

} // namespace
