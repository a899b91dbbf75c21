// Files reach the PlayList through their editor documents: the add-files
// dialog, a file open already, a prepared track request and the DDP import
// command of the application.

#include "AppTestSupport.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QUrl>

#include "CAudioGeneratorDoc.h"
#include "CAudioGeneratorDocArray.h"
#include "CDocumentDragTask.h"
#include "CPLNewTrack.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CPlayListRegionPrms.h"
#include "CXDragMimeData.h"
#include "CXPlayListDocWnd.h"
#include "CXPlayListRegionListGUI.h"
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

namespace {

TEST_F(PlayListAddFilesTest, OpenDocumentsAndFilesDroppedOnTheRegionListOpenNoFileTwice)
{
    const std::string a = Sound("a.wav", 30000), b = Sound("b.wav", 20000), c = Sound("c.wav", 10000);
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CPlayListDoc* document = app.GetPlayListDoc();
    ASSERT_EQ(document->OpenWindow(), 0);
    auto* window = dynamic_cast<CXPlayListDocWnd*>(document->GetDocWindow());
    ASSERT_NE(window, nullptr);
    CXPlayListRegionListGUI* list = window->GetRegionList();
    ASSERT_NE(list, nullptr);
    CPlayList* playList = document->GetPlayList();
    ASSERT_EQ(app.OpenDocument(a), 0);
    ASSERT_EQ(app.OpenDocument(b), 0);
    ASSERT_EQ(EditorCount(), 2u);
    const auto lengths = [playList] {
        std::vector<std::uint32_t> frames;
        for (std::uint32_t n = 1; n <= playList->GetRegionsCount(); ++n)
            frames.push_back(playList->GetRegionPrmsByPlayOrder(static_cast<std::int32_t>(n))->GetTrackLength());
        return frames;
    };

    // From the open-documents list: b, the PlayList, a and b again; the
    // editor documents' files are added once each, in the list's order.
    CAudioGeneratorDocArray documents;
    documents.Append(kDocTypeAudioFileEditor, FSRef{b});
    documents.Append(kDocTypePlayList, FSRef{});
    documents.Append(kDocTypeAudioFileEditor, FSRef{a});
    documents.Append(kDocTypeAudioFileEditor, FSRef{b});
    CXDragMimeData dragged;
    dragged.SetInProcess(CDocumentDragTask::kAddressFlavor, &documents);
    EXPECT_EQ(list->ReceiveDrop(&dragged, 1, Qt::NoModifier), 0);
    EXPECT_EQ(lengths(), (std::vector<std::uint32_t>{20000, 30000}));
    EXPECT_EQ(EditorCount(), 2u) << "no file opened a second time";

    // Files from the file manager on line 2: c is opened, a is open already.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(c)), QUrl::fromLocalFile(QString::fromStdString(a))});
    EXPECT_EQ(list->ReceiveDrop(&files, 2, Qt::NoModifier), 0);
    EXPECT_EQ(lengths(), (std::vector<std::uint32_t>{20000, 10000, 30000, 30000}));
    EXPECT_EQ(EditorCount(), 3u);

    // Refused unread: documents without an editor among them, and the same
    // type from another process.
    CAudioGeneratorDocArray noEditor;
    noEditor.Append(kDocTypePlayList, FSRef{});
    CXDragMimeData none;
    none.SetInProcess(CDocumentDragTask::kAddressFlavor, &noEditor);
    QMimeData foreign;
    foreign.setData(CXDragMimeData::MimeTypeFor(CDocumentDragTask::kAddressFlavor), QByteArray("12345678"));
    for (const QMimeData* refused : {static_cast<const QMimeData*>(&none), static_cast<const QMimeData*>(&foreign)}) {
        EXPECT_FALSE(list->ItemIsAcceptable(refused));
        EXPECT_NE(list->ReceiveDrop(refused, 1, Qt::NoModifier), 0);
    }
    EXPECT_EQ(playList->GetRegionsCount(), 4u);
    Quit(app);
}

} // namespace
