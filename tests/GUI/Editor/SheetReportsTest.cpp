// The editor's small sheets: the peak and RMS report and its marker box,
// the insert-silence lengths kept in step, the loop-of-bars record and the
// tempo sheet's count.

#include <gtest/gtest.h>

#include "CXBpmDLG.h"
#include "CXBpmLoopDLG.h"
#include "CXBpmSheet.h"
#include "CXEditNumCntrl.h"
#include "CXFloatEditCntrl.h"
#include "CXInsertSilenceDLG.h"
#include "CXMultiEditNumCntrl.h"
#include "CXPeakRMSInfoDLG.h"
#include "SheetControls.h"
#include "SheetTestSupport.h"

namespace {

using sheets::RecordingOwner;

// A user's change of a field: the value, then its message.
void Type(CXEditNumCntrl* inField, std::int32_t inValue)
{
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    ASSERT_NE(inField, nullptr);
    inField->SetValue(inValue);
    inField->BroadcastValueMessage();
}

// Adds nothing of its own: the parent window, the recording owner, the alert counter and Flush
// come from the base fixture.
class SheetReportsTest : public sheets::SheetTest {};

TEST_F(SheetReportsTest, PeakSheetShowsTheMeasuredValues)
{
    // Each text is paired with the ID of the control that shows it. Only the listed controls are
    // checked, so a case may name just those it is about.
    struct Case {
        const char* name;
        CXPeakRMSInfoDLG::Values values;
        std::vector<std::pair<std::int32_t, std::string>> texts;
    };
    // A level is 20 times the base-10 logarithm of the value: 0.5 gives -6.02 and 0.25 gives
    // -12.04. Zero has no logarithm and reads -400.00. The sign of a peak is shown but does not
    // affect its decibels. In the last case -0.125 and 3.125 percent are exact in binary, so they
    // test real ties, which round away from zero.
    const Case cases[] = {
        {"digital silence",
         {1000, 22, 0.0f, 0.0f, 0, 0.0f},
         {{2100, "1000"}, {2101, "00:00:00:022"}, {2102, "0.00"}, {2103, "-400.00"}, {2104, "0.00"},
          {2106, "-400.00"}, {2107, "0"}, {2108, "0.000000"}}},
        {"a negative peak and clipping",
         {3723004, 84421, -0.5f, 0.25f, 2, 0.001f},
         {{2100, "3723004"}, {2101, "00:01:24:421"}, {2102, "-0.50"}, {2103, "-6.02"}, {2104, "25.00"},
          {2106, "-12.04"}, {2107, "2"}, {2108, "0.001000"}}},
        {"values half-way between the digits shown",
         {0, 0, -0.125f, 0.03125f, 0, 0.0f},
         {{2102, "-0.13"}, {2104, "3.13"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOwner& owner = Owner(0);
        CXPeakRMSInfoDLG* sheet = nullptr;
        ASSERT_EQ(CXPeakRMSInfoDLG::ExecuteDialog(&mParent, &owner, c.values, &sheet), 0);
        ASSERT_NE(sheet, nullptr);
        for (const auto& [id, text] : c.texts)
            EXPECT_EQ(SheetControls::GetText(sheet->GetRootControl(), TypeCode("TxCT"), id), text) << id;
        sheet->ProcessCommand(kCmdDialogCancel);
        Flush();
    }
    // A null owner is refused. The last argument, which hands back the sheet, may be left out.
    EXPECT_EQ(CXPeakRMSInfoDLG::ExecuteDialog(&mParent, nullptr, {}), kErrNilPointer);
}

// The steps depend on their order, since each sheet opens with the box as the step before left it.
TEST_F(SheetReportsTest, PeakMarkerBoxDecidesTheMarkerAndIsRemembered)
{
    struct Step {
        const char* name;
        std::int32_t box;
        std::int32_t command;
        bool markerAsked;
        std::uint8_t remembered;
    };
    // The box starts on; OK with it off turns it off for the next sheet;
    // Cancel with it on asks nothing and leaves it on.
    const Step steps[] = {{"OK, box on", 1, kCmdDialogOK, true, 1},
                          {"OK, box off", 0, kCmdDialogOK, false, 0},
                          {"Cancel, box on", 1, kCmdDialogCancel, false, 1}};
    // Only the first step can see the starting value; later ones see what was remembered.
    bool first = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The owner expects one 32-bit value, the peak position. A new owner for each step starts
        // with nothing recorded, so the count below is that step's alone.
        RecordingOwner owner(sizeof(std::uint32_t));
        CXPeakRMSInfoDLG::Values values;
        values.peakPosition = 4321;
        CXPeakRMSInfoDLG* sheet = nullptr;
        ASSERT_EQ(CXPeakRMSInfoDLG::ExecuteDialog(&mParent, &owner, values, &sheet), 0);
        ASSERT_NE(sheet->GetMarkerBox(), nullptr);
        if (first) {
            EXPECT_EQ(sheet->GetMarkerBox()->GetValue(), 1) << "on when the program starts";
        }
        first = false;
        sheet->GetMarkerBox()->SetValue(step.box);
        sheet->ProcessCommand(step.command);
        ASSERT_EQ(owner.told_.size(), step.markerAsked ? 1u : 0u);
        if (step.markerAsked) {
            EXPECT_EQ(owner.told_[0].command, 21012);
            EXPECT_EQ(owner.Last<std::uint32_t>(), 4321u);
        }
        // The third step begins with 0 remembered from the second, so finding 1 after it shows
        // that Cancel stores the box too, and holds back only the marker.
        EXPECT_EQ(CXSheetChoices::Get().addPeakMarker, step.remembered);
        // Flushed while this step's owner still exists, as it goes out of scope right after.
        Flush();
    }
}

TEST_F(SheetReportsTest, SilenceLengthsFollowEachOther)
{
    RecordingOwner& owner = Owner(sizeof(InsertSilenceRecord));
    // A rate of 0 is refused, as frames and time could not be converted into each other.
    EXPECT_EQ(CXInsertSilenceDLG::ExecuteDialog(&mParent, &owner, 0, 0), kStatusAssertion);
    CXInsertSilenceDLG* sheet = nullptr;
    ASSERT_EQ(CXInsertSilenceDLG::ExecuteDialog(&mParent, &owner, 44100, 1000, &sheet), 0);
    ASSERT_NE(sheet->GetTimeField(), nullptr);
    EXPECT_EQ(sheet->GetTimeField()->DisplayText(), "00:00:00:000");

    // 44,100 frames at 44,100 a second are 1000 ms.
    Type(sheet->GetFramesField(), 44100);
    EXPECT_EQ(sheet->GetTimeField()->GetValue(), 1000);
    EXPECT_EQ(sheet->GetTimeField()->DisplayText(), "00:00:01:000");
    Type(sheet->GetTimeField(), 1);
    EXPECT_EQ(sheet->GetFramesField()->GetValue(), 44) << "44.1 frames rounded down";
    sheet->ProcessCommand(kCmdDialogOK);
    ASSERT_EQ(owner.told_.size(), 1u);
    EXPECT_EQ(owner.told_[0].command, 20352);
    // The position is the 1000 given on opening; the length is the frame count last derived from
    // the time field.
    EXPECT_EQ(owner.Last<InsertSilenceRecord>().position, 1000u);
    EXPECT_EQ(owner.Last<InsertSilenceRecord>().length, 44u);
}

// The time shown for frames is the nearest millisecond, at the rate as it is:
// typed in turn, it gives back frames that show it again.
TEST_F(SheetReportsTest, SilenceTimesAreTheNearestMillisecondAtTheRateAsItIs)
{
    struct Case {
        const char* name;
        double rate;
        std::int32_t frames;
        std::int32_t milliseconds;
    };
    // 22 frames are 0.499 ms and 23 are 0.522, on either side of the rounding point; 44 are 0.998,
    // which truncation would turn into 0. The hour shows why the rate keeps its fraction: at a
    // whole 22,254 Hz the same 80,116,362 frames would read 3,600,088 ms.
    const Case cases[] = {
        {"the frames of 1 ms at 44100 Hz", 44100.0, 44, 1},
        {"just under half a millisecond", 44100.0, 22, 0},
        {"just over half a millisecond", 44100.0, 23, 1},
        {"ten seconds at 22254.545 Hz", 22254.545, 222545, 10000},
        {"an hour at 22254.545 Hz", 22254.545, 80116362, 3600000},
        {"a second at 11127.27 Hz", 11127.27, 11127, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOwner& owner = Owner(sizeof(InsertSilenceRecord));
        CXInsertSilenceDLG* sheet = nullptr;
        ASSERT_EQ(CXInsertSilenceDLG::ExecuteDialog(&mParent, &owner, c.rate, 0, &sheet), 0);
        Type(sheet->GetFramesField(), c.frames);
        EXPECT_EQ(sheet->GetTimeField()->GetValue(), c.milliseconds);
        Type(sheet->GetTimeField(), c.milliseconds);
        // Sends the derived frame count back as if typed, which works out the time anew. For 1 ms
        // that is 44 frames, and they must read 1 ms again although 44.1 was rounded down.
        Type(sheet->GetFramesField(), sheet->GetFramesField()->GetValue());
        EXPECT_EQ(sheet->GetTimeField()->GetValue(), c.milliseconds);
        sheet->ProcessCommand(kCmdDialogCancel);
        Flush();
    }
}

TEST_F(SheetReportsTest, ASilenceLongerThanAFileHoldsIsRefusedWithAnAlert)
{
    RecordingOwner& owner = Owner(sizeof(InsertSilenceRecord));
    CXInsertSilenceDLG* sheet = nullptr;
    ASSERT_EQ(CXInsertSilenceDLG::ExecuteDialog(&mParent, &owner, 44100, 0, &sheet), 0);
    // The largest 32-bit signed number of milliseconds makes about 94.7 billion frames at 44,100
    // Hz, far more than a 32-bit count can hold.
    Type(sheet->GetTimeField(), 2147483647);
    sheet->ProcessCommand(kCmdDialogOK);
    EXPECT_TRUE(owner.told_.empty());
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(sheet->GetResult(), 0) << "the sheet stays open";
    // The refused OK left the sheet open, so it still has to be closed, and that sends nothing
    // either.
    sheet->ProcessCommand(kCmdDialogCancel);
    EXPECT_TRUE(owner.told_.empty());
}

TEST_F(SheetReportsTest, LoopOfBarsSendsItsRecord)
{
    RecordingOwner& owner = Owner(sizeof(BpmLoopRecord));
    // A null owner and a rate of 0 are told apart by their status codes.
    EXPECT_EQ(CXBpmLoopDLG::ExecuteDialog(&mParent, nullptr, 44100, 120.0f), kErrNilPointer);
    EXPECT_EQ(CXBpmLoopDLG::ExecuteDialog(&mParent, &owner, 0, 120.0f), kStatusAssertion);
    // A given tempo of 0 stands for none and opens at 120, while 0.05 is a real tempo, only too
    // small, and is raised to 1. The value 98.5 is exact as a float, so it compares equal as a
    // double.
    const std::pair<float, double> tempos[] = {{0.0f, 120.0}, {98.5f, 98.5}, {0.05f, 1.0}};
    for (const auto& [given, shown] : tempos) {
        CXBpmLoopDLG* sheet = nullptr;
        ASSERT_EQ(CXBpmLoopDLG::ExecuteDialog(&mParent, &owner, 44100, given, &sheet), 0);
        // A tempo below the field's minimum is held at it.
        EXPECT_DOUBLE_EQ(sheet->GetTempoField()->GetDoubleValue(), shown) << given;
        sheet->ProcessCommand(kCmdDialogCancel);
    }
    EXPECT_TRUE(owner.told_.empty());

    CXBpmLoopDLG* sheet = nullptr;
    ASSERT_EQ(CXBpmLoopDLG::ExecuteDialog(&mParent, &owner, 44100, 0.0f, &sheet), 0);
    // Only the placement is changed, so the other members of the record show the starting values:
    // one bar of four beats, no further beats, 120 a minute.
    sheet->GetPlacementMenu()->SetValue(3);
    sheet->ProcessCommand(kCmdDialogOK);
    ASSERT_EQ(owner.told_.size(), 1u);
    EXPECT_EQ(owner.told_[0].command, 2245);
    const auto record = owner.Last<BpmLoopRecord>();
    EXPECT_EQ(record.bars, 1);
    EXPECT_EQ(record.beatsPerBar, 4);
    EXPECT_EQ(record.furtherBeats, 0);
    EXPECT_FLOAT_EQ(record.tempo, 120.0f);
    EXPECT_EQ(record.placement, 3);
}

// Digits past the third decimal are cut and not rounded: 99.9999 stays 99.999 and does not become
// 100.000.
TEST_F(SheetReportsTest, TempoTextTruncatesToThousandths)
{
    const std::pair<double, const char*> cases[] = {
        {120.0, "120.000"}, {105.84, "105.840"}, {100.0378, "100.037"}, {99.9999, "99.999"}, {0.0, "0.000"}};
    for (const auto& [tempo, text] : cases)
        EXPECT_EQ(CXBpmFields::TempoText(tempo), text) << tempo;
}

TEST_F(SheetReportsTest, TempoSheetCountsTheBeatsOverTheRange)
{
    RecordingOwner& owner = Owner(0);
    EXPECT_EQ(CXBpmSheet::ExecuteDialog(nullptr, &owner, 44100, 88200), kErrNilPointer);
    struct Case {
        std::uint32_t length;
        std::int32_t bars, beatsPerBar, extra;
        const char* text;
    };
    // The tempo is (bars x beats per bar + extra beats) x 60 x rate / length. 88,200 frames last 2
    // seconds, so 4 beats give 120 and 8 give 240; 1 x 3 + 1 is again 4 beats. An empty range
    // reads 0.000, as there is no length to divide by.
    const Case cases[] = {{88200, 1, 4, 0, "120.000"}, {88200, 2, 4, 0, "240.000"}, {88200, 1, 3, 1, "120.000"},
                          {100000, 1, 4, 0, "105.840"}, {0, 1, 4, 0, "0.000"},
                          // Exactly 235.2 and 201.6 beats a minute: the double of
                          // either lies just below it and must not lose a thousandth.
                          {45000, 1, 4, 0, "235.200"}, {52500, 1, 4, 0, "201.600"}};
    for (const Case& c : cases) {
        CXBpmSheet* sheet = nullptr;
        ASSERT_EQ(CXBpmSheet::ExecuteDialog(&mParent, &owner, 44100, c.length, &sheet), 0);
        // The sheet opens at one bar of four beats with none extra, so only cases with that count
        // can be checked before anything is typed.
        if (c.bars == 1 && c.beatsPerBar == 4 && c.extra == 0) {
            EXPECT_EQ(sheet->GetTempoText(), c.text) << "the first count is shown at once";
        }
        Type(sheet->GetBarsField(), c.bars);
        Type(sheet->GetBeatsPerBarField(), c.beatsPerBar);
        Type(sheet->GetExtraBeatsField(), c.extra);
        // Checked only after all three fields are set, because the texts in between belong to
        // mixed counts.
        EXPECT_EQ(sheet->GetTempoText(), c.text) << c.length << " " << c.bars << "x" << c.beatsPerBar << "+" << c.extra;
        sheet->ProcessCommand(kCmdDialogOK);
    }
    EXPECT_TRUE(owner.told_.empty()) << "the tempo sheet only shows";
}

TEST_F(SheetReportsTest, TempoDialogAnswersTheBarsAndTheTempo)
{
    sheets::ActingModalRunner runner;
    // ExecuteDialog returns only when the dialog has closed, so whatever the user does has to be
    // set up beforehand and run from inside the modal loop.
    runner.mAct = [](CXDialogWindow& inWindow) {
        auto* dialog = dynamic_cast<CXBpmDLG*>(&inWindow);
        ASSERT_NE(dialog, nullptr);
        Type(dialog->GetBarsField(), 2);
        dialog->ProcessCommand(kCmdDialogOK);
    };
    std::uint32_t count = 0;
    float tempo = 0.0f;
    EXPECT_EQ(CXBpmDLG::ExecuteDialog(&count, &tempo, 44100, 88200), 1);
    EXPECT_EQ(count, 2u) << "the bars, not the beats";
    // 2 bars of 4 beats are 8 beats in 2 seconds.
    EXPECT_FLOAT_EQ(tempo, 240.0f);
    runner.mAct = [](CXDialogWindow& inWindow) { inWindow.ProcessCommand(kCmdDialogCancel); };
    // 9 is neither the starting bar count nor the last answer, so it would show if Cancel wrote to
    // the output.
    count = 9;
    EXPECT_EQ(CXBpmDLG::ExecuteDialog(&count, &tempo, 44100, 88200), 0);
    EXPECT_EQ(count, 9u);
}

} // namespace
