// LV2 plug-ins in effect slots (kinds 4 and 5): output against lilv's
// lv2apply, the slot's and a mixed chain's project data into fresh objects.

#include <gtest/gtest.h>

#include "../Effects/LV2TestSupport.h"
#include "../Foundation/MemoryStream.h"
#include "CAUPlugInManager.h"
#include "ChainTestSupport.h"

using namespace lv2test;

namespace {

// The fixture creates the plug-in manager for each test and turns a plug-in's URI into the kind
// and ID a slot wants. LoadInto puts the plug-in into a chain, and the tests then compare its
// sound or its parameters with lv2apply or with a second chain filled from project data.
class LV2Slots : public ChainTest {
protected:
    LV2Slots()
    {
        World();
        // The shared manager has to be created before it can be fetched and initialized; the
        // destructor disposes of it, so each test starts with a new one.
        EXPECT_EQ(CAUPlugInManager::CreateAUPlugInManagerStaticInstance(), 0);
        mManager = CAUPlugInManager::GetAUPlugInManager();
        EXPECT_EQ(mManager->Initialize(), 0);
    }
    ~LV2Slots() override { CAUPlugInManager::DisposeAUPlugInManagerStaticInstance(); }

    // The slot kind and 0-based list position of an installed plug-in.
    std::pair<std::int32_t, std::int32_t> SlotID(const char* inURI) const
    {
        const CLV2World::PlugInEntry* entry = World().FindPlugIn(std::string(inURI));
        EXPECT_NE(entry, nullptr) << inURI;
        // An unknown plug-in gives the empty kind and an impossible position, so the load that
        // follows fails instead of picking some other plug-in.
        if (entry == nullptr)
            return {0, -1};
        // The manager keeps instruments and effects in separate lists, 1 and 0, and the position
        // counts within its own list.
        const std::int16_t kind = entry->description.componentType == CLV2World::kTypeInstrument ? 1 : 0;
        std::uint32_t index = 0;
        // This call answers 1 when it finds the plug-in, and its positions start at 1. Slots count
        // from 0, so position 3 becomes ID 2.
        EXPECT_EQ(mManager->GetPlugInIndexByUniqueID(kind, entry->description, &index), 1);
        return {kind == 0 ? CAudioEffectControl::kKindUnitEffect : CAudioEffectControl::kKindUnitInstrument,
                static_cast<std::int32_t>(index) - 1};
    }

    CAUPlugIn* LoadInto(CAudioSendsMgr& inChain, std::uint32_t inPosition, const char* inURI)
    {
        const auto [kind, id] = SlotID(inURI);
        EXPECT_EQ(ChainTest::Load(inChain, inPosition, kind, id), 0);
        // Null if the slot holds no effect or one of another class, so callers check before use.
        // The plug-in still belongs to its slot.
        return dynamic_cast<CAUPlugIn*>(inChain.GetEffectControl(inPosition)->GetAudioEffect());
    }

    static Audio RunChain(CAudioSendsMgr& inChain, const Audio& inInput, std::uint32_t inBlock)
    {
        // ProcessBlocks cuts the input into blocks of the given size and calls the function for
        // each. The 0 before the sample rate is the add flag, so the output is replaced and not
        // mixed.
        return ProcessBlocks(inInput, inBlock,
                             [&inChain](float** inIn, float** inOut, std::uint16_t inChannels,
                                        std::uint32_t inFrames, std::uint32_t* outProduced) {
                                 return inChain.ProcessAudioBuffersSync(0, inIn, inOut, inChannels, inFrames,
                                                                        inFrames, outProduced, 0, 44100.0f);
                             });
    }

    CAUPlugInManager* mManager = nullptr;
};

TEST_F(LV2Slots, KindsFourAndFiveLoadThroughTheManager)
{
    auto chain = MakeChain(2);
    // One plug-in of each kind in the same chain shows that an effect and an instrument, whose
    // positions come from different lists, are not confused.
    CAUPlugIn* delay = LoadInto(*chain, 1, kDelay);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(chain->GetEffectControl(1)->GetAudioEffectType(), CAudioEffectControl::kKindUnitEffect);
    CAUPlugIn* synth = LoadInto(*chain, 2, kJX10);
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(chain->GetEffectControl(2)->GetAudioEffectType(), CAudioEffectControl::kKindUnitInstrument);
}

TEST_F(LV2Slots, OutputInASlotIsBitIdenticalToLv2apply)
{
    const ScratchFolder folder("velmora-lv2-slot");
    for (const ApplyCase& c : kApplyCases) {
        Audio in, expected;
        // Making the reference needs outside tools; where they fail there is nothing to compare
        // with, so the test is skipped and not failed.
        if (!MakeReference(c, folder.Path(), in, expected))
            GTEST_SKIP() << "sox failed";
        // One reference serves three block sizes, from single frames to the chain's full 4096,
        // because the result must not depend on how the input is cut.
        for (std::uint32_t block : {1u, 256u, 4096u}) {
            // A new chain for each size, as a plug-in that has run keeps echoes that would leak
            // into the next comparison.
            auto chain = MakeChain(1, 1, 4096);
            CAUPlugIn* plugIn = LoadInto(*chain, 1, c.uri);
            ASSERT_NE(plugIn, nullptr);
            // Set before the first block, so the whole output is made with the same value as the
            // reference.
            SetControl(*plugIn, c.symbol, c.value);
            const Audio out = RunChain(*chain, in, block);
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_EQ(out.channels[ch], expected.channels[ch]) << c.uri << " block " << block;
        }
    }
}

TEST_F(LV2Slots, SlotProjectDataRoundTrips)
{
    auto chain = MakeChain(1);
    CAUPlugIn* delay = LoadInto(*chain, 1, kDelay);
    ASSERT_NE(delay, nullptr);
    // Two controls are changed so that a plug-in merely loaded with its defaults would not match.
    SetControl(*delay, "l_delay", 0.3f);
    SetControl(*delay, "feedback", 0.6f);
    MemoryStream stream;
    // Only the slot writes its record here, without the chain around it; the mixed chain below
    // covers the whole path.
    ASSERT_EQ(chain->GetEffectControl(1)->WriteProjectData(&stream, nullptr), 0);

    auto fresh = MakeChain(1);
    // A second stream made from the bytes starts at the beginning, so no rewind is needed.
    MemoryStream reader(stream.Bytes());
    ASSERT_EQ(fresh->GetEffectControl(1)->ReadProjectData(&reader, nullptr), 0);
    auto* loaded = dynamic_cast<CAUPlugIn*>(fresh->GetEffectControl(1)->GetAudioEffect());
    ASSERT_NE(loaded, nullptr);
    // Every parameter is compared, the untouched ones too, so a value stored under the wrong index
    // would show.
    for (std::uint32_t i = 0; i < delay->GetNumOfParameters(); ++i)
        EXPECT_EQ(loaded->GetAUParameterValue(i), delay->GetAUParameterValue(i)) << i;
    EXPECT_EQ(Run(*fresh, 6), Run(*chain, 6));
}

TEST_F(LV2Slots, ChainOfBuiltInVSTAndLV2EffectsRoundTrips)
{
    auto chain = MakeChain(3);
    // Each of the three kinds stores its effect's data in its own way, so a record that is read
    // too short or too long spoils the one after it. The LV2 delay comes last and would suffer
    // first.
    ASSERT_EQ(ChainTest::Load(*chain, 1, CAudioEffectControl::kKindBuiltIn, CBuiltInEffectTable::kID7BandsEQ), 0);
    ASSERT_EQ(ChainTest::Load(*chain, 2, CAudioEffectControl::kKindVSTEffect, 0), 0);
    CAUPlugIn* delay = LoadInto(*chain, 3, kDelay);
    ASSERT_NE(delay, nullptr);
    SetControl(*delay, "r_delay", 0.15f);
    // Checked before writing, since a slot that failed to load would be stored empty and could
    // match another empty one.
    for (std::uint32_t p = 1; p <= 3; ++p)
        ASSERT_TRUE(chain->GetEffectControl(p)->IsAudioEffectLoaded()) << p;

    MemoryStream stream;
    ASSERT_EQ(chain->WriteProjectData(&stream, nullptr), 0);
    auto fresh = MakeChain(3);
    MemoryStream reader(stream.Bytes());
    ASSERT_EQ(fresh->ReadProjectData(&reader, nullptr), 0);
    for (std::uint32_t p = 1; p <= 3; ++p) {
        ASSERT_TRUE(fresh->GetEffectControl(p)->IsAudioEffectLoaded()) << p;
        EXPECT_EQ(fresh->GetEffectControl(p)->GetAudioEffectType(), chain->GetEffectControl(p)->GetAudioEffectType());
    }
    auto* loaded = dynamic_cast<CAUPlugIn*>(fresh->GetEffectControl(3)->GetAudioEffect());
    ASSERT_NE(loaded, nullptr);
    // Parameter 1 is the right delay set above, so the value has come through the chain's record
    // and not from the plug-in's defaults.
    EXPECT_EQ(loaded->GetAUParameterValue(1), 0.15f);
    // Run last, after the checks on kinds and values, so that a difference in sound points to
    // state those checks do not cover.
    EXPECT_EQ(Run(*fresh, 6), Run(*chain, 6));
}

} // namespace
