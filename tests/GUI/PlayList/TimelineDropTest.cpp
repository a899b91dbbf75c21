// Items dropped on the track view: audio files open in an editor, an
// editor's selection becomes a new last region, a PlayList region is
// duplicated after the region under the drop point, and drag data of
// another program is refused without being read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "CAudioSelection.h"
#include "CPLTrackDragTask.h"
#include "CSelectionDragTask.h"
#include "CXApplication.h"
#include "CXDragMimeData.h"
#include "TimelineTestSupport.h"

namespace {
using namespace tltest;

constexpr std::uint32_t kSecond = 44100;

class RecordingApplication : public CXApplication {
public:
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        command = inCommand;
        path = static_cast<const FSRef*>(ioParam)->path;
        return true;
    }
    std::int32_t command = 0;
    std::string path;
};

class TimelineDropTest : public TimelineTest {
protected:
    void AddThree()
    {
        const std::string path = Path("tone.aif");
        Write16(path, kSecond, 1, [](std::uint32_t f, int) { return static_cast<std::int16_t>(f % 500); });
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(AddFile(path), 0);
        Build(900, 200, 100);
    }
};

TEST_F(TimelineDropTest, AudioFileOpensInAnEditorAndOtherFilesAreRefused)
{
    AddThree();
    RecordingApplication application;
    // A name that is not UTF-8 (legal on Linux) comes percent-encoded in the
    // file manager's URL: the file of that name is opened.
    std::filesystem::create_directories(Path("d\xe9mo"));
    for (const std::string& audio : {Path("dropped.wav"), Path("d\xe9mo/caf\xe9.wav")}) {
        SCOPED_TRACE(audio);
        Write16(audio, 1000, 1, [](std::uint32_t, int) { return std::int16_t{5}; });
        QMimeData files;
        files.setData("text/uri-list", "file://" + QByteArray::fromStdString(audio).toPercentEncoding("/") + "\r\n");
        ASSERT_TRUE(CXPlayListWaveformGUI::ItemIsAcceptable(&files));
        EXPECT_EQ(mView->ReceiveDragItem(&files, 10), 0);
        EXPECT_EQ(application.command, 1203);
        EXPECT_EQ(application.path, audio);
        EXPECT_EQ(mPlayList->GetRegionsCount(), 3u);
    }
    const std::string text = Path("notes.txt");
    std::ofstream(text) << "not audio\n";
    QMimeData notes;
    notes.setUrls({QUrl::fromLocalFile(QString::fromStdString(text))});
    EXPECT_FALSE(CXPlayListWaveformGUI::ItemIsAcceptable(&notes));
}

TEST_F(TimelineDropTest, EditorSelectionIsAppendedAsARegion)
{
    AddThree();
    auto* sample = new CAudioSample();
    ASSERT_EQ(sample->Initialize(FSRef{Path("tone.aif")}, 1, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
    CAudioSelection selection(kChannelBoth, 1000, 5000);
    SelectionCmdParams select{&selection, 0};
    sample->DoCommand(kPlayerCmdSetSelection, &select);
    CXDragMimeData data;
    data.SetInProcess(CSelectionDragTask::kAddressFlavor, sample);
    ASSERT_TRUE(CXPlayListWaveformGUI::ItemIsAcceptable(&data));
    // Dropped over the first region: still appended after the last one.
    EXPECT_EQ(mView->ReceiveDragItem(&data, 10), 0);
    ASSERT_EQ(mPlayList->GetRegionsCount(), 4u);
    EXPECT_EQ(mPlayList->GetRegionLength(4), 4000u);
    EXPECT_EQ(mView->GetLaneCount(), 4u);
    sample->Release(nullptr);
}

TEST_F(TimelineDropTest, PlayListRegionDroppedOnTheSecondIsDuplicatedAtPlayOrderThree)
{
    AddThree();
    const std::int32_t source = mPlayList->PlayOrderToRegionID(1);
    CXDragMimeData data;
    data.SetInProcess(CPLTrackDragTask::kAddressFlavor, mPlayList->GetRegionPrmsByID(source)->GetPlayListRegionRef());
    ASSERT_TRUE(CXPlayListWaveformGUI::ItemIsAcceptable(&data));
    // Region 2 lies at x 441–881.
    EXPECT_EQ(mView->ReceiveDragItem(&data, 600), 0);
    ASSERT_EQ(mPlayList->GetRegionsCount(), 4u);
    const std::int32_t copy = mPlayList->PlayOrderToRegionID(3);
    EXPECT_NE(copy, source);
    EXPECT_EQ(mPlayList->GetRegionLength(3), kSecond);
    EXPECT_EQ(LastUndoName(), "Duplicate Region");
    // The lanes follow the new play order.
    EXPECT_EQ(mView->GetLane(2)->GetPlayListRegionID(true), copy);
}

TEST_F(TimelineDropTest, ForeignDataWithOurTypesIsRefused)
{
    AddThree();
    for (const OSType flavor : {CPLTrackDragTask::kAddressFlavor, CSelectionDragTask::kAddressFlavor,
                                TypeCode("RgeD")}) {
        // Another program's drag: a plain QMimeData whose bytes would be a
        // pointer if they were believed.
        QMimeData foreign;
        foreign.setData(CXDragMimeData::MimeTypeFor(flavor), QByteArray(8, '\x41'));
        EXPECT_FALSE(CXPlayListWaveformGUI::ItemIsAcceptable(&foreign));
        QDropEvent drop(QPointF(600, 50), Qt::CopyAction, &foreign, Qt::LeftButton, {});
        QApplication::sendEvent(mView, &drop);
        EXPECT_FALSE(drop.isAccepted());
        EXPECT_EQ(mPlayList->GetRegionsCount(), 3u);
    }
}

} // namespace
