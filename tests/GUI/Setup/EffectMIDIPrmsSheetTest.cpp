// The MIDI parameters sheet of an effect over the MIDI input port of a real
// processor on the synchronous loopback network: it shows the port's source
// and channel, sends the user's choices to the port at once, and OK and
// Cancel both close it with the port keeping those choices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <QtTest/QTest>

#include "CAudioIOProcessor.h"
#include "CCommandHandler.h"
#include "CCoreMIDIClient.h"
#include "CLoopbackMidiNetwork.h"
#include "CMIDIInPort.h"
#include "CXDialogWindow.h"
#include "CXEffxMIDIPrmsDLG.h"
#include "CXMIDIPortGUI.h"
#include "CXPressButton.h"
#include "CXMenuController.h"
#include "CXMidiChannelEditCntrl.h"
#include "CXSheetDLG.h"
#include "LString.h"
#include "StatusCodes.h"
#include "StEnvironmentVariable.h"

namespace {

// Records the commands a closing sheet hands to its owner.
class Owner : public CCommandHandler {
public:
    // Answering true claims the command as handled, so a command that did arrive would be counted
    // here and go no further.
    bool ObeyCommand(std::int32_t inCommand, void*) override
    {
        ++commands;
        last = inCommand;
        return true;
    }
    int commands = 0;
    std::int32_t last = 0;
};

// SetUp builds the chain from network to client to effect, and TearDown undoes it from the sheet
// backwards. gtest runs TearDown even after a failed assertion in SetUp, so it has to cope with a
// fixture that is half built.
class EffectMIDIPrmsSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable is set before the client is created and stays set until TearDown has
        // released that client.
        mMidiChoice.emplace("VELMORA_MIDI", "loopback");
        CLoopbackMidiNetwork::Reset();
        CLoopbackMidiNetwork::SetSynchronous(true);
        // The sources are added before the client signs in, and their order gives the device
        // indexes used below: "Keys" is 0 and "Pads" is 1.
        CLoopbackMidiNetwork::AddSource("Keys", "Out");
        CLoopbackMidiNetwork::AddSource("Pads", "Out");
        mClient = new CCoreMIDIClient;
        ASSERT_EQ(mClient->Initialize(TypeCode("Vlmr"), LStr255("Velmora")), 0);
        ASSERT_EQ(mClient->SignInToMidi(), 0);
        CMIDIClient::SetCurrentMIDIClient(mClient);
        ASSERT_EQ(mEffect.SignToMIDIIn(), 0);
        ASSERT_NE(Port(), nullptr);
        ASSERT_EQ(Port()->MIDIPortGetNumOfDevices(), 2u);
        mParent.show();
    }
    void TearDown() override
    {
        // A test that leaves its sheet open has it deleted here, while the port it is bound to
        // still exists. A sheet that has already gone has cleared the QPointer, so it is not
        // deleted twice.
        if (mSheet)
            delete mSheet.data();
        mEffect.UnsignToMIDIIn();
        CMIDIClient::SetCurrentMIDIClient(nullptr);
        if (mClient != nullptr)
            mClient->Release(nullptr);
        CLoopbackMidiNetwork::Reset();
        mMidiChoice.reset();
    }
    CMIDIInPort* Port() const { return mEffect.GetMIDIInPort(); }
    // The result is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value. Callers must therefore test the returned pointer before using it.
    CXEffxMIDIPrmsDLG* Open()
    {
        CXEffxMIDIPrmsDLG* sheet = nullptr;
        EXPECT_EQ(CXEffxMIDIPrmsDLG::ExecuteDialog(&mParent, &mOwner, Port(), &sheet), 0);
        mSheet = sheet;
        return sheet;
    }
    // The user picks a source (-1 none) and a channel code (1 to 17).
    static void Choose(CXEffxMIDIPrmsDLG& ioSheet, int inDevice, std::uint16_t inChannelCode)
    {
        QMenu* menu = ioSheet.GetPortSelector()->GetMenu()->GetMacMenuH();
        // Action 0 is the "none" entry and device n sits at action n + 2, so device 1 triggers
        // action 3, which is menu item 4 when counted from 1.
        menu->actions().at(inDevice < 0 ? 0 : inDevice + 2)->trigger();
        // The channel with the field's arrows, one click at a time.
        CXMidiChannelEditCntrl* field = ioSheet.GetChannelField();
        // A failed ASSERT leaves Choose alone and not the calling test, whose own checks then run
        // with the channel unchanged.
        ASSERT_NE(field->GetUpArrow(), nullptr);
        ASSERT_NE(field->GetDownArrow(), nullptr);
        // The longest way, from code 1 to 17, takes 16 clicks. The limit of 20 ends the loop if an
        // arrow has no effect, and the check after it then reports the code that was reached.
        for (int guard = 0; field->GetMidiChannelCode() != inChannelCode && guard < 20; ++guard) {
            QWidget* arrow = field->GetMidiChannelCode() < inChannelCode ? static_cast<QWidget*>(field->GetUpArrow())
                                                                         : field->GetDownArrow();
            QTest::mouseClick(arrow, Qt::LeftButton, Qt::NoModifier, arrow->rect().center());
        }
        EXPECT_EQ(field->GetMidiChannelCode(), inChannelCode);
    }

    QWidget mParent;
    Owner mOwner;
    CCoreMIDIClient* mClient = nullptr;
    std::optional<StEnvironmentVariable> mMidiChoice;
    CAudioIOProcessor mEffect;
    // The pointer turns null when the sheet is destroyed, which is how a test can wait for a
    // closed sheet to go.
    QPointer<CXEffxMIDIPrmsDLG> mSheet;
};

TEST_F(EffectMIDIPrmsSheet, ShowsThePortsSourceAndChannel)
{
    // Both values count from 0 on the port's side: device 1 is shown as menu item 4, and channel 4
    // as code 5.
    std::int32_t device = 1;
    std::int32_t channel = 4;
    ASSERT_EQ(Port()->DoCommand(kMIDIPortCmdSelectDevice, &device), 0);
    ASSERT_EQ(Port()->DoCommand(kMIDIPortCmdSetInputChannel, &channel), 0);
    CXEffxMIDIPrmsDLG* sheet = Open();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->GetHost()->isVisible());
    CXBevelController* menu = sheet->GetPortSelector()->GetMenu();
    ASSERT_EQ(menu->CountMenuItems(), 4);
    Str255 name = {0};
    ASSERT_EQ(Port()->MIDIPortGetDeviceName(name, 1), 0);
    // The port's name is a Pascal string, with its length in byte 0 and its text from byte 1, so
    // the std::string is built from those two parts.
    EXPECT_EQ(menu->GetMenuItemText(4), std::string(reinterpret_cast<const char*>(name + 1), name[0]));
    EXPECT_NE(menu->GetMenuItemText(4).find("Pads"), std::string::npos);
    EXPECT_EQ(menu->GetCurrentMenuItem(), 4);
    EXPECT_EQ(sheet->GetChannelField()->GetMidiChannelCode(), 5);
}

// Whichever button closes the sheet, the port keeps what the user chose
// while it was open; the sheet sends its owner nothing.
TEST_F(EffectMIDIPrmsSheet, OKAndCancelCloseAndThePortKeepsTheChoices)
{
    // A channel code is the port's channel plus one, so code 3 gives channel 2 and code 17 gives
    // 16. The port carries its state from one case to the next, and each case picks a device and a
    // code that differ from those before it, so a choice that was not sent would show.
    const struct {
        std::int32_t button;
        int device;
        std::uint16_t code;
        std::int16_t channel;
    } cases[] = {{kCmdDialogOK, 0, 3, 2}, {kCmdDialogCancel, 1, 17, 16}, {kCmdDialogCancel, -1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        CXEffxMIDIPrmsDLG* sheet = Open();
        ASSERT_NE(sheet, nullptr);
        Choose(*sheet, c.device, c.code);
        // Checking before the button is pressed proves that the choice reached the port at once.
        // The same two checks after closing prove that neither OK nor Cancel changed it.
        EXPECT_EQ(Port()->MIDIPortGetSelectedDevice(), c.device);
        EXPECT_EQ(Port()->GetMidiInputChannel(), c.channel);
        sheet->ProcessCommand(c.button);
        EXPECT_FALSE(sheet->GetHost()->isVisible());
        // Closing hides the sheet at once but its deletion may come later, so the event loop runs
        // until the pointer is null. The 20 seconds are an upper limit, as the wait ends as soon
        // as the condition holds.
        EXPECT_TRUE(QTest::qWaitFor([this] { return mSheet.isNull(); }, 20000));
        EXPECT_EQ(Port()->MIDIPortGetSelectedDevice(), c.device);
        EXPECT_EQ(Port()->GetMidiInputChannel(), c.channel);
    }
    // The count covers the three closings together, since the owner is never reset between them.
    EXPECT_EQ(mOwner.commands, 0);
    EXPECT_FALSE(mOwner.AreCmdsLocked());
}

// Each call leaves out one of the three required arguments. A refused call must also leave the
// result pointer null and the owner's commands unlocked.
TEST_F(EffectMIDIPrmsSheet, NullArgumentsOpenNothing)
{
    CXEffxMIDIPrmsDLG* sheet = nullptr;
    EXPECT_EQ(CXEffxMIDIPrmsDLG::ExecuteDialog(nullptr, &mOwner, Port(), &sheet), kErrNilPointer);
    EXPECT_EQ(CXEffxMIDIPrmsDLG::ExecuteDialog(&mParent, nullptr, Port(), &sheet), kErrNilPointer);
    EXPECT_EQ(CXEffxMIDIPrmsDLG::ExecuteDialog(&mParent, &mOwner, nullptr, &sheet), kErrNilPointer);
    EXPECT_EQ(sheet, nullptr);
    EXPECT_FALSE(mOwner.AreCmdsLocked());
}

} // namespace
