// The drags of audio inside the program: the flavours each task adds, the
// address flavour that resolves to the same object in this process only,
// the promise record, and the promised file written from the selection or
// region when a receiver first asks for it.

#include <gtest/gtest.h>

#include <QDrag>
#include <QUrl>
#include <QWidget>

#include "../../Editing/EditingTestSupport.h"
#include "CAudioGeneratorDocArray.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "CDocumentDragTask.h"
#include "CDragFileWriter.h"
#include "CPLTrackDragTask.h"
#include "CRegionDragTask.h"
#include "CSelectionDragTask.h"
#include "CXDragMimeData.h"
#include "DragRunner.h"

// Drives the drag tasks without a pointer or an event loop. The fixture installs a runner that
// takes the place of the real drag; when a test calls DoDrag, the runner reads the QDrag's MIME
// data as a receiver would and stores what it saw, and the test then compares that with the
// object, record or file it expects. The runner has to be installed before DoDrag. The results are
// kept in the runner's fields because the MIME data belongs to the drag. The empty
// reference-counted class gives the track drag an object whose count can be read.
class CPlayListRegion : public CReferenceable {};

namespace {

using namespace edtest;

// Drops at once and keeps what a receiver in this process saw.
class ReceivingRunner : public DragRunner {
public:
    ReceivingRunner() { DragRunner::Set(this); }
    ~ReceivingRunner() override { DragRunner::Set(nullptr); }
    Qt::DropAction Run(QDrag& ioDrag) override
    {
        const QMimeData* data = ioDrag.mimeData();
        formats = data->formats();
        // Both flavours are resolved to a CAudioSample, since a region drag also carries the
        // address of the sample and not of the region. A flavour the task did not add gives null,
        // which tells the two kinds of drag apart.
        sample = CXDragMimeData::InProcess<CAudioSample>(data, CSelectionDragTask::kAddressFlavor);
        region = CXDragMimeData::InProcess<CAudioSample>(data, CRegionDragTask::kAddressFlavor);
        promise = data->data(CXDragMimeData::MimeTypeFor(CAudioDragTask::kPromiseFlavor));
        // Asking for the URLs brings out the promised file. With no URL the field keeps its
        // earlier value, as nothing here resets it between runs.
        if (data->hasFormat("text/uri-list") && !data->urls().isEmpty())
            file = data->urls().front().toLocalFile().toStdString();
        // A copy as another program would receive it: plain MIME data.
        QMimeData foreign;
        // The copy holds the same address bytes, so a null result from it shows that InProcess
        // looks at more than the bytes. The URL list is left out because only the address matters
        // here.
        for (const QString& format : data->formats())
            if (format != "text/uri-list")
                foreign.setData(format, data->data(format));
        foreignSample = CXDragMimeData::InProcess<CAudioSample>(&foreign, CSelectionDragTask::kAddressFlavor);
        return Qt::CopyAction;
    }
    QStringList formats;
    CAudioSample* sample = nullptr;
    CAudioSample* region = nullptr;
    CAudioSample* foreignSample = nullptr;
    QByteArray promise;
    std::string file;
};

// Builds the expected promise record by hand: four bytes of file type, four fixed bytes, a 0 and a
// 3, then four bytes of flavour, 14 in all. The zero is appended as a single char because in a C
// string it would end the text.
QByteArray Record(const char* inType, const char* inFlavor)
{
    QByteArray bytes(inType, 4);
    bytes.append("QrM+", 4);
    bytes.append('\0');
    bytes.append('\3');
    bytes.append(inFlavor, 4);
    return bytes;
}

class AudioDragTest : public EditingTest {
protected:
    QWidget mSource;
    // As a fixture member it is registered before each test body starts and unregistered after the
    // body's tasks are gone.
    ReceivingRunner mRunner;
};

TEST_F(AudioDragTest, ASelectionResolvesToItsSampleAndItsPromisedFileHoldsTheSelection)
{
    const std::string path = Path("drag.wav");
    const std::vector<float> frames = Noise(2 * 6000, 4);
    WriteFile(path, frames, 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    // The selection counts frames and its end is exclusive, so 1000 to 3500 is 2500 frames.
    CAudioSelection range(kChannelBoth, 1000, 3500);
    SelectionCmdParams select{&range, 0};
    ASSERT_EQ(sample->DoCommand(kPlayerCmdSetSelection, &select), 0);

    CSelectionDragTask task(&mSource, QRect(0, 0, 40, 20), sample, sample->GetAudioFileType(),
                            [sample] { return CDragFileWriter::WriteSelection(*sample); });
    EXPECT_EQ(task.DoDrag(), 0);
    EXPECT_EQ(mRunner.sample, sample);
    EXPECT_EQ(mRunner.foreignSample, nullptr) << "another process never reads the address";
    EXPECT_EQ(mRunner.promise, Record("WAVE", "SeSD"));
    EXPECT_EQ(mRunner.promise.size(), CAudioDragTask::kPromiseRecordSize);
    EXPECT_TRUE(mRunner.formats.contains(CXDragMimeData::MimeTypeFor(TypeCode("SeSD"))));
    ASSERT_FALSE(mRunner.file.empty());
    int channels = 0;
    const std::vector<float> written = ReadFile(mRunner.file, &channels);
    EXPECT_EQ(channels, 2);
    // The samples are interleaved in two channels: frame 1000 starts at index 2000 and frame 3500
    // at 7000. Float files on both sides allow an exact comparison.
    EXPECT_EQ(written, std::vector<float>(frames.begin() + 2000, frames.begin() + 7000));
    sample->Release(nullptr);
}

TEST_F(AudioDragTest, ARegionPromisesTheRegionInTheFilesType)
{
    const std::string path = Path("regions.aif");
    const std::vector<float> frames = Noise(4000, 8);
    WriteFile(path, frames, 1, 44100, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    AudioRegionParams add;
    add.start = 500;
    add.end = 1500;
    ASSERT_EQ(sample->DoCommand(kCmdAddRegion, &add), 0);
    ASSERT_NE(add.region, nullptr);
    // The region has to be selected after it is added, because WriteSelectedRegion is given the
    // sample alone.
    ASSERT_EQ(sample->DoSelectRegion(add.region->GetRegionID(), true), 0);
    ASSERT_NE(sample->GetSelectedAudioRegion(), nullptr);

    CRegionDragTask task(&mSource, QRect(0, 0, 40, 20), sample, sample->GetAudioFileType(),
                         [sample] { return CDragFileWriter::WriteSelectedRegion(*sample); });
    EXPECT_EQ(task.DoDrag(), 0);
    EXPECT_EQ(mRunner.region, sample);
    EXPECT_EQ(mRunner.sample, nullptr);
    EXPECT_EQ(mRunner.promise, Record("AIFF", "RgSD"));
    ASSERT_FALSE(mRunner.file.empty());
    // With one channel the frame numbers are the indices, so no factor of two is needed.
    EXPECT_EQ(ReadFile(mRunner.file), std::vector<float>(frames.begin() + 500, frames.begin() + 1500));
    sample->Release(nullptr);
}

TEST_F(AudioDragTest, NullObjectsAndDocumentsWithoutAnEditorOfferNoFile)
{
    CSelectionDragTask none(&mSource, QRect(0, 0, 4, 4), nullptr, TypeCode("AIFF"), {});
    none.DoDrag();
    EXPECT_TRUE(mRunner.formats.isEmpty());

    CAudioGeneratorDocArray documents;
    CDocumentDragTask onlyPlayList(&mSource, QRect(0, 0, 4, 4), &documents, false, {});
    onlyPlayList.DoDrag();
    // Without an editor exactly one flavour is offered, with neither a promise record nor a URL
    // list.
    EXPECT_EQ(mRunner.formats, QStringList{CXDragMimeData::MimeTypeFor(TypeCode("VmAD"))});

    CDocumentDragTask withEditor(&mSource, QRect(0, 0, 4, 4), &documents, true, [] { return std::string(); });
    withEditor.DoDrag();
    // The promise record is there even though this writer returns an empty path.
    EXPECT_EQ(mRunner.promise, Record("AIFF", "VmSD"));
}

// A receiver gets the promised file's path byte for byte from its URL: a
// name that is not UTF-8 keeps its own bytes.
TEST_F(AudioDragTest, ThePromisedFilesURLCarriesThePathsBytes)
{
    // The lone byte E9 is not valid UTF-8 and must become %E9. In the second path the space, '#'
    // and '%' need escaping, as a bare '#' would start a fragment and a bare '%' an escape, while
    // the slashes stay.
    const struct {
        std::string path;
        QByteArray uri;
    } cases[] = {
        {"/tmp/d\xe9mo.wav", "file:///tmp/d%E9mo.wav"},
        {"/tmp/caf\xc3\xa9 1/a#b 100%.aif", "file:///tmp/caf%C3%A9%201/a%23b%20100%25.aif"},
    };
    for (const auto& c : cases) {
        CXDragMimeData data;
        data.SetPromisedFile([&c] { return c.path; });
        EXPECT_EQ(data.data("text/uri-list"), c.uri + "\r\n") << c.path;
        ASSERT_EQ(data.urls().size(), 1) << c.path;
        EXPECT_EQ(data.urls().front().toEncoded(), c.uri) << c.path;
        // Decoding goes back to the raw bytes, so both paths return unchanged.
        EXPECT_EQ(CXDragMimeData::LocalFiles(&data), std::vector<std::string>{c.path});
    }
}

TEST_F(AudioDragTest, APlayListTrackDragHoldsOneReferenceWhileItLives)
{
    auto* region = new CPlayListRegion();
    {
        CPLTrackDragTask task(&mSource, QRect(0, 0, 4, 4), region);
        // One reference is the test's own from creation, the other the task's. The inner scope
        // ends the task before the count is read again.
        EXPECT_EQ(region->GetNumOfReferences(), 2);
        task.DoDrag();
        EXPECT_EQ(mRunner.formats, QStringList{CXDragMimeData::MimeTypeFor(TypeCode("PtFv"))});
    }
    EXPECT_EQ(region->GetNumOfReferences(), 1);
    region->Release(nullptr);
}

} // namespace
