// The editor document's commands: direct edits as named undo steps, cuts and
// trims, the clipboard, and what a failed edit leaves.
#include <cmath>

#include "CAudioFilePrms.h"
#include "CAudioMarker.h"
#include "CXWindow.h"
#include "CAudioSelection.h"
#include "CUndoRedoManager.h"
#include "DocumentTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

// The document that records the off-line processing windows it is asked for.
class RecordingEditorDoc : public CAudioFileEditorDoc {
public:
    // Answers 0 as an opened effect would, but only writes down what was asked for, so a test can
    // check which window a command chooses without any sheet opening.
    OSStatus DoProcessEfx(std::int32_t inKind, std::int32_t inID, void* inParam) override
    {
        requests.push_back({inKind, inID, inParam});
        return 0;
    }
    // The parameter is kept as a bare pointer, with no copy of what it points to, so the tests
    // compare only kind and id.
    struct Request {
        std::int32_t kind;
        std::int32_t id;
        void* param;
    };
    // In order of arrival. The class does not empty it, so a test that sends several commands has
    // to clear it between them.
    std::vector<Request> requests;
};

class EditorCommandsTest : public EditorFixtureTest {};

// The normalised range is half-open: frame 20000 belongs to it and frame 40000 does not.
// Everything outside must match the original exactly, not just closely.
TEST_F(EditorCommandsTest, NormalizeIsOneStepInsideTheSelectionAndUndoRedoAndCopyRoundTrip)
{
    Select(20000, 40000);
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kNormalize, nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(UndoText(), "Undo Normalize");
    EXPECT_TRUE(mDocument->IsModified());
    // The window's descriptor shows the unsaved change with a leading star.
    EXPECT_EQ(mDocument->GetDocWindow()->GetDescriptor().front(), '*');

    const SoundData normalised = Saved("normalised.wav");
    ASSERT_EQ(normalised.samples.size(), mOriginal.samples.size());
    // One step of a 16-bit sample. The largest positive 16-bit value reads back as 32767/32768,
    // one step short of 1.0, so the peak check below needs this much room.
    const float lsb = 1.0f / 32768.0f;
    float peak = 0.0f;
    for (std::size_t f = 0; f < static_cast<std::size_t>(normalised.frames); ++f) {
        for (int c = 0; c < 2; ++c) {
            // Samples are interleaved, left then right: frame 20000 sits at indices 40000 and
            // 40001.
            const std::size_t i = 2 * f + static_cast<std::size_t>(c);
            if (f >= 20000 && f < 40000)
                peak = std::max(peak, std::fabs(normalised.samples[i]));
            else
                ASSERT_EQ(normalised.samples[i], mOriginal.samples[i]) << "frame " << f;
        }
    }
    EXPECT_NEAR(peak, 1.0f, lsb);

    // Undo has to give back the very samples of the original, and Redo those of the first run, so
    // both are compared without a tolerance.
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    EXPECT_EQ(Saved("undone.wav").samples, mOriginal.samples);
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdRedo, nullptr));
    EXPECT_EQ(Saved("redone.wav").samples, normalised.samples);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

TEST_F(EditorCommandsTest, CopyAndPasteInsertsTheFramesWithTheirMarkerAndUndoRestores)
{
    MarkerPositionParams marker;
    // In the middle of the range copied below, 500 frames after its start, so that the copy has a
    // marker to carry.
    marker.position = 5500;
    ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &marker), 0);
    // Counted after the marker is in, so whatever that command left in the history is not charged
    // to the paste.
    const std::uint32_t steps = UndoCount();
    Select(5000, 6000);
    ASSERT_TRUE(mDocument->ObeyCommand(C("copy"), nullptr));
    // Copying changes no audio and therefore adds no step.
    EXPECT_EQ(UndoCount(), steps);
    // Escape: no selection, the play range is the whole file again.
    mDocument->HandleKeyPress(27, 0, 0, 0);
    // Outside the copied range, so the inserted frames and their source can be told apart in the
    // saved file.
    std::uint32_t at = 10000;
    mSample->DoCommand(kTransportCmdGoTo, &at);
    ASSERT_EQ(mSample->GetCurrentRelativePosition(), 10000u);
    ASSERT_TRUE(mDocument->ObeyCommand(C("past"), nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(mSample->GetNumOfFrames(), 88200u + 1000u);
    EXPECT_EQ(UndoCount(), steps + 1);
    // The pasted audio is the selection.
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 10000u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 11000u);
    // What the clipboard holds next does not change the pasted audio.
    Select(0, 10);
    // Replaces the clipboard with ten other frames before the file is saved. If the paste merely
    // referred to the clipboard, the comparison below would find the wrong audio.
    ASSERT_TRUE(mDocument->ObeyCommand(C("copy"), nullptr));

    const SoundData pasted = Saved("pasted.wav");
    ASSERT_EQ(pasted.frames, 89200);
    for (std::size_t f = 0; f < 1000; ++f)
        for (std::size_t c = 0; c < 2; ++c)
            ASSERT_EQ(pasted.samples[2 * (10000 + f) + c], mOriginal.samples[2 * (5000 + f) + c]) << f;
    for (std::size_t i = 0; i < 2 * 10000; ++i)
        ASSERT_EQ(pasted.samples[i], mOriginal.samples[i]);
    // The original audio from frame 10000 on has moved back by the 1000 inserted frames, which is
    // 2000 interleaved samples.
    for (std::size_t i = 2 * 10000; i < mOriginal.samples.size(); ++i)
        ASSERT_EQ(pasted.samples[i + 2000], mOriginal.samples[i]);
    std::vector<std::uint32_t> markers;
    // Generic markers are numbered from 1, hence the loop's bounds.
    for (std::uint32_t i = 1; i <= mSample->GetNumOfGenericMarkers(); ++i)
        markers.push_back(mSample->GetGenericMarkerAtIndex(static_cast<std::int32_t>(i))->GetPosition());
    // The first marker lies before the insertion point and stays. Its copy keeps its distance from
    // the start of the range: 5500 - 5000 + 10000 = 10500.
    EXPECT_EQ(markers, (std::vector<std::uint32_t>{5500, 10500}));

    ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    EXPECT_EQ(mSample->GetNumOfFrames(), 88200u);
    EXPECT_EQ(Saved("unpasted.wav").samples, mOriginal.samples);
}

TEST_F(EditorCommandsTest, PastingAnEmptyClipboardChangesNothingAndMakesNoStep)
{
    const std::uint32_t steps = UndoCount();
    // Each paste command still answers true: it was handled, though there was nothing to insert.
    for (std::int32_t command : {C("past"), EditorCmd::kPasteAtEditPosition, EditorCmd::kAppendPaste}) {
        EXPECT_TRUE(mDocument->ObeyCommand(command, nullptr));
        EXPECT_EQ(mSample->GetNumOfFrames(), 88200u);
        EXPECT_EQ(UndoCount(), steps);
    }
    EXPECT_FALSE(mDocument->IsModified());
}

// A receiver of the sample that refuses every edit.
class EditRefuser : public CReceiver {
public:
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void*) override
    {
        // A status other than 0 in answer to this question forbids the edit; other messages get 0
        // and pass.
        return inMessage == kSampleMsgMayEdit ? kStatusBadArgument : 0;
    }
};

TEST_F(EditorCommandsTest, CutCollapsesTheSelectionOnlyWhenTheEditHappened)
{
    // Far from the selection, so that a play position moved by the refused cut would show.
    std::uint32_t position = 50000;
    mSample->DoCommand(kTransportCmdGoTo, &position);
    Select(1000, 2000);
    EditRefuser refuser;
    // The cast names the base class whose receiver list is meant; the removal further down has to
    // use the same one.
    static_cast<CAudioGenerator*>(mSample)->AddReceiver(&refuser);
    // True says only that the command was handled. That the cut was refused shows in the unchanged
    // length, history, selection and play position.
    ASSERT_TRUE(mDocument->ObeyCommand(C("cut "), nullptr));
    EXPECT_EQ(mSample->GetNumOfFrames(), 88200u);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 1000u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 2000u);
    EXPECT_EQ(mSample->GetCurrentRelativePosition(), 50000u);

    static_cast<CAudioGenerator*>(mSample)->RemoveReceiver(&refuser);
    // The same cut with nobody refusing: 88200 - 1000 = 87200 frames. The selection shrinks to its
    // start, and the play position goes from 50000 to that same frame.
    ASSERT_TRUE(mDocument->ObeyCommand(C("cut "), nullptr));
    EXPECT_EQ(mSample->GetNumOfFrames(), 87200u);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_FALSE(mSample->IsThereAudioSelection());
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 1000u);
    EXPECT_EQ(mSample->GetCurrentRelativePosition(), 1000u);
}

TEST_F(EditorCommandsTest, CutsToAPointKeepTheTrimOffsets)
{
    struct Case {
        std::uint32_t offsetBefore;
        std::uint32_t editPosition;
        std::uint32_t framesLeft;
        std::uint32_t steps;
    };
    // Cut from the start to the edit position, less the before-trim offset;
    // an offset larger than the position leaves nothing to cut.
    const Case cases[] = {{0, 1000, 87200, 1}, {100, 1000, 87300, 1}, {2000, 1000, 88200, 0}};
    // With offset 100 and position 1000 the cut covers frames 0 to 900, which leaves 88200 - 900 =
    // 87300. With offset 2000 the end of the cut would fall before the start, so it stops at 0 and
    // no step is made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetBefore);
        // The offset is static, shared beyond this document, which is why it goes back to 0 after
        // the loop.
        CAudioFileEditorDoc::SetOffsetBeforeTrim(c.offsetBefore);
        std::uint32_t edit = c.editPosition;
        mSample->DoCommand(kTransportCmdGoTo, &edit);
        mSample->DoCommand(kCmdSetEditPosition, &edit);
        // Empties the history so that the count below is that of this one cut.
        mDocument->ObeyCommand(kCmdClearUndoHistory, nullptr);
        ASSERT_TRUE(mDocument->ObeyCommand(2212, nullptr));
        EXPECT_EQ(mSample->GetNumOfFrames(), c.framesLeft);
        EXPECT_EQ(UndoCount(), c.steps);
        // Brings the length back to 88200 for the next case. The answer is not checked, since the
        // last case leaves no step to undo.
        mDocument->ObeyCommand(kCmdUndo, nullptr);
    }
    CAudioFileEditorDoc::SetOffsetBeforeTrim(0);
}

TEST(EditorTrimOffsets, AdjustKeepsInsideTheLimits)
{
    struct Case {
        std::uint32_t before, after, position, limit, expectBefore, expectAfter;
    };
    // Before-trim offsets move a position down, no lower than 0: 100 - 150 gives 0. After-trim
    // offsets move it up, no higher than the limit: 100 + 50 gives 120, while 100 + 10 gives 110.
    const Case cases[] = {{0, 50, 100, 120, 100, 120}, {150, 10, 100, 120, 0, 110}, {0, 0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        CAudioFileEditorDoc::SetOffsetBeforeTrim(c.before);
        CAudioFileEditorDoc::SetOffsetAfterTrim(c.after);
        EXPECT_EQ(CAudioFileEditorDoc::AdjustByOffsetBeforeTrim(c.position, 0), c.expectBefore);
        EXPECT_EQ(CAudioFileEditorDoc::AdjustByOffsetAfterTrim(c.position, c.limit), c.expectAfter);
    }
    CAudioFileEditorDoc::SetOffsetBeforeTrim(0);
    CAudioFileEditorDoc::SetOffsetAfterTrim(0);
}

} // namespace

namespace {

class NormalizeToTest : public DocumentTest {
protected:
    // A document of the recording class on a file with this left channel.
    RecordingEditorDoc* OpenRecording(const std::vector<float>& inLeft)
    {
        SoundData data;
        data.channels = 2;
        data.rate = 44100;
        for (float value : inLeft) {
            data.samples.push_back(value);
            // The right channel is silent, so the peak is found in the caller's values alone.
            data.samples.push_back(0.0f);
        }
        const std::string path = Path("levels.wav");
        EXPECT_TRUE(WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        auto* document = new RecordingEditorDoc();
        const FSRef file{path};
        try {
            document->Initialize(&file, mManager->GetAudioManager(), 2, 0, nullptr);
        } catch (...) {
            // A document that failed to initialise is deleted here and answered as null. One that
            // is returned belongs to the caller, and the tests delete it themselves.
            delete document;
            return nullptr;
        }
        return document;
    }
};

TEST_F(NormalizeToTest, APeakAtTheFirstFrameOpensTheEffectAndASilentSelectionIsRefused)
{
    std::vector<float> left(1000, 0.1f);
    // The peak is at index 0 on purpose: a peak position of 0 must count as found and not be taken
    // for a missing peak.
    left[0] = 0.8f;
    RecordingEditorDoc* document = OpenRecording(left);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->ObeyCommand(EditorCmd::kNormalizeTo, nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    ASSERT_EQ(document->requests.size(), 1u);
    EXPECT_EQ(document->requests[0].kind, 0);
    EXPECT_EQ(document->requests[0].id, 35);
    delete document;

    // With all samples at 0 no gain could reach a level, so the command ends in one alert and asks
    // for no effect.
    RecordingEditorDoc* silent = OpenRecording(std::vector<float>(1000, 0.0f));
    ASSERT_NE(silent, nullptr);
    ASSERT_TRUE(silent->ObeyCommand(EditorCmd::kNormalizeTo, nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_TRUE(silent->requests.empty());
    delete silent;
}

TEST_F(NormalizeToTest, CommandsChooseTheirEffectWindows)
{
    RecordingEditorDoc* document = OpenRecording(std::vector<float>(1000, 0.1f));
    ASSERT_NE(document, nullptr);
    struct Case {
        std::int32_t command;
        std::int32_t kind;
        std::int32_t id;
    };
    // For kinds 1 and 2 the id is the entry's place in its menu, counted from 1. The menus start
    // at commands 8000 and 6000, so 8500 gives 501 and 6999 gives 1000.
    const Case cases[] = {{EditorCmd::kChangeGain, 0, 22}, {2041, 0, 26}, {3503, 0, 17}, {3552, 0, 13},
                          {3554, 0, 12}, {3557, 0, 7},     {8500, 1, 501}, {6999, 2, 1000}};
    for (const Case& c : cases) {
        // Each command must make exactly one request, so those of the previous case go first.
        document->requests.clear();
        EXPECT_TRUE(document->ObeyCommand(c.command, nullptr)) << c.command;
        ASSERT_EQ(document->requests.size(), 1u) << c.command;
        EXPECT_EQ(document->requests[0].kind, c.kind) << c.command;
        EXPECT_EQ(document->requests[0].id, c.id) << c.command;
    }
    // 7000 is no editor command: it goes on to the application (none here).
    document->requests.clear();
    // One past the last command of the kind 2 menu, 6999. False tells the caller that the command
    // was not handled.
    EXPECT_FALSE(document->ObeyCommand(7000, nullptr));
    EXPECT_TRUE(document->requests.empty());
    delete document;
}

} // namespace

namespace {

using namespace doctest;

// The development operation, mode 2: the full-scale test signal (+1 left,
// -1 right) over the selection only, as one "Edit" step that Undo takes back.
TEST_F(EditorCommandsTest, TheTestFunctionWritesTheTestSignalOverTheSelectionAsOneStep)
{
    Select(20000, 40000);
    ASSERT_EQ(mDocument->DoFunctionForTesting(2), 0);
    EXPECT_EQ(UndoText(), "Undo Edit");
    const SoundData tested = Saved("tested.wav");
    ASSERT_EQ(tested.samples.size(), mOriginal.samples.size());
    for (std::size_t frame = 0; frame < static_cast<std::size_t>(tested.frames); ++frame) {
        const bool inside = frame >= 20000 && frame < 40000;
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const float sample = tested.samples[2 * frame + channel];
            const float expected = !inside ? mOriginal.samples[2 * frame + channel] : (channel == 0 ? 1.0f : -1.0f);
            // Inside the selection the full-scale values may be off by 0.001, about 33 steps of 16
            // bits; outside, a tolerance of 0 demands equality.
            ASSERT_NEAR(sample, expected, inside ? 1e-3f : 0.0f) << frame << "/" << channel;
        }
    }
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    EXPECT_EQ(Saved("untested.wav").samples, mOriginal.samples);
}

} // namespace
