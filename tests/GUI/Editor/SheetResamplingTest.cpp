// The resampling sheet and the sample-rate dialog: the rate read from the
// list or the typed field, the quality, and the choices remembered for the
// next opening only when the user confirms.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "CXEditNumCntrl.h"
#include "CXResamplingDLG.h"
#include "CXResamplingModalDLG.h"
#include "CXTextInputDLG.h"
#include "SheetTestSupport.h"

namespace {

using sheets::RecordingOwner;

// The tests share one recording owner, sized for a resample record, and open their sheets through
// Open. What passes from one opening to the next goes through the choices in CXSheetChoices, not
// through the sheet.
class SheetResamplingTest : public sheets::SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        Owner(sizeof(ResampleRecord));
    }
    // Answers null if no sheet was made, so callers check the result. An ASSERT cannot be used
    // here, because it returns no value from a function that must return one.
    CXResamplingDLG* Open()
    {
        CXResamplingDLG* sheet = nullptr;
        EXPECT_EQ(CXResamplingDLG::ExecuteDialog(&mParent, &mOwner, "CXResamplingDLG", &sheet), 0);
        return sheet;
    }
};

TEST_F(SheetResamplingTest, StandardRatesByItemWithUnknownItemsAt44100)
{
    // Items run from 1 to 11. The numbers just outside, 0 and 12, and a negative one fall back to
    // 44,100.
    const std::pair<std::int32_t, std::uint32_t> cases[] = {{1, 8000},  {5, 22050},   {8, 44100}, {10, 96000},
                                                            {11, 192000}, {0, 44100}, {12, 44100}, {-1, 44100}};
    for (const auto& [item, rate] : cases)
        EXPECT_EQ(CXResamplingDLGCommon::RateOfItem(item), rate) << item;
}

TEST_F(SheetResamplingTest, FirstOpeningShowsTheStartChoices)
{
    CXResamplingDLG* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetQualityMenu(), nullptr);
    EXPECT_EQ(sheet->GetRateMode()->GetValue(), CXResamplingDLGCommon::kModeList);
    EXPECT_EQ(sheet->GetRateMenu()->GetValue(), 8);
    EXPECT_EQ(sheet->GetCustomRateField()->GetValue(), 44100);
    EXPECT_EQ(sheet->GetQualityMenu()->GetValue(), 3);
    sheet->ProcessCommand(kCmdDialogCancel);
}

TEST_F(SheetResamplingTest, OKSendsTheChosenRateAndTheNextOpeningShowsIt)
{
    // The rate is the one expected in the record: from the item in mode 1, from the typed number
    // in mode 2. Both cases fill in both sources with different rates, so reading the wrong one
    // shows.
    struct Case {
        const char* name;
        std::int32_t mode;
        std::int32_t item;
        std::int32_t typed;
        std::int32_t quality;
        std::uint32_t rate;
    };
    const Case cases[] = {{"list item 10", 1, 10, 44100, 4, 96000}, {"typed rate", 2, 10, 50000, 1, 50000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The owner serves both cases, so the record of the first must go before the second is
        // counted.
        mOwner.told_.clear();
        CXResamplingDLG* sheet = Open();
        ASSERT_NE(sheet, nullptr);
        sheet->GetRateMode()->SetValue(c.mode);
        sheet->GetRateMenu()->SetValue(c.item);
        sheet->GetCustomRateField()->SetValue(c.typed);
        sheet->GetQualityMenu()->SetValue(c.quality);
        sheet->ProcessCommand(kCmdDialogOK);
        ASSERT_EQ(mOwner.told_.size(), 1u);
        EXPECT_EQ(mOwner.told_[0].command, 22601);
        EXPECT_EQ(mOwner.Last<ResampleRecord>().sampleRate, c.rate);
        EXPECT_EQ(mOwner.Last<ResampleRecord>().qualityID, c.quality);

        CXResamplingDLG* again = Open();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetRateMode()->GetValue(), c.mode);
        EXPECT_EQ(again->GetRateMenu()->GetValue(), c.item);
        // The field shows the rate that was sent, not the number typed: after the list case it
        // reads 96,000, although 44,100 was in it.
        EXPECT_EQ(again->GetCustomRateField()->GetValue(), static_cast<std::int32_t>(c.rate));
        EXPECT_EQ(again->GetQualityMenu()->GetValue(), c.quality);
        again->ProcessCommand(kCmdDialogCancel);
    }
}

// A rate typed into the custom field: the first digit opens the field's
// number dialog, the rest is typed there. A fraction it cannot hold is
// refused, never joined to the whole part (48000.5 must not read 480005).
TEST_F(SheetResamplingTest, ATypedRateKeepsItsWholePartWhenAFractionIsTyped)
{
    // Each text follows a first digit 4, so "8000.5" makes 48000.5 and must leave 48,000.
    const std::pair<const char*, std::uint32_t> cases[] = {{"8000.5", 48000}, {"8000.25", 48000}, {"4100", 44100}};
    for (const auto& [rest, rate] : cases) {
        SCOPED_TRACE(rest);
        mOwner.told_.clear();
        sheets::ActingModalRunner runner;
        // The text is captured under a new name, since a structured binding cannot be captured
        // directly before C++20. It points to a string literal, so it stays valid while the runner
        // holds the function.
        runner.mAct = [text = rest](CXDialogWindow& inWindow) {
            auto* dialog = dynamic_cast<CXTextInputDLG*>(&inWindow);
            ASSERT_NE(dialog, nullptr);
            ASSERT_NE(dialog->GetField(), nullptr);
            QTest::keyClicks(dialog->GetField(), text);
            QTest::keyClick(dialog->GetField(), Qt::Key_Return);
        };
        CXResamplingDLG* sheet = Open();
        ASSERT_NE(sheet, nullptr);
        // Without the custom mode OK would send the rate of the list item and ignore the field.
        sheet->GetRateMode()->SetValue(CXResamplingDLGCommon::kModeCustom);
        CXEditNumCntrl* field = sheet->GetCustomRateField();
        field->setFocus();
        // The number dialog opens and closes within this key press, so the field already has its
        // final value on the next line.
        QTest::keyClick(field, Qt::Key_4);
        EXPECT_EQ(runner.mRuns, 1);
        EXPECT_EQ(field->GetValue(), static_cast<std::int32_t>(rate));
        sheet->ProcessCommand(kCmdDialogOK);
        ASSERT_EQ(mOwner.told_.size(), 1u);
        EXPECT_EQ(mOwner.Last<ResampleRecord>().sampleRate, rate);
    }
}

TEST_F(SheetResamplingTest, CancelSendsNothingAndRemembersNothing)
{
    CXResamplingDLG* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    sheet->GetRateMenu()->SetValue(2);
    sheet->GetQualityMenu()->SetValue(5);
    sheet->ProcessCommand(kCmdDialogCancel);
    EXPECT_TRUE(mOwner.told_.empty());
    const CXSheetChoices& choices = CXSheetChoices::Get();
    // These are the starting choices, not the 2 and 5 set in the menus.
    EXPECT_EQ(choices.presetSampleRateID, 8);
    EXPECT_EQ(choices.lastResampleQuality, 3);
    EXPECT_EQ(choices.lastResampleSampleRate, 44100u);
}

TEST_F(SheetResamplingTest, TheModalFormAnswersTheRateAndLeavesTheQuality)
{
    sheets::ActingModalRunner runner;
    // Differs from the starting quality of 3, so the check below would notice if the modal form
    // reset it.
    CXSheetChoices::Get().lastResampleQuality = 5;
    runner.mAct = [](CXDialogWindow& inWindow) {
        auto* dialog = dynamic_cast<CXResamplingModalDLG*>(&inWindow);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetQualityMenu(), nullptr);
        dialog->GetRateMenu()->SetValue(5);
        dialog->ProcessCommand(kCmdDialogOK);
    };
    std::uint32_t rate = 0;
    EXPECT_EQ(CXResamplingModalDLG::ExecuteDialog("CXSetSampleRateDLG", &rate), 1);
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(CXSheetChoices::Get().lastResampleQuality, 5);
    // The modal form stores the chosen item in the same choices as the sheet, so the sheet's next
    // opening starts from it.
    EXPECT_EQ(CXSheetChoices::Get().presetSampleRateID, 5);

    runner.mAct = [](CXDialogWindow& inWindow) { inWindow.ProcessCommand(kCmdDialogCancel); };
    // An arbitrary value that Cancel must leave in place.
    rate = 7;
    EXPECT_EQ(CXResamplingModalDLG::ExecuteDialog("CXSetSampleRateDLG", &rate), 0);
    EXPECT_EQ(rate, 7u);
    EXPECT_EQ(CXResamplingModalDLG::ExecuteDialog("CXSetSampleRateDLG", nullptr), 0);
}

} // namespace
