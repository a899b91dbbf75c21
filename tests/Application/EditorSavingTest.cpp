// Saving an editor document: Save As through the save dialog, its failure,
// Save a Copy As and Save in place.
#include <cerrno>

#include "CAudioFilePrms.h"
#include "CAudioSelection.h"
#include "CUndoRedoManager.h"
#include "CXWindow.h"
#include "DocumentTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

// Scripted save dialogs that note whether the document's commands were
// locked while the dialog was up.
class LockWatchingDialogs : public ScriptedFileDialogs {
public:
    void PutFile(const PutFileQuestion& inQuestion, std::function<void(const PutFileAnswer&)> inOnAnswer) override
    {
        lockedWhileOpen = watched != nullptr && watched->AreCmdsLocked();
        ScriptedFileDialogs::PutFile(inQuestion, std::move(inOnAnswer));
    }
    CCommandHandler* watched = nullptr;
    bool lockedWhileOpen = false;
};

class EditorSavingTest : public DocumentTest {
protected:
    void SetUp() override
    {
        if (!HaveSox())
            GTEST_SKIP() << "sox is not installed";
        FileDialogs::Install(&mWatching);
        mPath = MakeFixture("Tone.wav");
        ASSERT_FALSE(mPath.empty());
        mOriginal = ReadSound(mPath);
        mDocument = Open(mPath);
        ASSERT_NE(mDocument, nullptr);
        mWatching.watched = mDocument;
        // One edit: the document is modified and has a step to undo.
        CAudioSelection selection(kChannelBoth, 20000, 40000);
        mDocument->SendSelection(&selection, 0);
        ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kNormalize, nullptr));
        ASSERT_TRUE(mDocument->IsModified());
        ASSERT_TRUE(mDocument->CanUndo());
    }
    std::string Title() const { return mDocument->GetDocWindow()->GetDescriptor(); }
    // Files in the folder besides the ones the test made.
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mDir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    LockWatchingDialogs mWatching;
    std::string mPath;
    SoundData mOriginal;
    CAudioFileEditorDoc* mDocument = nullptr;
};

TEST_F(EditorSavingTest, SaveAsThroughTheDialogContinuesOnTheNewFileWithAnEmptyHistory)
{
    EXPECT_EQ(Title(), "*Tone.wav");
    mWatching.QueuePutFile({true, Path("Take.wav"), false});
    ASSERT_TRUE(mDocument->ObeyCommand(C("svas"), nullptr));
    ASSERT_EQ(mWatching.GetAsked().size(), 1u);
    EXPECT_EQ(mWatching.GetAsked()[0].defaultName, "Tone.wav");
    EXPECT_TRUE(mWatching.lockedWhileOpen);
    EXPECT_FALSE(mDocument->AreCmdsLocked());
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(Title(), "Take.wav");
    EXPECT_FALSE(mDocument->IsModified());
    EXPECT_FALSE(mDocument->CanUndo());
    FSRef file;
    ASSERT_EQ(mDocument->GetFileSpecifier(&file), 0);
    EXPECT_EQ(fs::path(file.path).filename(), "Take.wav");
    const SoundData saved = ReadSound(Path("Take.wav"));
    EXPECT_EQ(saved.frames, mOriginal.frames);
    EXPECT_EQ(saved.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The original file is untouched.
    EXPECT_EQ(ReadSound(mPath).samples, mOriginal.samples);
}

TEST_F(EditorSavingTest, SaveAsInAnotherResolutionWritesThatResolution)
{
    CAudioFilePrms* prms = mDocument->GetAudioFilePrms();
    ASSERT_NE(prms, nullptr);
    prms->SetBitPerSample(24);
    EXPECT_EQ(mDocument->DoSaveAs(Path("Take.wav"), false, prms), 0);
    prms->Release(nullptr);
    const SoundData saved = ReadSound(Path("Take.wav"));
    EXPECT_EQ(saved.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(saved.frames, mOriginal.frames);
    EXPECT_EQ(Title(), "Take.wav");
    EXPECT_FALSE(mDocument->CanUndo());
}

TEST_F(EditorSavingTest, AFailedSaveAsAlertsAndKeepsHistoryMarkAndNoFile)
{
    const std::vector<std::string> before = Listing();
    mWatching.QueuePutFile({true, Path("Take.wav"), false});
    FileFaults::FailNextWrite(ENOSPC);
    ASSERT_TRUE(mDocument->ObeyCommand(C("svas"), nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(Title(), "*Tone.wav");
    EXPECT_TRUE(mDocument->IsModified());
    EXPECT_TRUE(mDocument->CanUndo());
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(ReadSound(mPath).samples, mOriginal.samples);
}

TEST_F(EditorSavingTest, SaveACopyLeavesTheDocumentAsItWas)
{
    mWatching.QueuePutFile({true, Path("Copy.wav"), false});
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kSaveACopyAs, nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(Title(), "*Tone.wav");
    EXPECT_TRUE(mDocument->CanUndo());
    EXPECT_TRUE(mDocument->IsModified());
    const SoundData copy = ReadSound(Path("Copy.wav"));
    EXPECT_EQ(copy.frames, mOriginal.frames);
    EXPECT_NE(copy.samples, mOriginal.samples);

    // A copy over an existing file the user did not agree to replace is refused.
    EXPECT_NE(mDocument->DoSaveACopyAs(Path("Copy.wav"), false), 0);
}

TEST_F(EditorSavingTest, SaveWritesInPlaceAndClearsTheMark)
{
    ASSERT_TRUE(mDocument->ObeyCommand(C("save"), nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_FALSE(mDocument->IsModified());
    EXPECT_EQ(Title(), "Tone.wav");
    const SoundData saved = ReadSound(mPath);
    EXPECT_EQ(saved.frames, mOriginal.frames);
    EXPECT_NE(saved.samples, mOriginal.samples);
}

} // namespace
