// One effect slot: its processing cases, its stored record in the older
// layouts, and a damaged record that leaves the slot as it was.

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include "ChainTestSupport.h"
#include "EngineTestDoubles.h"
#include "SanitizedBuild.h"

namespace {

// The count only grows and covers the calling thread alone, so a caller takes it before and after
// the work and subtracts; other threads' faults do not disturb the result.
long ThreadMinorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The fixture holds one slot set up for blocks of up to 8192 frames and a Process helper that
// gives it fresh buffers. A test brings the slot into a state by commands or by reading a record,
// then looks at the output or at the effect. mNested is left uninitialized for the one test that
// needs a slot with its own chain.
class EffectSlot : public ChainTest {
protected:
    EffectSlot()
    {
        EXPECT_EQ(mSlot.Initialize(0, 8192), 0);
    }
    OSStatus Process(std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                     std::uint8_t inAdd = 0)
    {
        // Input is 0.25 and output starts at 1.0, so a single sample tells what happened: 1.0
        // untouched, 0.25 copied, 1.25 added, 0.5 doubled. Five channels are always allocated,
        // whatever number is passed on.
        mIn.assign(5, std::vector<float>(inFrames, 0.25f));
        mOut.assign(5, std::vector<float>(inFrames, 1.0f));
        float* in[5];
        float* out[5];
        for (int c = 0; c < 5; ++c) {
            in[c] = mIn[static_cast<std::size_t>(c)].data();
            out[c] = mOut[static_cast<std::size_t>(c)].data();
        }
        return mSlot.ProcessAudioBuffersSync(0, in, out, inChannels, inFrames, inFrames, outProduced, inAdd,
                                            44100.0f);
    }

    CAudioEffectControl mSlot;
    CAudioEffectControl mNested;
    std::vector<std::vector<float>> mIn;
    std::vector<std::vector<float>> mOut;
};

TEST_F(EffectSlot, ProcessingCases)
{
    // Starts at a value the slot would not report, so the 0 below must have been written by the
    // slot.
    std::uint32_t produced = 99;
    // Off: nothing reported, output untouched.
    EXPECT_EQ(Process(2, 256, &produced), 0);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(mOut[0][0], 1.0f);

    std::uint32_t on = 1;
    mSlot.DoCommand(kAGCmdTurnOn, &on);
    // Empty and on: copies, or adds with the add flag.
    EXPECT_EQ(Process(2, 256, &produced), 0);
    EXPECT_EQ(produced, 256u);
    EXPECT_EQ(mOut[1][255], 0.25f);
    EXPECT_EQ(Process(2, 256, &produced, 1), 0);
    EXPECT_EQ(mOut[1][255], 1.25f);
    // Five channels in: two processed.
    EXPECT_EQ(Process(5, 64, &produced), 0);
    // Channel 1 is copied while channel 2 keeps its 1.0, which shows that the surplus channels are
    // ignored and not cleared.
    EXPECT_EQ(mOut[1][0], 0.25f);
    EXPECT_EQ(mOut[2][0], 1.0f);
}

// The buffers of a slot, and of the chain a slot's effect runs in, take no
// memory while nothing uses them; they are written when an effect comes (a
// chain of its own: when it is made), so that the first cycle on the audio
// thread takes no page fault, which could wait for the address space's lock.
TEST_F(EffectSlot, TheFirstCycleOfANewEffectTakesNoPageFault)
{
    constexpr std::uint32_t kFrames = 8192;
    // The preparation is a function so that each case is built inside the loop, just before it is
    // measured. It returns a reference, so what it builds must live on outside it.
    struct Case {
        const char* what;
        std::function<CAudioIOProcessor&()> prepare;
    };
    // The slot switched on with the doubling effect in it.
    const auto doubling = [](CAudioEffectControl& ioSlot) -> CAudioIOProcessor& {
        std::uint32_t on = 1;
        ioSlot.DoCommand(kAGCmdTurnOn, &on);
        CAudioEffectControl::NewEffectMsg message{1, kDoubleID};
        EXPECT_EQ(ioSlot.DoCommand(kSlotCmdNewEffect, &message), 0);
        return ioSlot;
    };
    // Declared outside the case that fills it, because that case returns a reference to the chain
    // and the loop uses it afterwards.
    std::unique_ptr<CAudioSendsMgr> chain;
    const Case cases[] = {
        {"a slot", [&]() -> CAudioIOProcessor& { return doubling(mSlot); }},
        {"a slot whose own chain holds an effect",
         [&]() -> CAudioIOProcessor& {
             // Initialized with 2, the slot has a chain of its own; the 0 used for mSlot is the
             // plain case.
             EXPECT_EQ(mNested.Initialize(2, kFrames), 0);
             auto* inner = dynamic_cast<CAudioSendsMgr*>(mNested.GetAudioSendsManager());
             EXPECT_NE(inner, nullptr);
             if (inner != nullptr) {
                 // The inner effect passes the signal on, so the slot's output is still just
                 // doubled and all cases can share one expected value.
                 EXPECT_EQ(Load(*inner, 1, 1, kPassID), 0);
             }
             return doubling(mNested);
         }},
        {"a chain of its own",
         [&chain]() -> CAudioIOProcessor& {
             chain = MakeChain(2, 1, kFrames);
             // The effect sits in the second slot behind an empty one, so the signal has to travel
             // through the chain to reach it.
             EXPECT_EQ(Load(*chain, 2, 1, kDoubleID), 0);
             return *chain;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filling the vectors writes to their pages now, so the test's own buffers cause no faults
        // in the measured call.
        std::vector<float> left(kFrames, 0.25f), right(kFrames, 0.25f), outLeft(kFrames, 1.0f),
            outRight(kFrames, 1.0f);
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        CAudioIOProcessor& processor = c.prepare();
        std::uint32_t produced = 0;
        // Taken after the preparation, whose faults are allowed; only the processing call lies
        // between the two counts.
        const long before = ThreadMinorFaults();
        ASSERT_EQ(processor.ProcessAudioBuffersSync(0, in, out, 2, kFrames, kFrames, &produced, 0, 44100.0f), 0);
        const long faults = ThreadMinorFaults() - before;
#ifndef VELMORA_SANITIZED // a sanitizer's own memory comes as it is touched
        EXPECT_EQ(faults, 0);
#endif
        (void)faults;
        EXPECT_EQ(produced, kFrames);
        // The last sample of the second channel is 0.25 * 2, so the effect really worked through
        // the whole block in that first cycle.
        EXPECT_EQ(outRight[kFrames - 1], 0.5f);
    }
}

TEST_F(EffectSlot, LongBlocksAreCutAndZeroFramesRefused)
{
    // No command to switch on is sent here: giving the slot an effect also turns it on.
    CAudioEffectControl::NewEffectMsg message{1, kDoubleID};
    ASSERT_EQ(mSlot.DoCommand(kSlotCmdNewEffect, &message), 0);
    std::uint32_t produced = 0;
    EXPECT_EQ(Process(2, 10000, &produced), 0);
    // Of the 10000 frames only the slot's 8192 are processed. Index 8191 is the last one doubled,
    // and 8192 still holds the 1.0 it started with.
    EXPECT_EQ(produced, 8192u);
    EXPECT_EQ(mOut[0][8191], 0.5f);
    EXPECT_EQ(mOut[0][8192], 1.0f);
    EXPECT_EQ(Process(2, 0, &produced), -9380);
    mSlot.Lock();
    // A locked slot refuses even a valid block, with a status of its own that differs from the one
    // for zero frames.
    EXPECT_EQ(Process(2, 16, &produced), 3290);
    mSlot.Unlock();
}

TEST_F(EffectSlot, PreEffectGainsAnswer2399WhenUnchanged)
{
    CAudioGenerator::SetGainMsg gain{0.0f};
    // The gain starts at 0.0, so setting 0.0 changes nothing and the command says so.
    EXPECT_EQ(mSlot.DoCommand(kSlotCmdSetPreGainLeft, &gain), 2399);
    gain.gain = 0.7f;
    // The right gain takes 0.7 once and reports no change the second time. A missing message has a
    // different answer, 2397, so callers can tell the two apart.
    EXPECT_EQ(mSlot.DoCommand(kSlotCmdSetPreGainRight, &gain), 0);
    EXPECT_EQ(mSlot.DoCommand(kSlotCmdSetPreGainRight, &gain), 2399);
    EXPECT_EQ(mSlot.DoCommand(kSlotCmdSetPreGainLeft, nullptr), 2397);
}

TEST_F(EffectSlot, OlderAndEmptyRecordsRead)
{
    // The processor's part as an empty slot writes it, up to its own code.
    MemoryStream empty;
    ASSERT_EQ(mSlot.WriteProjectData(&empty, nullptr), 0);
    const std::vector<unsigned char> emptyBytes = empty.Bytes();
    // An empty slot's record ends after the kind: 4 + 4 + 4 + 4 + 4 + 4 bytes of its own.
    std::size_t own = 0;
    // The generator's and processor's parts carry 'aeCt' as well, so the search starts 24 bytes
    // from the end, where only the slot's own part lies.
    for (std::size_t i = emptyBytes.size() - 24; i + 4 <= emptyBytes.size(); ++i)
        if (std::memcmp(&emptyBytes[i], "aeCt", 4) == 0)
            own = i;
    ASSERT_EQ(own, emptyBytes.size() - 24);

    // Version 1.1: kind and ID, no window fields, no on flag.
    MemoryStream old;
    old.WriteBlock(emptyBytes.data(), static_cast<std::int64_t>(own));
    // After the code and version come the two gains, the meter setting, the kind and the ID. The
    // effect's own data must follow directly, as this layout has nothing in between.
    old << static_cast<int>(TypeCode("aeCt")) << 1.1f << 0.0f << 0.0f << 1 << 1 << kTripleID;
    ScaleEffect effect(3.0f);
    ASSERT_EQ(effect.WriteProjectData(&old, nullptr), 0);
    const std::int64_t total = old.GetLength();
    old.Rewind();
    std::uint32_t length = 0;
    ASSERT_EQ(mSlot.ReadProjectData(&old, &length), 0);
    // The reported length has to equal all that was written; a reader expecting the later window
    // fields would take more or fail.
    EXPECT_EQ(static_cast<std::int64_t>(length), total);
    EXPECT_EQ(mSlot.GetAudioEffectType(), 1);
    EXPECT_EQ(mSlot.GetAudioEffectID(), kTripleID);
    // The slot was off until now and the record has no on flag, so an old record with an effect
    // must switch the slot on by itself.
    EXPECT_TRUE(mSlot.IsAudioGeneratorOn());

    // Kind 0 ends the record after the kind and empties the slot.
    empty.Rewind();
    ASSERT_EQ(mSlot.ReadProjectData(&empty, &length), 0);
    EXPECT_EQ(length, emptyBytes.size());
    EXPECT_FALSE(mSlot.IsAudioEffectLoaded());
}

TEST_F(EffectSlot, ADamagedRecordLeavesTheSlotAsItWas)
{
    CAudioEffectControl source;
    ASSERT_EQ(source.Initialize(0, 512), 0);
    // The damaged effect is of another sort than the one in the slot, so a half-done read could
    // not go unnoticed.
    CAudioEffectControl::NewEffectMsg message{1, CBuiltInEffectTable::kIDDelayWFbk};
    ASSERT_EQ(source.DoCommand(kSlotCmdNewEffect, &message), 0);
    MemoryStream written;
    ASSERT_EQ(source.WriteProjectData(&written, nullptr), 0);

    message = {1, kDoubleID};
    ASSERT_EQ(mSlot.DoCommand(kSlotCmdNewEffect, &message), 0);
    CAudioEffect* effect = mSlot.GetAudioEffect();
    // Three depths: 10 bytes end inside the generator's part, half the size ends further in, and 3
    // bytes short of the end cuts into the on flag, when everything else has been read.
    for (std::size_t cut : {std::size_t{10}, written.Bytes().size() / 2, written.Bytes().size() - 3}) {
        MemoryStream damaged;
        damaged.WriteBlock(written.Bytes().data(), static_cast<std::int64_t>(cut));
        damaged.Rewind();
        EXPECT_NE(mSlot.ReadProjectData(&damaged, nullptr), 0) << cut;
        EXPECT_EQ(mSlot.GetAudioEffect(), effect) << cut;
        EXPECT_EQ(mSlot.GetAudioEffectID(), kDoubleID);
        EXPECT_TRUE(mSlot.IsAudioGeneratorOn());
    }
    // The uncut record loads into the same slot, so the failures above came from the cuts, and
    // they left the slot able to read.
    written.Rewind();
    ASSERT_EQ(mSlot.ReadProjectData(&written, nullptr), 0);
    EXPECT_EQ(mSlot.GetAudioEffectID(), CBuiltInEffectTable::kIDDelayWFbk);
}

} // namespace

#include "CEfxChorus.h"
#include "CFile.h"
#include "CVelmoEffect.h"
#include "FileSystem.h"
#include "UserFolders.h"

namespace {

TEST_F(EffectSlot, ANewBuiltInEffectStartsWithItsDefaultBank)
{
    CVelmoEffect::ResetVelmoEffectFolderFSRef();
    const std::string folder = FileSystem::Join(
        FileSystem::Join(UserFolders::GetDataRoot(), UserFolders::kApplicationName), UserFolders::kEffectBanksFolderName);
    const std::string bankPath = FileSystem::Join(folder, "Chorus.bnk");
    // A bank left over from before would already change the first effect, and the plain value
    // taken from it would be wrong.
    FileSystem::Delete(bankPath);
    CAudioEffectControl::NewEffectMsg chorus{1, CBuiltInEffectTable::kIDChorus};
    ASSERT_EQ(mSlot.DoCommand(kSlotCmdNewEffect, &chorus), 0);
    CAudioEffect* source = mSlot.GetAudioEffect();
    const float plain = source->GetParameterValue(0);
    // Each program gets its own value: if the plain delay were 10, program 0 would hold 13 and
    // program 1 would hold 14. The final check can therefore tell which program a new effect
    // starts on.
    for (std::uint32_t p = 0; p < source->GetNumOfPrograms(); ++p) {
        source->DoCommand(kEffCmdSetCurrentProgram, &p);
        float delay = plain + 3.0f + static_cast<float>(p);
        source->DoCommand(kEfxDelayCmdSetDelayTime, &delay);
    }
    // Back to program 0 before saving, as the loop left the last program selected.
    std::uint32_t first = 0;
    source->DoCommand(kEffCmdSetCurrentProgram, &first);
    ASSERT_EQ(FileSystem::CreateFile(bankPath, nullptr, false), 0);
    {
        // The block closes and destroys the file object before the next effect is made, which has
        // to open the same file.
        CFile bank(FSRef{bankPath});
        ASSERT_EQ(bank.OpenDataFork(3), 0);
        ASSERT_EQ(source->DoSaveBank(&bank), 0);
        bank.CloseDataFork();
    }

    CAudioEffectControl other;
    ASSERT_EQ(other.Initialize(0, 512), 0);
    // The same command as for the first effect; only the bank now on disk makes the difference.
    ASSERT_EQ(other.DoCommand(kSlotCmdNewEffect, &chorus), 0);
    EXPECT_FLOAT_EQ(other.GetAudioEffect()->GetParameterValue(0), plain + 3.0f);
    // Left in place, the bank would alter the chorus in every later test that makes one.
    FileSystem::Delete(bankPath);
}

} // namespace
