// Quitting with a modified PlayList and a modified editor document: each is
// asked about, Cancel anywhere refuses the quit with everything kept, and a
// PlayList file opened through the application enters the recent list.

#include "AppTestSupport.h"

#include <QCoreApplication>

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

} // namespace
