// The table of built-in effects: each built-in ID makes its effect,
// initialised for the rate; IDs without an effect fail like unknown IDs.
#include <gtest/gtest.h>

#include <string>

#include "BuiltInTestSupport.h"
#include "CVelmoEffect.h"

// Calls the table's Create with IDs on both sides of what it knows. Refused IDs must give an error
// status and a null effect; accepted ones go through MakeBuiltIn, are asked to describe
// themselves, then process a short sine.
TEST(BuiltInEffectTable, IDsWithoutAnEffectFailAndCreateNothing)
{
    for (std::int32_t id : {-1, 0, 10, 21, 36, 39, 1000}) {
        // Starts as a non-null address that is never dereferenced, so the null check below passes
        // only if Create itself clears the output on failure.
        CAudioEffect* effect = reinterpret_cast<CAudioEffect*>(&id);
        EXPECT_EQ(CBuiltInEffectTable::Create(id, 44100, &effect), kStatusUnknownBuiltInEffect) << id;
        EXPECT_EQ(effect, nullptr) << id;
        EXPECT_FALSE(CBuiltInEffectTable::IsRegistered(id)) << id;
    }
    EXPECT_EQ(CBuiltInEffectTable::Create(7, 44100, nullptr), kStatusNilPointer);
}

TEST(BuiltInEffectTable, EachIDMakesItsEffectReadyToProcess)
{
    struct Case {
        std::int32_t id;
        const char* name;
        OSType uniqueID;
        std::uint32_t parameters;
    };
    // The unique ID alone does not tell effects apart: 17 and 18 share one, as do 11 and 14. Name
    // and parameter count complete the check.
    const Case cases[] = {
        {7, "7 Bands Graphic EQ", TypeCode("e7EQ"), 18}, {9, "Chorus", TypeCode("efxC"), 6},
        {16, "Stereoizer", TypeCode("eStz"), 4},         {17, "Delay", TypeCode("eDFx"), 6},
        {18, "DualDelay", TypeCode("eDFx"), 12},         {19, "MultiTap Delay", TypeCode("eMtD"), 26},
        {11, "ResLowPass Filter", TypeCode("lpf1"), 6},  {14, "ResBandPass2 Filter", TypeCode("lpf1"), 6},
        {6, "Parametric FilterBank", TypeCode("prEQ"), 14},
        {8, "Reverb 1", TypeCode("eFDR"), 6},           {20, "Reverb 2", TypeCode("epAR"), 6},
    };
    for (const Case& c : cases) {
        auto effect = MakeBuiltIn<CVelmoEffect>(c.id, 48000);
        ASSERT_NE(effect, nullptr) << c.id;
        Str255 name = {0};
        effect->GetEffectName(name);
        // A Str255 keeps its length in byte 0 and its characters from byte 1, with no reliance on
        // a terminator.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), c.name);
        EXPECT_EQ(effect->GetEffUniqueID(), c.uniqueID) << c.id;
        EXPECT_EQ(effect->GetNumOfParameters(), c.parameters) << c.id;
        EXPECT_EQ(effect->GetNumOfPrograms(), 16u) << c.id;
        EXPECT_EQ(effect->GetFrameCapacity(), 8192u) << c.id;
        EXPECT_EQ(effect->GetSampleRate(), 48000.0f) << c.id;
        Stereo input = Sine(440.0, 48000.0, 1024);
        Stereo output;
        // 1024 frames in blocks of 256 make four calls, and the helper also expects each to
        // produce its full block.
        EXPECT_EQ(ProcessInBlocks(*effect, input, output, 2, 256, 48000.0f), 0) << c.id;
    }
}
