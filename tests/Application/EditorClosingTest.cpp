// Closing a modified editor document asks to save it: Save writes the file
// and closes, Don't Save closes without writing, Cancel keeps the document,
// and a save that fails keeps it open and modified with the file on disk as
// it was; the quitting form answers the application without closing.

#include <cerrno>
#include <string>

#include <QCoreApplication>

#include "DocumentTestSupport.h"
#include "CXWindow.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

// Each test puts the document in a known state, queues the scripted answer and any file fault,
// then sends the close and reads the result from the document, the recorded dialogs and alerts,
// and the file on disk. The queueing has to come first, because the question is asked and answered
// inside the close call itself.
class EditorClosingTest : public EditorFixtureTest {
protected:
    // Inverting keeps the frame count and changes only sample values, so the tests tell a written
    // file from an untouched one by its samples. A failed ASSERT here leaves only this helper, and
    // the calling test goes on.
    void Modify()
    {
        Select(20000, 40000);
        ASSERT_TRUE(mDocument->ObeyCommand(2002, nullptr)); // invert
        ASSERT_TRUE(mDocument->IsModified());
    }
    // Counts over the whole dialog record, skipping other kinds, so a test that asks more than
    // once clears the record between cases.
    std::size_t SaveQuestions() const
    {
        std::size_t count = 0;
        for (const auto& asked : mDialogs.GetAsked())
            count += asked.kind == ScriptedFileDialogs::Kind::kSaveChanges ? 1 : 0;
        return count;
    }
};

// kSaveFails gives the dialog the same answer as kSave; the difference is a write fault set before
// the close.
enum class Answer { kSave, kDontSave, kCancel, kSaveFails };

struct CloseCase {
    const char* name;
    Answer answer;
    bool closed;
    bool fileWritten;
    std::size_t alerts;
};

TEST_F(EditorClosingTest, TheAnswerToTheSaveQuestionDecidesTheClose)
{
    const CloseCase cases[] = {
        {"save", Answer::kSave, true, true, 0},
        {"don't save", Answer::kDontSave, true, false, 0},
        {"cancel", Answer::kCancel, false, false, 0},
        {"failed save", Answer::kSaveFails, false, false, 1},
    };
    int n = 0;
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file and document for each answer.
        const std::string path = MakeFixture("close-" + std::to_string(n++) + ".wav");
        ASSERT_FALSE(path.empty());
        const SoundData original = ReadSound(path);
        // Modify works through mDocument, so the member has to point at this case's document
        // before the edit.
        mDocument = Open(path);
        ASSERT_NE(mDocument, nullptr);
        mSample = mDocument->GetAudioSample();
        Modify();
        mDialogs.ClearAsked();
        mAlerts.ClearRecords();
        mDialogs.QueueSaveChanges(c.answer == Answer::kDontSave ? SaveChangesChoice::kDontSave
                                  : c.answer == Answer::kCancel ? SaveChangesChoice::kCancel
                                                                : SaveChangesChoice::kSave);
        // Set only after the file has been made, opened and edited, so that the fault is left for
        // a write during the close.
        if (c.answer == Answer::kSaveFails)
            FileFaults::FailNextWrite(ENOSPC);
        // The command returns true for all four answers, even a cancel or a failed save; IsClosed
        // tells what happened.
        ASSERT_TRUE(mDocument->ObeyCommand(kCmdCloseByApp, nullptr));
        // Clears a fault that was not used up before the file is read back.
        FileFaults::Reset();
        ASSERT_EQ(SaveQuestions(), 1u);
        EXPECT_TRUE(mDialogs.GetAsked().back().asSheet) << "a sheet on the document's window";
        EXPECT_EQ(mDialogs.GetAsked().back().documentName, fs::path(path).filename().string());
        EXPECT_EQ(mAlerts.GetCount(), c.alerts);
        EXPECT_EQ(mDocument->IsClosed(), c.closed);
        const SoundData onDisk = ReadSound(path);
        EXPECT_EQ(onDisk.frames, original.frames);
        if (c.fileWritten) {
            EXPECT_NE(onDisk.samples, original.samples);
        } else {
            EXPECT_EQ(onDisk.samples, original.samples) << "the file on disk is as it was";
        }
        if (!c.closed) {
            EXPECT_TRUE(mDocument->IsModified());
            EXPECT_FALSE(mDocument->AreCmdsLocked());
            // Only a document that stayed open is deleted here; the next case opens its own.
            delete mDocument;
        }
        QCoreApplication::processEvents();
    }
}

TEST_F(EditorClosingTest, AnUnmodifiedDocumentClosesWithoutAQuestion)
{
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdCloseByApp, nullptr));
    EXPECT_EQ(SaveQuestions(), 0u);
    EXPECT_TRUE(mDocument->IsClosed());
}

// An edit that fails before changing anything (the selection cannot be read
// for the clipboard or the processing, a trim to the whole file) leaves the
// document as saved: no mark in the title, Save off, the close asks nothing.
TEST_F(EditorClosingTest, AnEditThatFailsLeavesTheDocumentUnmodified)
{
    const std::uint32_t frames = mSample->GetNumOfFrames();
    struct Case {
        const char* name;
        std::int32_t command;
        std::uint32_t start;
        std::uint32_t end;
        bool readFails;
    };
    // The first two edits fail through a read fault. The trim needs none: its selection runs from
    // 0 to the full frame count, so there is nothing to cut off.
    const Case cases[] = {
        {"cut, copied to the clipboard first", C("cut "), 20000, 40000, true},
        {"invert", EditorCmd::kInvert, 10000, 30000, true},
        {"trim to the whole file", EditorCmd::kTrimToSelection, 0, frames, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.start, c.end);
        if (c.readFails)
            FileFaults::FailNextRead(EIO);
        // Returns true although the edit fails, so the failure has to be judged from the
        // document's state below.
        ASSERT_TRUE(mDocument->ObeyCommand(c.command, nullptr));
        FileFaults::Reset();
        EXPECT_EQ(mSample->GetNumOfFrames(), frames);
        EXPECT_FALSE(mDocument->IsModified());
        EXPECT_EQ(mDocument->GetDocWindow()->GetDescriptor(), "fixture.wav");
        bool enabled = false;
        bool mark = false;
        std::string text;
        ASSERT_TRUE(mDocument->AskForCommandStatus(C("save"), enabled, mark, text));
        EXPECT_FALSE(enabled) << "Save";
    }
    // Compares the audio itself, since an unchanged frame count and modified flag would not reveal
    // altered samples.
    EXPECT_EQ(Saved("after.wav").samples, mOriginal.samples);
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdCloseByApp, nullptr));
    EXPECT_EQ(SaveQuestions(), 0u);
    EXPECT_TRUE(mDocument->IsClosed());
}

// One document serves all the cases: none of them closes or saves it, so it stays modified and the
// question comes up again each time. The successful save must come last because it clears the
// modified state.
TEST_F(EditorClosingTest, QuittingAsksApplicationModalAndLeavesTheClosingToTheCaller)
{
    Modify();
    struct Case {
        SaveChangesChoice choice;
        int writeFault;
        // Here -1 is a marker for "neither success nor cancel" and is not compared with the
        // returned status.
        OSStatus answer;
    };
    const Case cases[] = {
        {SaveChangesChoice::kCancel, 0, kStatusUserCanceled},
        {SaveChangesChoice::kSave, ENOSPC, -1}, // a failed save: its own non-zero status
        {SaveChangesChoice::kDontSave, 0, kStatusNoErr},
    };
    for (const Case& c : cases) {
        mDialogs.QueueSaveChanges(c.choice);
        if (c.writeFault != 0)
            FileFaults::FailNextWrite(c.writeFault);
        const OSStatus answer = mDocument->AskToClose(true);
        FileFaults::Reset();
        if (c.answer == -1) {
            EXPECT_NE(answer, kStatusNoErr);
            EXPECT_NE(answer, kStatusUserCanceled);
        } else {
            EXPECT_EQ(answer, c.answer);
        }
        ASSERT_FALSE(mDialogs.GetAsked().empty());
        EXPECT_TRUE(mDialogs.GetAsked().back().quitting);
        EXPECT_FALSE(mDialogs.GetAsked().back().asSheet);
        EXPECT_FALSE(mDocument->IsClosed());
        // Holds for Don't Save too: it answers kStatusNoErr but leaves the edit in place, which
        // the save after the loop relies on.
        EXPECT_TRUE(mDocument->IsModified());
        EXPECT_EQ(ReadSound(mPath).samples, mOriginal.samples);
    }
    // Save: written in place, nothing left to ask.
    mDialogs.QueueSaveChanges(SaveChangesChoice::kSave);
    EXPECT_EQ(mDocument->AskToClose(true), kStatusNoErr);
    EXPECT_FALSE(mDocument->IsModified());
    EXPECT_NE(ReadSound(mPath).samples, mOriginal.samples);
    // No answer is queued for the second call; the unchanged count shows that an unmodified
    // document is not asked about.
    const std::size_t asked = mDialogs.GetAsked().size();
    EXPECT_EQ(mDocument->AskToClose(true), kStatusNoErr);
    EXPECT_EQ(mDialogs.GetAsked().size(), asked);
}

} // namespace
