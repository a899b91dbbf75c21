// Quitting with a modified PlayList and a modified editor document: each is
// asked about, Cancel anywhere refuses the quit with everything kept, and a
// PlayList file opened through the application enters the recent list. File >
// Close All asks about every modified document in turn as well.

#include "AppTestSupport.h"

#include <QCoreApplication>

#include "AppCommands.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioSelection.h"
#include "CAudioSample.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CRecentDocList.h"
#include "DocumentTestSupport.h"
#include "FileDialogs.h"
#include "ScriptedFileDialogs.h"

using namespace apptest;

namespace {

std::string Sound(const fs::path& inPath) { return doctest::WriteConstantSound(inPath.string(), 0.25f); }

void AddRegion(CPlayList* inPlayList, const std::string& inPath)
{
    auto* sample = new CAudioSample();
    ASSERT_EQ(sample->Initialize(FSRef{inPath}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
    CPLNewTrackPrms request(sample, -1, 1, 0, 0, 0, 1, 0);
    sample->Release(nullptr);
    ASSERT_EQ(inPlayList->DoCommand(kPLCmdAddRegion, &request), 0);
}

std::size_t OpenEditors(const CPlayListDoc*)
{
    // The PlayList and the batch processor are in the list as well.
    std::size_t count = 0;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (!document->IsPermanent() && !document->IsClosed())
            ++count;
    return count;
}

// The open editor document of the file, or null.
CAudioFileEditorDoc* EditorOf(const std::string& inPath)
{
    const FSRef file{inPath};
    auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file));
    return editor != nullptr && !editor->IsClosed() ? editor : nullptr;
}

class PlayListQuitTest : public AppDialogsFixture {};

TEST_F(PlayListQuitTest, QuitAsksAboutTheModifiedPlayListAndEditorAndCancelKeepsEverything)
{
    const fs::path folder = fs::path(Home()) / "sounds";
    fs::create_directories(folder);
    const std::string region = Sound(folder / "region.wav");
    const std::string edited = Sound(folder / "edited.wav");
    const std::string list = (folder / "list.pls").string();
    using Choice = SaveChangesChoice;
    struct Case {
        const char* name;
        std::vector<Choice> answers;
        bool quits;
        std::size_t questions;
    };
    const Case cases[] = {
        {"cancel at the PlayList", {Choice::kCancel}, false, 1},
        {"cancel at the editor", {Choice::kDontSave, Choice::kCancel}, false, 2},
        {"save the PlayList, drop the editor", {Choice::kSave, Choice::kDontSave}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        CPlayListDoc* playList = app.GetPlayListDoc();
        ASSERT_NE(playList, nullptr);
        AddRegion(playList->GetPlayList(), region);
        ASSERT_EQ(playList->DoSaveAs(list, true), 0);
        AddRegion(playList->GetPlayList(), region);
        ASSERT_TRUE(playList->IsModified());
        ASSERT_EQ(app.OpenDocument(edited), 0);
        ASSERT_EQ(OpenEditors(playList), 1u);
        for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document); editor != nullptr && !editor->IsClosed()) {
                CAudioSelection selection(kChannelBoth, 0, 20000);
                ASSERT_EQ(editor->SendSelection(&selection, 0), 0);
                ASSERT_TRUE(editor->ObeyCommand(EditorCmd::kNormalize, nullptr));
                ASSERT_TRUE(editor->IsModified());
            }
        for (Choice answer : c.answers)
            mDialogs.QueueSaveChanges(answer);
        mDialogs.ClearAsked();

        const OSStatus quit = app.DoQuit(TypeCode("ask "));
        EXPECT_EQ(quit == 0, c.quits);
        EXPECT_EQ(mDialogs.GetAsked().size(), c.questions);
        if (!c.quits) {
            EXPECT_EQ(playList->GetRegionsCount(), 2u);
            EXPECT_TRUE(playList->IsModified());
            EXPECT_EQ(OpenEditors(playList), 1u);
            mDialogs.QueueSaveChanges(Choice::kDontSave);
            mDialogs.QueueSaveChanges(Choice::kDontSave);
            EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
        } else {
            EXPECT_EQ(playList->GetRegionsCount(), 0u);
            // The saved file holds both regions.
            ASSERT_EQ(app.OpenDocument(list), 0);
            EXPECT_EQ(playList->GetRegionsCount(), 2u);
            EXPECT_EQ(app.GetRecentDocList().Get(CRecentDocList::kPlayLists, 1), list);
            // The PlayList read back keeps its regions' files open in hidden
            // editors: a second quit closes them, so that the tests after
            // this one find no document of it.
            EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
            EXPECT_EQ(OpenEditors(playList), 0u);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// File > Close All with three modified editors and an unmodified one: each
// modified document is asked about in turn and the answer is its own (before,
// the walk ended at the first question, and the documents after it stayed
// open without one); Cancel stops the walk with the documents from there on
// kept, changes and all.
TEST_F(PlayListQuitTest, CloseAllAsksAboutEachModifiedDocumentInTurn)
{
    const fs::path folder = fs::path(Home()) / "close all";
    fs::create_directories(folder);
    using Choice = SaveChangesChoice;
    struct Case {
        const char* name;
        std::vector<Choice> answers;
        // Per modified document, in the order asked: left open, written.
        std::vector<bool> open;
        std::vector<bool> written;
    };
    const Case cases[] = {
        {"don't save any", {Choice::kDontSave, Choice::kDontSave, Choice::kDontSave}, {false, false, false},
         {false, false, false}},
        {"save the first and last", {Choice::kSave, Choice::kDontSave, Choice::kSave}, {false, false, false},
         {true, false, true}},
        {"cancel at the second", {Choice::kDontSave, Choice::kCancel}, {false, true, true}, {false, false, false}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        std::vector<std::string> paths;
        for (const char* name : {"one.wav", "two.wav", "three.wav", "kept.wav"})
            paths.push_back(Sound(folder / (std::to_string(run) + "-" + name)));
        ++run;
        std::vector<CAudioFileEditorDoc*> editors;
        for (const std::string& path : paths) {
            ASSERT_EQ(app.OpenDocument(path), 0);
            CAudioFileEditorDoc* editor = EditorOf(path);
            ASSERT_NE(editor, nullptr);
            editors.push_back(editor);
        }
        for (std::size_t i = 0; i < 3; ++i) {
            CAudioSelection selection(kChannelBoth, 0, 20000);
            ASSERT_EQ(editors[i]->SendSelection(&selection, 0), 0);
            ASSERT_TRUE(editors[i]->ObeyCommand(EditorCmd::kNormalize, nullptr));
            ASSERT_TRUE(editors[i]->IsModified());
        }
        std::vector<doctest::SoundData> before;
        for (const std::string& path : paths)
            before.push_back(doctest::ReadSound(path));
        for (Choice answer : c.answers)
            mDialogs.QueueSaveChanges(answer);
        mDialogs.ClearAsked();

        QAction* closeAll = app.GetCommandActions()->Find(AppCmd::kCloseAll);
        ASSERT_NE(closeAll, nullptr);
        closeAll->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ASSERT_EQ(mDialogs.GetAsked().size(), c.answers.size());
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            EXPECT_EQ(mDialogs.GetAsked()[i].documentName, fs::path(paths[i]).filename().string());
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(paths[i]);
            const bool open = EditorOf(paths[i]) != nullptr;
            EXPECT_EQ(open, c.open[i]);
            if (open) {
                EXPECT_TRUE(editors[i]->IsModified());
            }
            EXPECT_EQ(doctest::ReadSound(paths[i]).samples != before[i].samples, c.written[i]);
        }
        // The unmodified one closes unless a Cancel came before it.
        EXPECT_EQ(EditorOf(paths[3]) != nullptr, c.open[2]);

        // The quit asks about those left modified; none stays for the next case.
        for (std::size_t i = 0; i < 3; ++i)
            if (EditorOf(paths[i]) != nullptr)
                mDialogs.QueueSaveChanges(Choice::kDontSave);
        EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// File > Close All with a file the PlayList plays: "Hide" in its Close / Hide
// question hides that editor, keeps it open with its regions, and the walk
// goes on to the documents after it (before, the hidden one answered as a
// refusal and the walk ended there); "Close" closes it and takes its regions
// out; Cancel in a later save question still stops the walk.
TEST_F(PlayListQuitTest, CloseAllGoesOnPastAFileThePlayListHides)
{
    const fs::path folder = fs::path(Home()) / "close all hide";
    fs::create_directories(folder);
    using Choice = SaveChangesChoice;
    struct Case {
        const char* name;
        std::int16_t playedAnswer;
        Choice modifiedAnswer;
        bool playedOpen;
        bool othersOpen;
    };
    const Case cases[] = {
        {"hide", kAlertStdAlertCancelButton, Choice::kDontSave, true, false},
        {"hide, then cancel", kAlertStdAlertCancelButton, Choice::kCancel, true, true},
        {"close", kAlertStdAlertOKButton, Choice::kDontSave, false, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        CPlayList* playList = app.GetPlayListDoc()->GetPlayList();
        std::vector<std::string> paths;
        for (const char* name : {"played.wav", "modified.wav", "plain.wav"})
            paths.push_back(Sound(folder / (std::to_string(run) + "-" + name)));
        ++run;
        for (const std::string& path : paths)
            ASSERT_EQ(app.OpenDocument(path), 0);
        ASSERT_EQ(app.DoAddAudioFileToPlayListByFSRef(FSRef{paths[0]}, 0, 0), 0);
        ASSERT_EQ(playList->GetRegionsCount(), 1u);
        CAudioFileEditorDoc* played = EditorOf(paths[0]);
        CAudioFileEditorDoc* modified = EditorOf(paths[1]);
        ASSERT_NE(played, nullptr);
        ASSERT_NE(modified, nullptr);
        ASSERT_TRUE(played->GetDocWindow()->isVisible());
        CAudioSelection selection(kChannelBoth, 0, 20000);
        ASSERT_EQ(modified->SendSelection(&selection, 0), 0);
        ASSERT_TRUE(modified->ObeyCommand(EditorCmd::kNormalize, nullptr));
        mAlerts.ClearRecords();
        mAlerts.QueueAnswer(c.playedAnswer);
        mDialogs.QueueSaveChanges(c.modifiedAnswer);
        mDialogs.ClearAsked();

        QAction* closeAll = app.GetCommandActions()->Find(AppCmd::kCloseAll);
        ASSERT_NE(closeAll, nullptr);
        closeAll->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ASSERT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_NE(mAlerts.GetLast().request.message.find("used by the PlayList, too"), std::string::npos);
        ASSERT_EQ(mDialogs.GetAsked().size(), 1u) << "the modified document is asked about";
        EXPECT_EQ(mDialogs.GetAsked()[0].documentName, fs::path(paths[1]).filename().string());
        EXPECT_EQ(EditorOf(paths[0]) != nullptr, c.playedOpen);
        if (c.playedOpen) {
            EXPECT_FALSE(played->GetDocWindow()->isVisible()) << "hidden instead of closed";
        }
        EXPECT_EQ(playList->GetRegionsCount(), c.playedOpen ? 1u : 0u);
        EXPECT_EQ(EditorOf(paths[1]) != nullptr, c.othersOpen);
        EXPECT_EQ(EditorOf(paths[2]) != nullptr, c.othersOpen);

        mDialogs.QueueSaveChanges(Choice::kDontSave);
        EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
