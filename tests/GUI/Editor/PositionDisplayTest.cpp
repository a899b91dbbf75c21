// The playback position display over a sample: units by time display mode,
// typing a position, and the focus that follows marker and selection drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QTest>

#include "CAudioFileClipboard.h"
#include "CAudioMarker.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CMarkerManager.h"
#include "CTimeDisplayerSetter.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManager.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXMultiEditNumCntrl.h"
#include "CXPlaybackPositionGUI.h"
#include "CXTextControl.h"
#include "EditorTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace edtest;
using namespace edgui;

// Puts the display and a recording second view on one sample. Tests change the sample by command
// or send the field's own message, then read the field values, caption and focus. The display mode
// lives in a global setter that the constructor installs and the destructor releases, so SetMode
// works even before a sample is open.
class PositionDisplayTest : public EditingTest {
protected:
    PositionDisplayTest() { CTimeDisplayerSetter::AssignTimeDisplayerSetter(new CTimeDisplayerSetter()); }
    ~PositionDisplayTest() override
    {
        // Display and second view let go of the sample before it is released, and the display goes
        // before mRoot, whose child widgets serve as its fields. mSample stays null if BuildOn
        // stopped early.
        mDisplay.reset();
        mOther.SetManager(nullptr);
        if (mSample != nullptr)
            mSample->Release(nullptr);
        CTimeDisplayerSetter::ReleaseTimeDisplayerSetter();
    }

    // Writes mono noise, so the sample count equals the frame count. A test that needs a special
    // file calls BuildOn itself.
    void Build(int inRate = 44100, std::uint32_t inFrames = 100000)
    {
        const std::string path = Path("position.aif");
        WriteFile(path, Noise(inFrames), 1, inRate);
        BuildOn(path);
    }

    // The placeholders must exist before FinishCreate, which looks them up under the root and
    // fails if one is missing. The sample is attached after that, once the fields are there to
    // show it.
    void BuildOn(const std::string& inPath)
    {
        mRoot = std::make_unique<QWidget>();
        AddPlaceholder(mRoot.get(), "cMec", 1221, {0, 0, 120, 20});
        AddPlaceholder(mRoot.get(), "cMec", 1230, {130, 0, 120, 20});
        AddPlaceholder(mRoot.get(), "cMec", 1231, {260, 0, 120, 20});
        AddPlaceholder(mRoot.get(), "TxCT", 1225, {0, 25, 120, 20});
        mDisplay = std::make_unique<CXPlaybackPositionGUI>();
        ASSERT_EQ(mDisplay->FinishCreate(mRoot.get()), 0);
        mSample = Open(inPath);
        ASSERT_NE(mSample, nullptr);
        ASSERT_EQ(mDisplay->SetManager(mSample), 0);
        ASSERT_EQ(mOther.SetManager(mSample), 0);
    }

    void SetMode(std::int16_t inMode) { CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(inMode); }
    // The raw number in the field, in frames or milliseconds by mode, before any formatting.
    std::int32_t Shown() const { return mDisplay->GetPositionField()->GetValue(); }
    std::string Caption() const { return mDisplay->GetCaption()->GetDescriptor(); }

    std::unique_ptr<QWidget> mRoot;
    std::unique_ptr<CXPlaybackPositionGUI> mDisplay;
    RecordingView mOther;
    CAudioSample* mSample = nullptr;
};

TEST_F(PositionDisplayTest, PositionInEachTimeDisplayMode)
{
    Build();
    // Frame 44100 at 44.1 kHz is one second, so it reads 44100 in frames and 1000 in milliseconds.
    std::uint32_t position = 44100;
    mSample->DoCommand(kTransportCmdGoTo, &position);
    struct Case {
        std::int16_t mode;
        std::int32_t value;
        std::int16_t fieldMode;
    };
    // Modes 3, 2 and 0 hold the same 1000 ms and differ in how the field draws it. Mode 0 comes
    // last, so the value formatted after the loop is in milliseconds; after mode 1 it would be
    // 44100.
    for (const Case c : {Case{1, 44100, 0}, Case{3, 1000, 0}, Case{2, 1000, 1}, Case{0, 1000, 2}}) {
        SetMode(c.mode);
        EXPECT_EQ(Shown(), c.value) << "mode " << c.mode;
        EXPECT_EQ(mDisplay->GetPositionField()->GetDisplayMode(), c.fieldMode) << "mode " << c.mode;
    }
    EXPECT_EQ(CXMultiEditNumCntrl::FormatValue(Shown(), 2), "00:00:01:000");
}

TEST_F(PositionDisplayTest, TypingMillisecondsGoesToTheFrame)
{
    // A rate other than 44.1 kHz shows that the sample's own rate is used: 500 ms is frame 24000
    // here, but would be 22050 at 44.1 kHz.
    Build(48000);
    SetMode(3);
    std::int32_t typed = 500;
    mDisplay->GetPositionField()->BroadcastMessage(kMsgPositionField, &typed);
    EXPECT_EQ(mSample->GetPlaybackPosition(), 24000u);
    // mOther is attached to the same sample, so finding the command among its codes proves that
    // the typed position went through the sample and did not just change the display.
    const std::vector<std::int32_t> codes = mOther.Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), kTransportCmdGoTo), codes.end()) << "the other views hear it";
}

TEST_F(PositionDisplayTest, TheShownTimeGivenBackLeavesThePositionOnItsFrame)
{
    Build();
    // Mode 1 is left out because it shows frames, where nothing is lost by rounding.
    for (const std::int16_t mode : {0, 2, 3}) {
        SCOPED_TRACE(mode);
        SetMode(mode);
        std::uint32_t position = 22051; // 500.02 ms
        mSample->DoCommand(kTransportCmdGoTo, &position);
        // Converting 500 ms back gives frame 22050, one short of 22051. Entering the value already
        // shown must therefore count as no change, or confirming the field would shift the
        // position.
        std::int32_t typed = Shown();
        ASSERT_EQ(typed, 500);
        mDisplay->GetPositionField()->BroadcastMessage(kMsgPositionField, &typed);
        EXPECT_EQ(mSample->GetPlaybackPosition(), 22051u);
        // 501 ms * 44.1 is 22094.1, so the position lands on frame 22094.
        typed = 501;
        mDisplay->GetPositionField()->BroadcastMessage(kMsgPositionField, &typed);
        EXPECT_EQ(mSample->GetPlaybackPosition(), 22094u) << "a new time still moves it";
    }
}

TEST_F(PositionDisplayTest, SelectionDragShowsLengthAndBoundsThenReturns)
{
    Build();
    SetMode(1);
    // Command 182 gives the selection the focus and 183 hands it back to the playback marker, as
    // the checks after them show.
    mSample->DoCommand(182, nullptr);
    EXPECT_EQ(mDisplay->GetFocusKind(), CXPlaybackPositionGUI::kFocusSelection);
    EXPECT_EQ(Caption(), "Selection Length");
    CAudioSelection selection(kChannelBoth, 1000, 5000);
    SelectionCmdParams select{&selection, 0};
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &select), 0);
    // With selection focus the main field shows a length, 5000 - 1000, and not a position.
    EXPECT_EQ(Shown(), 4000);
    mSample->DoCommand(kTransportCmdUpdateCycleMode, nullptr);
    EXPECT_EQ(mDisplay->GetFirstCycleField()->GetValue(), 1000);
    EXPECT_EQ(mDisplay->GetSecondCycleField()->GetValue(), 5000);
    mSample->DoCommand(183, nullptr);
    EXPECT_EQ(mDisplay->GetFocusKind(), CXPlaybackPositionGUI::kFocusMarker);
    EXPECT_EQ(Shown(), static_cast<std::int32_t>(mSample->GetPlaybackPosition()));
}

// Real mouse events on a waveform view of the same sample must reach the display through that
// sample; the test sends the display nothing itself.
TEST_F(PositionDisplayTest, AMouseDragShowsTheSelectionsLengthAndBoundsWhileItLasts)
{
    Build(44100, 200000);
    SetMode(1);
    CXAudioSampleScrollingGUI view;
    view.resize(400, 200);
    ASSERT_EQ(view.Initialize(mSample), 0);
    // With 64 frames a pixel and the view scrolled to frame 0, pixel x stands for frame x * 64.
    // The drag from 100 to 200 therefore selects 6400 to 12800, a length of 6400.
    ASSERT_EQ(view.SetAudioFramesPerPix(64, true), 0);
    view.ScrollToByAudioFrame(0, false);

    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&view, QPoint(200, 100));
    EXPECT_EQ(mDisplay->GetFocusKind(), CXPlaybackPositionGUI::kFocusSelection);
    EXPECT_EQ(Caption(), "Selection Length");
    EXPECT_EQ(Shown(), 100 * 64);
    EXPECT_EQ(mDisplay->GetFirstCycleField()->GetValue(), 100 * 64);
    EXPECT_EQ(mDisplay->GetSecondCycleField()->GetValue(), 200 * 64);
    // Back across the anchor: the bounds swap and the length follows.
    QTest::mouseMove(&view, QPoint(40, 100));
    // The anchor stays at pixel 100 while the mouse is at 40, so the range is 2560 to 6400 and the
    // length 3840. The lower bound belongs in the first field whichever way the drag runs.
    EXPECT_EQ(Shown(), 60 * 64);
    EXPECT_EQ(mDisplay->GetFirstCycleField()->GetValue(), 40 * 64);
    EXPECT_EQ(mDisplay->GetSecondCycleField()->GetValue(), 100 * 64);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(40, 100));

    EXPECT_EQ(mDisplay->GetFocusKind(), CXPlaybackPositionGUI::kFocusMarker) << "the drag has ended";
    EXPECT_EQ(Shown(), static_cast<std::int32_t>(mSample->GetPlaybackPosition()));
}

TEST_F(PositionDisplayTest, MarkerDragFollowsTheMarkerAndReturnsToPlayback)
{
    Build();
    SetMode(1);
    std::uint32_t loopStart = 3000;
    mSample->DoCommand(kCmdSetLoopStartMarker, &loopStart);
    CAudioMarker* loop = mSample->GetLoopStartMarker();
    ASSERT_NE(loop, nullptr);
    // The drag messages go straight to the display, while the marker itself is moved by a command
    // to the sample. The field must pick up the new position from the sample's notification.
    mDisplay->ListenFromManager(kPlayerCmdStartMarkerDrag, loop);
    EXPECT_EQ(mDisplay->GetFocusedMarker(), loop);
    EXPECT_EQ(Shown(), 3000);
    EXPECT_FALSE(Caption().empty());
    loopStart = 6000;
    mSample->DoCommand(kCmdSetLoopStartMarker, &loopStart);
    EXPECT_EQ(Shown(), 6000) << "the field follows the dragged marker";
    mDisplay->ListenFromManager(kPlayerCmdEndMarkerDrag, loop);
    // Ending the drag must restore the playback marker as the focus, not merely stop following the
    // loop marker.
    EXPECT_EQ(mDisplay->GetFocusedMarker(), mSample->GetPlaybackMarker());
    EXPECT_EQ(Shown(), static_cast<std::int32_t>(mSample->GetPlaybackPosition()));
}

TEST_F(PositionDisplayTest, ALockedMarkersPositioningEndsAndThePlaybackIsShownAgain)
{
    // A locked marker clicked in the waveform or given a typed time in the
    // marker list: its positioning moves nothing and ends with "locked"; the
    // field must not stay on the marker and miss the playback from then on.
    Build();
    SetMode(1);
    MarkerPositionParams added;
    added.position = 3000;
    // The command fills in added.marker, which supplies the ID for locking and the pointer to
    // compare with the focus.
    ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &added), 0);
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::int32_t id;
    };
    // The generic marker is found by the ID it was given, the edit marker by its kind with ID 0.
    for (const Case& c : {Case{"generic", kMarkerKindGeneric, added.marker->GetMarkerID()},
                          Case{"edit", kMarkerKindEdit, 0}}) {
        SCOPED_TRACE(c.name);
        MarkerStatusParams lock;
        lock.kind = c.kind;
        lock.markerID = c.id;
        lock.flag = 1;
        ASSERT_EQ(mSample->DoCommand(kCmdSwitchMarkerFixed, &lock), 0);
        CAudioMarker* marker = c.kind == kMarkerKindEdit ? mSample->GetEditMarker() : added.marker;
        ASSERT_NE(marker, nullptr);
        ASSERT_NE(marker->IsFixed(), 0);
        mSample->DoCommand(kPlayerCmdStartMarkerDrag, marker);
        EXPECT_EQ(mDisplay->GetFocusedMarker(), marker);
        // The sample must still report the lock to its caller, and the display must drop the
        // marker all the same. A focus reset tied to a successful answer would fail here.
        EXPECT_EQ(mSample->DoCommand(kPlayerCmdEndMarkerDragSnap, marker), kStatusLocked) << "the answer stays";
        EXPECT_EQ(mDisplay->GetFocusedMarker(), mSample->GetPlaybackMarker());
        std::uint32_t position = 7000;
        mSample->DoCommand(kTransportCmdGoTo, &position);
        EXPECT_EQ(Shown(), 7000) << "the field follows the playback again";
        // Going back to 0 makes the next round's move to 7000 a real change; otherwise a field
        // that had stopped following could still show 7000 from the round before.
        position = 0;
        mSample->DoCommand(kTransportCmdGoTo, &position);
    }
}

// Selection focus replaces region focus and does not remember it: switching the selection off
// leads to the marker, not back to the region.
TEST_F(PositionDisplayTest, RegionFocusYieldsToSelectionAndNotTheOtherWay)
{
    Build();
    mDisplay->SetRegionFocus(true);
    EXPECT_EQ(Caption(), "Region Length");
    mDisplay->SetSelectionFocus(true);
    EXPECT_EQ(Caption(), "Selection Length");
    mDisplay->SetSelectionFocus(false);
    EXPECT_EQ(mDisplay->GetFocusKind(), CXPlaybackPositionGUI::kFocusMarker);
    mDisplay->SetRegionFocus(true);
    // Switching off a focus that is not held must do nothing, so the region keeps its focus here.
    mDisplay->SetSelectionFocus(false);
    EXPECT_EQ(mDisplay->GetFocusKind(), CXPlaybackPositionGUI::kFocusRegion) << "selection off leaves region focus";
}

TEST_F(PositionDisplayTest, ALongerFileRaisesTheMaximum)
{
    Build();
    SetMode(1);
    // More than a signed 32-bit field can hold, so the maximum must be clamped at 2147483647
    // rather than wrap to a negative number.
    std::uint32_t frames = 3'000'000'000u;
    // The length is taken from the message; the open sample still has its 100000 frames.
    mDisplay->ListenFromManager(kPlayerCmdUpdateNumOfFrames, &frames);
    EXPECT_EQ(mDisplay->GetPositionField()->GetMaximum(), 2147483647) << "held to the field's range";
    frames = 200000;
    mDisplay->ListenFromManager(kPlayerCmdUpdateNumOfFrames, &frames);
    EXPECT_EQ(mDisplay->GetPositionField()->GetMaximum(), 200000);
    SetMode(3);
    mDisplay->ListenFromManager(kPlayerCmdUpdateNumOfFrames, &frames);
    // The maximum follows the unit of the mode: 200000 frames / 44.1 is 4535.1 ms, held as 4535.
    EXPECT_EQ(mDisplay->GetPositionField()->GetMaximum(), 4535);
}

TEST_F(PositionDisplayTest, TheLargestFrameShownGivenBackLeavesAPositionBeyondItWhereItIs)
{
    // 3,000,000,000 frames of 8-bit mono, sparse; the field holds 2^31 - 1.
    const std::string path = Path("huge.wav");
    // A sparse file gives the length without writing some 3 GB of audio.
    WriteSparseWave(path, 3000000000u, 8);
    BuildOn(path);
    SetMode(1);
    std::uint32_t position = 2500000000u;
    ASSERT_EQ(mSample->DoCommand(kTransportCmdGoTo, &position), 0);
    std::int32_t typed = Shown();
    // Position 2500000000 is beyond the field's range, so its largest value is shown in its place.
    // Giving that value back must count as unchanged; taken literally, it would pull the position
    // back by more than 350 million frames.
    ASSERT_EQ(typed, 2147483647);
    mDisplay->GetPositionField()->BroadcastMessage(kMsgPositionField, &typed);
    EXPECT_EQ(mSample->GetPlaybackPosition(), 2500000000u);
    typed = 1000;
    mDisplay->GetPositionField()->BroadcastMessage(kMsgPositionField, &typed);
    EXPECT_EQ(mSample->GetPlaybackPosition(), 1000u) << "a new number still moves it";
}

TEST_F(PositionDisplayTest, BoundsPastTheOldEndShowAfterTheFileGrows)
{
    Build(44100, 100000);
    SetMode(3); // the fields' maximum is now the length in milliseconds: 2268
    // Wraps an operation code and its parameters in the sample's edit command. The parameters hold
    // pointers to local selections, which therefore have to live until the command returns.
    const auto edit = [this](std::int32_t inCode, CEditParameters* inPrms) {
        CAudioSample::EditCmdStruct command{inCode, inPrms};
        return mSample->DoCommand(kSampleCmdEdit, &command);
    };
    CAudioSelection whole(kChannelBoth, 0, 100000);
    CEditParameters copy;
    copy.mSelection = &whole;
    // The copy has to run first, because the paste takes its source from the clipboard's file.
    ASSERT_EQ(edit(kOpCodeCopy, &copy), 0);
    // An empty selection at the end of the file makes the paste an append, which doubles the
    // length to 200000 frames.
    CAudioSelection end(kChannelBoth, 100000, 100000);
    CEPrmsPaste paste;
    paste.mSelection = &end;
    paste.mSourcePhFile = CAudioFileClipboard::GetAudioFileClipboard()->GetPhysicalFile();
    paste.mPastePosition = 100000;
    ASSERT_EQ(edit(kOpCodePaste, &paste), 0);
    ASSERT_EQ(mSample->GetNumOfFrames(), 200000u);

    // A selection dragged over the added part: its bounds, not the old end.
    mSample->DoCommand(182, nullptr);
    CAudioSelection selection(kChannelBoth, 150000, 190000);
    SelectionCmdParams select{&selection, 0};
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &select), 0);
    mSample->DoCommand(kTransportCmdUpdateCycleMode, nullptr);
    // 150000 and 190000 frames are 3401.4 and 4308.4 ms. Both lie above the old maximum of 2268,
    // so a field whose limit had not grown could not show them.
    EXPECT_EQ(mDisplay->GetFirstCycleField()->GetValue(), 3401);
    EXPECT_EQ(mDisplay->GetSecondCycleField()->GetValue(), 4308);
    mSample->DoCommand(183, nullptr);
}

// The selection's end at 30000 lies beyond the trimmed length of 20000. Undo must leave the fields
// with the full maximum and the full bound; a bound set under the trimmed limit would be cut to
// 20000.
TEST_F(PositionDisplayTest, UndoingATrimGivesTheFieldsTheWholeLengthBack)
{
    Build(44100, 100000);
    SetMode(1);
    CUndoRedoManager undo;
    // The sample is registered before the trim is recorded, so the undo command has a client to
    // act on.
    ASSERT_EQ(undo.AddUndoRedoClient(mSample), 0);
    CAudioSelection selection(kChannelBoth, 10000, 30000);
    SelectionCmdParams select{&selection, 0};
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &select), 0);

    ASSERT_TRUE(edgui::RecordTrim(undo, *mSample, 10000, 30000));
    ASSERT_EQ(mSample->GetNumOfFrames(), 20000u);
    EXPECT_EQ(mDisplay->GetPositionField()->GetMaximum(), 20000);

    ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
    ASSERT_EQ(mSample->GetNumOfFrames(), 100000u);
    ASSERT_EQ(mSample->GetAudioSelectionEnd(), 30000u);
    // The two bound fields carry a maximum of their own, so they are checked along with the
    // position field.
    for (CXMultiEditNumCntrl* field :
         {mDisplay->GetPositionField(), mDisplay->GetFirstCycleField(), mDisplay->GetSecondCycleField()})
        EXPECT_EQ(field->GetMaximum(), 100000);
    EXPECT_EQ(mDisplay->GetFirstCycleField()->GetValue(), 10000);
    EXPECT_EQ(mDisplay->GetSecondCycleField()->GetValue(), 30000) << "the selection's end, not the trimmed length";
    // The manager is local to the test and the sample outlives it, so the two are parted before
    // the manager is destroyed.
    undo.RemoveAllUndoRedoClients();
}

// Needs no sample and no fixture: a null root and a root lacking one control must give the same
// error.
TEST(PositionDisplayFinish, EveryFieldMustExist)
{
    CXPlaybackPositionGUI display;
    EXPECT_EQ(display.FinishCreate(nullptr), kErrNilPointer);
    QWidget root;
    // Three of the four controls BuildOn supplies are here; 1231 is left out, and that alone must
    // make FinishCreate fail.
    AddPlaceholder(&root, "cMec", 1221);
    AddPlaceholder(&root, "cMec", 1230);
    AddPlaceholder(&root, "TxCT", 1225);
    EXPECT_EQ(display.FinishCreate(&root), kErrNilPointer);
}

} // namespace
