// Files reach the PlayList through their editor documents: the add-files
// dialog, a file open already, a prepared track request and the DDP import
// command of the application.

#include "AppTestSupport.h"

#include <QCoreApplication>

#include "CAudioGeneratorDoc.h"
#include "CPLNewTrack.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CPlayListRegionPrms.h"
#include "DocumentTestSupport.h"
#include "FileDialogs.h"
#include "ScriptedFileDialogs.h"

using namespace apptest;

namespace {

class PlayListAddFilesTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        mPreviousDialogs = FileDialogs::Install(&mDialogs);
        mFolder = fs::path(Home()) / "sounds";
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        FileDialogs::Install(mPreviousDialogs);
        AppFixture::TearDown();
    }

    std::string Sound(const std::string& inName, std::size_t inFrames)
    {
        doctest::SoundData data;
        data.rate = 44100;
        data.channels = 2;
        data.frames = static_cast<sf_count_t>(inFrames);
        data.samples.assign(inFrames * 2, 0.25f);
        const std::string path = (mFolder / inName).string();
        EXPECT_TRUE(doctest::WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        return path;
    }

    static std::size_t EditorCount()
    {
        std::size_t count = 0;
        for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            if (document->GetType() == kDocTypeAudioFileEditor && !document->IsClosed())
                ++count;
        return count;
    }

    void Quit(RecordingApp& ioApp)
    {
        for (int i = 0; i < 4; ++i)
            mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
        ioApp.DoQuit(TypeCode("ask "));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScriptedFileDialogs mDialogs;
    FileDialogs* mPreviousDialogs = nullptr;
    fs::path mFolder;
};

TEST_F(PlayListAddFilesTest, FilesAreAddedThroughTheirEditorDocumentsOnce)
{
    const std::string a = Sound("a.wav", 30000), b = Sound("b.wav", 20000);
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CPlayList* playList = app.GetPlayListDoc()->GetPlayList();

    // The dialog's files, each opened hidden and added whole (no regions).
    mDialogs.QueueChooseFiles({a, b});
    ASSERT_TRUE(app.ObeyCommand(CVelmoraApp::kCmdAddFilesToPlayList, nullptr));
    ASSERT_EQ(playList->GetRegionsCount(), 2u);
    EXPECT_EQ(playList->GetCDTracksCount(), 2u);
    EXPECT_EQ(playList->GetRegionPrmsByPlayOrder(2)->GetTrackLength(), 20000u);
    EXPECT_EQ(EditorCount(), 2u);

    // A file open already is added without a second document.
    ASSERT_EQ(app.DoAddAudioFileToPlayListByFSRef(FSRef{a}, 0, 0), 0);
    EXPECT_EQ(playList->GetRegionsCount(), 3u);
    EXPECT_EQ(EditorCount(), 2u);

    // A prepared request adds exactly its range.
    const FSRef bFile{b};
    CPLNewTrack request(&bFile, -1, 0, 1000, 5000, 0, 1, 0);
    ASSERT_EQ(app.DoAddAudioFileToPlayListByFSRef(&request, 0), 0);
    EXPECT_EQ(playList->GetRegionsCount(), 4u);
    EXPECT_EQ(playList->GetRegionPrmsByPlayOrder(4)->GetTrackLength(), 4000u);

    // A missing file adds nothing and answers its failure.
    EXPECT_NE(app.DoAddAudioFileToPlayListByFSRef(FSRef{(mFolder / "gone.wav").string()}, 1, 0), 0);
    EXPECT_EQ(playList->GetRegionsCount(), 4u);
    // The import wants a folder.
    EXPECT_EQ(app.DoImportDDPIntoPlayList(a), kStatusAssertion);
    EXPECT_EQ(playList->GetRegionsCount(), 4u);
    Quit(app);
}

} // namespace
