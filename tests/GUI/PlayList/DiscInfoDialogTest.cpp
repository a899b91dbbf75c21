// The disc information dialog: it opens on the burner's disc data, stores
// them on OK (texts, genre, CD-Text switch, the EAN/UPC code upper-cased),
// warns about a code that is not 12 or 13 digits and keeps it only on
// "Keep it", and Cancel changes nothing.
#include <string>
#include <vector>

#include <QLineEdit>

#include "../../Support/Qt/ScriptedModalRunner.h"
#include "CAudioCDROMBurner.h"
#include "CAudioCDTrackInfo.h"
#include "CXCDROMDiscInfoDLG.h"
#include "CXDialogWindow.h"
#include "PlayListGUITestSupport.h"

namespace {

using namespace plgui;

// Runs the disc information dialog against the disc data that CAudioCDROMBurner keeps in static
// storage. The fixture fills that data; ExecuteDialog then opens the dialog, and the modal runner
// passes it to mAction, where a test types values and presses OK or Cancel. Warnings raised
// meanwhile are answered from the queue in mAlerts, so answers must be queued before the dialog
// runs. Once ExecuteDialog returns, the static getters show what was stored. Answers count the
// alert's buttons from 1, so 3 is the one at index 2, "Keep it".
constexpr std::int16_t kKeepIt = 3;

class DiscInfoDialogTest : public PlayListWindowTest {
protected:
    DiscInfoDialogTest()
    {
        CDTextRecord record;
        record.title = CXString("Old Title");
        record.performer = CXString("Old Band");
        record.genreCode = 3;
        CAudioCDROMBurner::SetDiscCDTextRecord(&record);
        CAudioCDROMBurner::SetEAN_UPCCode("4006381333931", false);
        CAudioCDROMBurner::SetBurnCDTextOnOff(1);
        // The dialog of each run is handed to mAction.
        mRunner.mAction = [this](QDialog& ioHost) {
            // The runner gets the host QDialog, not the dialog object. The first line edit found
            // below the host leads back to the CXDialogWindow it belongs to.
            auto* dialog = dynamic_cast<CXCDROMDiscInfoDLG*>(CXDialogWindow::FromWidget(ioHost.findChild<QLineEdit*>()));
            ASSERT_NE(dialog, nullptr);
            // Calling an empty std::function would throw, so a test may leave mAction unset.
            if (mAction)
                mAction(*dialog);
        };
    }
    ~DiscInfoDialogTest() override
    {
        // The disc data is static and would otherwise carry over into the next test, so texts,
        // code and switch are all cleared. The burner itself is given up through Release() rather
        // than delete.
        CDTextRecord empty;
        CAudioCDROMBurner::SetDiscCDTextRecord(&empty);
        CAudioCDROMBurner::SetEAN_UPCCode("", false);
        CAudioCDROMBurner::SetBurnCDTextOnOff(0);
        mBurner->Release(nullptr);
    }

    // Gives null both for a missing wrapper and for a control that is not a line edit.
    static QLineEdit* Edit(CXControlWrapper* inWrapper)
    {
        return inWrapper != nullptr ? qobject_cast<QLineEdit*>(inWrapper->GetControlRef()) : nullptr;
    }
    static std::string Texts()
    {
        // Joins the six texts and the genre into one string, so that a single comparison covers
        // them all. The texts come in the order of GetTextField(0) to GetTextField(5). The EAN/UPC
        // code and the CD-Text switch are not part of it and need checks of their own.
        const CDTextRecord& r = *CAudioCDROMBurner::GetDiscCDTextRecord();
        return r.title.GetUTF8() + "|" + r.performer.GetUTF8() + "|" + r.songwriter.GetUTF8() + "|" +
               r.composer.GetUTF8() + "|" + r.arranger.GetUTF8() + "|" + r.message.GetUTF8() + "|" +
               std::to_string(r.genreCode);
    }

    CAudioCDROMBurner* mBurner = new CAudioCDROMBurner();
    ScriptedModalRunner mRunner;
    // Runs inside ExecuteDialog, so a test's lambda may capture its locals by reference.
    std::function<void(CXCDROMDiscInfoDLG&)> mAction;
};

TEST_F(DiscInfoDialogTest, OpensOnTheBurnersDataAndOKStoresEveryValue)
{
    mAction = [](CXCDROMDiscInfoDLG& ioDialog) {
        EXPECT_EQ(Edit(ioDialog.GetTextField(0))->text(), "Old Title");
        EXPECT_EQ(Edit(ioDialog.GetTextField(1))->text(), "Old Band");
        EXPECT_EQ(Edit(ioDialog.GetEANField())->text(), "4006381333931");
        EXPECT_EQ(ioDialog.GetGenreMenu()->GetValue(), 3);
        EXPECT_EQ(ioDialog.GetCDTextBox()->GetValue(), 1);
        // A different letter for each field, so that two fields stored in each other's place would
        // show up in the joined string.
        const char* texts[6] = {"T", "P", "S", "C", "A", "M"};
        for (int n = 0; n < 6; ++n)
            Edit(ioDialog.GetTextField(n))->setText(texts[n]);
        Edit(ioDialog.GetEANField())->setText("036000291452");
        // Genre and switch are moved away from the 3 and 1 set by the fixture, so values left
        // unstored would be noticed.
        ioDialog.GetGenreMenu()->SetValue(15);
        ioDialog.GetCDTextBox()->SetValue(0);
        ioDialog.ProcessCommand(kCmdDialogOK);
    };
    // The result is 0 after OK and after Cancel alike, so only the stored data tells whether the
    // dialog was confirmed.
    EXPECT_EQ(CXCDROMDiscInfoDLG::ExecuteDialog(mBurner), 0);
    EXPECT_EQ(mRunner.mRuns, 1);
    EXPECT_EQ(mAlerts.GetCount(), 0u) << "12 digits are a valid code";
    EXPECT_EQ(Texts(), "T|P|S|C|A|M|15");
    EXPECT_EQ(CAudioCDROMBurner::GetEAN_UPCCode(), "036000291452");
    EXPECT_EQ(CAudioCDROMBurner::GetBurnCDTextOnOff(), 0);
}

TEST_F(DiscInfoDialogTest, TheCodeIsCheckedAndStoredUpperCased)
{
    struct Case {
        const char* typed;
        std::vector<std::int16_t> answers; // to the warnings, in order
        std::size_t warnings;
        const char* stored;
    };
    const Case cases[] = {
        {"", {}, 0, ""},                                // an empty field clears the code
        {"123456789012", {}, 0, "123456789012"},        // 12 digits
        {"5901234123457", {}, 0, "5901234123457"},      // 13 digits
        {"12345", {kKeepIt}, 1, "12345"},               // kept only when asked
        {"12ab5", {kKeepIt}, 1, "12AB5"},               // upper-cased as typed
        {"12345", {1, kKeepIt}, 2, "12345"},            // "OK" goes back to the field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from the same valid code. This makes the empty case a real clearing,
        // and lets the check below tell the old code from the typed one.
        CAudioCDROMBurner::SetEAN_UPCCode("4006381333931", false);
        // Alerts are counted per case, so the records of the previous one have to go.
        mAlerts.ClearRecords();
        for (const std::int16_t answer : c.answers)
            mAlerts.QueueAnswer(answer);
        mAction = [&](CXCDROMDiscInfoDLG& ioDialog) {
            Edit(ioDialog.GetEANField())->setText(c.typed);
            // Presses OK once more than there are warnings, or until the result becomes 1. With
            // the answers 1 and kKeepIt, the first press leaves the dialog open, the second stores
            // the code, and the loop ends before a third. The upper bound keeps a dialog that will
            // not close from looping forever.
            for (std::size_t n = 0; n <= c.warnings && ioDialog.GetResult() != 1; ++n) {
                if (n > 0) {
                    // Reached only in the case with two warnings, after the first one sent the
                    // user back to the field.
                    EXPECT_EQ(CAudioCDROMBurner::GetEAN_UPCCode(), "4006381333931") << "nothing stored yet";
                }
                ioDialog.ProcessCommand(kCmdDialogOK);
            }
        };
        CXCDROMDiscInfoDLG::ExecuteDialog(mBurner);
        // Must hold before GetLast() is asked for a warning below.
        ASSERT_EQ(mAlerts.GetCount(), c.warnings);
        if (c.warnings > 0) {
            EXPECT_EQ(mAlerts.GetLast().request.message, CXCDROMDiscInfoDLG::kEANWarning);
            EXPECT_EQ(mAlerts.GetLast().request.buttons[2].text, "Keep it");
        }
        EXPECT_EQ(CAudioCDROMBurner::GetEAN_UPCCode(), c.stored);
    }
}

TEST_F(DiscInfoDialogTest, AWarnedCodeKeepsTheDialogOpenAndCancelChangesNothing)
{
    const std::string before = Texts();
    mAction = [this, &before](CXCDROMDiscInfoDLG& ioDialog) {
        // Title, genre and switch get acceptable new values next to the questionable code, to show
        // that OK stores either everything or nothing.
        Edit(ioDialog.GetTextField(0))->setText("New Title");
        ioDialog.GetGenreMenu()->SetValue(20);
        ioDialog.GetCDTextBox()->SetValue(0);
        Edit(ioDialog.GetEANField())->setText("12345");
        // No answer was queued for this alert.
        ioDialog.ProcessCommand(kCmdDialogOK); // the warning, answered "OK"
        EXPECT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_EQ(ioDialog.GetResult(), 0) << "the dialog stays open";
        EXPECT_EQ(Texts(), before) << "nothing stored while the code is questioned";
        ioDialog.ProcessCommand(kCmdDialogCancel);
    };
    EXPECT_EQ(CXCDROMDiscInfoDLG::ExecuteDialog(mBurner), 0);
    EXPECT_EQ(Texts(), before);
    EXPECT_EQ(CAudioCDROMBurner::GetEAN_UPCCode(), "4006381333931");
    EXPECT_EQ(CAudioCDROMBurner::GetBurnCDTextOnOff(), 1);
    // The run count stays at 1, which proves that no dialog was run for the missing burner.
    EXPECT_EQ(CXCDROMDiscInfoDLG::ExecuteDialog(nullptr), 0) << "no burner: nothing opens";
    EXPECT_EQ(mRunner.mRuns, 1);
}

} // namespace
