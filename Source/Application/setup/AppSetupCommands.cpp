/*
 * Carries out the application's audio setup commands: the device settings, the master outputs and
 * the default inputs. Install hands the router the function that runs the device dialog, and
 * AddAudioControlWnd puts the control window into the main window. Obey maps a command number to
 * its action and keeps two answers apart: whether the command is known, and how it went.
 */
#include "AppSetupCommands.h"

#include <QMainWindow>

#include "CAppProjectClient.h"
#include "CAudioDriver.h"
#include "CAudioDriverRouter.h"
#include "CAudioGeneratorManager.h"
#include "CAudioInputManager.h"
#include "CCoreAudioDriver.h"
#include "CXAudioInputMgrDLG.h"
#include "CXAudioControlWnd.h"
#include "CXAudioOutputMgrDLG.h"
#include "CXCoreAudioDriverDLG.h"
#include "StatusCodes.h"

namespace AppSetupCommands {

namespace {
OSStatus RunDeviceDialog(CAudioDriver* inDriver)
{
    // A driver that is no CCoreAudioDriver reaches the dialog as null.
    return CXCoreAudioDriverDLG::ExecuteDialog(dynamic_cast<CCoreAudioDriver*>(inDriver));
}
} // namespace

void Install()
{
    CAudioDriverRouter::SetDeviceDialogRunner(&RunDeviceDialog);
}

OSStatus AddAudioControlWnd(QMainWindow& ioMainWindow, CAudioGeneratorManager* inDocManager)
{
    auto* window = new CXAudioControlWnd();
    // The main window takes ownership of the control window here, so nothing in this function
    // deletes it, even when Initialize fails.
    ioMainWindow.setCentralWidget(window);
    // Clears the client's pointer when Qt destroys the window, so it does not dangle.
    QObject::connect(window, &QObject::destroyed, [] { CAppProjectClient::SetControlWindow(nullptr); });
    CAppProjectClient::SetControlWindow(window);
    ioMainWindow.resize(window->sizeHint().width(), ioMainWindow.sizeHint().height());
    return window->Initialize(inDocManager, inDocManager != nullptr ? inDocManager->GetAudioOutputManager() : nullptr);
}

bool Obey(std::int32_t inCommand, CAudioGeneratorManager* inDocManager, OSStatus* outStatus)
{
    OSStatus status = kStatusNoErr;
    switch (inCommand) {
    case kCmdAudioDeviceSettings:
        // Without a router the command still counts as obeyed, with no error.
        if (CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter())
            status = router->SetAudioDevice();
        break;
    case kCmdSetMasterOutputs:
        status = DoSetMasterOutputs(inDocManager);
        break;
    case kCmdSetDefaultInputs:
        status = DoSetDefaultInputs();
        break;
    default:
        // An unknown command returns before outStatus is written, so the caller's value stays as
        // it was.
        return false;
    }
    if (outStatus != nullptr)
        *outStatus = status;
    return true;
}

OSStatus DoSetMasterOutputs(CAudioGeneratorManager* inDocManager)
{
    if (inDocManager == nullptr)
        return kStatusMissingObject;
    // The dialog's answer is not used, so cancelling also gives no error.
    CXAudioOutputMgrDLG::ExecuteDialog(inDocManager->GetAudioOutputManager());
    return kStatusNoErr;
}

OSStatus DoSetDefaultInputs()
{
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    CAudioDriver* driver = router != nullptr ? router->GetCurrentAudioDriver() : nullptr;
    if (driver == nullptr)
        return kStatusNilPointer;
    // A temporary manager sized to the current driver's inputs serves as the dialog's working
    // object. It is gone on return; only the two static defaults set below remain.
    CAudioInputManager input;
    OSStatus status = input.Initialize(driver->GetNumOfInputAudioChannels(),
                                       CAudioDriverRouter::sGetAudioDriverBufferOutputSize());
    if (status != kStatusNoErr)
        return status;
    // Any answer other than 1 leaves the defaults untouched and is no error.
    if (CXAudioInputMgrDLG::ExecuteDialog(&input) != 1)
        return kStatusNoErr;
    // A channel whose redirection is not filled in is stored as -1.
    std::int32_t left = -1;
    std::int32_t right = -1;
    input.GetInputRedirection(0, &left);
    input.GetInputRedirection(1, &right);
    CAudioInputManager::SetDefaultAssignedInputL(left);
    CAudioInputManager::SetDefaultAssignedInputR(right);
    return kStatusNoErr;
}

} // namespace AppSetupCommands
