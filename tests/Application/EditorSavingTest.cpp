// Saving an editor document: Save As through the save dialog, its failure,
// Save a Copy As and Save in place.
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "CAudioFilePrms.h"
#include "CAudioSelection.h"
#include "CUndoRedoManager.h"
#include "CXAudioPutArea.h"
#include "CXWindow.h"
#include "DocumentTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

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

// What sndfile-info says about a file.
std::string SndfileInfo(const std::string& inPath)
{
    std::string text;
    if (FILE* pipe = ::popen(("sndfile-info '" + inPath + "' 2>&1").c_str(), "r"); pipe != nullptr) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            text += buffer;
        ::pclose(pipe);
    }
    return text;
}

TEST_F(EditorSavingTest, SaveAsThroughTheDialogWritesTheChosenFormatAndContinuesOnIt)
{
    EXPECT_EQ(Title(), "*Tone.wav");
    mWatching.QueuePutFile({true, Path("Take.aif"), false});
    std::string proposed;
    mWatching.QueueAreaScript([&](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
        proposed = ioHost.saveName;
        ioHost.saveName = "Take.aif";
        ioArea.UserSetsValue(ioHost, CXAudioPutArea::kFormatPopup, CXAudioPutArea::kFormatWAVE);
        ioArea.UserSetsValue(ioHost, CXAudioPutArea::kSampleFormatPopup, CXAudioPutArea::kSample24);
    });
    ASSERT_TRUE(mDocument->ObeyCommand(C("svas"), nullptr));
    ASSERT_EQ(mWatching.GetAsked().size(), 1u);
    EXPECT_EQ(proposed, "Tone.wav");
    EXPECT_EQ(mWatching.GetAsked()[0].finalSaveName, "Take.wav");
    EXPECT_EQ(mWatching.GetAsked()[0].startFolder, mDir.string());
    EXPECT_TRUE(mWatching.lockedWhileOpen);
    EXPECT_FALSE(mDocument->AreCmdsLocked());
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(Title(), "Take.wav");
    EXPECT_FALSE(mDocument->IsModified());
    EXPECT_FALSE(mDocument->CanUndo());
    FSRef file;
    ASSERT_EQ(mDocument->GetFileSpecifier(&file), 0);
    EXPECT_EQ(fs::path(file.path).filename(), "Take.wav");

    const std::string info = SndfileInfo(Path("Take.wav"));
    EXPECT_NE(info.find("WAVE"), std::string::npos) << info;
    EXPECT_NE(info.find("Bit Width     : 24"), std::string::npos) << info;
    const SoundData saved = ReadSound(Path("Take.wav"));
    EXPECT_EQ(saved.frames, mOriginal.frames);
    EXPECT_EQ(saved.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
    // The original file is untouched.
    EXPECT_EQ(ReadSound(mPath).samples, mOriginal.samples);
}

TEST_F(EditorSavingTest, AFailedSaveAsAlertsAndKeepsHistoryMarkAndNoFile)
{
    const std::vector<std::string> before = Listing();
    mWatching.QueuePutFile({true, Path("Take.wav"), false});
    mWatching.QueueAreaScript([](FileDialogArea&, ScriptedFileDialogs::Host& ioHost) { ioHost.saveName = "Take.wav"; });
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
    mWatching.QueueAreaScript([](FileDialogArea&, ScriptedFileDialogs::Host& ioHost) { ioHost.saveName = "Copy.wav"; });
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
