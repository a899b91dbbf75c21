/*
 * Checks a CAudioGenerator through its commands, level meters, project data and undoable gain
 * moves. The meter tests feed sample buffers with SetLastVMeterLevels, publish them with
 * DoTimePoll and then look at the messages an attached RecordingView has received. The project
 * tests write a record to a memory stream, rewind it and read it into a generator, while a fake
 * document manager supplies the buses. The gain move tests use an undo manager double that counts
 * what is prepared, added and disposed of.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AudioEngineStatus.h"
#include "CAudioGenerator.h"
#include "CUndoRedoManagerBase.h"
#include "EngineTestDoubles.h"
#include "LException.h"

namespace {

class GeneratorTest : public ::testing::Test {
protected:
    GeneratorTest() { view.SetManager(&generator); }
    ~GeneratorTest() override
    {
        // The view is destroyed before the generator, so it is detached while both still exist.
        view.SetManager(nullptr);
        // The detection code belongs to the class and not to one generator, so a test that changes
        // it would affect all later ones.
        CAudioGenerator::SetVMPeakDetectionCodeID(1);
    }

    // Plays one audio cycle. Without right samples a single channel is passed. The frame count
    // comes from the left side, so a right side that is given must be at least as long.
    void Meter(std::vector<float> inLeft, std::vector<float> inRight = {})
    {
        float* buffers[2] = {inLeft.data(), inRight.empty() ? nullptr : inRight.data()};
        generator.SetLastVMeterLevels(buffers, inRight.empty() ? 1 : 2, static_cast<std::uint32_t>(inLeft.size()));
    }

    CAudioGenerator generator;
    RecordingView view;
};

TEST_F(GeneratorTest, ChannelGainCommandsTellTheViewsOnlyOfChanges)
{
    CAudioGenerator::SetGainMsg half{0.5f};
    EXPECT_EQ(generator.DoCommand(kAGCmdSetGainLeft, &half), 0);
    // Setting the same gain again answers with its own status and sends no second message, which
    // is why the count below stays at 1.
    EXPECT_EQ(generator.DoCommand(kAGCmdSetGainLeft, &half), kStatusNothingChanged);
    EXPECT_EQ(view.Count(kAGCmdSetGainLeft), 1);
    EXPECT_FLOAT_EQ(generator.GetChannelGain(0), 0.5f);
    EXPECT_FLOAT_EQ(generator.GetChannelGain(1), 1.0f);

    CAudioGenerator::SetGainMsg quarter{0.25f};
    // Channel 2 stands for both channels at once.
    EXPECT_EQ(generator.DoSetChannelGain(&quarter, 2), 0);
    EXPECT_FLOAT_EQ(generator.GetChannelGain(0), 0.25f);
    EXPECT_FLOAT_EQ(generator.GetChannelGain(1), 0.25f);
    EXPECT_EQ(generator.DoSetChannelGain(nullptr, 0), ToShortStatus(kErrNilPointer));
    EXPECT_EQ(generator.GetChannelGain(nullptr, nullptr), kStatusBadArgument);
}

TEST_F(GeneratorTest, OneChannelBufferGivesTheRightMeterTheLeftReadings)
{
    // All 8 samples lie above full scale, so the clip run is as long as the buffer.
    Meter(std::vector<float>(8, 1.5f));
    generator.DoTimePoll(nullptr);
    const auto levels = generator.GetPublishedVMeterLevels();
    EXPECT_FLOAT_EQ(levels.peakLeft, 1.5f);
    EXPECT_FLOAT_EQ(levels.peakRight, 1.5f);
    EXPECT_EQ(levels.clipRunLeft, 8u);
    EXPECT_EQ(levels.clipRunRight, 8u);
}

TEST_F(GeneratorTest, ClipRunDependsOnThePeakDetectionCode)
{
    struct Case {
        std::int16_t code;
        std::uint32_t expectedRun;
    };
    // Samples of exactly 1.0 count as clipped under code 0 but not under code 1. Both cases use
    // the same generator, so the second also shows that the run of 10 does not stay after it was
    // published.
    for (const Case c : {Case{0, 10u}, Case{1, 0u}}) {
        CAudioGenerator::SetVMPeakDetectionCodeID(c.code);
        Meter(std::vector<float>(10, 1.0f), std::vector<float>(10, -0.5f));
        generator.DoTimePoll(nullptr);
        EXPECT_EQ(generator.GetPublishedVMeterLevels().clipRunLeft, c.expectedRun) << "code " << c.code;
        EXPECT_EQ(generator.GetPublishedVMeterLevels().clipRunRight, 0u);
    }
}

TEST_F(GeneratorTest, MetersPublishOnceAfterTheLastSoundThenStayQuiet)
{
    Meter({0.25f, -0.75f}, {0.1f, 0.2f});
    generator.DoTimePoll(nullptr);
    EXPECT_EQ(view.Count(kAGMsgVMeterLevels), 1);
    // The peak is the largest magnitude, so -0.75 wins over 0.25.
    EXPECT_FLOAT_EQ(view.Last<VMeterLevelsMsg>(kAGMsgVMeterLevels).peakLeft, 0.75f);
    EXPECT_FLOAT_EQ(view.Last<VMeterLevelsMsg>(kAGMsgVMeterLevels).peakRight, 0.2f);

    generator.DoTimePoll(nullptr); // no cycle since: nothing
    EXPECT_EQ(view.Count(kAGMsgVMeterLevels), 1);

    Meter({0.0f, 0.0f}, {0.0f, 0.0f}); // silence: one record of zeros
    generator.DoTimePoll(nullptr);
    Meter({0.0f, 0.0f}, {0.0f, 0.0f});
    generator.DoTimePoll(nullptr);
    // Two silent cycles add just one message: the first brings the meters down to zero, the second
    // has nothing new to tell.
    EXPECT_EQ(view.Count(kAGMsgVMeterLevels), 2);
    EXPECT_FLOAT_EQ(view.Last<VMeterLevelsMsg>(kAGMsgVMeterLevels).peakLeft, 0.0f);
}

TEST_F(GeneratorTest, EmptyCycleZeroesPeaksButKeepsClipRuns)
{
    Meter(std::vector<float>(4, 2.0f));
    // A cycle without buffers comes between two with sound, and no poll happens until all three
    // are done. The published peak is the 0.5 of the last cycle, while the clip run of 4 is still
    // that of the first.
    generator.SetLastVMeterLevels(nullptr, 0, 0);
    Meter({0.5f});
    generator.DoTimePoll(nullptr);
    EXPECT_FLOAT_EQ(generator.GetPublishedVMeterLevels().peakLeft, 0.5f);
    EXPECT_EQ(generator.GetPublishedVMeterLevels().clipRunLeft, 4u);
}

TEST_F(GeneratorTest, DischargeWaitsForALevelAndResetsTheMeters)
{
    // The request stays pending: the empty cycle that follows brings no level, so the poll
    // publishes nothing.
    generator.DoCommand(kAGCmdDischargeVMeters, nullptr);
    generator.SetLastVMeterLevels(nullptr, 0, 0);
    generator.DoTimePoll(nullptr);
    EXPECT_EQ(view.Count(kAGMsgVMeterLevels), 0);

    Meter({0.5f});
    generator.DoTimePoll(nullptr);
    const auto levels = view.Last<VMeterLevelsMsg>(kAGMsgVMeterLevels);
    // The message that carries out the reset shows a peak of 0 and not the 0.5 just measured, and
    // its flags tell the views to reset both sides.
    EXPECT_EQ(levels.peakLeft, 0.0f);
    EXPECT_EQ(levels.resetLeft, 1);
    EXPECT_EQ(levels.resetRight, 1);
}

TEST_F(GeneratorTest, DirtyMarksReachTheDocumentManagerWithTheOwnerID)
{
    EXPECT_EQ(generator.ClearDirty(), 0); // no document manager: nothing, 0
    // Constructing it is enough for the generator to find it; it is not handed over anywhere.
    FakeDocumentManager documents;
    generator.SetOwnerUniqueID(77);
    EXPECT_EQ(generator.ClearDirty(), 0);
    generator.DoCommand(kAGCmdMarkDirty, nullptr);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(documents.mCommands.size(), 2u);
    EXPECT_EQ(documents.mCommands[0], std::make_pair(kAGMgrCmdSetDocumentSaved, 77));
    EXPECT_EQ(documents.mCommands[1], std::make_pair(kAGMgrCmdSetDocumentModified, 77));
}

TEST_F(GeneratorTest, CommandsWithoutTheirParameterDoNothing)
{
    // A missing parameter is accepted with 0 and ignored. Turning on is among these commands, so
    // the generator must still be off afterwards.
    for (std::int32_t code : {kAGCmdSetGainLeft, kAGCmdSetGainRight, kAGCmdTurnOn, kAGCmdSetSendsOn, kAGCmdSetAudioBus})
        EXPECT_EQ(generator.DoCommand(code, nullptr), 0) << code;
    EXPECT_FALSE(generator.IsAudioGeneratorOn());
    EXPECT_EQ(generator.DoCommand(kAGCmdClearAllSendsEffects, nullptr), kStatusMissingObject);
}

// ---- Project data ----------------------------------------------------------

class GeneratorProjectTest : public ::testing::Test {
protected:
    // The position in this list is the bus ID: master is 0 and aux is 1.
    GeneratorProjectTest() { documents.mBuses = {master.mix, aux.mix}; }

    // A record as a generator of another version writes it.
    static void WriteRecord(MemoryStream& outStream, float inVersion, int inAttached, int inBus)
    {
        // The record begins with the type code and the version, followed by the on flag as one
        // byte and the left and right gains.
        outStream << static_cast<int>(CAudioGenerator::kProjectIDCode) << inVersion << static_cast<unsigned char>(1)
                  << 0.5f << 0.25f;
        // The attachment exists from version 5 on, and the bus ID follows only when the flag is
        // set. For older versions both arguments are ignored.
        if (inVersion >= 5.0f) {
            outStream << inAttached;
            if (inAttached != 0)
                outStream << inBus;
        }
        outStream.Rewind();
    }

    MixHolder master;
    MixHolder aux;
    FakeDocumentManager documents;
};

TEST_F(GeneratorProjectTest, RoundTripKeepsStateAndBus)
{
    ConstantGenerator source(0.0f);
    CAudioGenerator::SetGainMsg gain{0.3f};
    // Channel 1 is the right one; the left keeps its initial gain.
    source.DoSetChannelGain(&gain, 1);
    ASSERT_EQ(source.SetAudioManager(aux.mix, 0), 0);
    MemoryStream stream;
    std::uint32_t written = 0;
    ASSERT_EQ(source.WriteProjectData(&stream, &written), 0);
    // Type code, version, then 9 bytes for the on flag and two gains, then the attached flag and
    // the bus ID: 25 bytes in all.
    EXPECT_EQ(written, 4u + 4u + 9u + 4u + 4u);

    CAudioGenerator target;
    RecordingView view;
    // Attached before the reading, since the test also expects the restored gain to be announced
    // to the views.
    view.SetManager(&target);
    stream.Rewind();
    std::uint32_t read = 0;
    ASSERT_EQ(target.ReadProjectData(&stream, &read), 0);
    EXPECT_EQ(read, written);
    EXPECT_TRUE(target.IsAudioGeneratorOn());
    EXPECT_FLOAT_EQ(target.GetChannelGain(1), 0.3f);
    EXPECT_EQ(target.GetAudioManager(), aux.mix);
    EXPECT_EQ(target.GetCurrentAudioBusID(), 1);
    EXPECT_EQ(view.Last<float>(kAGCmdSetGainRight), 0.3f);
    // Leaves the bus while the generator still exists, as the bus outlives it and keeps a list of
    // its generators.
    target.SetAudioManager(nullptr, 0);
    view.SetManager(nullptr);
}

TEST_F(GeneratorProjectTest, AttachmentFollowsTheVersion)
{
    struct Case {
        float version;
        bool attachedToMaster;
    };
    // Both records ask for bus 0, the master. The one of version 4.9 has no room for that, so its
    // gains are restored but it stays without a bus.
    for (const Case c : {Case{4.9f, false}, Case{5.0f, true}}) {
        CAudioGenerator generator;
        MemoryStream stream;
        WriteRecord(stream, c.version, 1, 0);
        ASSERT_EQ(generator.ReadProjectData(&stream, nullptr), 0) << c.version;
        EXPECT_EQ(generator.GetAudioManager() == master.mix, c.attachedToMaster) << c.version;
        // Membership in the master's list is demanded only where an attachment is expected; the
        // other case passes.
        EXPECT_TRUE(!c.attachedToMaster || master->GetGeneratorList().ContainsItem(&generator));
        EXPECT_FLOAT_EQ(generator.GetChannelGain(0), 0.5f);
        generator.SetAudioManager(nullptr, 0);
    }
}

TEST_F(GeneratorProjectTest, ForeignAndTruncatedRecordsAreRefused)
{
    CAudioGenerator generator;
    MemoryStream foreign;
    foreign << static_cast<int>(TypeCode("aMgr")) << 5.0f;
    foreign.Rewind();
    EXPECT_EQ(generator.ReadProjectData(&foreign, nullptr), kStatusProjectDataForeign);

    MemoryStream truncated;
    WriteRecord(truncated, 5.0f, 1, 0);
    // Code, version and on flag take 9 bytes, so the record breaks off after the first byte of the
    // left gain.
    truncated.Bytes().resize(10);
    truncated.SetLength(10);
    EXPECT_NE(generator.ReadProjectData(&truncated, nullptr), 0);
    EXPECT_FALSE(generator.HasAudioManager());

    MemoryStream unknownBus;
    WriteRecord(unknownBus, 5.0f, 1, 9);
    EXPECT_EQ(generator.ReadProjectData(&unknownBus, nullptr), 0); // the bus command fails quietly
    EXPECT_FALSE(generator.HasAudioManager());
    // Asked for directly, the same unknown bus gives the error that the reading above kept to
    // itself.
    EXPECT_EQ(generator.DoSetAudioBusByID(9, 0), ToShortStatus(kErrNilPointer));
}

// ---- Gain moves with undo ---------------------------------------------------

class FakeUndoManager : public CUndoRedoManagerBase {
public:
    OSStatus RemoveUndoRedoClient(CUndoRedoClient*) override { return 0; }
    OSStatus DoUndoRedoCommand(std::int32_t inCommand, void* inData) override
    {
        // Other commands succeed without being recorded, so the list holds just the actions that
        // became undo steps.
        if (inCommand == kUndoRedoCmdAddAction)
            added.push_back(static_cast<UndoRedoAddActionRecord*>(inData)->action);
        return 0;
    }
    // Hands out the address of the token as the action, which gives the generator a pointer that
    // is not null without building a real action.
    OSStatus PrepareUndo(CUndoRedoAction** outAction, const CXString&, std::uint32_t inActionID, std::uint32_t,
                         void*) override
    {
        ++prepared;
        lastActionID = inActionID;
        *outAction = reinterpret_cast<CUndoRedoAction*>(&token); // never dereferenced
        return 0;
    }
    OSStatus DisposeUndoRedoAction(CUndoRedoAction** ioAction) override
    {
        ++disposed;
        *ioAction = nullptr;
        return 0;
    }
    int token = 0;
    int prepared = 0;
    int disposed = 0;
    std::uint32_t lastActionID = 0;
    std::vector<CUndoRedoAction*> added;
};

TEST(GeneratorGainMove, OnlyAMoveThatChangedTheGainBecomesAnUndoStep)
{
    CAudioGenerator generator;
    EXPECT_EQ(generator.DoCommand(kAGCmdStartMoveGainLeft, nullptr), kStatusNothingChanged); // no undo manager
    FakeUndoManager undo;
    generator.SetUndoRedoManager(&undo);

    // The start prepares an action. As no gain changes before the end, the action is disposed of
    // and not added.
    generator.DoCommand(kAGCmdStartMoveGainLeft, nullptr);
    generator.DoCommand(kAGCmdEndMoveGainLeft, nullptr);
    EXPECT_EQ(undo.disposed, 1);
    EXPECT_TRUE(undo.added.empty());

    generator.DoCommand(kAGCmdStartMoveGainRight, nullptr);
    CAudioGenerator::SetGainMsg gain{0.7f};
    // The change between start and end is what turns this move into an undo step.
    generator.DoCommand(kAGCmdSetGainRight, &gain);
    generator.DoCommand(kAGCmdEndMoveGainRight, nullptr);
    EXPECT_EQ(undo.added.size(), 1u);
    EXPECT_EQ(undo.lastActionID, kAGMoveGainUndoActionID);

    // A channel number of 3 is refused at the start and at the end of a move.
    EXPECT_EQ(generator.DoStartMoveGainCntrl(3), kStatusBadArgument);
    EXPECT_EQ(generator.DoEndMoveGainCntrl(3), kStatusBadArgument);
    EXPECT_EQ(undo.disposed, 2);
    EXPECT_EQ(generator.DoEndMoveGainCntrl(0), 0); // nothing pending
    // The undo manager was declared after the generator and is destroyed first, so the generator
    // must drop its pointer now.
    generator.SetUndoRedoManager(nullptr);
}

} // namespace
