// The region and CD-track parameters sheets: live edits through the
// PlayList's commands gathered into one undo step per opening, stepping
// through the items, and the conversions of typed times.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "../../AudioEngine/EngineTestDoubles.h"
#include "../../Support/Qt/ScriptedModalRunner.h"
#include "CUndoRedoAction.h"
#include "CXControlWrapper.h"
#include "CXDialogWindow.h"
#include "CXFloatEditCntrl.h"
#include "CXLittleArrows.h"
#include "CXMultiEditNumCntrl.h"
#include "CXPlayListCDTrackPrmsDLG.h"
#include "CXPlayListRegionPrmsDLG.h"
#include "CXSheetDLG.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "PlayListGUITestSupport.h"
#include "StatusCodes.h"
#include "StLocale.h"

namespace {

using namespace plgui;

// Adds nothing to the base handler: opening a sheet takes a handler, while the tests read results
// from the PlayList and the undo list instead.
class NullHandler : public CCommandHandler {};

// Keeps what a sheet needs while it is open: a parent widget and a command handler. The helpers
// open a sheet, let it be deleted once closed, and capture the PlayList's state and the last undo
// text for comparison.
class SheetsTest : public PlayListWindowTest {
protected:
    SheetsTest() { mParent.resize(600, 400); }

    // The PlayList as its project bytes. Comparing two of these catches a change in whatever is
    // saved, without naming the fields one by one.
    std::vector<unsigned char> Stored()
    {
        MemoryStream stream;
        std::uint32_t length = 0;
        EXPECT_EQ(mPlayList->WriteProjectData(&stream, &length), 0);
        return stream.Bytes();
    }

    // Actions count from 1, so the count itself is the index of the newest one; an empty list
    // answers an empty string instead of asking for action 0. The text carries its length in the
    // first byte: for "Edit Region Prms" that byte is 16 and the characters start at text + 1.
    std::string LastStep() const
    {
        if (mUndo.GetActionCount() == 0)
            return {};
        ConstStringPtr text = mUndo.GetAction(mUndo.GetActionCount())->GetUndoString();
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }

    // ExecuteDialog returns while the sheet is still open, which lets the tests work its controls.
    // A failed opening is recorded here but does not stop the test, and the answer is then null,
    // so callers assert on it before use.
    CXPlayListRegionPrmsDLG* OpenRegionSheet(std::uint32_t inPlayOrder)
    {
        CXPlayListRegionPrmsDLG* sheet = nullptr;
        EXPECT_EQ(CXPlayListRegionPrmsDLG::ExecuteDialog(&mParent, &mHandler, mPlayList, inPlayOrder, &sheet), 0);
        return sheet;
    }

    // The sheet goes once the event loop runs again.
    static void Settle()
    {
        // Both calls are needed: outside a running event loop, processEvents does not deliver the
        // deletions that deleteLater posts, so they are sent explicitly. A sheet that was closed
        // may be gone after this and must not be used.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget mParent;
    NullHandler mHandler;
};

TEST_F(SheetsTest, RegionSheetEditsLiveAndOneOpeningIsOneUndoStep)
{
    AddThree();
    // Taken before the sheet opens, so that it is the state a single Undo has to restore.
    const std::vector<unsigned char> before = Stored();
    const std::uint32_t steps = mUndo.GetActionCount();
    const std::int32_t first = mPlayList->PlayOrderToRegionID(1);
    CXPlayListRegionPrmsDLG* sheet = OpenRegionSheet(1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetNameEdit()->text().toStdString(), "one");

    // SetValue only changes the field; the broadcast is what sends the number to the PlayList.
    // 1000 ms at 44100 Hz becomes the 44100 frames checked below.
    CXMultiEditNumCntrl* fadeIn = sheet->GetTimeField(CXPlayListRegionPrmsDLG::kFadeInLength);
    fadeIn->SetValue(1000, false);
    fadeIn->BroadcastValueMessage();
    CXFloatEditCntrl* gain = sheet->GetFloatField(CXPlayListRegionPrmsDLG::kGain);
    // -6.02 dB is a factor of 10^(-6.02 / 20), about 0.5, which is the form the PlayList keeps the
    // gain in.
    gain->SetValue(-6.02, true);
    gain->BroadcastValueMessage();
    sheet->GetNameEdit()->setText("Opening");
    // The automatic box went off with the typed length.
    EXPECT_EQ(sheet->GetWrapper(CXPlayListRegionPrmsDLG::kFadeInAuto)->GetValue(), 0);
    // The name has had no broadcast, so stepping on is what stores it. The same sheet then shows
    // the second region.
    qobject_cast<QPushButton*>(sheet->GetWrapper(CXPlayListRegionPrmsDLG::kNext)->GetControlRef())->click();
    EXPECT_EQ(sheet->GetPlayOrder(), 2u);
    EXPECT_EQ(sheet->GetNameEdit()->text().toStdString(), "two");
    // Cancel closes the sheet but does not take back live edits: the fade, the gain and the name
    // are all still there in the checks that follow.
    sheet->ProcessCommand(kCmdDialogCancel);
    Settle();

    const CPlayListRegionPrms* prms = mPlayList->GetRegionPrmsByID(first);
    EXPECT_EQ(mPlayList->GetRegionFadeLength(0, first), 44100u);
    EXPECT_TRUE(prms->GetFadeInLengthManualModeOn());
    EXPECT_NEAR(mPlayList->GetRegionGain(first), std::pow(10.0, -6.02 / 20.0), 1e-4);
    CXString name;
    mPlayList->GetRegionName(first, &name);
    EXPECT_EQ(name.GetUTF8(), "Opening") << "the name was taken when stepping on";
    // The fade length, its manual mode, the gain and the name changed, and the sheet moved to
    // another region, yet the undo list grew by one.
    EXPECT_EQ(mUndo.GetActionCount(), steps + 1);
    EXPECT_EQ(LastStep(), "Edit Region Prms");
    ASSERT_EQ(mUndo.DoUndo(), 0);
    EXPECT_EQ(Stored(), before) << "one Undo takes every change of the opening back";
}

TEST_F(SheetsTest, TheLittleArrowsStepTheGainAndTheFadePointsAtOnce)
{
    AddThree();
    const std::int32_t first = mPlayList->PlayOrderToRegionID(1);
    CXPlayListRegionPrmsDLG* sheet = OpenRegionSheet(1);
    ASSERT_NE(sheet, nullptr);
    // Held across the presses below, so the checks at the end read the live region and not a copy
    // taken before.
    const CPlayListRegion* region = mPlayList->GetRegionPrmsByID(first)->GetPlayListRegionRef();
    // Each press is one step of the field, sent to the PlayList at once; the
    // limits hold.
    struct Case {
        std::int32_t field;
        // A pointer to the getter of the up or down button, so one loop can press either.
        QToolButton* (CXLittleArrows::*button)() const;
        int presses;
        double shown;
    };
    // The cases build on each other on one open sheet: two presses up bring the gain from 0 to 0.2
    // dB, and one down from there gives 0.1. The last case presses up nine times to run into the
    // upper limit of 1.0.
    const Case cases[] = {
        {CXPlayListRegionPrmsDLG::kGain, &CXLittleArrows::GetUpButton, 2, 0.2},
        {CXPlayListRegionPrmsDLG::kGain, &CXLittleArrows::GetDownButton, 1, 0.1},
        {CXPlayListRegionPrmsDLG::kFadeInX, &CXLittleArrows::GetDownButton, 2, 0.3},
        {CXPlayListRegionPrmsDLG::kFadeOutY, &CXLittleArrows::GetUpButton, 9, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        CXLittleArrows* arrows = sheet->GetArrows(c.field);
        ASSERT_NE(arrows, nullptr);
        // Asks whether the arrows would show within their window, which holds even if the window
        // itself is not on screen.
        EXPECT_TRUE(arrows->isVisibleTo(arrows->window()));
        for (int n = 0; n < c.presses; ++n)
            (arrows->*c.button)()->click();
        EXPECT_NEAR(sheet->GetFloatField(c.field)->GetDoubleValue(), c.shown, 1e-5);
    }
    // The field shows decibels and the region keeps a factor: 0.1 dB is about 1.0116.
    EXPECT_NEAR(mPlayList->GetRegionGain(first), std::pow(10.0, 0.1 / 20.0), 1e-4);
    // Index 0 is the fade-in and 1 the fade-out. An arrow changes one coordinate of a fade point,
    // so the fade-out's x has to survive the change of its y.
    EXPECT_NEAR(region->GetItemFade(0).x, 0.3, 1e-5);
    EXPECT_NEAR(region->GetItemFade(1).y, 1.0, 1e-5);
    EXPECT_NEAR(region->GetItemFade(1).x, 0.5, 1e-5) << "the other point of the fade is kept";
    sheet->ProcessCommand(kCmdDialogOK);
    Settle();
}

TEST_F(SheetsTest, ADoubleClickOnTheGainOpensItsNumberEntry)
{
    AddThree();
    const std::int32_t first = mPlayList->PlayOrderToRegionID(1);
    CXPlayListRegionPrmsDLG* sheet = OpenRegionSheet(1);
    ASSERT_NE(sheet, nullptr);
    CXFloatEditCntrl* gain = sheet->GetFloatField(CXPlayListRegionPrmsDLG::kGain);
    struct Case {
        const char* typed;
        Qt::Key key;
        double shown;
    };
    // A typed gain goes to the region at once, within the field's limits;
    // Escape keeps the gain.
    const Case cases[] = {{"-3.5", Qt::Key_Return, -3.5}, {"30", Qt::Key_Enter, 24.0}, {"-9", Qt::Key_Escape, 24.0}};
    // Runs the action below on the number dialog when it opens, in place of a user, so the double
    // click returns and does not wait for input.
    ScriptedModalRunner runner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        runner.mAction = [&](QDialog& inDialog) {
            QLineEdit* field = inDialog.findChild<QLineEdit*>("txtI_2000");
            // An ASSERT inside a lambda leaves only the lambda, so the test itself goes on after a
            // missing field.
            ASSERT_NE(field, nullptr);
            // The field may open with the present gain in it; typing without clearing would mix
            // the new digits with the old text.
            field->clear();
            QTest::keyClicks(field, c.typed);
            QTest::keyClick(field, c.key);
        };
        // Read before the double click, because the count runs on over the cases; one more run
        // proves that the dialog really opened.
        const int runs = runner.mRuns;
        QTest::mouseDClick(gain, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
        EXPECT_EQ(runner.mRuns, runs + 1);
        EXPECT_NEAR(gain->GetDoubleValue(), c.shown, 1e-5);
        // Field and region must agree after every key: -3.5 dB is a factor of about 0.668 and 24
        // dB about 15.85.
        EXPECT_NEAR(mPlayList->GetRegionGain(first), std::pow(10.0, c.shown / 20.0), 1e-4);
    }
    sheet->ProcessCommand(kCmdDialogOK);
    Settle();
}

TEST_F(SheetsTest, RegionSheetStepButtonsAndEmptyPlayList)
{
    CXPlayListRegionPrmsDLG* none = nullptr;
    // With no region there is nothing to show: the call answers its own status and leaves the
    // caller's pointer null. A missing parent is refused with a different status.
    EXPECT_EQ(CXPlayListRegionPrmsDLG::ExecuteDialog(&mParent, &mHandler, mPlayList, 1, &none),
              CXPlayListRegionPrmsDLG::kStatusEmptyPlayList);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(CXPlayListRegionPrmsDLG::ExecuteDialog(nullptr, &mHandler, mPlayList, 1), kErrNilPointer);
    AddThree();
    struct Case {
        std::uint32_t order;
        bool previous;
        bool next;
    };
    // The step buttons follow the position: the first region has no previous one, the last no next
    // one, and the middle one has both.
    for (const Case& c : {Case{1, false, true}, Case{2, true, true}, Case{3, true, false}}) {
        CXPlayListRegionPrmsDLG* sheet = OpenRegionSheet(c.order);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetWrapper(CXPlayListRegionPrmsDLG::kPrevious)->GetControlRef()->isEnabled(), c.previous);
        EXPECT_EQ(sheet->GetWrapper(CXPlayListRegionPrmsDLG::kNext)->GetControlRef()->isEnabled(), c.next);
        // Typing into the length changes nothing.
        CXMultiEditNumCntrl* length = sheet->GetTimeField(CXPlayListRegionPrmsDLG::kLength);
        // The length is looked up by play order, not by region ID.
        const std::uint32_t frames = mPlayList->GetRegionLength(static_cast<std::int32_t>(c.order));
        // The length follows from the region's audio, so 10 ms sent from this field must leave the
        // frames as they were.
        length->SetValue(10, false);
        length->BroadcastValueMessage();
        EXPECT_EQ(mPlayList->GetRegionLength(static_cast<std::int32_t>(c.order)), frames);
        sheet->ProcessCommand(kCmdDialogOK);
        Settle();
    }
}

TEST_F(SheetsTest, TypedTimesConvertInBothDirections)
{
    // 999.98 ms shows as 1000, as the region list shows it; at the rate as
    // it is, so that the time shown, typed back, gives the frame again.
    struct Case {
        const char* name;
        float rate;
        std::uint32_t frames;
        std::int32_t milliseconds;
    };
    // The fractional rates catch a rate cut to whole hertz: 80116362 frames at 22254.545 Hz are
    // 3600000 ms, but at 22254 Hz they would read about 3600088.
    const Case cases[] = {
        {"a second at 44100 Hz", 44100.0f, 44100, 1000},
        {"an hour at 22254.545 Hz", 22254.545f, 80116362, 3600000},
        {"ten minutes at 11127.27 Hz", 11127.27f, 6676362, 600000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CXPlayListRegionPrmsDLG::FramesToFieldMs(c.frames, c.rate), c.milliseconds) << c.name;
        // A millisecond spans several frames at these rates, so the way back may miss by rounding,
        // but by no more than one frame for these whole times.
        EXPECT_NEAR(CXPlayListRegionPrmsDLG::FieldMsToFrames(c.milliseconds, c.rate), c.frames, 1.0) << c.name;
    }
    EXPECT_EQ(CXPlayListRegionPrmsDLG::FramesToFieldMs(44099, 44100.0f), 1000);
    EXPECT_EQ(CXPlayListRegionPrmsDLG::FramesToFieldMs(44100, 0.5f), 0) << "no usable rate";
    // 2147483647 ms at 44100 Hz would be some 94.7 thousand million frames, far over what 32 bits
    // hold, so the result stops at the largest frame number.
    EXPECT_EQ(CXPlayListRegionPrmsDLG::FieldMsToFrames(2147483647, 44100.0f), 4294967295.0) << "clamped";
    // The largest frame count at 8000 Hz is 536870911.875 ms, which rounds up and still fits the
    // signed field.
    EXPECT_EQ(CXPlayListRegionPrmsDLG::FramesToFieldMs(4294967295u, 8000.0f), 536870912);
}

TEST_F(SheetsTest, ATimeConfirmedAsShownLeavesItsFrame)
{
    // Frames between two milliseconds: the sheets show the nearest one, and
    // that number confirmed as it stands (the number dialog's OK) keeps the
    // frame; only another number moves it.
    AddThree();
    const std::int32_t second = mPlayList->PlayOrderToRegionID(2);
    // Sends one value command and expects it to succeed. The ASSERT ends the lambda only, so the
    // comparison of the frames further down is what stops the test if a setting did not take.
    const auto set = [this](std::int32_t inCommand, std::int32_t inID, double inFrames) {
        CPlayList::TrackValueParams params{inID, inFrames, 1.0};
        ASSERT_EQ(mPlayList->DoCommand(inCommand, &params), 0);
    };
    set(kPLCmdMoveRegionTo, second, 220523.0);
    set(kPLCmdSetFadeInManual, second, 1.0);
    set(kPLCmdSetFadeInLength, second, 22071.0);
    set(kPLCmdSetFadeOutManual, second, 1.0);
    set(kPLCmdSetFadeOutLength, second, 4429.0);
    // Start is asked by play order and the fades by region ID, both meaning the second region.
    const auto regionFrames = [&] {
        return std::vector<std::uint32_t>{mPlayList->GetRegionStart(2), mPlayList->GetRegionFadeLength(0, second),
                                          mPlayList->GetRegionFadeLength(1, second)};
    };
    const std::vector<std::uint32_t> before = regionFrames();
    // None of these is a whole millisecond at 44100 Hz. 220523 is 5000.52 ms and shows as 5001,
    // which converted back would be frame 220544. The fades show as 500 and 100 ms and would
    // become 22050 and 4410.
    ASSERT_EQ(before, (std::vector<std::uint32_t>{220523, 22071, 4429}));
    CXPlayListRegionPrmsDLG* sheet = OpenRegionSheet(2);
    ASSERT_NE(sheet, nullptr);
    for (const std::int32_t id : {CXPlayListRegionPrmsDLG::kStart, CXPlayListRegionPrmsDLG::kFadeInLength,
                                  CXPlayListRegionPrmsDLG::kFadeOutLength}) {
        SCOPED_TRACE(id);
        // Sends the number just as it is shown, without a SetValue first. The frames are compared
        // after each field, so a shift is traced to the field that caused it.
        sheet->GetTimeField(id)->BroadcastValueMessage();
        EXPECT_EQ(regionFrames(), before);
    }
    CXMultiEditNumCntrl* start = sheet->GetTimeField(CXPlayListRegionPrmsDLG::kStart);
    // The field shows 5001, so one more is a number that differs from the one shown and has to
    // move the region.
    start->SetValue(start->GetValue() + 1, false);
    start->BroadcastValueMessage();
    EXPECT_EQ(mPlayList->GetRegionStart(2), 220588u) << "5002 ms is frame 220588";
    sheet->ProcessCommand(kCmdDialogCancel);
    Settle();

    const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByCDIndex(2);
    ASSERT_NE(track, nullptr);
    // Reads through the track again on each call, so it sees the values after the latest command.
    const auto trackFrames = [&] {
        return std::vector<std::uint32_t>{track->GetCDTrackStart(), mPlayList->GetCDTrackPause(track->GetCDTrackItemID())};
    };
    set(kPLCmdSetCDTrackStart, mPlayList->CDIndexToCDTrackID(2), 220611.0);
    set(kPLCmdSetCDTrackPause, mPlayList->CDIndexToCDTrackID(2), 154461.0);
    const std::vector<std::uint32_t> trackBefore = trackFrames();
    // The start is 5002.52 ms, shown as 5003, and the pause 3502.52 ms, shown as 3503. Converted
    // back they would be frames 220632 and 154482, so a careless round trip shows clearly.
    ASSERT_EQ(trackBefore, (std::vector<std::uint32_t>{220611, 154461}));
    CXPlayListCDTrackPrmsDLG* cdSheet = nullptr;
    ASSERT_EQ(CXPlayListCDTrackPrmsDLG::ExecuteDialog(&mParent, &mHandler, mPlayList, 2, &cdSheet), 0);
    for (const std::int32_t id : {CXPlayListCDTrackPrmsDLG::kStart, CXPlayListCDTrackPrmsDLG::kPause}) {
        SCOPED_TRACE(id);
        cdSheet->GetTimeField(id)->BroadcastValueMessage();
        EXPECT_EQ(trackFrames(), trackBefore);
    }
    cdSheet->ProcessCommand(kCmdDialogCancel);
    Settle();
}

// Under tr_TR the C library's capital of "i" is not "I": a code typed in
// lower case is still stored in capitals, without a warning.
TEST_F(SheetsTest, CDTrackSheetCapitalisesTheISRCCodeUnderATurkishLocale)
{
    // A named object, so that it lasts to the end of the test and covers the moment the sheet
    // takes the code.
    const StLocale locale = StLocale::Turkish();
    if (!locale.IsSet())
        GTEST_SKIP() << "no Turkish locale is generated on this machine";
    AddThree();
    const std::int32_t second = mPlayList->CDIndexToCDTrackID(2);
    CXPlayListCDTrackPrmsDLG* sheet = nullptr;
    ASSERT_EQ(CXPlayListCDTrackPrmsDLG::ExecuteDialog(&mParent, &mHandler, mPlayList, 2, &sheet), 0);
    // Turns null by itself when the sheet is deleted, which a plain pointer could not show.
    QPointer<CXPlayListCDTrackPrmsDLG> alive(sheet);
    qobject_cast<QLineEdit*>(sheet->GetWrapper(CXPlayListCDTrackPrmsDLG::kISRC)->GetControlRef())
        ->setText("itabi9900001");
    sheet->ProcessCommand(kCmdDialogOK);
    Settle();
    EXPECT_TRUE(alive.isNull());
    // The lower-case code has to pass the check as valid; a wrong capital for either "i" would
    // show up here or in the stored text.
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByID(second)->GetCDTrackISRCCode(), "ITABI9900001");
}

TEST_F(SheetsTest, CDTrackSheetChecksTheISRCCodeAndIsOneUndoStep)
{
    AddThree();
    // A second PlayList without tracks, since the fixture's own has three by now. The test owns it
    // and gives it up through Release.
    auto* empty = new CPlayList();
    ASSERT_EQ(empty->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0), 0);
    EXPECT_EQ(CXPlayListCDTrackPrmsDLG::ExecuteDialog(&mParent, &mHandler, empty, 1),
              CXPlayListCDTrackPrmsDLG::kStatusNoItems);
    empty->Release(nullptr);
    const std::vector<unsigned char> before = Stored();
    const std::int32_t second = mPlayList->CDIndexToCDTrackID(2);
    CXPlayListCDTrackPrmsDLG* sheet = nullptr;
    ASSERT_EQ(CXPlayListCDTrackPrmsDLG::ExecuteDialog(&mParent, &mHandler, mPlayList, 2, &sheet), 0);
    QPointer<CXPlayListCDTrackPrmsDLG> alive(sheet);
    // Reaches a text field by its control ID. It uses the sheet pointer, so it may be called only
    // while the sheet is open.
    const auto edit = [&](std::int32_t inID) {
        return qobject_cast<QLineEdit*>(sheet->GetWrapper(inID)->GetControlRef());
    };
    // Eleven characters: the warning; Return chooses Cancel and nothing is
    // taken, not even the title.
    edit(CXPlayListCDTrackPrmsDLG::kTitle)->setText("Second");
    edit(CXPlayListCDTrackPrmsDLG::kISRC)->setText("USABC990000");
    // The copy flag is noted before the click because that box acts at once, while the title and
    // the code wait for OK.
    const std::uint8_t copy = mPlayList->GetCDTrackPrmsByID(second)->IsCDTrackCopyProtected();
    qobject_cast<QCheckBox*>(sheet->GetWrapper(CXPlayListCDTrackPrmsDLG::kCopy)->GetControlRef())->click();
    // The answer has to be queued first: the warning comes up inside ProcessCommand.
    mAlerts.QueueAnswer(1);
    sheet->ProcessCommand(kCmdDialogOK);
    Settle();
    ASSERT_FALSE(alive.isNull()) << "the sheet stays open";
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    // The check comes before anything is stored, so a refused code also holds back the title,
    // which was valid by itself.
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByID(second)->GetCDTrackISRCCode(), "");
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByID(second)->GetCDTrackTitle().GetUTF8(), "two");
    // A valid code in lower case is stored in upper case without a word.
    edit(CXPlayListCDTrackPrmsDLG::kISRC)->setText("usabc9900001");
    sheet->ProcessCommand(kCmdDialogOK);
    Settle();
    EXPECT_TRUE(alive.isNull());
    // The count runs over the whole test: still 1 means that the second OK raised no new warning.
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByID(second)->GetCDTrackISRCCode(), "USABC9900001");
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByID(second)->GetCDTrackTitle().GetUTF8(), "Second");
    // The click made before the refused OK still stands, which shows that the refusal did not undo
    // live changes.
    EXPECT_NE(mPlayList->GetCDTrackPrmsByID(second)->IsCDTrackCopyProtected(), copy) << "the copy box acted at once";
    EXPECT_EQ(LastStep(), "Edit CD-Track Prms");
    ASSERT_EQ(mUndo.DoUndo(), 0);
    // The copy flag, the title and the code were set at different moments, even across a refused
    // OK, but belong to one opening and so to one step.
    EXPECT_EQ(Stored(), before) << "one Undo takes the whole opening back";
}

// Stepping to the next item takes the sheet's texts. Texts taken as they
// were change nothing: the PlayList stays unmodified and the opening leaves
// no undo step; a text typed before stepping marks it and is one step.
TEST_F(SheetsTest, SteppingMarksThePlayListModifiedOnlyWhenATextChanged)
{
    AddThree();
    struct Case {
        const char* name;
        bool cdTrack;
        const char* typed; // null: the text is left as shown
    };
    const Case cases[] = {
        {"CD track, nothing typed", true, nullptr},
        {"region, nothing typed", false, nullptr},
        {"CD track, a new title", true, "New title"},
        {"region, a new name", false, "New name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared on each turn, since the earlier opening of a sheet, or AddThree, may have marked
        // the PlayList.
        ASSERT_EQ(mPlayList->ClearDirty(), 0); // as saved
        const std::uint32_t steps = mUndo.GetActionCount();
        CXSheetDLG* sheet = nullptr;
        QLineEdit* text = nullptr;
        CXControlWrapper* next = nullptr;
        // The two sheets are different classes with their own control IDs. Their text field and
        // Next button are fetched here, so the steps after this are the same for both.
        if (c.cdTrack) {
            CXPlayListCDTrackPrmsDLG* cdSheet = nullptr;
            ASSERT_EQ(CXPlayListCDTrackPrmsDLG::ExecuteDialog(&mParent, &mHandler, mPlayList, 2, &cdSheet), 0);
            sheet = cdSheet;
            text = qobject_cast<QLineEdit*>(cdSheet->GetWrapper(CXPlayListCDTrackPrmsDLG::kTitle)->GetControlRef());
            next = cdSheet->GetWrapper(CXPlayListCDTrackPrmsDLG::kNext);
        } else {
            CXPlayListRegionPrmsDLG* regionSheet = OpenRegionSheet(2);
            ASSERT_NE(regionSheet, nullptr);
            sheet = regionSheet;
            text = regionSheet->GetNameEdit();
            next = regionSheet->GetWrapper(CXPlayListRegionPrmsDLG::kNext);
        }
        ASSERT_NE(text, nullptr);
        ASSERT_NE(next, nullptr);
        if (c.typed != nullptr)
            text->setText(QString::fromLatin1(c.typed));
        // Next comes before Cancel on purpose: stepping is what takes the text, and Cancel then
        // closes the sheet on the third item.
        qobject_cast<QPushButton*>(next->GetControlRef())->click();
        sheet->ProcessCommand(kCmdDialogCancel);
        Settle();
        // Typed text must give both effects, the mark and one step; untouched text must give
        // neither.
        const bool changed = c.typed != nullptr;
        EXPECT_EQ(mPlayList->IsDirty(), changed);
        EXPECT_EQ(mUndo.GetActionCount(), steps + (changed ? 1u : 0u));
    }
}

TEST_F(SheetsTest, CDTrackSheetKeepsAnInvalidCodeOnlyWhenAskedAndLocksTheFirstTrack)
{
    AddThree();
    CXPlayListCDTrackPrmsDLG* sheet = nullptr;
    ASSERT_EQ(CXPlayListCDTrackPrmsDLG::ExecuteDialog(&mParent, &mHandler, mPlayList, 1, &sheet), 0);
    // The first track's start, automatic pause and shift are locked. The shift box is still on, so
    // being disabled and being off are separate things.
    EXPECT_FALSE(sheet->GetTimeField(CXPlayListCDTrackPrmsDLG::kStart)->isEnabled());
    EXPECT_FALSE(sheet->GetWrapper(CXPlayListCDTrackPrmsDLG::kAutoPause)->GetControlRef()->isEnabled());
    EXPECT_FALSE(sheet->GetWrapper(CXPlayListCDTrackPrmsDLG::kShift)->GetControlRef()->isEnabled());
    EXPECT_EQ(sheet->GetWrapper(CXPlayListCDTrackPrmsDLG::kShift)->GetValue(), 1) << "on at the first opening";
    qobject_cast<QLineEdit*>(sheet->GetWrapper(CXPlayListCDTrackPrmsDLG::kISRC)->GetControlRef())->setText("usabc990000");
    // Answer 3 accepts the eleven-character code, where answer 1 cancels and leaves the sheet
    // open.
    mAlerts.QueueAnswer(3); // "Keep it"
    sheet->ProcessCommand(kCmdDialogOK);
    Settle();
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    // Keeping an invalid code does not skip the capitals: it is stored in upper case but otherwise
    // as typed.
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByCDIndex(1)->GetCDTrackISRCCode(), "USABC990000");
}
} // namespace
