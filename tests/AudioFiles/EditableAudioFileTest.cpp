/*
 * Runs cuts, pastes, replacements, processes, undo and saves on real files and compares the
 * outcome with the same change made to plain sample vectors. The fixture writes two known files
 * before each of its tests. A test then edits through an editable physical file, or through an
 * audio file that holds one, and checks the frames read through the edit list, the bytes on disk
 * and the names left in the folders. Audio files and undo actions are let go before the temp
 * folder is expected to be empty. Write faults, other writers and a killed child process exercise
 * the saves that do not finish.
 */
#include "CAFProcessorOpPrms.h"
#include "CAppSpecificChunk.h"
#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CAudioFileProcessor.h"
#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CMultiAudioFileManager.h"
#include "CPhEditableFile.h"
#include "CPhysicalFileSaver.h"
#include "CReceiver.h"
#include "CScriptedProgressDisplay.h"
#include "CUndoRedoAction.h"
#include "EditTestSupport.h"
#include "FileFaults.h"
#include "StatusCodes.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace edittest;

// Also the factor between frames and vector elements: stereo frame 100 starts at element 200.
constexpr std::uint16_t kStereo = 2;

// Receives the physical file's messages.
class EditDoneListener : public CReceiver {
public:
    // The record is copied, so the test can examine it after the edit has returned without relying
    // on the sender's memory.
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override
    {
        if (inMessage == CPhysicalFile::kMessageEditDone && inParam != nullptr)
            records.push_back(*static_cast<const CPhysicalFile::EditDoneRecord*>(inParam));
        return 0;
    }
    std::vector<CPhysicalFile::EditDoneRecord> records;
};

// Takes frames of the half-open range [inFrom, inTo): Slice(x, 100, 250) in stereo copies elements
// 200 up to, but not including, 500. The range must lie inside the samples.
Samples Slice(const Samples& inSamples, std::uint32_t inFrom, std::uint32_t inTo, std::uint16_t inChannels = kStereo)
{
    return {inSamples.begin() + static_cast<std::ptrdiff_t>(inFrom) * inChannels,
            inSamples.begin() + static_cast<std::ptrdiff_t>(inTo) * inChannels};
}

// Parts are appended in the order given, so a cut is written as head and tail, and a paste as
// head, clip and tail.
Samples Join(std::initializer_list<Samples> inParts)
{
    Samples all;
    for (const Samples& part : inParts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Gives each test a folder of its own with file.aif (1000 frames) and clip.aif (300 frames), both
// 16-bit stereo. Tests that count the names in the folder start from these two.
class EditableFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CAudioFileFactory::InitializeTempFolderFSSpec(nullptr), 0);
        FSRef temp;
        ASSERT_EQ(CAudioFileFactory::GetTempFolderFSRef(&temp), 0);
        mTempFolder = temp.path;
        // VELMORA_HOME must be set before the tests run, since its value goes straight into the
        // path. The test's name keeps the folders of different tests apart.
        mFolder = fs::path(std::getenv("VELMORA_HOME")) /
                  ("edit-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(mFolder);
        // Different seeds give the two files different sound, so a clip frame that ends up in the
        // wrong place shows in a comparison.
        mOriginal = MakeSamples(1000, kStereo, 7);
        mClip = MakeSamples(300, kStereo, 99);
        WriteAiff(Path("file.aif"), mOriginal, kStereo);
        WriteAiff(Path("clip.aif"), mClip, kStereo);
        // Kept to show that edits stay in the edit list: until a save, the file must match these
        // bytes exactly.
        mOriginalBytes = FileBytes(Path("file.aif"));
    }

    void TearDown() override
    {
        // A fault that a test armed but did not use up must not hit a write of the next test.
        FileFaults::Reset();
        fs::remove_all(mFolder);
    }

    std::string Path(const std::string& inName) const { return (mFolder / inName).string(); }

    // The audio file over an editable physical file on the path.
    DirectReadAudioFile* OpenAudioFile(const std::string& inPath)
    {
        // The caller gets the only reference it has to release, that of the audio file. Null means
        // that the physical file could not be opened.
        CPhEditableFile* physical = OpenEditable(inPath);
        if (physical == nullptr)
            return nullptr;
        auto* audio = new DirectReadAudioFile();
        EXPECT_EQ(audio->Initialize(physical, CAudioFile::kPropSyncRead), 0);
        physical->Release(nullptr); // the audio file holds it now
        return audio;
    }

    // The folder belongs to the program, not to one test, so the exact counts in the tests presume
    // that nothing was left in it beforehand.
    std::vector<std::string> TempFiles() const { return FolderNames(mTempFolder); }

    fs::path mFolder;
    std::string mTempFolder;
    Samples mOriginal;
    Samples mClip;
    std::vector<char> mOriginalBytes;
};

// ---- The edit list operations of the editable file -----------------------------------------------

TEST_F(EditableFileFixture, EditsReadBackAsThePlainEditAndLeaveTheOriginalAlone)
{
    // Each edit receives the file and the clip, even when it needs only one of them, so one loop
    // can run the whole table.
    struct Case {
        const char* name;
        std::function<OSStatus(CPhEditableFile&, CPhysicalFile&)> edit;
        Samples expected;
    };
    // Lengths follow from the ranges: the cut of 100 to 250 leaves 850 frames, and the replacement
    // of 10 to 900 by the clip leaves 10 + 300 + 100 = 410.
    const std::vector<Case> cases = {
        {"cut", [](CPhEditableFile& f, CPhysicalFile&) { CAudioSelection s(2, 100, 250); return f.DoCut(&s); },
         Join({Slice(mOriginal, 0, 100), Slice(mOriginal, 250, 1000)})},
        {"cut all", [](CPhEditableFile& f, CPhysicalFile&) { CAudioSelection s(2, 0, 1000); return f.DoCut(&s); }, {}},
        {"paste at start", [](CPhEditableFile& f, CPhysicalFile& c) { return f.DoPaste(0, &c, 0); },
         Join({mClip, mOriginal})},
        {"paste inside", [](CPhEditableFile& f, CPhysicalFile& c) { return f.DoPaste(400, &c, 0); },
         Join({Slice(mOriginal, 0, 400), mClip, Slice(mOriginal, 400, 1000)})},
        {"paste at end", [](CPhEditableFile& f, CPhysicalFile& c) { return f.DoPaste(1000, &c, 0); },
         Join({mOriginal, mClip})},
        {"replace", [](CPhEditableFile& f, CPhysicalFile& c) { CAudioSelection s(2, 10, 900); return f.DoReplace(&s, &c, 0); },
         Join({Slice(mOriginal, 0, 10), mClip, Slice(mOriginal, 900, 1000)})},
        {"trim inside", [](CPhEditableFile& f, CPhysicalFile&) { CAudioSelection s(2, 100, 300); return f.DoTrim(&s); },
         Slice(mOriginal, 100, 300)},
        {"trim from start", [](CPhEditableFile& f, CPhysicalFile&) { CAudioSelection s(2, 0, 300); return f.DoTrim(&s); },
         Slice(mOriginal, 0, 300)},
        {"trim to end", [](CPhEditableFile& f, CPhysicalFile&) { CAudioSelection s(2, 600, 1000); return f.DoTrim(&s); },
         Slice(mOriginal, 600, 1000)},
    };
    for (const Case& c : cases) {
        // Opened afresh for each case. The edits are never saved, so each case starts from the
        // same 1000 frames.
        CPhEditableFile* file = OpenEditable(Path("file.aif"));
        CPhEditableFile* clip = OpenEditable(Path("clip.aif"), 1);
        ASSERT_NE(file, nullptr);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(c.edit(*file, *clip), 0) << c.name;
        EXPECT_EQ(file->GetNumOfFrames(), c.expected.size() / kStereo) << c.name;
        EXPECT_EQ(ReadFrames(*file, 0, file->GetNumOfFrames()), c.expected) << c.name;
        EXPECT_TRUE(file->AreAudioFileSamplesDirty()) << c.name;
        clip->Release(nullptr);
        file->Release(nullptr);
        // Compared after both files are released, so that a write made while closing would show up
        // too.
        EXPECT_EQ(FileBytes(Path("file.aif")), mOriginalBytes) << c.name;
    }
    // A whole-file trim has nothing to do.
    CPhEditableFile* file = OpenEditable(Path("file.aif"));
    // The refusal must also leave the file unmarked, or a later save would find something to
    // write.
    CAudioSelection all(2, 0, 1000);
    EXPECT_EQ(file->DoTrim(&all), kStatusNothingToTrim);
    EXPECT_FALSE(file->AreAudioFileSamplesDirty());
    file->Release(nullptr);
}

TEST_F(EditableFileFixture, PastingAnEditedFilePastesWhatItSoundsLike)
{
    CPhEditableFile* file = OpenEditable(Path("file.aif"));
    CPhEditableFile* clip = OpenEditable(Path("clip.aif"));
    // The cut leaves the clip as two runs, 0 to 100 and 200 to 300. The paste must take both and
    // skip the 100 frames between them, although those are still in the clip's file on disk. The
    // result has 1200 frames.
    CAudioSelection middle(2, 100, 200);
    ASSERT_EQ(clip->DoCut(&middle), 0);
    ASSERT_EQ(file->DoPaste(500, clip, 0), 0);
    EXPECT_EQ(ReadFrames(*file, 0, file->GetNumOfFrames()),
              Join({Slice(mOriginal, 0, 500), Slice(mClip, 0, 100), Slice(mClip, 200, 300), Slice(mOriginal, 500, 1000)}));
    clip->Release(nullptr);
    file->Release(nullptr);
}

TEST_F(EditableFileFixture, TheLoopFollowsCutsAndDiesWhenItsRangeIsCut)
{
    CPhEditableFile* file = OpenEditable(Path("file.aif"));
    const CAudioLoop loop(300, 400, kLoopForward);
    ASSERT_EQ(file->SetAudioLoop(&loop), 0);
    // These 100 frames lie wholly before the loop, so its start and end both move back by 100,
    // from 300 and 400 to 200 and 300.
    CAudioSelection before(2, 0, 100);
    ASSERT_EQ(file->DoCut(&before), 0);
    CAudioLoop moved;
    file->GetAudioLoop(&moved);
    EXPECT_EQ(moved, CAudioLoop(200, 300, kLoopForward));
    // This range encloses the moved loop at 200 to 300, so no looped frame survives. The checks
    // ask for an empty loop of type kLoopNone and leave open at which frame it sits.
    CAudioSelection around(2, 150, 350);
    ASSERT_EQ(file->DoCut(&around), 0);
    file->GetAudioLoop(&moved);
    EXPECT_EQ(moved.GetLoopStart(), moved.GetLoopEnd());
    EXPECT_EQ(moved.GetLoopType(), kLoopNone);
    file->Release(nullptr);
}

TEST_F(EditableFileFixture, EditSessionRefusals)
{
    CPhEditableFile* file = OpenEditable(Path("file.aif"));
    char bytes[4] = {};
    unsigned long done = 0;
    // Without BeginEdit there is no edit file to abort, write or read, so all three calls must
    // refuse.
    EXPECT_EQ(file->AbortEdit(), kStatusNoEditOpen);
    EXPECT_EQ(file->WriteEditSync(bytes, 4, &done, 0), kStatusNoEditOpen);
    EXPECT_EQ(file->ReadEditSync(bytes, 4, &done, 0), kStatusNoEditOpen);
    ASSERT_EQ(file->BeginEdit(1, 5), 0);
    EXPECT_EQ(file->BeginEdit(1, 5), kStatusEditAlreadyOpen);
    EXPECT_TRUE(file->IsEditOpen());
    // One name after two calls of BeginEdit: the refused second call left no file of its own, and
    // the first session is still open.
    EXPECT_EQ(TempFiles().size(), 1u);
    EXPECT_EQ(file->AbortEdit(), 0);
    EXPECT_TRUE(TempFiles().empty());
    // A second Initialize finds the list filled and leaves the file disposed.
    EXPECT_EQ(file->Initialize(false, false, nullptr, false), kStatusSectionListNotEmpty);
    // The object can no longer be used as a file at this point, but the reference still has to be
    // released.
    EXPECT_EQ(file->GetCurrentState(), CPhysicalFile::kNotPrepared);
    file->Release(nullptr);
}

TEST_F(EditableFileFixture, AParameterChangeIsKeptUntilSaveWithoutTouchingTheFile)
{
    CPhEditableFile* file = OpenEditable(Path("file.aif"));
    // The test changes this object and hands it back through SetAudioFilePrms, then releases its
    // own reference. The file afterwards reports the new rate while its bytes on disk still hold
    // the old one.
    CAudioFilePrms* prms = file->GetAudioFilePrms();
    prms->SetSamplingFreq(48000.0f);
    EXPECT_EQ(file->SetAudioFilePrms(prms), 0);
    prms->Release(nullptr);
    EXPECT_TRUE(file->AreAudioFilePrmsDirty());
    EXPECT_EQ(file->GetSamplingFreq(), 48000.0f);
    EXPECT_EQ(FileBytes(Path("file.aif")), mOriginalBytes);
    file->Release(nullptr);
}

// ---- Edits and processing of the audio file -------------------------------------------------------

TEST_F(EditableFileFixture, AProcessRunsThroughAnEditFileThatReplacesTheRange)
{
    DirectReadAudioFile* audio = OpenAudioFile(Path("file.aif"));
    ASSERT_NE(audio, nullptr);
    EditDoneListener listener;
    audio->GetPhysicalFile()->AddReceiver(&listener);
    // The parameters hold a plain pointer to this local, which the edit may update, so it has to
    // stay alive as long as they are used.
    CAudioSelection selection(0, 100, 300); // left channel only
    auto* prms = new CEditParameters();
    prms->mSelection = &selection;
    ASSERT_EQ(audio->DoEdit(12, prms), 0);

    Samples expected = mOriginal;
    // Left samples sit at frame * 2, and the right ones after them must not change. Negating
    // -32768 gives 32768, which 16 bits cannot hold, so the expected value stops at 32767.
    for (std::uint32_t frame = 100; frame < 300; ++frame)
        expected[frame * 2] = static_cast<std::int16_t>(-expected[frame * 2] == 32768 ? 32767 : -expected[frame * 2]);
    const Samples got = ReadFrames(*audio->GetPhysicalFile(), 0, 1000);
    ASSERT_EQ(got.size(), expected.size());
    // One step of difference is allowed because the samples pass through float on the way. The
    // sizes were compared first, so the index is valid in both vectors.
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], expected[i], 1) << "sample " << i;
    // The process returns as many frames as it took, so the selection stays where it was.
    EXPECT_EQ(selection, CAudioSelection(0, 100, 300));
    // One edit sends one message, and its range and frame count agree: 300 - 100 = 200.
    ASSERT_EQ(listener.records.size(), 1u);
    EXPECT_EQ(listener.records[0].framesWritten, 200u);
    EXPECT_EQ(listener.records[0].from, 100u);
    EXPECT_EQ(listener.records[0].to, 300u);
    EXPECT_GE(audio->resets, 1);
    EXPECT_FALSE(static_cast<CPhEditableFile*>(audio->GetPhysicalFile())->IsEditOpen());
    // The edit file lives as long as a section points into it.
    EXPECT_EQ(TempFiles().size(), 1u);
    EXPECT_EQ(FileBytes(Path("file.aif")), mOriginalBytes);

    // Codes the processor does not know change nothing and leave no edit.
    EXPECT_EQ(audio->DoEdit(40, prms), -1);
    EXPECT_EQ(audio->DoEdit(12, nullptr), 27728);
    // Still one record and one edit file: neither refused call announced an edit or left a file
    // behind.
    EXPECT_EQ(listener.records.size(), 1u);
    EXPECT_EQ(TempFiles().size(), 1u);
    prms->Release(nullptr);
    // The listener is a local of this test, so it is taken off before the test lets go of the
    // file.
    audio->GetPhysicalFile()->RemoveReceiver(&listener);
    audio->Release(nullptr);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(EditableFileFixture, ClearAndPasteSetTheSelectionAndUndoRestoresTheFile)
{
    DirectReadAudioFile* audio = OpenAudioFile(Path("file.aif"));
    CPhEditableFile* clip = OpenEditable(Path("clip.aif"), 1);
    // The cycle is set before the first undo state is taken, so that undo has something besides
    // the samples to restore.
    audio->SetCycle(10, 20);

    auto undoClear = std::make_unique<CUndoRedoAction>();
    ASSERT_EQ(undoClear->Initialize(), 0);
    // PrepareUndo has to come before the edit: it keeps the state that DoUndo later returns to.
    ASSERT_EQ(audio->PrepareUndo(undoClear.get()), 0);
    CAudioSelection selection(2, 100, 200);
    auto* clear = new CEditParameters();
    clear->mSelection = &selection;
    ASSERT_EQ(audio->DoEdit(kOpCodeClear, clear), 0);
    // The cleared frames are gone, so the selection shrinks to the cut point.
    EXPECT_EQ(selection, CAudioSelection(2, 100, 100));
    EXPECT_EQ(audio->GetNumOfFrames(), 900u);
    clear->Release(nullptr);

    auto undoPaste = std::make_unique<CUndoRedoAction>();
    ASSERT_EQ(undoPaste->Initialize(), 0);
    ASSERT_EQ(audio->PrepareUndo(undoPaste.get()), 0);
    // Changed after the second undo state was taken. Undoing the paste must therefore bring back
    // 10 to 20, not leave 0 to 5.
    audio->SetCycle(0, 5);
    auto* paste = new CEPrmsPaste();
    paste->mSelection = &selection;
    paste->mSourcePhFile = clip;
    paste->mPastePosition = 50;
    ASSERT_EQ(audio->DoEdit(kOpCodePaste, paste), 0);
    // The selection now covers what was pasted: from 50 to 50 + 300 clip frames. Its earlier
    // position at 100 had no part in where the clip went.
    EXPECT_EQ(selection, CAudioSelection(2, 50, 350));
    EXPECT_EQ(ReadFrames(*audio->GetPhysicalFile(), 0, audio->GetNumOfFrames()),
              Join({Slice(mOriginal, 0, 50), mClip, Slice(mOriginal, 50, 100), Slice(mOriginal, 200, 1000)}));
    paste->Release(nullptr);

    // The states are undone newest first: the paste's state has 900 frames, and the clear's state
    // has the original 1000.
    ASSERT_EQ(audio->DoUndo(undoPaste.get()), 0);
    EXPECT_EQ(audio->GetNumOfFrames(), 900u);
    unsigned long start = 0;
    unsigned long end = 0;
    audio->GetCycle(&start, &end);
    EXPECT_EQ(start, 10u);
    EXPECT_EQ(end, 20u);
    ASSERT_EQ(audio->DoUndo(undoClear.get()), 0);
    EXPECT_EQ(ReadFrames(*audio->GetPhysicalFile(), 0, audio->GetNumOfFrames()), mOriginal);

    // The audio file disposes of the actions before they are destroyed and before it is released
    // itself. Only then can the temp folder be expected to be empty.
    EXPECT_EQ(audio->DisposeUndoRedoAction(undoPaste.get()), 0);
    EXPECT_EQ(audio->DisposeUndoRedoAction(undoClear.get()), 0);
    undoPaste.reset();
    undoClear.reset();
    clip->Release(nullptr);
    audio->Release(nullptr);
    EXPECT_TRUE(TempFiles().empty());
}

// ---- Saving ------------------------------------------------------------------------------------------

TEST_F(EditableFileFixture, SaveWritesTheEditedSoundInPlaceAndContinuesOnIt)
{
    DirectReadAudioFile* audio = OpenAudioFile(Path("file.aif"));
    CAudioSelection selection(2, 100, 400);
    auto* clear = new CEditParameters();
    clear->mSelection = &selection;
    ASSERT_EQ(audio->DoEdit(kOpCodeClear, clear), 0);
    clear->Release(nullptr);
    ASSERT_EQ(audio->DoSave(nullptr), 0);
    // 300 of the 1000 frames are gone. The result is checked twice, with libsndfile for the file
    // on disk and through the open object, which must read its new file correctly without being
    // reopened.
    const Samples expected = Join({Slice(mOriginal, 0, 100), Slice(mOriginal, 400, 1000)});
    EXPECT_EQ(ReadWithSndfile(Path("file.aif")), expected);
    EXPECT_FALSE(audio->IsDirty());
    EXPECT_EQ(ReadFrames(*audio->GetPhysicalFile(), 0, audio->GetNumOfFrames()), expected);
    // Only the file itself is left in its folder.
    EXPECT_EQ(FolderNames(mFolder).size(), 2u);
    audio->Release(nullptr);
    EXPECT_TRUE(TempFiles().empty());
}

// A little-endian AIFC ('sowt') file that another program wrote is saved by
// a whole rewrite (its header is not the one this program writes in place),
// and a whole rewrite stores AIFF samples big-endian: it comes back as plain
// AIFF with the same samples, whatever the change (a loop, a cut, a paste of
// a big-endian clip converted first, of another 'sowt' file, of the file
// itself), and the object goes on reading the new file as big-endian.
TEST_F(EditableFileFixture, SaveOfAChangedSowtFileKeepsItsSamplesInABigEndianAIFF)
{
    ASSERT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0);
    // A failed ASSERT returns from the test at once. The destructor disposes of the factory on
    // that way out as well.
    struct FactoryGone {
        ~FactoryGone() { CAudioFileFactory::DisposeAudioFileFactoryStaticInstance(); }
    } factoryGone;
    constexpr int kSowt = SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    enum class Edit { kLoopOnly, kClear, kPasteBigEndianClip, kPasteSowtClip, kPasteItself };
    struct Case {
        const char* name;
        Edit edit;
    };
    for (const Case& c : {Case{"loop only", Edit::kLoopOnly}, Case{"clear", Edit::kClear},
                          Case{"paste big-endian clip", Edit::kPasteBigEndianClip},
                          Case{"paste sowt clip", Edit::kPasteSowtClip}, Case{"paste itself", Edit::kPasteItself}}) {
        SCOPED_TRACE(c.name);
        // Written again for every case, because the save of the case before has turned le.aif into
        // a big-endian file.
        WriteAiff(Path("le.aif"), mOriginal, kStereo, kSowt);
        WriteAiff(Path("le-clip.aif"), mClip, kStereo, kSowt);
        DirectReadAudioFile* audio = OpenAudioFile(Path("le.aif"));
        ASSERT_NE(audio, nullptr);
        // Confirms the starting point: without a little-endian file the rest of the case would
        // prove nothing.
        ASSERT_EQ(audio->GetByteOrder(), kByteOrderLittleEndian);
        CAudioSelection selection(2, 100, 104);
        Samples expected = mOriginal;
        CPhEditableFile* clip = nullptr;
        if (c.edit == Edit::kLoopOnly) {
            const CAudioLoop loop(10, 20, kLoopForward);
            ASSERT_EQ(audio->SetAudioLoop(&loop), 0);
        } else if (c.edit == Edit::kClear) {
            auto* clear = new CEditParameters();
            clear->mSelection = &selection;
            ASSERT_EQ(audio->DoEdit(kOpCodeClear, clear), 0);
            clear->Release(nullptr);
            expected = Join({Slice(mOriginal, 0, 100), Slice(mOriginal, 104, 1000)});
        } else {
            // For the paste of the file itself, le.aif is opened a second time as a separate
            // source, so the source does not change while the paste edits the other object.
            const char* clipName = c.edit == Edit::kPasteBigEndianClip ? "clip.aif"
                                   : c.edit == Edit::kPasteSowtClip    ? "le-clip.aif"
                                                                       : "le.aif";
            clip = OpenEditable(Path(clipName), 1);
            ASSERT_NE(clip, nullptr);
            auto* paste = new CEPrmsPaste();
            paste->mSelection = &selection;
            paste->mSourcePhFile = clip;
            paste->mPastePosition = 500;
            ASSERT_EQ(audio->DoEdit(kOpCodePaste, paste), 0);
            paste->Release(nullptr);
            const Samples& pasted = c.edit == Edit::kPasteItself ? mOriginal : mClip;
            expected = Join({Slice(mOriginal, 0, 500), pasted, Slice(mOriginal, 500, 1000)});
        }
        // The edit must not switch the byte order, since the frames on disk are still
        // little-endian. It changes only when the save has written a new file.
        EXPECT_EQ(audio->GetByteOrder(), kByteOrderLittleEndian) << "before the save";
        ASSERT_EQ(audio->DoSave(nullptr), 0);
        // Kept open until the save is done, so the source of the pasted frames is still there
        // while they are written.
        if (clip != nullptr)
            clip->Release(nullptr);

        const std::vector<char> bytes = FileBytes(Path("le.aif"));
        // Keeps the look at offset 8 inside the vector. An AIFF file starts with FORM and a
        // four-byte size, so bytes 8 to 11 hold the form type that tells AIFF from AIFC.
        ASSERT_GE(bytes.size(), 174u);
        EXPECT_EQ(std::string(bytes.data() + 8, 4), "AIFF");
        EXPECT_EQ(ReadWithSndfile(Path("le.aif")), expected);
        EXPECT_EQ(audio->GetByteOrder(), kByteOrderBigEndian);
        EXPECT_EQ(ReadFrames(*audio->GetPhysicalFile(), 0, audio->GetNumOfFrames()), expected);
        EXPECT_FALSE(audio->IsDirty());
        audio->Release(nullptr);
    }
    EXPECT_TRUE(TempFiles().empty());
}

// Another program writes the file while it is open with an edit that still
// reads from it. Rewritten in place (cut short, or as long with other
// samples), the samples the edit refers to are gone: the save is refused
// and leaves the file as the other program wrote it, never a mix of its
// samples and the edit. Replaced by a rename (as many programs write), the
// file opened is still there to read, but the name holds the other
// program's new file: the save is refused too rather than throw it away.
TEST_F(EditableFileFixture, ASaveAfterAnotherProgramWroteTheFileNeverMixesItsSamplesIn)
{
    // Same frame count and format as file.aif but another seed, so the full rewrite has the same
    // length and differs only in content.
    const std::vector<char> otherBytes = [&] {
        WriteAiff(Path("other.aif"), MakeSamples(1000, kStereo, 31), kStereo);
        return FileBytes(Path("other.aif"));
    }();
    // Truncating and rewriting keeps the same file behind the name, so an object that already has
    // it open sees the new bytes. A rename puts a different file under the name instead.
    const auto writeInPlace = [&](std::size_t inBytes) {
        std::ofstream out(Path("file.aif"), std::ios::binary | std::ios::trunc);
        out.write(otherBytes.data(), static_cast<std::streamsize>(std::min(inBytes, otherBytes.size())));
    };
    const struct {
        const char* name;
        std::function<void()> write;
        OSStatus refusal;
    } kCases[] = {
        {"cut to its header", [&] { writeInPlace(64); }, kStatusChangedByAnotherProgram},
        {"cut inside the sound", [&] { writeInPlace(otherBytes.size() / 2); }, kStatusChangedByAnotherProgram},
        {"rewritten in place, as long", [&] { writeInPlace(otherBytes.size()); }, kStatusChangedByAnotherProgram},
        {"replaced by a rename", [&] { fs::rename(Path("other.aif"), Path("file.aif")); },
         kStatusReplacedByAnotherProgram},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(each.name);
        // Both files are made again for each case, because the case before has overwritten one or
        // moved the other.
        WriteAiff(Path("file.aif"), mOriginal, kStereo);
        WriteAiff(Path("other.aif"), MakeSamples(1000, kStereo, 31), kStereo);
        DirectReadAudioFile* audio = OpenAudioFile(Path("file.aif"));
        ASSERT_NE(audio, nullptr);
        // After this cut the edit list still refers to frames 0 to 100 and 400 to 1000 of the
        // opened file, so the save depends on samples that the other program is about to touch.
        CAudioSelection selection(2, 100, 400);
        auto* clear = new CEditParameters();
        clear->mSelection = &selection;
        ASSERT_EQ(audio->DoEdit(kOpCodeClear, clear), 0);
        clear->Release(nullptr);

        each.write();
        // Taken after the other program's write and before the save, so any byte that the refused
        // save writes shows up.
        const std::vector<char> written = FileBytes(Path("file.aif"));
        EXPECT_EQ(audio->DoSave(nullptr), each.refusal);
        EXPECT_EQ(FileBytes(Path("file.aif")), written) << "the other program's file, byte for byte";
        EXPECT_TRUE(audio->IsDirty()) << "the edit is still unsaved";
        // Checked for the rename alone. After a rewrite in place the old samples no longer exist,
        // so there is nothing to compare with.
        if (each.refusal == kStatusReplacedByAnotherProgram) {
            EXPECT_EQ(ReadFrames(*audio->GetPhysicalFile(), 0, audio->GetNumOfFrames()),
                      Join({Slice(mOriginal, 0, 100), Slice(mOriginal, 400, 1000)}))
                << "the edited sound, still there for Save As";
        }
        audio->Release(nullptr);
        // A refused save must not leave a partly written file in the folder.
        for (const std::string& name : FolderNames(mFolder))
            EXPECT_TRUE(name == "file.aif" || name == "other.aif" || name == "clip.aif") << name << " left behind";
        // After the rename there is no other.aif left; fs::remove then just returns false.
        fs::remove(Path("other.aif"));
    }

    // Nothing edited: a save writes only the header in place, which must
    // land neither in the other program's file nor, reported as saved, in
    // the file opened that no longer has the name.
    for (const auto& each : {kCases[2], kCases[3]}) {
        SCOPED_TRACE(std::string("header only, ") + each.name);
        WriteAiff(Path("file.aif"), mOriginal, kStereo);
        WriteAiff(Path("other.aif"), MakeSamples(1000, kStereo, 31), kStereo);
        DirectReadAudioFile* audio = OpenAudioFile(Path("file.aif"));
        ASSERT_NE(audio, nullptr);
        each.write();
        EXPECT_EQ(audio->DoSave(nullptr), each.refusal);
        // Holds for both cases, as each one puts the whole of the other program's file under the
        // name.
        EXPECT_EQ(FileBytes(Path("file.aif")), otherBytes);
        audio->Release(nullptr);
        fs::remove(Path("other.aif"));
    }
    EXPECT_TRUE(TempFiles().empty());
}

// A progress display that makes the next disk write fail once the first
// block has been reported: the write of the header that follows the samples.
class FailWriteAfterUpdateDisplay : public CScriptedProgressDisplay {
public:
    using CScriptedProgressDisplay::ProgressUpdate;
    OSStatus ProgressUpdate(std::int32_t inCount) override
    {
        FileFaults::FailNextWrite(EIO);
        // Still passed on, so the base class keeps the state that the test asks for afterwards.
        return CScriptedProgressDisplay::ProgressUpdate(inCount);
    }
};

TEST_F(EditableFileFixture, ADirectExportWhoseHeaderWriteFailsEndsItsProgressOnce)
{
    DirectReadAudioFile* source = OpenAudioFile(Path("file.aif"));
    DirectReadAudioFile* destination = OpenAudioFile(Path("clip.aif"));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(destination, nullptr);
    CAudioSelection selection(2, 0, 100);
    auto* prms = new CEPrmsExport();
    prms->mSelection = &selection;
    prms->mDestination = destination;
    // The export goes straight into the destination's file, so the sample block and the header are
    // separate writes, and the second can fail after the first has succeeded.
    prms->mDirectWrite = 1;
    CAFProcessorOpPrms block;
    CAudioFile* sources[1] = {source};
    CAudioFile* destinations[1] = {destination};
    ASSERT_EQ(block.Initialize(prms, sources, 1, destinations, 1), 0);
    auto* display = new FailWriteAfterUpdateDisplay();
    CAudioFileProcessor processor;
    processor.SetOwnProgressBarImp(display);

    std::uint32_t written = 0;
    // The export fails, yet the count is 100: all the selected frames had been written before the
    // header write was refused.
    EXPECT_NE(processor.DoProcess(CAudioFileProcessor::kOpCodeExport, &block, &written), 0);
    EXPECT_EQ(written, 100u);
    // One start must be matched by one end. If the failure path and the normal path both ended the
    // progress, the count would be 2; if neither did, the display would stay visible.
    EXPECT_EQ(display->GetStartCount(), 1u);
    EXPECT_EQ(display->GetEndCount(), 1u);
    EXPECT_FALSE(display->IsVisible());

    // The processor lives until the end of the test, so it must let go of the display before the
    // display is released.
    processor.SetOwnProgressBarImp(nullptr);
    display->Release(nullptr);
    prms->Release(nullptr);
    destination->Release(nullptr);
    source->Release(nullptr);
}

TEST_F(EditableFileFixture, SaveAsOverAnExistingFileReplacesItOnlyWhenWhole)
{
    DirectReadAudioFile* audio = OpenAudioFile(Path("file.aif"));
    const std::vector<char> targetBytes = FileBytes(Path("clip.aif"));
    CAudioFilePrms* prms = audio->GetAudioFilePrms();

    // A write failing on the way leaves the target as it was.
    FileFaults::ShortNextWrite(100, ENOSPC);
    // The failed write must not reach clip.aif itself: its bytes stay the same, and no partly
    // written file is left beside it.
    EXPECT_NE(audio->DoSaveACopyAs(Path("clip.aif"), prms, 0, nullptr), 0);
    FileFaults::Reset();
    EXPECT_EQ(FileBytes(Path("clip.aif")), targetBytes);
    EXPECT_EQ(FolderNames(mFolder).size(), 2u);

    // The same call without the fault, which shows that the refusal above came from the write and
    // not from the target already existing.
    ASSERT_EQ(audio->DoSaveACopyAs(Path("clip.aif"), prms, 0, nullptr), 0);
    EXPECT_EQ(ReadWithSndfile(Path("clip.aif")), mOriginal);
    EXPECT_EQ(FolderNames(mFolder).size(), 2u);

    // A selection of one channel saves a mono file.
    CAudioSelection left(0, 10, 20);
    ASSERT_EQ(audio->DoSaveAudioSelectionAs(Path("left.aif"), &left, nullptr, 0, nullptr), 0);
    int channels = 0;
    const Samples mono = ReadWithSndfile(Path("left.aif"), &channels);
    EXPECT_EQ(channels, 1);
    Samples expected;
    // Frames 10 to 19 of the left channel are elements 20, 22 and so on up to 38: ten mono
    // samples.
    for (std::uint32_t frame = 10; frame < 20; ++frame)
        expected.push_back(mOriginal[frame * 2]);
    EXPECT_EQ(mono, expected);
    prms->Release(nullptr);
    audio->Release(nullptr);
}

// With dither on save, a save to 16 bits adds noise only where the samples lie
// between the 16-bit steps. Material already on them (a 16-bit file, which
// includes one dithered by an earlier save, or silence) is written exactly:
// dither there adds noise and loses nothing it could keep.
TEST_F(EditableFileFixture, DitherOnSaveTouchesOnlySamplesBetweenTheSteps)
{
    // The setting is static and shared by all audio files, so its old value is kept here and put
    // back after the loop.
    const std::uint8_t preference = CAudioFile::GetDitherApplyOnSave();
    CAudioFile::SetDitherApplyOnSave(1);
    struct Case {
        const char* name;
        int format;
        std::int32_t below; // added under each 16-bit value, in 32-bit units
        bool silent;
        bool exact;
    };
    const Case cases[] = {
        {"16-bit material", SF_FORMAT_PCM_16, 0, false, true},
        {"24-bit silence", SF_FORMAT_PCM_24, 0, true, true},
        {"24-bit material a quarter step above 16-bit values", SF_FORMAT_PCM_24, 1 << 14, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Samples sixteen = c.silent ? Samples(mOriginal.size(), 0) : mOriginal;
        std::vector<std::int32_t> wide;
        // Moves the 16-bit value into the upper half of 32 bits. The offset 1 << 14 is 16384, a
        // quarter of the 65536 between two steps. Even 32767 then gives 2147434496, which still
        // fits.
        for (const std::int16_t s : sixteen)
            wide.push_back(static_cast<std::int32_t>(s) * 65536 + c.below);
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = kStereo;
        // A 24-bit file drops the lowest 8 bits of each 32-bit value. They are zero here, so the
        // quarter step is stored exactly.
        info.format = SF_FORMAT_AIFF | c.format;
        SNDFILE* source = sf_open(Path("source.aif").c_str(), SFM_WRITE, &info);
        ASSERT_NE(source, nullptr);
        sf_write_int(source, wide.data(), static_cast<sf_count_t>(wide.size()));
        sf_close(source);

        DirectReadAudioFile* audio = OpenAudioFile(Path("source.aif"));
        ASSERT_NE(audio, nullptr);
        CAudioFilePrms* prms = audio->GetAudioFilePrms();
        // Asking for 16 bits makes the save reduce the 24-bit cases, while the 16-bit case keeps
        // its depth.
        prms->SetBitPerSample(16);
        ASSERT_EQ(audio->DoSaveACopyAs(Path("saved.aif"), prms, 0, nullptr), 0);
        prms->Release(nullptr);
        audio->Release(nullptr);

        const Samples saved = ReadWithSndfile(Path("saved.aif"));
        ASSERT_EQ(saved.size(), sixteen.size());
        if (c.exact) {
            EXPECT_EQ(saved, sixteen);
            continue;
        }
        // Undithered, s + 1/4 truncates toward zero to s, or s + 1 below zero.
        std::size_t dithered = 0;
        for (std::size_t i = 0; i < saved.size(); ++i) {
            // For example, 5 is stored as 5.25 and truncates to 5, while -5 is stored as -4.75 and
            // truncates to -4. Anything else in the saved file is dither, which may move a sample
            // by at most 3 steps.
            const int plain = sixteen[i] < 0 ? sixteen[i] + 1 : sixteen[i];
            ASSERT_LE(std::abs(saved[i] - plain), 3) << i;
            dithered += saved[i] != plain ? 1 : 0;
        }
        // Of the 2000 samples more than 500 must differ from plain truncation. Otherwise the
        // dither was not applied, and the bound above would pass without testing anything.
        EXPECT_GT(dithered, saved.size() / 4);
    }
    CAudioFile::SetDitherApplyOnSave(preference);
}

// A save killed at any moment leaves the file with its old or its new content.
// The child waits for a start byte and reports a finished save with a byte of
// its own, so the first kill (before the start) and the last (after the save)
// do not depend on how fast the machine is; the kills between them land
// wherever the save has got to.
TEST_F(EditableFileFixture, ASaveKilledAtAnyPointLeavesOldOrNewContent)
{
    // 400000 stereo frames are 1.6 million bytes, so the save has real work to do and a kill has a
    // chance to land inside it.
    const Samples big = MakeSamples(400000, kStereo, 3);
    WriteAiff(Path("big.aif"), big, kStereo);
    const std::vector<char> oldBytes = FileBytes(Path("big.aif"));
    const Samples edited = Join({Slice(big, 0, 1000), Slice(big, 2000, 400000)});
    int oldSeen = 0;
    int newSeen = 0;
    // Negative, so they cannot be confused with a delay. A delay of 0 means that the child is
    // started and then killed without a pause.
    constexpr int kBeforeStart = -1;
    constexpr int kAfterSave = -2;
    const int delaysMicroseconds[] = {kBeforeStart, 0,     500,    1000,   2000,   4000,      8000,
                                      16000,        32000, 64000, 128000, 256000, kAfterSave};
    for (const int delay : delaysMicroseconds) {
        // The first pipe carries the start byte from parent to child, the second the finished byte
        // back. Both must exist before the fork so that the two processes share them.
        int start[2];
        int saved[2];
        ASSERT_EQ(::pipe(start), 0);
        ASSERT_EQ(::pipe(saved), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(start[1]);
            ::close(saved[0]);
            char go = 0;
            // Anything but one byte means that the parent has gone. The child has closed its own
            // copy of the write end, as otherwise this read could wait for ever.
            if (::read(start[0], &go, 1) != 1)
                ::_exit(4);
            // Opened only after the start byte, so a child killed before it has not touched the
            // file. The child leaves through _exit, which skips destructors and exit handlers, and
            // with them the fixture's cleanup of the folder that the parent still uses. Different
            // exit codes mark the steps that can fail.
            DirectReadAudioFile* audio = OpenAudioFile(Path("big.aif"));
            CAudioSelection selection(2, 1000, 2000);
            auto* clear = new CEditParameters();
            clear->mSelection = &selection;
            if (audio == nullptr || audio->DoEdit(kOpCodeClear, clear) != 0)
                ::_exit(2);
            if (audio->DoSave(nullptr) != 0)
                ::_exit(3);
            const char done = 1;
            ::_exit(::write(saved[1], &done, 1) == 1 ? 0 : 5);
        }
        ::close(start[0]);
        ::close(saved[1]);
        // The parent has closed its copy of the write end of the second pipe. Only then does a
        // child that exits without saving show up as an end of that pipe.
        if (delay != kBeforeStart) {
            const char go = 1;
            ASSERT_EQ(::write(start[1], &go, 1), 1);
        }
        if (delay == kAfterSave) {
            // The byte, or the end of the pipe when the child failed; a
            // generous bound keeps a broken save from hanging the test.
            pollfd wait{saved[0], POLLIN, 0};
            // Waits at most 120000 ms, two minutes. An exited child also makes the pipe ready, so
            // the read below tells the two apart: 1 for the byte, 0 for the end.
            ASSERT_EQ(::poll(&wait, 1, 120000), 1) << "the child neither saved nor exited";
            char done = 0;
            ASSERT_EQ(::read(saved[0], &done, 1), 1) << "the child's save failed";
        } else if (delay > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
        }
        ::kill(child, SIGKILL);
        // Waiting for the child's end comes before the file is read: until then the child might
        // still be writing, and the comparison could see a state that does not last.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(start[1]);
        ::close(saved[0]);
        // The old content is recognized byte for byte. Anything else has to hold exactly the
        // edited samples; a mixed, cut or unreadable file fails there. The header of the new file
        // is not compared.
        const std::vector<char> now = FileBytes(Path("big.aif"));
        if (now == oldBytes) {
            ++oldSeen;
        } else {
            ASSERT_EQ(ReadWithSndfile(Path("big.aif")), edited) << "killed after " << delay << " us";
            ++newSeen;
            WriteAiff(Path("big.aif"), big, kStereo); // back to the old content
        }
    }
    // Kills early and late: both outcomes happen.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
}

} // namespace

namespace {

// FNV-1a over a file's bytes, read in blocks.
std::uint64_t FileHash(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::vector<char> block(1 << 20);
    std::uint64_t hash = 1469598103934665603ull;
    // The last read usually falls short and ends the loop, but gcount still gives its bytes, so
    // the tail of the file is hashed too. A missing file gives the starting value.
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            hash = (hash ^ static_cast<unsigned char>(block[static_cast<std::size_t>(i)])) * 1099511628211ull;
    }
    return hash;
}

// True when both files hold the same frames (compared in blocks).
::testing::AssertionResult SameSamples(const std::string& inA, const std::string& inB)
{
    SF_INFO infoA{};
    SF_INFO infoB{};
    SNDFILE* a = sf_open(inA.c_str(), SFM_READ, &infoA);
    SNDFILE* b = sf_open(inB.c_str(), SFM_READ, &infoB);
    // Called on every way out. Either handle may be null when only one file could be opened.
    auto closeBoth = [&] {
        if (a != nullptr)
            sf_close(a);
        if (b != nullptr)
            sf_close(b);
    };
    if (a == nullptr || b == nullptr) {
        closeBoth();
        return ::testing::AssertionFailure() << "cannot open";
    }
    // Equal frame and channel counts are needed before the loop, which walks both files in step
    // and stops at the length of the first.
    if (infoA.frames != infoB.frames || infoA.channels != infoB.channels) {
        closeBoth();
        return ::testing::AssertionFailure() << infoA.frames << " frames of " << infoA.channels << " channels against "
                                             << infoB.frames << " of " << infoB.channels;
    }
    // Room for 65536 frames of two channels. The reads below ask for frames, so the files may not
    // have more than two channels.
    std::vector<short> blockA(65536 * 2);
    std::vector<short> blockB(65536 * 2);
    for (sf_count_t at = 0; at < infoA.frames;) {
        const sf_count_t gotA = sf_readf_short(a, blockA.data(), 65536);
        const sf_count_t gotB = sf_readf_short(b, blockB.data(), 65536);
        // A read of zero frames also counts as a failure; otherwise the loop would never advance
        // to the end.
        if (gotA != gotB || gotA <= 0) {
            closeBoth();
            return ::testing::AssertionFailure() << "short read at frame " << at;
        }
        for (sf_count_t i = 0; i < gotA * infoA.channels; ++i) {
            if (blockA[static_cast<std::size_t>(i)] != blockB[static_cast<std::size_t>(i)]) {
                closeBoth();
                // The index counts interleaved samples, so it is divided by the channels: stereo
                // sample 7 of a block belongs to its frame 3.
                return ::testing::AssertionFailure() << "frames differ at " << at + i / infoA.channels;
            }
        }
        at += gotA;
    }
    closeBoth();
    return ::testing::AssertionSuccess();
}

// True only when the command ran and ended with status 0. Callers put paths in single quotes, so a
// path must not contain one itself.
bool RunShell(const std::string& inCommand)
{
    return std::system(inCommand.c_str()) == 0;
}

// Ten minutes of stereo: cut one second at 60 s, paste it at 0, undo
// twice, redo once, save; the result is what sox makes of the same cut.
TEST_F(EditableFileFixture, TenMinuteFileCutPasteUndoRedoSaveMatchesSox)
{
    if (!RunShell("sox --version > /dev/null 2>&1"))
        GTEST_SKIP() << "sox is not installed";
    const std::string original = Path("ten.aif");
    ASSERT_TRUE(RunShell("sox -n -r 44100 -c 2 -b 16 '" + original + "' synth 600 sine 440 sine 660"));
    const std::uint64_t originalHash = FileHash(original);
    // The sox positions are frame counts made from this rate: 60 * 44100 = 2646000 is where the
    // cut starts and 61 * 44100 = 2690100 where the rest begins.
    constexpr std::uint32_t kSecond = 44100;
    // The same cut made by sox.
    ASSERT_TRUE(RunShell("sox '" + original + "' '" + Path("head.aif") + "' trim 0s 2646000s"));
    ASSERT_TRUE(RunShell("sox '" + original + "' '" + Path("tail.aif") + "' trim 2690100s"));
    ASSERT_TRUE(RunShell("sox '" + Path("head.aif") + "' '" + Path("tail.aif") + "' '" + Path("expected.aif") + "'"));

    DirectReadAudioFile* audio = OpenAudioFile(original);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->GetNumOfFrames(), 600 * kSecond);

    // Cut: the second is copied out, then cleared.
    CAudioSelection selection(2, 60 * kSecond, 61 * kSecond);
    // Must run before the clear: afterwards these frames are no longer part of the edited sound.
    ASSERT_EQ(audio->DoSaveAudioSelectionAs(Path("second.aif"), &selection, nullptr, 0, nullptr), 0);
    CPhEditableFile* clip = OpenEditable(Path("second.aif"), 1);
    ASSERT_NE(clip, nullptr);
    auto beforeCut = std::make_unique<CUndoRedoAction>();
    ASSERT_EQ(beforeCut->Initialize(), 0);
    ASSERT_EQ(audio->PrepareUndo(beforeCut.get()), 0);
    auto* clear = new CEditParameters();
    clear->mSelection = &selection;
    ASSERT_EQ(audio->DoEdit(kOpCodeClear, clear), 0);
    clear->Release(nullptr);

    // Paste at 0.
    auto beforePaste = std::make_unique<CUndoRedoAction>();
    ASSERT_EQ(beforePaste->Initialize(), 0);
    ASSERT_EQ(audio->PrepareUndo(beforePaste.get()), 0);
    auto* paste = new CEPrmsPaste();
    CAudioSelection at(2, 0, 0);
    paste->mSelection = &at;
    paste->mSourcePhFile = clip;
    ASSERT_EQ(audio->DoEdit(kOpCodePaste, paste), 0);
    paste->Release(nullptr);
    // The clear took one second out and the paste put it back at the start, so the length is 600
    // seconds again although the order has changed.
    ASSERT_EQ(audio->GetNumOfFrames(), 600 * kSecond);

    // Undo twice (each undo first keeps the state it leaves, for redo),
    // then redo the cut.
    auto redoPaste = std::make_unique<CUndoRedoAction>();
    ASSERT_EQ(redoPaste->Initialize(), 0);
    // Lengths along the way: this state keeps 600 s with the paste, undoing the paste gives 599 s,
    // redoCut keeps that, and undoing the cut gives 600 s.
    ASSERT_EQ(audio->PrepareUndo(redoPaste.get()), 0);
    ASSERT_EQ(audio->DoUndo(beforePaste.get()), 0);
    auto redoCut = std::make_unique<CUndoRedoAction>();
    ASSERT_EQ(redoCut->Initialize(), 0);
    ASSERT_EQ(audio->PrepareUndo(redoCut.get()), 0);
    ASSERT_EQ(audio->DoUndo(beforeCut.get()), 0);
    ASSERT_EQ(audio->GetNumOfFrames(), 600 * kSecond);
    // Redo is DoUndo with the state kept before the last undo. It returns to the sound with the
    // cut and without the paste, 599 seconds, which is what sox was asked to make.
    ASSERT_EQ(audio->DoUndo(redoCut.get()), 0);
    ASSERT_EQ(audio->GetNumOfFrames(), 599 * kSecond);

    // The edits, undos and redo so far must have left the file on disk alone; the save in the next
    // step is the first to change it.
    EXPECT_EQ(FileHash(original), originalHash);
    ASSERT_EQ(audio->DoSave(nullptr), 0);

    EXPECT_TRUE(SameSamples(original, Path("expected.aif")));

    // All four states are disposed of, including redoPaste, which was never applied, before the
    // audio file is released and the temp folder checked.
    for (auto* action : {beforeCut.get(), beforePaste.get(), redoPaste.get(), redoCut.get()})
        audio->DisposeUndoRedoAction(action);
    beforeCut.reset();
    beforePaste.reset();
    redoPaste.reset();
    redoCut.reset();
    clip->Release(nullptr);
    audio->Release(nullptr);
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace

namespace {

// With an overview, edits patch it and undo brings its block back with the
// edit list's.
TEST_F(EditableFileFixture, EditsAndUndoOfAFileWithAnOverview)
{
    // Opened by hand because OpenEditable passes false as the first argument of Initialize, and
    // the overview is made only when asked for.
    auto* physical = new CPhEditableFile();
    const FSRef ref{Path("file.aif")};
    std::int16_t permission = 3;
    ASSERT_EQ(physical->Prepare(&ref, false, &permission, false, nullptr), 0);
    ASSERT_EQ(physical->Initialize(true, false, nullptr, false), 0);
    ASSERT_TRUE(physical->HasGraphicOverview());
    auto* audio = new DirectReadAudioFile();
    ASSERT_EQ(audio->Initialize(physical, CAudioFile::kPropSyncRead), 0);
    physical->Release(nullptr);

    auto undo = std::make_unique<CUndoRedoAction>();
    ASSERT_EQ(undo->Initialize(), 0);
    // One state is taken before two edits, so a single undo has to take back both.
    ASSERT_EQ(audio->PrepareUndo(undo.get()), 0);
    // 256 frames are removed, which leaves 744. The range starts and ends at frames that are no
    // round power of two.
    CAudioSelection selection(2, 200, 456);
    auto* clear = new CEditParameters();
    clear->mSelection = &selection;
    ASSERT_EQ(audio->DoEdit(kOpCodeClear, clear), 0);
    // The parameters still point at this selection, so moving it to 0 to 300 is enough to aim the
    // next edit. That edit keeps the length.
    selection.SetAudioFrame(0, 300);
    ASSERT_EQ(audio->DoEdit(12, clear), 0);
    clear->Release(nullptr);
    EXPECT_EQ(audio->GetNumOfFrames(), 744u);

    ASSERT_EQ(audio->DoUndo(undo.get()), 0);
    // Reading back all the original samples shows that both the removed frames and the processed
    // ones have returned.
    EXPECT_EQ(ReadFrames(*audio->GetPhysicalFile(), 0, audio->GetNumOfFrames()), mOriginal);
    EXPECT_EQ(audio->DisposeUndoRedoAction(undo.get()), 0);
    undo.reset();
    audio->Release(nullptr);
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace

namespace {

TEST_F(EditableFileFixture, SaveOfAParameterChangeKeepsTheSamplesAndAnUnchangedFileIsNotWritten)
{
    DirectReadAudioFile* audio = OpenAudioFile(Path("file.aif"));
    // Nothing changed and the program's data clean: nothing is written.
    auto chunk = std::make_unique<CAppSpecificChunk>(0);
    // Checked first, because changed program data would be a reason to write the file and would
    // spoil the comparison of bytes.
    ASSERT_FALSE(chunk->IsDirtyFlagOn());
    ASSERT_EQ(audio->DoSave(chunk.get()), 0);
    EXPECT_EQ(FileBytes(Path("file.aif")), mOriginalBytes);

    CAudioFilePrms* prms = audio->GetAudioFilePrms();
    prms->SetSamplingFreq(48000.0f);
    ASSERT_EQ(audio->SetAudioFilePrms(prms), 0);
    prms->Release(nullptr);
    // Setting the parameter marks the file as changed but writes nothing; the new rate reaches the
    // disk with the next save.
    EXPECT_EQ(FileBytes(Path("file.aif")), mOriginalBytes);
    ASSERT_EQ(audio->DoSave(chunk.get()), 0);
    EXPECT_FALSE(audio->IsDirty());
    SF_INFO info{};
    SNDFILE* file = sf_open(Path("file.aif").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    sf_close(file);
    // sf_open has filled in info, so it can still be read after the file is closed.
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(ReadWithSndfile(Path("file.aif")), mOriginal);
    EXPECT_EQ(FolderNames(mFolder).size(), 2u);
    audio->Release(nullptr);
}

} // namespace

namespace {

// A 16-bit stereo WAVE file of inFrames frames, sparse on the disk, with the
// first and last frames set apart from the silence between them.
void WriteSparseWave(const std::string& inPath, std::uint32_t inFrames)
{
    // Multiplied in 64 bits, since four bytes a frame can pass 32 bits. The longest file made here
    // has 1073741693 frames or 4294966772 bytes, which still fits the 32-bit sizes of the header.
    const std::uint64_t dataBytes = std::uint64_t{inFrames} * 4;
    std::vector<std::uint8_t> header;
    auto le32 = [&](std::uint32_t inValue) {
        for (int shift = 0; shift < 32; shift += 8)
            header.push_back(static_cast<std::uint8_t>(inValue >> shift));
    };
    auto le16 = [&](std::uint16_t inValue) {
        header.push_back(static_cast<std::uint8_t>(inValue));
        header.push_back(static_cast<std::uint8_t>(inValue >> 8));
    };
    auto id = [&](const char* inID) { header.insert(header.end(), inID, inID + 4); };
    id("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's header make 36, and the samples come on top.
    le32(static_cast<std::uint32_t>(36 + dataBytes));
    id("WAVE");
    id("fmt ");
    le32(16);
    // The fmt fields in order: PCM, two channels, the frame rate, the bytes per second, 4 bytes a
    // frame and 16 bits a sample.
    le16(1);
    le16(2);
    le32(44100);
    le32(44100 * 4);
    le16(4);
    le16(16);
    id("data");
    le32(static_cast<std::uint32_t>(dataBytes));
    std::ofstream out(inPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    const char ends[4] = {0x11, 0x22, 0x33, 0x44};
    out.write(ends, sizeof ends);
    out.close();
    // The stream is closed first, so its bytes are in the file before it is stretched. The added
    // part reads as zeros and need not take up disk space where the file system supports holes.
    fs::resize_file(inPath, header.size() + dataBytes);
    // Opened for reading and writing: with out alone the stream would cut the file back to
    // nothing.
    std::fstream tail(inPath, std::ios::binary | std::ios::in | std::ios::out);
    tail.seekp(static_cast<std::streamoff>(header.size() + dataBytes - sizeof ends));
    tail.write(ends, sizeof ends);
}

// The first and the last 64 bytes of a file and its length.
std::vector<char> FileEnds(const std::string& inPath)
{
    // Reading nearly 4 GB in full would be slow, so the ends have to stand for the file, which
    // must hold at least 64 bytes.
    std::ifstream in(inPath, std::ios::binary);
    std::vector<char> bytes(128);
    in.read(bytes.data(), 64);
    in.seekg(-64, std::ios::end);
    in.read(bytes.data() + 64, 64);
    const auto length = static_cast<std::uint64_t>(fs::file_size(inPath));
    // The length goes in as eight more bytes, so a file that has grown or shrunk differs even when
    // both its ends look the same.
    for (int shift = 0; shift < 64; shift += 8)
        bytes.push_back(static_cast<char>(length >> shift));
    return bytes;
}

// A WAVE or AIFF file counts its bytes in 32 bits and every format its frames:
// a sound longer than that is refused, at the exact limit of each.
TEST(SaveLimitsTest, ASoundFitsAFormatUpToTheSizesItsHeaderStores)
{
    // The rows come in pairs, the longest sound that fits and the same with one frame more.
    struct Case {
        OSType type;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint64_t frames;
        bool fits;
    };
    // WAVE: 120 header bytes inside the RIFF length; AIFC: 166.
    const Case cases[] = {
        {kAudioFileTypeWAVE, 2, 16, 1073741793, true},  {kAudioFileTypeWAVE, 2, 16, 1073741794, false},
        {kAudioFileTypeWAVE, 2, 24, 715827862, true},   {kAudioFileTypeWAVE, 2, 24, 715827863, false},
        {kAudioFileTypeWAVE, 1, 8, 4294967175, true},   {kAudioFileTypeWAVE, 1, 8, 4294967176, false},
        {kAudioFileTypeAIFF, 2, 16, 1073741782, true},  {kAudioFileTypeAIFF, 2, 16, 1073741783, false},
        {kAudioFileTypeAIFC, 1, 32, 1073741782, true},  {kAudioFileTypeAIFC, 1, 32, 1073741783, false},
        {kAudioFileTypeSDII, 1, 16, 0xFFFFFFFFu, true}, {kAudioFileTypeSDII, 1, 16, 0x100000000u, false},
        {kAudioFileTypeRawData, 2, 32, 0xFFFFFFFFu, true},
        {kAudioFileTypeRawData, 2, 32, 0x100000000u, false},
    };
    for (const Case& c : cases) {
        CAudioFilePrms prms;
        prms.SetFileType(c.type);
        prms.SetNumOfChannels(c.channels);
        prms.SetBitPerSample(c.bits);
        // In the first row 1073741793 * 4 + 120 = 4294967292, which 32 bits can hold; one more
        // frame makes 4294967296, which they cannot. For AIFF, 1073741782 * 4 + 166 = 4294967294
        // just fits. Comparing two truth values checks the accepted and the refused rows with one
        // line.
        EXPECT_EQ(CPhysicalFileSaver::CheckFitsFormat(prms, c.frames) == kStatusNoErr, c.fits)
            << "type " << c.type << ", " << c.channels << " x " << c.bits << " bits, " << c.frames << " frames";
    }
}

// A WAVE file just under 4 GB that a paste makes longer than a WAVE file can
// be: Save and Save As refuse before writing anything, so the file stays as it
// was and no file appears, instead of a file whose RIFF and data sizes stop
// at 4 GB and cut the sound short when it is opened again.
TEST_F(EditableFileFixture, ASaveThatWouldPassTheFormatsSizeLimitIsRefusedAndWritesNothing)
{
    constexpr std::uint32_t kFrames = 1073741793 - 100; // 100 frames below the WAVE limit
    WriteSparseWave(Path("long.wav"), kFrames);
    const std::vector<char> before = FileEnds(Path("long.wav"));
    DirectReadAudioFile* audio = OpenAudioFile(Path("long.wav"));
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->GetNumOfFrames(), kFrames);
    WriteAiff(Path("clip.wav"), mClip, kStereo, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    CPhEditableFile* clip = OpenEditable(Path("clip.wav"), 1);
    CAudioSelection selection(2, 0, 0);
    auto* paste = new CEPrmsPaste();
    paste->mSelection = &selection;
    paste->mSourcePhFile = clip;
    // Pasted at the very end. The 300 frames of the clip bring the sound 200 frames past the WAVE
    // limit.
    paste->mPastePosition = kFrames;
    ASSERT_EQ(audio->DoEdit(kOpCodePaste, paste), 0);
    paste->Release(nullptr);
    // The edit itself is allowed, because the frame count is still far from its own 32-bit limit.
    // The format's limit matters only when the sound is saved.
    ASSERT_EQ(audio->GetNumOfFrames(), kFrames + 300);

    EXPECT_EQ(audio->DoSave(nullptr), kStatusTooLongForFormat);
    EXPECT_EQ(FileEnds(Path("long.wav")), before);
    CAudioFilePrms* prms = audio->GetAudioFilePrms();
    EXPECT_EQ(audio->DoSaveACopyAs(Path("copy.wav"), prms, 0, nullptr), kStatusTooLongForFormat);
    EXPECT_FALSE(fs::exists(Path("copy.wav")));
    EXPECT_EQ(audio->DoSaveAs(Path("as.wav"), prms, nullptr), kStatusTooLongForFormat);
    EXPECT_FALSE(fs::exists(Path("as.wav")));
    prms->Release(nullptr);
    // The edit must survive the three refusals, so that the sound can still be shortened or saved
    // in a format that holds it.
    EXPECT_TRUE(audio->IsDirty());
    // The fixture's two files, long.wav and clip.wav: no refused save left anything else.
    EXPECT_EQ(FolderNames(mFolder).size(), 4u);
    clip->Release(nullptr);
    audio->Release(nullptr);
}

} // namespace
