// The editor document's project record: written and parsed by hand, read
// back into a new document with its markers, loop, windows and bounds; a
// missing file asks what to do; records of other documents and damaged
// records are refused with a status.
#include <filesystem>

#include <QCoreApplication>
#include <QWidget>

#include "../Foundation/MemoryStream.h"
#include "CAudioLoop.h"
#include "CAudioMarker.h"
#include "CXAudioFileEditorWnd.h"
#include "DocumentTestSupport.h"

namespace {

using namespace doctest;

// Big-endian reads of a stored record.
class RecordReader {
public:
    // The reader keeps a reference to the bytes, not a copy, so the vector must outlive it; the
    // tests hold the record in a local for that reason.
    explicit RecordReader(const std::vector<unsigned char>& inBytes) : mBytes(inBytes) {}
    std::uint32_t U32()
    {
        // The first byte ends up highest: 00 00 00 01 gives 1. The at() calls throw once the
        // record is too short, so a misplaced read fails the test instead of returning garbage.
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | mBytes.at(mAt++);
        return value;
    }
    std::int16_t S16()
    {
        // The cast brings back the sign, so a window left of or above the screen's origin reads
        // correctly: FF FE is 65534 as an int and becomes -2.
        const auto value = static_cast<std::int16_t>((mBytes.at(mAt) << 8) | mBytes.at(mAt + 1));
        mAt += 2;
        return value;
    }
    // The iterators are not range checked, so inCount must lie within what remains of the record.
    std::string Bytes(std::size_t inCount)
    {
        std::string text(mBytes.begin() + static_cast<std::ptrdiff_t>(mAt),
                         mBytes.begin() + static_cast<std::ptrdiff_t>(mAt + inCount));
        mAt += inCount;
        return text;
    }
    // Four 16-bit values, 8 bytes, stored as top, left, bottom, right; the statements must stay in
    // this order, since each read moves the position.
    Rect Bounds()
    {
        Rect r;
        r.top = S16();
        r.left = S16();
        r.bottom = S16();
        r.right = S16();
        return r;
    }
    void Skip(std::size_t inCount) { mAt += inCount; }
    // Compared with the record's size after the last field, this shows that nothing unread
    // follows.
    std::size_t At() const { return mAt; }

private:
    const std::vector<unsigned char>& mBytes;
    std::size_t mAt = 0;
};

class EditorProjectTest : public EditorFixtureTest {
protected:
    // The ASSERT leaves only this helper, so a failed command marks the test as failed but the
    // test itself goes on.
    void AddMarker(std::uint32_t inFrame)
    {
        MarkerPositionParams record;
        record.position = inFrame;
        ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &record), 0);
    }

    // The document's record; its sample's data length through outSampleData.
    std::vector<unsigned char> Record(CAudioFileEditorDoc* inDocument, std::size_t* outSampleData = nullptr)
    {
        // The length reported through the pointer must agree with the bytes that reached the
        // stream.
        MemoryStream stream;
        std::uint32_t length = 0;
        EXPECT_EQ(inDocument->WriteProjectData(&stream, &length), 0);
        EXPECT_EQ(length, stream.Bytes().size());
        if (outSampleData != nullptr) {
            // The sample is written a second time by itself just to learn how many bytes it takes,
            // which lets a test step over that part of the document's record without parsing it.
            MemoryStream sample;
            EXPECT_EQ(inDocument->GetAudioSample()->WriteProjectData(&sample, nullptr), 0);
            *outSampleData = sample.Bytes().size();
        }
        return stream.Bytes();
    }

    void CloseAll()
    {
        // The loop walks a copy of the list, because closing a document may take it out of the
        // list being iterated.
        for (CAudioGeneratorDoc* document :
             std::vector<CAudioGeneratorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList()))
            document->DoClose();
        // Anything the closing left in the event queue runs before the list is checked.
        QCoreApplication::processEvents();
        ASSERT_TRUE(CAudioGeneratorDoc::GetAudioGeneratorDocList().empty());
        // Both pointers refer to what was just closed; a test that goes on must use a document it
        // loads itself.
        mDocument = nullptr;
        mSample = nullptr;
    }

    // Reads a record into a new document; the document is deleted on failure.
    CAudioFileEditorDoc* Load(const std::vector<unsigned char>& inBytes, OSStatus* outStatus,
                              std::int64_t* outEnd = nullptr)
    {
        MemoryStream stream(inBytes);
        auto* document = new CAudioFileEditorDoc();
        *outStatus = document->ReadProjectData(&stream, nullptr);
        // The position is taken before the failure branch, so a caller also learns where a refused
        // read stopped.
        if (outEnd != nullptr)
            *outEnd = stream.GetMarker();
        if (*outStatus != 0) {
            delete document;
            return nullptr;
        }
        return document;
    }
};

TEST_F(EditorProjectTest, ARecordParsedByHandRestoresMarkersSelectionWindowsAndBounds)
{
    for (std::uint32_t frame : {1000u, 20000u, 60000u})
        AddMarker(frame);
    Select(5000, 15000);
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdShowHideInsertEffx, nullptr));
    ASSERT_NE(mDocument->GetMixerWindow(), nullptr);
    ASSERT_TRUE(mDocument->GetMixerWindow()->isVisible());
    CXAudioFileEditorWnd* window = mDocument->GetEditorWindow();
    // A place that fits the screen comes back exactly.
    window->PlaceInArea(QRect(120, 80, 500, 400));
    // The placement must have settled before the frame is read, since this frame is the expected
    // value for both the stored bounds and the reopened window.
    QCoreApplication::processEvents();
    const QRect frame = window->frameGeometry();

    std::size_t sampleData = 0;
    const std::vector<unsigned char> bytes = Record(mDocument, &sampleData);
    RecordReader reader(bytes);
    EXPECT_EQ(reader.U32(), 1u);                             // type
    EXPECT_EQ(reader.Bytes(4), std::string("\x40\x83\x33\x33", 4)); // 4.1
    const std::uint32_t pathLength = reader.U32();
    EXPECT_EQ(reader.Bytes(pathLength), fs::canonical(mPath).string());
    const Rect bounds = reader.Bounds();
    EXPECT_EQ(bounds.top, frame.top());
    EXPECT_EQ(bounds.left, frame.left());
    // The stored bottom and right lie one past the last pixel. A frame with top 80 and height 400
    // stores 480, while QRect::bottom() would give 479, hence the sums.
    EXPECT_EQ(bounds.bottom, frame.top() + frame.height());
    EXPECT_EQ(bounds.right, frame.left() + frame.width());
    EXPECT_EQ(reader.U32(), mSample->GetNumOfInsertEffects());
    reader.Skip(sampleData);
    // A window is stored as a presence flag, followed by 8 bytes of bounds and a 4-byte visible
    // flag only when the flag is set.
    EXPECT_EQ(reader.U32(), 1u); // mixer window
    reader.Bounds();
    EXPECT_EQ(reader.U32(), 1u); // visible
    // With the flag at zero no bounds or visible flag follow, so the next value already belongs to
    // the document window.
    EXPECT_EQ(reader.U32(), 0u); // no loop window made
    EXPECT_EQ(reader.U32(), 1u); // document window visible
    EXPECT_EQ(reader.At(), bytes.size());

    CloseAll();
    OSStatus status = 0;
    CAudioFileEditorDoc* loaded = Load(bytes, &status);
    ASSERT_EQ(status, 0);
    CAudioSample* sample = loaded->GetAudioSample();
    ASSERT_EQ(sample->GetNumOfGenericMarkers(), 3u);
    // Marker indexes count from 1: of 1000, 20000 and 60000, index 2 is the middle one.
    EXPECT_EQ(sample->GetGenericMarkerAtIndex(2)->GetPosition(), 20000u);
    EXPECT_EQ(sample->GetAudioSelectionStart(), 5000u);
    EXPECT_EQ(sample->GetAudioSelectionEnd(), 15000u);
    ASSERT_NE(loaded->GetMixerWindow(), nullptr);
    EXPECT_TRUE(loaded->GetMixerWindow()->isVisible());
    EXPECT_TRUE(loaded->GetEditorWindow()->isVisible());
    EXPECT_EQ(loaded->GetEditorWindow()->frameGeometry().topLeft(), frame.topLeft());
    EXPECT_FALSE(loaded->IsModified());
    // Written again it is the same record, but for the size of the window,
    // which the window may round to its layout's steps.
    EXPECT_NEAR(loaded->GetEditorWindow()->frameGeometry().height(), frame.height(), 8);
    EXPECT_NEAR(loaded->GetEditorWindow()->frameGeometry().width(), frame.width(), 8);
    std::vector<unsigned char> again = Record(loaded);
    // Equal sizes are required before going on, because the offsets computed from the first record
    // are applied to the second as well.
    ASSERT_EQ(again.size(), bytes.size());
    // The mixer window, wider than the test screen, comes back fitted into it.
    const std::size_t boundsAt = 12 + pathLength;
    // The first bounds follow type, version and path length (12 bytes) and the path; the mixer's
    // follow those 8 bytes, the effect count, the sample data and the mixer flag. With a 20-byte
    // path and 100 bytes of sample data they start at 32 and 148.
    const std::size_t mixerBoundsAt = boundsAt + 8 + 4 + sampleData + 4;
    // Only the two 8-byte bounds are overwritten with the first record's, so every other byte
    // still has to match.
    for (const std::size_t at : {boundsAt, mixerBoundsAt})
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  again.begin() + static_cast<std::ptrdiff_t>(at));
    EXPECT_EQ(again, bytes);
}

TEST_F(EditorProjectTest, TheLoopWindowsPlacementIsPartOfTheRecord)
{
    mDocument->ShowHideLoopWnd(true);
    CXWindow* loop = mDocument->GetLoopWindow();
    ASSERT_NE(loop, nullptr);
    loop->move(150, 90);
    const QRect frame = loop->frameGeometry();
    std::size_t sampleData = 0;
    const std::vector<unsigned char> bytes = Record(mDocument, &sampleData);
    RecordReader reader(bytes);
    // Type and version, 4 bytes each.
    reader.Skip(8);
    // The argument is evaluated first: U32 consumes the length, then Skip passes over that many
    // bytes of path.
    reader.Skip(reader.U32());
    reader.Bounds();
    reader.Skip(4 + sampleData);
    // 12 is the bounds and the visible flag, present only if the mixer flag just read is not zero.
    reader.Skip(reader.U32() != 0 ? 12 : 0); // the mixer window
    EXPECT_EQ(reader.U32(), 1u) << "a loop window";
    const Rect bounds = reader.Bounds();
    EXPECT_EQ(bounds.left, frame.left());
    EXPECT_EQ(bounds.top, frame.top());
    EXPECT_EQ(reader.U32(), 1u) << "visible";

    CloseAll();
    OSStatus status = 0;
    CAudioFileEditorDoc* loaded = Load(bytes, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(loaded->GetLoopWindow(), nullptr);
    EXPECT_TRUE(loaded->IsLoopWndVisible());
    EXPECT_EQ(loaded->GetLoopWindow()->frameGeometry().topLeft(), frame.topLeft());
}

TEST_F(EditorProjectTest, AMissingFileIsSkippedCancelledOrReplaced)
{
    // The record is taken while the file is still in place, so it refers to a path that the rename
    // below leaves empty.
    const std::vector<unsigned char> bytes = Record(mDocument);
    CloseAll();
    const std::string moved = Path("moved.wav");
    fs::rename(mPath, moved);

    struct Case {
        std::int16_t button;
        OSStatus status;
    };
    // Each answer has its own status, so whoever loads the record can tell skipping (button 3)
    // from cancelling (button 2).
    for (const Case& c : {Case{3, 22944}, Case{2, -128}}) {
        mAlerts.QueueAnswer(c.button);
        OSStatus status = 0;
        std::int64_t end = 0;
        EXPECT_EQ(Load(bytes, &status, &end), nullptr);
        EXPECT_EQ(status, c.status);
        // Type and version, the path length, then the path. fs::canonical would fail here because
        // the file is no longer at that path, so fs::absolute is used.
        EXPECT_EQ(end, 8 + 4 + static_cast<std::int64_t>(fs::absolute(mPath).string().size()))
            << "stops after the file reference";
    }
    EXPECT_NE(mAlerts.GetLast().request.message.find("not able to locate an audio file"), std::string::npos);
    EXPECT_NE(mAlerts.GetLast().request.explanation.find(mPath), std::string::npos);

    // Replace: the chosen file opens in its place.
    mAlerts.QueueAnswer(1);
    // Both answers are queued before the load, since the questions come up while the record is
    // being read.
    mDialogs.QueueChooseFile(moved);
    OSStatus status = 0;
    CAudioFileEditorDoc* replaced = Load(bytes, &status);
    ASSERT_EQ(status, 0);
    FSRef file;
    ASSERT_EQ(replaced->GetFileSpecifier(&file), 0);
    EXPECT_EQ(fs::path(file.path).filename(), "moved.wav");
}

TEST_F(EditorProjectTest, RecordsOfOtherDocumentsAndDamagedRecordsAreRefused)
{
    std::vector<unsigned char> bytes = Record(mDocument);
    CloseAll();

    // Type 0 is read as an editor record; type 3 is another document's.
    std::vector<unsigned char> typeZero = bytes;
    // The type is a big-endian 32-bit value, so byte 3 is its lowest byte and changing it alone
    // turns type 1 into type 0.
    typeZero[3] = 0;
    OSStatus status = 0;
    CAudioFileEditorDoc* accepted = Load(typeZero, &status);
    EXPECT_EQ(status, 0);
    CloseAll();
    std::vector<unsigned char> liveInput = bytes;
    liveInput[3] = 3;
    EXPECT_EQ(Load(liveInput, &status), nullptr);
    EXPECT_EQ(status, 5923);
    (void)accepted;

    // Cut short anywhere: a status, no alert, no document left behind.
    mAlerts.ClearRecords();
    // The cuts fall inside the type (2), inside the path length (10), further in at 20 and at half
    // the record, and inside the closing visible flag (2 bytes short).
    for (std::size_t cut : {std::size_t{2}, std::size_t{10}, std::size_t{20}, bytes.size() / 2, bytes.size() - 2}) {
        std::vector<unsigned char> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(Load(truncated, &status), nullptr) << "cut at " << cut;
        EXPECT_NE(status, 0) << "cut at " << cut;
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_TRUE(CAudioGeneratorDoc::GetAudioGeneratorDocList().empty());
}

TEST_F(EditorProjectTest, RevertClosesTheDocumentAndOpensTheSavedFile)
{
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInvert, nullptr));
    ASSERT_TRUE(mDocument->IsModified());
    mDialogs.QueueDiscardChanges(true);
    ASSERT_TRUE(mDocument->ObeyCommand(C("rvrt"), nullptr));
    // Two rounds of events, so that work queued by the first round is also done before the list is
    // examined.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(CAudioGeneratorDoc::GetAudioGeneratorDocList().size(), 1u);
    auto* reverted = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList().front());
    ASSERT_NE(reverted, nullptr);
    EXPECT_FALSE(reverted->IsModified());
    // The fixture's pointers move to the reopened document, so that the save below does not go
    // through the closed one.
    mDocument = reverted;
    mSample = reverted->GetAudioSample();
    const SoundData data = Saved("reverted.wav");
    EXPECT_EQ(data.samples, mOriginal.samples);
}

TEST_F(EditorProjectTest, RevertOfADeletedFileKeepsTheEditsAndSaysTheFileIsGone)
{
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInvert, nullptr));
    const SoundData edited = Saved("edited.wav");
    // Without this check an invert that changed nothing would let the final comparison pass for
    // the wrong reason.
    ASSERT_NE(edited.samples, mOriginal.samples);
    ASSERT_TRUE(std::filesystem::remove(mPath));
    mAlerts.ClearRecords();
    mDialogs.QueueDiscardChanges(true);
    ASSERT_TRUE(mDocument->ObeyCommand(C("rvrt"), nullptr));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(mAlerts.GetCount(), 1u) << "the user learns why nothing was reverted";
    EXPECT_NE(mAlerts.GetLast().request.message.find(std::filesystem::path(mPath).filename().string()),
              std::string::npos)
        << mAlerts.GetLast().request.message;
    ASSERT_EQ(CAudioGeneratorDoc::GetAudioGeneratorDocList().size(), 1u);
    // The same pointer as before the command: the document stayed open and was not closed and
    // opened again.
    EXPECT_EQ(CAudioGeneratorDoc::GetAudioGeneratorDocList().front(), mDocument);
    EXPECT_TRUE(mDocument->IsModified());
    // Saving still yields the edited samples although the file the document was opened from has
    // been removed.
    EXPECT_EQ(Saved("kept.wav").samples, edited.samples);
}

} // namespace
