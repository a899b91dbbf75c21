// The live input and recorder documents on a synchronous duplex Null device:
// what the input recorder document writes, its record marker, its window's
// OK, and the project records of both documents read by hand and back.
#include <QCoreApplication>
#include <QPushButton>

#include "../AudioEngine/NullAudioTestSupport.h"
#include "../Foundation/MemoryStream.h"
#include "CAudioFile.h"
#include "CAudioInput.h"
#include "CAudioInputDoc.h"
#include "CAudioInputRecorder.h"
#include "CAudioInputRecorderDoc.h"
#include "CAudioMarker.h"
#include "CAudioMasterOutRecDoc.h"
#include "CAudioOutputManager.h"
#include "CXAudioGeneratorDocWnd.h"
#include "GeneratorDocumentTestSupport.h"

namespace {

using namespace doctest;

// One device cycle delivers this many frames; the signal's length and the expected marker position
// are multiples of it.
constexpr std::uint32_t kFrames = 256;

// Puts four bytes together, highest first: 00 00 00 05 gives 5. at() throws when the record is too
// short, so a missing field fails the test instead of reading past the end.
std::uint32_t BigEndian32(const std::vector<unsigned char>& inBytes, std::size_t inAt)
{
    return (std::uint32_t{inBytes.at(inAt)} << 24) | (std::uint32_t{inBytes.at(inAt + 1)} << 16) |
           (std::uint32_t{inBytes.at(inAt + 2)} << 8) | inBytes.at(inAt + 3);
}

class GeneratorDocumentsTest : public GeneratorDocumentTest {
protected:
    // Float samples: read back exactly.
    GeneratorDocumentsTest() : GeneratorDocumentTest(kFrames, 48000.0, 5, 2) {}

    // Interleaved stereo: a ramp on the left, its negative on the right.
    static std::vector<float> Signal(std::size_t inFrames)
    {
        std::vector<float> signal(inFrames * 2);
        for (std::size_t f = 0; f < inFrames; ++f) {
            // The ramp runs from -0.5 to 0.499 and starts again every 1000 frames; frame 250 holds
            // -0.25 on the left and 0.25 on the right. As 256 does not divide 1000, the 40 buffers
            // of the recording each start at a different point of the ramp, so a lost, repeated or
            // swapped buffer changes the file. The opposite signs reveal exchanged channels.
            signal[2 * f] = static_cast<float>(f % 1000) / 1000.0f - 0.5f;
            signal[2 * f + 1] = -signal[2 * f];
        }
        return signal;
    }
};

TEST_F(GeneratorDocumentsTest, TheInputRecorderWritesExactlyWhatCameInAndMarksTheWritingPosition)
{
    auto* document = OpenDocument<CAudioInputRecorderDoc>(kAGMgrCmdOpenInputRecorder);
    ASSERT_NE(document, nullptr);
    CAudioInputRecorder* recorder = document->GetInputRecorder();
    ASSERT_NE(recorder, nullptr);
    ASSERT_NE(document->GetDocWindow(), nullptr);
    EXPECT_TRUE(document->GetDocWindow()->isVisible());

    constexpr std::size_t kCycles = 40;
    // 40 cycles of 256 frames are 10240 frames, or 20480 interleaved samples.
    const std::vector<float> signal = Signal(kCycles * kFrames);
    ASSERT_TRUE(document->ObeyCommand(kCmdDocRecord, nullptr));
    for (std::size_t cycle = 0; cycle < kCycles; ++cycle) {
        // One cycle is run at a time so that a command can be given between two buffers; the whole
        // signal is passed on each call.
        ASSERT_EQ(mAudio.Device().RunCycles(1, &signal, nullptr), 1u);
        // Cycles count from 0, so twenty buffers have come in by now and the marker belongs at
        // frame 20 * 256 = 5120.
        if (cycle == 19) {
            ASSERT_TRUE(document->ObeyCommand(kCmdAddRecordMarker, nullptr));
        }
    }
    ASSERT_TRUE(document->ObeyCommand(kCmdDocStop, nullptr));
    // The recorder's periodic work is run by hand, so the test does not wait for a timer before it
    // looks at the results.
    recorder->DoTimePoll(nullptr);
    EXPECT_EQ(recorder->GetLostFrames(), 0u);

    ASSERT_EQ(recorder->GetNumOfGenericMarkers(), 1u);
    // Marker indexes start at 1, so this is the only marker.
    EXPECT_EQ(recorder->GetGenericMarkerAtIndex(1)->GetPosition(), 20 * kFrames);

    const std::string path = recorder->GetAudioFile()->GetFullPathName().GetUTF8();
    const SoundData file = ReadSound(path);
    EXPECT_EQ(file.channels, 2);
    EXPECT_EQ(file.rate, 48000);
    // Equal sizes rule out extra or missing frames at either end, and keep the loop below within
    // both arrays.
    ASSERT_EQ(file.samples.size(), signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
        ASSERT_EQ(file.samples[i], signal[i]) << i;

    // Save and the other file commands are always off; locked, every command is.
    bool enabled = true;
    bool mark = false;
    std::string text;
    document->AskForCommandStatus(C("save"), enabled, mark, text);
    EXPECT_FALSE(enabled);
    // Set to the opposite of the expected answer, so a call that leaves the flag untouched is
    // noticed.
    enabled = false;
    document->AskForCommandStatus(kCmdAddRecordMarker, enabled, mark, text);
    EXPECT_TRUE(enabled);
    document->LockCmds();
    document->AskForCommandStatus(kCmdAddRecordMarker, enabled, mark, text);
    EXPECT_FALSE(enabled);
    document->UnlockCmds();

    // OK in the window releases the file and closes the document once the
    // button's handler has returned.
    auto* ok = document->GetDocWindow()->GetRootControl()->findChild<QPushButton*>("ok");
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_TRUE(document->IsClosed());
    // Runs the deferred part of closing, after which the document has left the list. IsClosed is
    // therefore asked before this, and the pointer is not used afterwards.
    QCoreApplication::processEvents();
    EXPECT_TRUE(CAudioGeneratorDoc::GetAudioGeneratorDocList().empty());
}

TEST_F(GeneratorDocumentsTest, LiveInputAndInputRecorderRecordsReadByHandAndBack)
{
    auto* input = OpenDocument<CAudioInputDoc>(kAGMgrCmdOpenLiveInput);
    ASSERT_NE(input, nullptr);
    auto* recorder = OpenDocument<CAudioInputRecorderDoc>(kAGMgrCmdOpenInputRecorder);
    ASSERT_NE(recorder, nullptr);
    // A chosen position, a visible mixer and a hidden recorder make the two records differ in each
    // part that the loop checks.
    input->GetDocWindow()->move(200, 150);
    input->ShowHideMixerWnd(true);
    recorder->Hide();
    QCoreApplication::processEvents();

    struct Case {
        CAudioGeneratorDoc* document;
        std::uint32_t type;
        bool mixer;
        std::uint32_t visible;
    };
    std::vector<std::vector<unsigned char>> records;
    for (const Case& c : {Case{input, 3, true, 1}, Case{recorder, 5, false, 0}}) {
        MemoryStream stream;
        std::uint32_t length = 0;
        ASSERT_EQ(c.document->WriteProjectData(&stream, &length), 0);
        const std::vector<unsigned char>& bytes = stream.Bytes();
        ASSERT_EQ(length, bytes.size());
        EXPECT_EQ(BigEndian32(bytes, 0), c.type);
        EXPECT_EQ(BigEndian32(bytes, 4), 0x40833333u);
        const QRect frame = c.document->GetDocWindow()->frameGeometry();
        // One word packs the window's top into the high half and its left into the low half: top
        // 150 and left 200 give 0x009600C8. The casts to 16 signed bits keep negative positions.
        EXPECT_EQ(static_cast<std::int16_t>(BigEndian32(bytes, 8) >> 16), frame.top());
        EXPECT_EQ(static_cast<std::int16_t>(BigEndian32(bytes, 8) & 0xFFFF), frame.left());
        MemoryStream generator;
        // The generator's part has no fixed length, so it is written once more on its own to learn
        // its size.
        ASSERT_EQ(c.document->GetAudioGeneratorRef()->WriteProjectData(&generator, nullptr), 0);
        // With n bytes of generator data behind the 16-byte header and the effect count, the mixer
        // flag is at 20 + n. The visible flag follows at 24 + n, or at 36 + n when the mixer's 12
        // bytes come between.
        const std::size_t mixerAt = 16 + 4 + generator.Bytes().size();
        EXPECT_EQ(BigEndian32(bytes, 16), c.document->GetAudioGeneratorRef()->GetNumOfInsertEffects());
        EXPECT_EQ(BigEndian32(bytes, mixerAt), c.mixer ? 1u : 0u);
        const std::size_t visibleAt = mixerAt + 4 + (c.mixer ? 12 : 0);
        if (c.mixer) {
            EXPECT_EQ(BigEndian32(bytes, mixerAt + 12), 1u);
        }
        EXPECT_EQ(BigEndian32(bytes, visibleAt), c.visible);
        // Nothing may follow the visible flag; an added field has to change these offsets too.
        EXPECT_EQ(visibleAt + 4, bytes.size());
        records.push_back(bytes);
    }
    // Read before the deletes, since the window goes with its document. The originals are gone
    // before loading, so what the new documents show can come only from the bytes.
    const QPoint inputAt = input->GetDocWindow()->frameGeometry().topLeft();
    delete input;
    delete recorder;

    // Loaded documents are not deleted here; the fixture's destructor deletes those still open in
    // the list.
    auto* loadedInput = new CAudioInputDoc();
    MemoryStream inputStream(records[0]);
    ASSERT_EQ(loadedInput->ReadProjectData(&inputStream, nullptr), 0);
    EXPECT_EQ(loadedInput->GetDocWindow()->frameGeometry().topLeft(), inputAt);
    EXPECT_TRUE(loadedInput->GetDocWindow()->isVisible());
    ASSERT_NE(loadedInput->GetMixerWindow(), nullptr);
    EXPECT_TRUE(loadedInput->GetMixerWindow()->isVisible());
    auto* loadedRecorder = new CAudioInputRecorderDoc();
    MemoryStream recorderStream(records[1]);
    ASSERT_EQ(loadedRecorder->ReadProjectData(&recorderStream, nullptr), 0);
    EXPECT_FALSE(loadedRecorder->GetDocWindow()->isVisible());

    // Each refuses the other's record; records cut short fail with a status.
    auto* wrong = new CAudioInputDoc();
    MemoryStream other(records[1]);
    // The record starts with type 5 where the input document's own has 3, and is turned down with
    // this status.
    EXPECT_EQ(wrong->ReadProjectData(&other, nullptr), 5923);
    delete wrong;
    // The cuts fall inside the type word, inside the window position, and inside the final visible
    // flag, when nearly all of the record has been read. The delete after each failure also shows
    // that a partly loaded document can still be destroyed.
    for (std::size_t cut : {std::size_t{3}, std::size_t{14}, records[0].size() - 2}) {
        auto* truncated = new CAudioInputDoc();
        MemoryStream shortStream(
            std::vector<unsigned char>(records[0].begin(), records[0].begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_NE(truncated->ReadProjectData(&shortStream, nullptr), 0) << cut;
        delete truncated;
    }
}

TEST_F(GeneratorDocumentsTest, TheMasterOutputRecorderStaysOpenAndHidden)
{
    auto* document = OpenDocument<CAudioMasterOutRecDoc>(kAGMgrCmdOpenMasterOutRecorder);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->GetDocWindow()->isVisible());
    // Closing reports success although the document stays open, so the status alone does not tell
    // a caller that it has gone.
    EXPECT_EQ(document->DoClose(), 0);
    EXPECT_FALSE(document->IsClosed());
    EXPECT_EQ(document->AskPermToHideWhenHideAllDocs(), 0);
    // 21010 without a recording is taken.
    EXPECT_TRUE(document->ObeyCommand(kCmdAddRecordMarker, nullptr));

    MemoryStream stream;
    ASSERT_EQ(document->WriteProjectData(&stream, nullptr), 0);
    // Type 4 stands beside 3 for the live input and 5 for the input recorder.
    EXPECT_EQ(BigEndian32(stream.Bytes(), 0), 4u);
    // The visible flag is the record's last word, so it is found from the end without working out
    // the generator's length; 0 matches the hidden window.
    EXPECT_EQ(BigEndian32(stream.Bytes(), stream.Bytes().size() - 4), 0u);
}

} // namespace
