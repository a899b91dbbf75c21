// The application's set-up commands: the default inputs take the dialog's
// channels only after OK; the master outputs need a document manager.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenu>

#include "../AudioEngine/NullAudioTestSupport.h"
#include "AppSetupCommands.h"
#include "CAudioInputManager.h"
#include "CAudioIOManagerGUI.h"
#include "CXAudioInputMgrDLG.h"
#include "CXCoreAudioDriverDLG.h"
#include "CXCoreAudioDriverGUI.h"
#include "CXMenuController.h"
#include "Qt/ScriptedModalRunner.h"
#include "StatusCodes.h"

namespace {

// Chooses device channel 1 for the left input, then ends with inCommand.
void ChooseLeftChannelOne(QDialog& ioDialog, std::int32_t inCommand)
{
    auto* dialog = dynamic_cast<CXAudioInputMgrDLG*>(CXDialogWindow::FromWidget(&ioDialog));
    ASSERT_NE(dialog, nullptr);
    CXBevelController* left = dialog->GetSelector()->GetButton(0);
    // The item triggered below is at index 3, the fourth, so a shorter menu has to stop the helper
    // here.
    ASSERT_GE(left->CountMenuItems(), 4);
    left->GetMacMenuH()->actions().at(3)->trigger();
    dialog->ProcessCommand(inCommand);
}

TEST(SetupCommands, DefaultInputsChangeOnlyAfterOK)
{
    NullAudioSetup audio{{DuplexNullDevice(256, 44100.0)}};
    ASSERT_EQ(audio.Open(), 0);
    // Left starts at 0 so that the choice of channel 1 can be told from no change. Right starts at
    // 1 and has to stay there in both cases.
    CAudioInputManager::SetDefaultAssignedInputL(0);
    CAudioInputManager::SetDefaultAssignedInputR(1);
    struct Case {
        std::int32_t command;
        std::int32_t expectedLeft;
    };
    // Cancel goes first because the defaults are static and carry over from one case to the next.
    // After OK the left input is 1, and a later cancel could no longer be expected to show 0. Both
    // endings return kStatusNoErr, so only the stored channel tells them apart.
    for (const Case& c : {Case{kCmdDialogCancel, 0}, Case{kCmdDialogOK, 1}}) {
        ScriptedModalRunner runner;
        runner.mAction = [&](QDialog& ioDialog) { ChooseLeftChannelOne(ioDialog, c.command); };
        EXPECT_EQ(AppSetupCommands::DoSetDefaultInputs(), kStatusNoErr);
        EXPECT_EQ(runner.mRuns, 1);
        EXPECT_EQ(CAudioInputManager::GetDefaultAssignedInputL(), c.expectedLeft);
        EXPECT_EQ(CAudioInputManager::GetDefaultAssignedInputR(), 1);
    }
    // The default outlives this test, so the left input goes back to its starting value for
    // whatever runs next in the process.
    CAudioInputManager::SetDefaultAssignedInputL(0);
}

// The settings command reaches the device dialog through the driver router,
// and a buffer size chosen there is in force once the driver runs again.
TEST(SetupCommands, DeviceSettingsCommandOpensTheDialogOnTheDriver)
{
    // The device starts at 512 frames, so the 1024 read at the end has to come from the choice
    // made in the dialog.
    NullAudioSetup audio{{DuplexNullDevice(512, 44100.0)}};
    ASSERT_EQ(audio.Open(), 0);
    AppSetupCommands::Install();
    ScriptedModalRunner runner;
    runner.mAction = [](QDialog& ioDialog) {
        auto* dialog = dynamic_cast<CXCoreAudioDriverDLG*>(CXDialogWindow::FromWidget(&ioDialog));
        ASSERT_NE(dialog, nullptr);
        auto* box = qobject_cast<QComboBox*>(
            dialog->GetDriverGUI()->GetMenu(CXCoreAudioDriverGUI::kOutputBufferMenu)->GetControlRef());
        // findText gives -1 when the menu has no such entry, which the next check catches before
        // the index is used.
        const int index = box->findText("1024");
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test emits
        // it to stand for the click.
        emit box->activated(index);
        dialog->ProcessCommand(kCmdDialogOK);
    };
    // Starting at -1 shows that Obey itself wrote the 0 expected below.
    OSStatus status = -1;
    EXPECT_TRUE(AppSetupCommands::Obey(AppSetupCommands::kCmdAudioDeviceSettings, nullptr, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(runner.mRuns, 1);
    std::uint32_t frames = 0;
    audio.Device().GetBufferFrameSize(false, frames);
    EXPECT_EQ(frames, 1024u);
}

TEST(SetupCommands, MasterOutputsWithoutDocumentManager)
{
    OSStatus status = 0;
    // The return value says whether the command was recognised, and status says how it went. A
    // known command that fails therefore still returns true, while 4012 in the last check is not
    // taken at all.
    EXPECT_TRUE(AppSetupCommands::Obey(AppSetupCommands::kCmdSetMasterOutputs, nullptr, &status));
    EXPECT_EQ(status, kStatusMissingObject);
    EXPECT_FALSE(AppSetupCommands::Obey(4012, nullptr, &status));
}

} // namespace
