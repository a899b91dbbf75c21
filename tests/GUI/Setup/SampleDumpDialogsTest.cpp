// The MIDI sample-dump dialogs: the record shown and written back on OK,
// left alone on Cancel, and the bits menu's items.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>

#include "CMidiSDSRxTxPrms.h"
#include "CXControlWrapper.h"
#include "CXEditNumCntrl.h"
#include "CXMenuController.h"
#include "CXMidiSDSRxDLG.h"
#include "CXMidiSDSTxDLG.h"
#include "Qt/ScriptedModalRunner.h"

namespace {

// The device is stored from 0 while its menu counts from 1: a record made with device 5 shows as
// menu item 6.
CMidiSDSRxTxPrms Record(std::uint8_t inDevice, std::uint32_t inSample, std::uint8_t inBits, std::uint8_t inHandshake)
{
    CMidiSDSRxTxPrms prms;
    prms.mDeviceID = inDevice;
    prms.mSampleNumber = inSample;
    prms.mBitsPerSample = inBits;
    prms.mUseHandshaking = inHandshake;
    return prms;
}

// Items count from 1 and combo box indexes from 0, so item 4 is index 3. Qt emits activated only
// for a choice made by the user, not for setCurrentIndex, so the signal is emitted by hand to
// reach code that listens for it.
void Choose(CXPopupMenuController& ioMenu, int inItem)
{
    auto* box = qobject_cast<QComboBox*>(ioMenu.GetControlRef());
    box->setCurrentIndex(inItem - 1);
    emit box->activated(inItem - 1);
}

// Runs the transmit dialog: inAction edits it, inCommand ends it.
std::uint8_t RunTx(CMidiSDSRxTxPrms& ioPrms, const std::function<void(CXMidiSDSTxDLG&)>& inAction,
                   std::int32_t inCommand)
{
    ScriptedModalRunner runner;
    runner.mAction = [&](QDialog& ioDialog) {
        // A failed assertion leaves just this lambda, so with the wrong kind of dialog neither the
        // edit nor the command is run.
        auto* dialog = dynamic_cast<CXMidiSDSTxDLG*>(CXDialogWindow::FromWidget(&ioDialog));
        ASSERT_NE(dialog, nullptr);
        inAction(*dialog);
        // The command comes last because it ends the dialog: OK makes ExecuteDialog answer
        // nonzero, Cancel 0.
        dialog->ProcessCommand(inCommand);
    };
    return CXMidiSDSTxDLG::ExecuteDialog(&ioPrms);
}

// Moves all four fields away from the record (5, 300, 16, 1) used below: item 1 is device 0, item
// 2 is 12 bits, the click turns handshaking from 1 to 0, and the sample number becomes 16383. A
// field that leaked through Cancel, or was lost on OK, therefore shows.
void Edit(CXMidiSDSTxDLG& ioDialog)
{
    Choose(*ioDialog.GetDeviceMenu(), 1);
    Choose(*ioDialog.GetBitsMenu(), 2);
    qobject_cast<QCheckBox*>(ioDialog.GetHandshakeBox()->GetControlRef())->click();
    ioDialog.GetSampleNumberField()->SetValue(16383, true);
}

TEST(SampleDumpDialogs, TransmitShowsTheRecordAndKeepsItWhenConfirmedUnchanged)
{
    CMidiSDSRxTxPrms prms = Record(5, 300, 16, 1);
    EXPECT_NE(RunTx(prms, [](CXMidiSDSTxDLG& dialog) {
        EXPECT_EQ(dialog.GetDeviceMenu()->GetCurrentMenuItem(), 6);
        EXPECT_EQ(dialog.GetBitsMenu()->GetCurrentMenuItem(), 4);
        EXPECT_EQ(dialog.GetHandshakeBox()->GetValue(), 1);
        EXPECT_EQ(dialog.GetSampleNumberField()->GetValue(), 300);
    }, kCmdDialogOK), 0);
    EXPECT_EQ(prms.mDeviceID, 5);
    EXPECT_EQ(prms.mSampleNumber, 300u);
    EXPECT_EQ(prms.mBitsPerSample, 16);
    EXPECT_EQ(prms.mUseHandshaking, 1);
}

TEST(SampleDumpDialogs, TransmitEditsReachTheRecordOnlyAfterOK)
{
    CMidiSDSRxTxPrms cancelled = Record(5, 300, 16, 1);
    EXPECT_EQ(RunTx(cancelled, Edit, kCmdDialogCancel), 0);
    EXPECT_EQ(cancelled.mDeviceID, 5);
    EXPECT_EQ(cancelled.mSampleNumber, 300u);
    EXPECT_EQ(cancelled.mBitsPerSample, 16);
    EXPECT_EQ(cancelled.mUseHandshaking, 1);

    CMidiSDSRxTxPrms confirmed = Record(5, 300, 16, 1);
    EXPECT_NE(RunTx(confirmed, Edit, kCmdDialogOK), 0);
    EXPECT_EQ(confirmed.mDeviceID, 0);
    EXPECT_EQ(confirmed.mSampleNumber, 16383u);
    EXPECT_EQ(confirmed.mBitsPerSample, 12);
    EXPECT_EQ(confirmed.mUseHandshaking, 0);
}

TEST(SampleDumpDialogs, ReceiveWritesDeviceAndSampleNumber)
{
    CMidiSDSRxTxPrms prms = Record(0, 0, 16, 1);
    ScriptedModalRunner runner;
    runner.mAction = [](QDialog& ioDialog) {
        auto* dialog = dynamic_cast<CXMidiSDSRxDLG*>(CXDialogWindow::FromWidget(&ioDialog));
        ASSERT_NE(dialog, nullptr);
        // Item 17 is device 16, again one less than the item.
        Choose(*dialog->GetDeviceMenu(), 17);
        // The field holds the number to its maximum, so 20000 reaches the record as 16383.
        dialog->GetSampleNumberField()->SetValue(20000, true); // past the maximum
        dialog->ProcessCommand(kCmdDialogOK);
    };
    EXPECT_NE(CXMidiSDSRxDLG::ExecuteDialog(&prms), 0);
    EXPECT_EQ(prms.mDeviceID, 16);
    EXPECT_EQ(prms.mSampleNumber, 16383u);
}

TEST(SampleDumpDialogs, BitsItemsMapBothWays)
{
    struct Case {
        std::uint8_t bits;
        std::uint16_t item;
        std::uint8_t back;
    };
    // 24 bits has no item of its own: it falls to item 4, which gives back 16. That is why back is
    // kept apart from bits.
    for (const Case& c : {Case{8, 1, 8}, Case{12, 2, 12}, Case{14, 3, 14}, Case{16, 4, 16}, Case{24, 4, 16}}) {
        EXPECT_EQ(CXMidiSDSTxDLG::ItemOfBits(c.bits), c.item) << int(c.bits);
        EXPECT_EQ(CXMidiSDSTxDLG::BitsOfItem(c.item), c.back) << int(c.bits);
    }
}

TEST(SampleDumpDialogs, MissingRecordAnswersZeroWithoutShowing)
{
    // Nothing is scripted here; the runner is present for its count of runs, which must stay at 0.
    ScriptedModalRunner runner;
    EXPECT_EQ(CXMidiSDSTxDLG::ExecuteDialog(nullptr), 0);
    EXPECT_EQ(CXMidiSDSRxDLG::ExecuteDialog(nullptr), 0);
    EXPECT_EQ(runner.mRuns, 0);
}

} // namespace
