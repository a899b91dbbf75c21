// The PlayList's file and export commands as a user meets them in the
// running program: the menu items' states and what they leave on disk.
#include "AppTestSupport.h"

#include <string>

#include <QAction>
#include <QCoreApplication>

#include "CAudioCDROMBurner.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListDoc.h"
#include "CVelmoraApp.h"
#include "CXCommandActions.h"
#include "FileDialogs.h"
#include "ScriptedFileDialogs.h"

using namespace apptest;

namespace {

class PlayListMenusTest : public AppDialogsFixture {
protected:
    void SetUp() override
    {
        AppDialogsFixture::SetUp();
        for (const char* name : {"one.wav", "two.wav", "three.wav"}) {
            mFiles.push_back((fs::path(Home()) / name).string());
            WriteWave(mFiles.back());
        }
        ASSERT_TRUE(mApp.StartUp());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        QuitWithoutSaving(mApp, mDialogs);
        AppDialogsFixture::TearDown();
    }

    QAction* Action(std::int32_t inCommand)
    {
        QAction* action = mApp.GetCommandActions()->Find(inCommand);
        EXPECT_NE(action, nullptr) << inCommand;
        if (action != nullptr)
            CXCommandActions::UpdateStatus(action);
        return action;
    }
    bool Enabled(std::int32_t inCommand)
    {
        QAction* action = Action(inCommand);
        return action != nullptr && action->isEnabled();
    }
    void Trigger(std::int32_t inCommand)
    {
        QAction* action = Action(inCommand);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << inCommand;
        action->trigger();
        QCoreApplication::processEvents();
    }
    void AddFiles(const std::vector<std::string>& inFiles)
    {
        mDialogs.QueueChooseFiles(inFiles);
        Trigger(CVelmoraApp::kCmdAddFilesToPlayListToo);
    }
    // The editor document of the file, once it is open.
    static CAudioGeneratorDoc* EditorOf(const std::string& inPath)
    {
        for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList()) {
            FSRef file;
            if (document->GetType() == kDocTypeAudioFileEditor && !document->IsClosed() &&
                document->GetFileSpecifier(&file) == 0 && fs::equivalent(file.path, inPath))
                return document;
        }
        return nullptr;
    }
    // PlayList > New PlayList, its question about unsaved changes answered OK.
    void NewPlayList()
    {
        if (Doc()->IsModified() && PlayList()->GetRegionsCount() > 0)
            mAlerts.QueueAnswer(1);
        Trigger(CPlayListDoc::kCmdNewPlayList);
    }
    CPlayListDoc* Doc() { return mApp.GetPlayListDoc(); }
    CPlayList* PlayList() { return Doc()->GetPlayList(); }

    CVelmoraApp mApp;
    std::vector<std::string> mFiles;
};

// Revert to Saved is offered only once the PlayList has a file to go back
// to, and then brings back what the file holds.
TEST_F(PlayListMenusTest, RevertIsOfferedOnlyForAPlayListWithAFile)
{
    const std::int32_t revert = static_cast<std::int32_t>(TypeCode("rvrt"));
    AddFiles({mFiles[0], mFiles[1]});
    ASSERT_EQ(PlayList()->GetRegionsCount(), 2u);
    ASSERT_TRUE(Doc()->IsModified());
    EXPECT_FALSE(Enabled(revert));

    const std::string file = (fs::path(Home()) / "Album.pls").string();
    mDialogs.QueuePutFile({true, file, false});
    Trigger(static_cast<std::int32_t>(TypeCode("svas")));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(Enabled(revert));

    AddFiles({mFiles[2]});
    ASSERT_EQ(PlayList()->GetRegionsCount(), 3u);
    Trigger(revert);
    EXPECT_EQ(PlayList()->GetRegionsCount(), 2u);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(Enabled(revert));

    // A new PlayList has no file again.
    Trigger(CPlayListDoc::kCmdNewPlayList);
    EXPECT_FALSE(Enabled(revert));
}

// The AIFF CD image exported from the menu carries its tracks: opened in an
// editor and added to a new PlayList with its disc data (the editor's
// command for a CD image), it gives back the tracks with their lengths,
// pauses, ISRC and CD-Text, and the disc's CD-Text.
TEST_F(PlayListMenusTest, TheAIFFImageCarriesItsTracksBackIntoAPlayList)
{
    AddFiles({mFiles[0], mFiles[1], mFiles[2]});
    CPlayList* playList = PlayList();
    ASSERT_EQ(playList->GetCDTracksCount(), 3u);
    CPlayList::PlayListSetAllPauseMsg pauses;
    pauses.pause = 2205;
    pauses.byMovingRegions = 1;
    ASSERT_TRUE(Doc()->ObeyCommand(CPlayListDoc::kCmdSetAllPauses, &pauses));
    const std::int32_t second = playList->CDIndexToCDTrackID(2);
    ASSERT_EQ(playList->DoSetCDTrackISRCCode(second, CXString("FRZ039800212"), true), 0);
    CDTextRecord texts;
    texts.title = CXString("Second");
    texts.performer = CXString("The Band");
    ASSERT_EQ(playList->DoSetCDTrackCDTextRecord(second, &texts), 0);
    CDTextRecord disc;
    disc.title = CXString("The Album");
    CAudioCDROMBurner::SetDiscCDTextRecord(&disc);
    std::vector<std::uint32_t> lengths, trackPauses;
    for (std::int32_t index = 1; index <= 3; ++index) {
        lengths.push_back(playList->GetCDTrackPrmsByCDIndex(index)->GetCDTrackLength());
        trackPauses.push_back(playList->GetCDTrackPrmsByCDIndex(index)->GetCDTrackPause());
    }

    const std::string image = (fs::path(Home()) / "Album.aif").string();
    mAlerts.QueueAnswer(1); // AIFF
    mDialogs.QueuePutFile({true, image, false});
    Trigger(CPlayListDoc::kCmdExportCDImage);
    ASSERT_TRUE(fs::exists(image));

    // A new PlayList, which forgets the disc's texts too.
    NewPlayList();
    ASSERT_EQ(playList->GetCDTracksCount(), 0u);
    ASSERT_EQ(mApp.OpenDocument(image), 0);
    CAudioGeneratorDoc* editor = EditorOf(image);
    ASSERT_NE(editor, nullptr);
    editor->ObeyCommand(1725, nullptr);
    QCoreApplication::processEvents();

    ASSERT_EQ(playList->GetCDTracksCount(), 3u);
    for (std::int32_t index = 1; index <= 3; ++index) {
        const CPlayListCDTrackPrms* track = playList->GetCDTrackPrmsByCDIndex(index);
        EXPECT_EQ(track->GetCDTrackLength(), lengths[static_cast<std::size_t>(index - 1)]) << index;
        if (index > 1) {
            EXPECT_EQ(track->GetCDTrackPause(), trackPauses[static_cast<std::size_t>(index - 1)]) << index;
        }
    }
    const CPlayListCDTrackPrms* back = playList->GetCDTrackPrmsByCDIndex(2);
    EXPECT_EQ(back->GetCDTrackISRCCode(), "FRZ039800212");
    EXPECT_EQ(back->GetCDTextRecord().title.GetUTF8(), "Second");
    EXPECT_EQ(back->GetCDTextRecord().performer.GetUTF8(), "The Band");
    EXPECT_EQ(CAudioCDROMBurner::GetDiscCDTextRecord()->title.GetUTF8(), "The Album");
}

} // namespace
