/*
 * Runs the audio set-up commands and fits the control window and the documents drawer to the main
 * window. Obey maps a command number to its action and reports the status apart from whether it
 * knew the command. Install and AddDocumentsDrawer register callbacks through which the driver
 * router, the preferences and the project client reach the dialogs and the drawer. The drawer is
 * made late: AddDocumentsDrawer stores its owner and document manager, and GetDocumentsDrawer
 * builds it from them when first asked.
 */
#include "AppSetupCommands.h"

#include <QMainWindow>
#include <QPointer>

#include "CAppProjectClient.h"
#include "CAudioDriver.h"
#include "CAudioDriverRouter.h"
#include "CAudioGeneratorManager.h"
#include "CAudioIOManager.h"
#include "CAudioInputManager.h"
#include "CAudioOutputManager.h"
#include "CCoreAudioDriver.h"
#include "CVELMOAudioPref.h"
#include "CXAudioInputMgrDLG.h"
#include "CXAudioControlWnd.h"
#include "CXAudioGeneratorMgrWnd.h"
#include "CXAudioOutputMgrDLG.h"
#include "CXInterfaceFile.h"
#include "CXInterfaceTemplate.h"
#include "CXCoreAudioDriverDLG.h"
#include "StatusCodes.h"

namespace AppSetupCommands {

namespace {
// QPointer turns null by itself when the widget is destroyed, so a deleted drawer is not handed
// out.
QPointer<CXAudioGeneratorMgrWnd> gDrawer;
// Where the drawer is made when first wanted.
QPointer<QMainWindow> gDrawerOwner;
// A plain pointer that does not follow the manager's life: the manager must exist whenever the
// drawer is made.
CAudioGeneratorManager* gDrawerDocuments = nullptr;

CProjectClient* MakeDrawerForProject()
{
    return GetDocumentsDrawer();
}

OSStatus RunDeviceDialog(CAudioDriver* inDriver)
{
    // The cast gives null for a driver of another class, and the dialog is then called with null.
    return CXCoreAudioDriverDLG::ExecuteDialog(dynamic_cast<CCoreAudioDriver*>(inDriver));
}
} // namespace

void Install()
{
    CAudioDriverRouter::SetDeviceDialogRunner(&RunDeviceDialog);
    // The audio preferences pick their default channels in the routing dialogs.
    CVELMOAudioPref::InstallRoutingDialogs(
        [](CAudioInputManager* ioManager) { return CXAudioInputMgrDLG::ExecuteDialog(ioManager) == 1; },
        [](CAudioOutputManager* ioManager) { return CXAudioOutputMgrDLG::ExecuteDialog(ioManager) == 1; });
}

OSStatus AddAudioControlWnd(QMainWindow& ioMainWindow, CAudioGeneratorManager* inDocManager)
{
    auto* window = new CXAudioControlWnd();
    ioMainWindow.setCentralWidget(window);
    // The main window owns its central widget and deletes it in time; this keeps the project
    // client from holding a deleted window.
    QObject::connect(window, &QObject::destroyed, [] { CAppProjectClient::SetControlWindow(nullptr); });
    CAppProjectClient::SetControlWindow(window);
    ioMainWindow.resize(window->sizeHint().width(), ioMainWindow.sizeHint().height());
    return window->Initialize(inDocManager, inDocManager != nullptr ? inDocManager->GetAudioOutputManager() : nullptr);
}

void ReserveAudioControlWnd(QMainWindow& ioMainWindow)
{
    const auto plain = CXInterfaceTemplate::Get(CXInterfaceFile::PathOf(CXAudioControlWnd::kInterfaceFile,
                                                                        CXAudioControlWnd::kWindowName));
    // Without a template the size is a default QSize, which counts as empty, and the main window
    // is left as it is.
    const QSize size = plain ? CXInterfaceTemplate::Geometry(plain->Root()).size() : QSize();
    if (size.isEmpty())
        return;
    // The minimum size holds the room until AddAudioControlWnd puts the real window in this
    // widget's stead.
    auto* place = new QWidget();
    place->setMinimumSize(size);
    ioMainWindow.setCentralWidget(place);
    ioMainWindow.resize(size.width(), ioMainWindow.sizeHint().height());
}

OSStatus AddDocumentsDrawer(QMainWindow& ioMainWindow, CAudioGeneratorManager* inDocManager)
{
    if (inDocManager == nullptr)
        return kErrNilPointer;
    // Deleting an earlier drawer also empties gDrawer, so the next request builds one for the new
    // owner and manager. With none made, the delete does nothing.
    delete gDrawer.data();
    gDrawerOwner = &ioMainWindow;
    gDrawerDocuments = inDocManager;
    CAppProjectClient::SetDocumentsDrawerMaker(&MakeDrawerForProject);
    return kStatusNoErr;
}

CXAudioGeneratorMgrWnd* GetDocumentsDrawer()
{
    if (gDrawer != nullptr || gDrawerOwner == nullptr || gDrawerDocuments == nullptr)
        return gDrawer.data();
    auto* drawer = new CXAudioGeneratorMgrWnd(CXAudioGeneratorMgrWnd::kWindowName,
                                              CXAudioGeneratorMgrWnd::kInterfaceFile, gDrawerOwner.data(), 0);
    drawer->SetDrawerOffsets(0.0f, 16.0f);
    if (drawer->Initialize(gDrawerDocuments) != kStatusNoErr) {
        // gDrawer is still null here, so a later request tries the making again.
        delete drawer;
        return nullptr;
    }
    drawer->Hide();
    gDrawer = drawer;
    QObject::connect(drawer, &QObject::destroyed, [] { CAppProjectClient::SetDocumentsDrawer(nullptr); });
    CAppProjectClient::SetDocumentsDrawer(drawer);
    return drawer;
}

bool IsDocumentsDrawerShown()
{
    return gDrawer != nullptr && gDrawer->isVisible();
}

bool Obey(std::int32_t inCommand, CAudioGeneratorManager* inDocManager, OSStatus* outStatus)
{
    // This value stands when there is no driver router: the settings command then counts as taken,
    // without an error.
    OSStatus status = kStatusNoErr;
    switch (inCommand) {
    case kCmdAudioDeviceSettings:
        if (CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter())
            status = router->SetAudioDevice();
        break;
    case kCmdSetMasterOutputs:
        status = DoSetMasterOutputs(inDocManager);
        break;
    case kCmdSetDefaultInputs:
        status = DoSetDefaultInputs();
        break;
    case kCmdShowHideDocumentsDrawer: {
        CXAudioGeneratorMgrWnd* drawer = GetDocumentsDrawer();
        status = drawer != nullptr ? drawer->ToggleDrawer() : kStatusNilPointer;
        break;
    }
    default:
        // An unknown command leaves *outStatus untouched.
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
    CXAudioOutputMgrDLG::ExecuteDialog(inDocManager->GetAudioOutputManager());
    return kStatusNoErr;
}

OSStatus DoSetDefaultInputs()
{
    std::int32_t left = CAudioInputManager::GetDefaultAssignedInputL();
    std::int32_t right = CAudioInputManager::GetDefaultAssignedInputR();
    const OSStatus status = AskAssignedChannels(true, left, right);
    if (status == 1) {
        CAudioInputManager::SetDefaultAssignedInputL(left);
        CAudioInputManager::SetDefaultAssignedInputR(right);
    }
    // The 1 of an OK becomes kStatusNoErr; the 0 of a Cancel and error codes pass through, with
    // the defaults unchanged.
    return status == 1 ? kStatusNoErr : status;
}

namespace {
// Starts a temporary manager at the given pair, runs its dialog and reads the pair back. With
// ioLeft 2 and ioRight 3 the records {0, 2} and {1, 3} point channel 0 at device channel 2 and
// channel 1 at 3. The getter is a parameter because the input and output managers name theirs
// differently.
template <typename Manager, typename Dialog>
OSStatus AskOn(std::uint32_t inChannels, std::int32_t& ioLeft, std::int32_t& ioRight,
               OSStatus (Manager::*inGet)(std::uint32_t, std::int32_t*) const)
{
    Manager manager;
    OSStatus status = manager.Initialize(inChannels, CAudioDriverRouter::sGetAudioDriverBufferOutputSize());
    if (status != kStatusNoErr)
        return status;
    std::int32_t record[2] = {0, ioLeft};
    manager.DoCommand(kIOMgrCmdRedirect, record);
    record[0] = 1;
    record[1] = ioRight;
    manager.DoCommand(kIOMgrCmdRedirect, record);
    // The caller's values are written only past this point, so a Cancel or a failed Initialize
    // leaves them alone.
    if (Dialog::ExecuteDialog(&manager) != 1)
        return kStatusNoErr;
    (manager.*inGet)(0, &ioLeft);
    (manager.*inGet)(1, &ioRight);
    return 1;
}
} // namespace

OSStatus AskAssignedChannels(bool inInputs, std::int32_t& ioLeft, std::int32_t& ioRight)
{
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    CAudioDriver* driver = router != nullptr ? router->GetCurrentAudioDriver() : nullptr;
    if (driver == nullptr)
        return kStatusNilPointer;
    if (inInputs)
        return AskOn<CAudioInputManager, CXAudioInputMgrDLG>(driver->GetNumOfInputAudioChannels(), ioLeft, ioRight,
                                                             &CAudioInputManager::GetInputRedirection);
    return AskOn<CAudioOutputManager, CXAudioOutputMgrDLG>(driver->GetNumOfOutputAudioChannels(), ioLeft, ioRight,
                                                           &CAudioOutputManager::GetOutputRedirection);
}

} // namespace AppSetupCommands
