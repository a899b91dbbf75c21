/*
 * Pulls audio from a mix into two caller buffers and checks the samples, the frame count and the
 * status. Generators of constant value join one of two lists, so each expected sample is plain
 * arithmetic. List 0 passes through the insert chain, while the aux list, 1, is added after it.
 * Other tests cover switching off, muting, solo, detaching and the stored project data.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AudioEngineStatus.h"
#include "CAudioInsertChain.h"
#include "CAudioManager.h"
#include "CTransportUser.h"
#include "EngineTestDoubles.h"

namespace {

// Two caller buffers of a fixed length, pre-filled.
struct Buffers {
    explicit Buffers(std::uint32_t inFrames, float inFill = 0.0f) : left(inFrames, inFill), right(inFrames, inFill) {}
    // Rebuilds the table on each call, so the pointers fit the vectors as they are now.
    float** Get()
    {
        table[0] = left.data();
        table[1] = right.data();
        return table;
    }
    std::vector<float> left;
    std::vector<float> right;
    float* table[2] = {};
};

// A generator that joins a mix as it is built, in list 0 unless told otherwise. Tests declare it
// after the mix, so it is destroyed first.
struct Attached {
    Attached(CAudioManager* inMix, float inValue, std::uint8_t inAux = 0) : generator(inValue)
    {
        generator.SetAudioManager(inMix, inAux);
    }
    ConstantGenerator generator;
};

// Pulls at 44100 with stereo and adding as the defaults. Passing 0 for inAdd makes the mix
// overwrite the buffers instead.
OSStatus Pull(CAudioManager* inMix, Buffers& ioBuffers, std::uint32_t inFrames, std::uint32_t* outProduced,
              std::uint16_t inChannels = 2, std::uint8_t inAdd = 1)
{
    return inMix->FillAudioBuffers(0, ioBuffers.Get(), inChannels, inFrames, outProduced, inAdd, 44100.0f);
}

TEST(Mixer, SumsItsGeneratorsAndAddsToTheCaller)
{
    MixHolder mix;
    Attached a(mix.mix, 0.5f);
    Attached b(mix.mix, -0.125f);
    Buffers out(64, 1.0f);
    std::uint32_t produced = 0;
    ASSERT_EQ(Pull(mix.mix, out, 64, &produced), 0);
    EXPECT_EQ(produced, 64u);
    // The caller's 1.0 is kept and the sum added: 1.0 + 0.5 - 0.125 = 1.375. The overwriting pull
    // further down drops the earlier content and leaves 0.375.
    EXPECT_FLOAT_EQ(out.left[63], 1.375f);
    EXPECT_FLOAT_EQ(out.right[0], 1.375f);
    EXPECT_EQ(mix->GetRenderPosition(), 64u);
    EXPECT_EQ(mix->GetNumOfReferences(), 3); // the holder and the two generators

    ASSERT_EQ(Pull(mix.mix, out, 64, &produced, 2, 0), 0); // overwrite
    EXPECT_FLOAT_EQ(out.left[10], 0.375f);
}

TEST(Mixer, ARequestLargerThanTheCapacityIsShortened)
{
    MixHolder mix(8192);
    Attached a(mix.mix, 0.5f, 0);
    Buffers out(10000);
    std::uint32_t produced = 0;
    ASSERT_EQ(Pull(mix.mix, out, 10000, &produced), 0);
    EXPECT_EQ(produced, 8192u);
    // The first frame past the capacity of 8192. It keeps its initial zero, so nothing was written
    // beyond the reported count.
    EXPECT_EQ(out.left[8192], 0.0f);
}

TEST(Mixer, RefusedPullsLeaveTheCallerUntouched)
{
    MixHolder mix(256);
    Attached a(mix.mix, 0.5f);
    Buffers out(256, 2.0f);
    // Starts at 99 to show that a refused pull sets the count to 0 instead of leaving it.
    std::uint32_t produced = 99;
    EXPECT_EQ(Pull(mix.mix, out, 0, &produced), kStatusZeroFramesRequested);
    EXPECT_EQ(produced, 0u);
    mix->Lock();
    EXPECT_EQ(Pull(mix.mix, out, 256, &produced), kStatusLocked);
    mix->Unlock();
    auto* uninitialised = new CAudioManager;
    EXPECT_EQ(Pull(uninitialised, out, 256, &produced), kStatusBuffersNotReady);
    // The mix is reference counted, so it is given up through Release and not with delete.
    uninitialised->Release(nullptr);
    std::uint32_t off = 0;
    mix->DoCommand(kAGCmdTurnOn, &off);
    // Being switched off is no error: the pull returns 0 with no frames. The check of the 2.0 that
    // follows covers all the pulls above, as they share one buffer.
    EXPECT_EQ(Pull(mix.mix, out, 256, &produced), 0);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(out.left[0], 2.0f);
    // The mix is still off here, so the null table is refused ahead of the quiet return for that
    // state.
    EXPECT_EQ(mix->FillAudioBuffers(0, nullptr, 2, 16, &produced, 1, 44100.0f), ToShortStatus(kErrNilPointer));
}

TEST(Mixer, MutedMixReportsFramesButLeavesTheCallerAndClearsItsMeters)
{
    MixHolder mix(256);
    Attached a(mix.mix, 0.5f);
    std::uint32_t mute = 1;
    mix->DoCommand(kAMCmdMute, &mute);
    Buffers out(256);
    std::uint32_t produced = 0;
    ASSERT_EQ(Pull(mix.mix, out, 256, &produced), 0);
    // Unlike a mix that is off, a muted one reports the full count, though it writes nothing.
    EXPECT_EQ(produced, 256u);
    EXPECT_EQ(out.left[0], 0.0f);
    // The published levels are read after a poll.
    mix->DoTimePoll(nullptr);
    EXPECT_EQ(mix->GetPublishedVMeterLevels().peakLeft, 0.0f);
}

TEST(Mixer, SoloOfTheAuxListSilencesTheGeneratorList)
{
    MixHolder mix(256);
    Attached main(mix.mix, 0.5f, 0);
    Attached preview(mix.mix, 0.25f, 1);
    std::uint32_t solo = 1;
    mix->DoCommand(kAMCmdSoloAuxList, &solo);
    Buffers out(256);
    std::uint32_t produced = 0;
    ASSERT_EQ(Pull(mix.mix, out, 256, &produced), 0);
    // Solo leaves the other list out of the rendering altogether; its generator is not even
    // called.
    EXPECT_EQ(main.generator.mCalls, 0);
    EXPECT_FLOAT_EQ(out.left[5], 0.25f);
}

TEST(Mixer, LockedGeneratorIsSkippedAndTheLargestCountWins)
{
    MixHolder mix(256);
    Attached a(mix.mix, 0.5f);
    Attached b(mix.mix, 0.25f);
    b.generator.Lock();
    Buffers out(256);
    std::uint32_t produced = 0;
    ASSERT_EQ(Pull(mix.mix, out, 100, &produced), 0);
    // The locked generator contributes neither samples nor frames, so the count is that of the one
    // that ran.
    EXPECT_EQ(produced, 100u);
    EXPECT_EQ(b.generator.mCalls, 0);
    EXPECT_FLOAT_EQ(out.left[0], 0.5f);
    b.generator.Unlock();
}

TEST(Mixer, GainsAndMonoApplyAfterTheSum)
{
    // One row per combination of gain, mono and channel count. In the mono row the right side is
    // 0, so both outputs become (1.0 + 0) / 2 = 0.5. With a single channel there is nothing to
    // fold: the left keeps 1.0 and the right buffer, which is not pulled, stays 0.
    struct Case {
        const char* name;
        float leftGain;
        std::uint32_t mono;
        std::uint16_t channels;
        float leftValue; // generator value on both channels; the right one is 0 for mono cases
        float expectLeft;
        float expectRight;
    };
    const Case cases[] = {
        {"unity gains touch nothing", 1.0f, 0, 2, 0.5f, 0.5f, 0.5f},
        {"left gain only touches the left", 0.0f, 0, 2, 0.5f, 0.0f, 0.5f},
        {"mono folds both sides", 1.0f, 1, 2, 1.0f, 0.5f, 0.5f},
        {"mono with one channel does nothing", 1.0f, 1, 1, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        MixHolder mix(64);
        Attached left(mix.mix, c.leftValue);
        if (c.mono != 0) {
            // A generator that cancels the right side: L = value, R = 0.
            CAudioGenerator::SetGainMsg zero{0.0f};
            left.generator.DoSetChannelGain(&zero, 1);
        }
        CAudioGenerator::SetGainMsg gain{c.leftGain};
        mix->DoSetChannelGain(&gain, 0);
        // The table is const while the command takes a plain pointer, so the command must only
        // read the value.
        mix->DoCommand(kAMCmdSetMono, const_cast<std::uint32_t*>(&c.mono));
        Buffers out(64);
        // Each cycle overwrites the buffers; if they were added to, forty cycles would pile up and
        // hide the settled level. The last frame is the one compared.
        std::uint32_t produced = 0;
        // Run long enough for the gain stages' smoothing to settle.
        for (int cycle = 0; cycle < 40; ++cycle)
            ASSERT_EQ(Pull(mix.mix, out, 64, &produced, c.channels, 0), 0);
        EXPECT_NEAR(out.left[63], c.expectLeft, 1e-6f) << c.name;
        EXPECT_NEAR(out.right[63], c.expectRight, 1e-6f) << c.name;
    }
}

TEST(Mixer, DetachingAnAbsentGeneratorFails)
{
    MixHolder mix(64);
    ConstantGenerator g(0.0f);
    EXPECT_EQ(mix->DetachAudioGenerator(&g, 0), kStatusDetachFromEmptyList);
    ASSERT_EQ(g.SetAudioManager(mix.mix, 0), 0);
    // Detaches through the mix and not through the generator, so the generator is not told and
    // keeps its own idea of being attached.
    EXPECT_EQ(mix->DetachAudioGenerator(&g, 0), 0);
    // Fills list 0 so that the next failure is "not in list" and no longer "empty list". The aux
    // list is still empty, which shows that the lists are searched separately.
    Attached other(mix.mix, 0.0f);
    EXPECT_EQ(mix->DetachAudioGenerator(&g, 0), kStatusDetachNotInList);
    EXPECT_EQ(mix->DetachAudioGenerator(&other.generator, 1), kStatusDetachFromEmptyList);
    // g still believes it is attached; leaving again reports the failed detach.
    EXPECT_EQ(g.SetAudioManager(nullptr, 0), kStatusDetachNotInList);
}

// Counts the stops and passes them on, so the player still behaves as its base class does.
class StopCountingPlayer : public CTransportUser {
public:
    OSStatus DoStop(std::uint8_t inReturn) override
    {
        ++stops;
        return CTransportUser::DoStop(inReturn);
    }
    int stops = 0;
};

TEST(Mixer, SwitchingOffStopsThePlayersOfTheGeneratorListOnly)
{
    MixHolder mix(64);
    StopCountingPlayer inMain;
    StopCountingPlayer inAux;
    inMain.SetAudioManager(mix.mix, 0);
    inAux.SetAudioManager(mix.mix, 1);
    std::uint32_t off = 0;
    // Turning the mix off must stop the player in list 0 once and leave the one in the aux list
    // alone.
    mix->DoCommand(kAGCmdTurnOn, &off);
    EXPECT_EQ(inMain.stops, 1);
    EXPECT_EQ(inAux.stops, 0);
    inMain.SetAudioManager(nullptr, 0);
    inAux.SetAudioManager(nullptr, 0);
}

// A chain that doubles what it is given, to show where the inserts sit.
class DoublingChain : public CAudioInsertChain {
public:
    std::uint32_t GetNumOfEffectSlots() const override { return 1; }
    OSStatus DoCommand(std::int32_t, void*) override { return 0; }
    OSStatus ReadProjectData(CXStream*, std::uint32_t*) override { return 0; }
    OSStatus WriteProjectData(CXStream*, std::uint32_t*) override { return 0; }
    bool WillProcessAudioBuffers() override { return true; }
    // Must report the frames it produced as well as fill the output. It doubles each sample and
    // leaves the input unchanged when the two buffers are separate.
    OSStatus ProcessAudioBuffersASync(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                      std::uint32_t inFrames, std::uint32_t, std::uint32_t* ioProduced, std::uint8_t,
                                      float) override
    {
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t n = 0; n < inFrames; ++n)
                outOutput[c][n] = 2.0f * inInput[c][n];
        *ioProduced = inFrames;
        return 0;
    }
};

TEST(Mixer, InsertsProcessTheGeneratorListAndTheAuxListBypassesThem)
{
    // Set before the mix is built, as the mix gets its chain from this factory. The inner block
    // ends the life of the mix before the previous factory is put back.
    const auto previous = CAudioInsertChain::SetFactory([](std::uint32_t, std::uint32_t) -> CAudioInsertChain* {
        return new DoublingChain;
    });
    {
        MixHolder mix(64);
        EXPECT_EQ(mix->GetNumOfInsertEffects(), 1u);
        Attached main(mix.mix, 0.25f, 0);
        Attached aux(mix.mix, 0.125f, 1);
        Buffers out(64);
        std::uint32_t produced = 0;
        ASSERT_EQ(Pull(mix.mix, out, 64, &produced), 0);
        // Only list 0 is doubled: 2 * 0.25 + 0.125 = 0.625. Had the aux list gone through the
        // inserts too, the result would be 0.75.
        EXPECT_FLOAT_EQ(out.left[0], 0.625f);
    }
    CAudioInsertChain::SetFactory(previous);
}

TEST(Mixer, ProjectDataKeepsMonoAndChecksItsVersion)
{
    MixHolder source(64);
    std::uint32_t mono = 1;
    source->DoCommand(kAMCmdSetMono, &mono);
    MemoryStream stream;
    ASSERT_EQ(source->WriteProjectData(&stream, nullptr), 0);

    MixHolder target(64);
    stream.Rewind();
    ASSERT_EQ(target->ReadProjectData(&stream, nullptr), 0);
    EXPECT_TRUE(target->IsMonoModeON());

    // Same record with another mix version: the generator part is applied,
    // then the version is refused.
    std::vector<unsigned char>& bytes = stream.Bytes();
    // The mix's own part closes the record with 8 bytes: a float version and the mono flag.
    // Everything before it is the generator part, which is copied unchanged.
    const std::size_t versionAt = bytes.size() - 8;
    MemoryStream other;
    std::int64_t count = static_cast<std::int64_t>(versionAt);
    other.PutBytes(bytes.data(), count);
    other << 1.2f << 0u;
    other.Rewind();
    MixHolder third(64);
    std::uint32_t off = 0;
    // Off before the read, so finding it on afterwards proves that the generator part was applied.
    // A refused version therefore does not undo what was read before it.
    third->DoCommand(kAGCmdTurnOn, &off);
    EXPECT_EQ(third->ReadProjectData(&other, nullptr), kStatusProjectVersionUnreadable);
    EXPECT_TRUE(third->IsAudioGeneratorOn());
    EXPECT_FALSE(third->IsMonoModeON());
}

} // namespace
