#include "CVelmoraApp.h"

#include "CAppProjectClient.h"
#include "CAudioMasterOutRecDoc.h"
#include "BatchNewItemPrms.h"
#include "CBatchProcessorAppLink.h"
#include "CBatchProcessorDoc.h"
#include "CPlayListDoc.h"
#include "CVelmoraProject.h"
#include "NavDLGModalOnlySetter.h"

#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "AppSetupCommands.h"
#include "CAppError.h"
#include "CAppFileCreator.h"
#include "CAudioCDROMBurner.h"
#include "CAESendsMgrClipboard.h"
#include "CAUPlugInManager.h"
#include "CAudioDriverRouter.h"
#include "CAudioFileClipboard.h"
#include "BuiltInEffectsInSlots.h"
#include "CAudioFileFactory.h"
#include "CAudioSample.h"
#include "CAudioSendsMgr.h"
#include "CLibburnBurnerDevice.h"
#include "CVSTPlugInSlotManager.h"
#include "CProgressBarUser.h"
#include "CVSTPlugInManager.h"
#include "CXProgressDLG.h"
#include "QtProgressWindow.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CCoreMIDIClient.h"
#include "CLevelDisplayerSetter.h"
#include "CMacOSUtilities.h"
#include "CMIDIInOutPortSysExMngr.h"
#include "CRecentDocList.h"
#include "CResourceUtilities.h"
#include "CTimeDisplayerSetter.h"
#include "CVELMOPrefManager.h"
#include "CXAudioEffectDLG.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAboutDLG.h"
#include "CSamplerNetworkMngr.h"
#include "CXCommandActions.h"
#include "CXSplashDLG.h"
#include "CXWaveformGUI.h"
#include "DeveloperLog.h"
#include "FileKind.h"
#include "LException.h"
#include "LString.h"
#include "PlugInMenus.h"
#include "SingleInstance.h"
#include "StatusCodes.h"
#include "UserFolders.h"
#include "CXBpmDLG.h"
#include "CXAudioEffectControlGUI.h"
#include "CXEffxMIDIPrmsDLG.h"
#include "CXEfxRTTimeStretcherGUI.h"

namespace {

constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

std::string MenuText(const char* inKey)
{
    return CResourceUtilities::GetStringByID("menu", inKey).GetUTF8();
}

// Every waveform view takes the default colours again (after the editor
// preferences changed them).
void RefreshAllWaveformColors()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* waveform = dynamic_cast<CXWaveformGUI*>(widget))
            waveform->RefreshWaveformColors();
}

} // namespace

CVelmoraApp::CVelmoraApp()
    : mRecent(std::make_unique<CRecentDocList>()), mFileCreator(std::make_unique<CAppFileCreator>())
{
    InitAppVersion(3, 5, 3, 508, 32);
    CXEfxRTTimeStretcherGUI::sBpmDialog = &CXBpmDLG::ExecuteDialog;
    CXAudioEffectControlGUI::sMIDIPrmsSheet = [](QWidget* inParent, CCommandHandler* inOwner, CMIDIInPort* inPort) {
        return CXEffxMIDIPrmsDLG::ExecuteDialog(inParent, inOwner, inPort);
    };
}

CVelmoraApp::~CVelmoraApp() { Uninitialize(); }

CVelmoraApp* CVelmoraApp::GetVelmoraApp() { return dynamic_cast<CVelmoraApp*>(GetApplication()); }

bool CVelmoraApp::RaiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? 32768 : std::min<rlim_t>(32768, limit.rlim_max);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= wanted)
        return true;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

void CVelmoraApp::SplashStep(std::int16_t inStep)
{
    if (CXSplashDLG* splash = CXSplashDLG::GetSplashDLG())
        splash->UpdateSplashByID(CXSplashDLG::kStepStringList, inStep, (inStep - 1) * kSplashStepValue);
}

bool CVelmoraApp::StartUp()
{
    if (PreInitialize() != kStatusNoErr || InitApplication() != kStatusNoErr) {
        DoErrorDebug("App Initialization failed.", kStatusGeneralFailure);
        return false;
    }
    mStarted = true;
    return true;
}

int CVelmoraApp::Run()
{
    if (!mStarted && !StartUp())
        return 1;
    // A quit that came while files were still opening ends the program.
    if (GetState() == kQuitting)
        return 0;
    return CXWindowedApplication::Run();
}

OSStatus CVelmoraApp::PreInitialize()
{
    Log_Init();
    const OSStatus status = CAudioFileFactory::InitializeFolderFSSpecFromApp();
    if (status != kStatusNoErr)
        DoErrorDebug("CVelmoraApp::PreInitialize failed", status);
    return status;
}

std::int16_t CVelmoraApp::GetRunningSystem() const { return CMacOSUtilities::GetRunningSystem(); }

OSStatus CVelmoraApp::CheckSystemVersion()
{
    constexpr OSStatus kSystemTooOld = 2413;
    const std::int16_t system = GetRunningSystem();
    if (system == 0 || system > 3)
        return kStatusNoErr;
    CAppError::DoErrorByID(kStartAlertList, 6, 2396, 0);
    return kSystemTooOld;
}

OSStatus CVelmoraApp::InitApplication()
{
    // Before anything is made: no splash, no general start-up alert.
    if (const OSStatus status = CheckSystemVersion(); status != kStatusNoErr)
        return status;
    try {
        if (!RaiseOpenFileLimit())
            DoErrorDebug("setrlimit failed", kStatusGeneralFailure);
        // The text styles, the alert and progress windows, the timer on Qt
        // and the time poller with its tick; signals quit as Quit does.
        LException::ThrowIfError(CXWindowedApplication::InitApplication());
        LException::ThrowIfError(CXSplashDLG::CreateSplashDLGStaticInstance());
        CXSplashDLG* splash = LException::ThrowIfNil(CXSplashDLG::GetSplashDLG());
        splash->SetBuildIDText(std::string(UserFolders::kApplicationName) + GetAppVersionText());
        splash->SetProgressBarMaxValue(kSplashMaximum);
        splash->show();
        SplashStep(1);

        // The services the libraries leave to the program: editing, effect
        // chains, built-in and VST effects in slots, the preview player, the
        // CD drives.
        InstallEditingServices();
        InstallEffectChains();
        InstallBuiltInEffectsInSlots();
        InstallVSTPlugInsInSlots();
        CXAudioEffectDLG::Install();
        CAudioSample::InstallFactory();
        CSamplerNetworkMngr::Install();
        CLibburnBurnerDevice::InstallScanner();
        SplashStep(2); // plug-in folders: the plug-in managers find their own
        if (StartMIDI() != kStatusNoErr) {
            CMIDIInOutPortSysExMngr::DisposeMIDIInOutPortSysExMngr();
            CCoreMIDIClient::DisposeCoreMIDIClientStaticInstance();
        }
        SplashStep(3);
        SplashStep(4);
        LException::ThrowIfError(CAESendsMgrClipboard::CreateAESendsMgrClipStaticInstance());
        SplashStep(5);
        LException::ThrowIfError(CreatePreferencesManager());
        LException::ThrowIfError(CAudioFileFactory::VerifyRdWrPrivilegesAccessToFolders());
        SplashStep(6);
        SplashStep(7); // the time poller runs since the base's start-up
        CTimeDisplayerSetter::AssignTimeDisplayerSetter(new CTimeDisplayerSetter);
        CLevelDisplayerSetter::AssignLevelDisplayerSetter(new CLevelDisplayerSetter);
        SplashStep(8);
        SplashStep(9);
        StartProject();
        LException::ThrowIfError(CAudioDriverRouter::CreateAudioDriverRouterStaticInstance());
        CAudioDriverRouter* router = LException::ThrowIfNil(CAudioDriverRouter::GetAudioDriverRouter());
        LException::ThrowIfError(router->PreInitialize());
        AppSetupCommands::Install();
        SplashStep(10);
        LException::ThrowIfError(CreateDocumentManager());
        mDocManagerMade = true;
        LException::ThrowIfError(router->Initialize(nullptr));
        SplashStep(11);
        LException::ThrowIfError(CAudioFileFactory::CreateAudioFileFactoryStaticInstance());
        SplashStep(12);
        LException::ThrowIfError(CAudioFileClipboard::CreateAudioFileClipStaticInstance());
        SplashStep(13);
        CProgressBarUser::AssignProgressBarImp(new CXProgressDLG(std::make_unique<QtProgressWindow>()));
        SplashStep(14);
        CreateAudioControlWnd();
        StartPlugIns();
        SplashStep(15);
        if (const OSStatus status = mDocManager->CreateAudioBusEffxWndOnFirstUse(0); status != kStatusNoErr)
            CAppError::DoErrorByID(kStartAlertList, 2, status, 0);
        CreateAudioMasterRecOut(0);
        CreatePlayListDocument();
        CreateBatchProcessor();
        SplashStep(16);
        SplashStep(17);
        SplashStep(18);
        SplashStep(19);
        SplashStep(20);
        if (CreateAudioCDROMBurner() != kStatusNoErr)
            CAppError::DoErrorByID(kStartAlertList, 9, kStatusGeneralFailure, 0);
        if (mPlayListDoc != nullptr && mBurner != nullptr)
            mPlayListDoc->SetAudioCDROMBurner(mBurner);
        SplashStep(21);
        mRecent->Init([] {
            FSRef folder;
            return CAudioFileFactory::GetSuppFolderFSRef(&folder) == kStatusNoErr ? folder.path : std::string();
        }());
        UpdateRecentDocMenus();
        if (mControlWnd) {
            // The main window stands at the top of the screen; editor windows
            // open below it rather than over it.
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                mControlWnd->move(screen->availableGeometry().topLeft());
            mControlWnd->show();
            CXAudioFileEditorWnd::SetReservedScreenTop(mControlWnd->frameGeometry().height());
        }
        CXSplashDLG::DisposeSplashDLGStaticInstance();
    } catch (const LException& inException) {
        const OSStatus code = inException.GetErrorCode();
        if (!CAppError::DoErrorByCode(code, 0))
            DoError(LStr255("Sorry, the process to initialize the application FAILED"), code, 0);
        CXSplashDLG::DisposeSplashDLGStaticInstance();
        return code;
    } catch (const std::exception&) {
        CAppError::DoErrorByCode(kStatusMemFull, 0);
        CXSplashDLG::DisposeSplashDLGStaticInstance();
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

void CVelmoraApp::Uninitialize()
{
    if (mTornDown)
        return;
    mTornDown = true;
    CXSplashDLG::DisposeSplashDLGStaticInstance();
    mSingleInstance.reset();
    if (mRecent)
        mRecent->Save();
    CAppProjectClient::InstallMasterRecorder(nullptr, nullptr);
    delete mMasterRecDoc;
    mMasterRecDoc = nullptr;
    delete mPlayListDoc;
    mPlayListDoc = nullptr;
    delete mBatchDoc;
    mBatchDoc = nullptr;
    if (mProjectClient)
        mProjectClient->RemoveFromProjectManager();
    mProjectClient.reset();
    CProjectManager::DisposeProjectManagerStaticInstance();
    if (mBurner != nullptr)
        mBurner->Release(this);
    mBurner = nullptr;
    mControlWnd.reset();
    mActions.reset();
    if (mDocManagerMade)
        DisposeDocumentManager();
    mDocManagerMade = false;
    CTimeDisplayerSetter::ReleaseTimeDisplayerSetter();
    CLevelDisplayerSetter::ReleaseLevelDisplayerSetter();
    CProgressBarUser::ReleaseProgressBarImp();
    CAudioFileClipboard::DisposeAudioFileClipStaticInstance();
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
    CAudioDriverRouter::DisposeAudioDriverRouterStaticInstance();
    CVSTPlugInManager::DisposeVSTPlugInManagerStaticInstance();
    CAUPlugInManager::DisposeAUPlugInManagerStaticInstance();
    mPrefManager.reset();
    CAESendsMgrClipboard::DisposeAESendsMgrClipStaticInstance();
    CMIDIInOutPortSysExMngr::DisposeMIDIInOutPortSysExMngr();
    CCoreMIDIClient::DisposeCoreMIDIClientStaticInstance();
}

OSStatus CVelmoraApp::CreatePreferencesManager()
{
    try {
        mPrefManager = std::make_unique<CVELMOPrefManager>();
        LException::ThrowIfError(mPrefManager->Initialize(CVELMOPrefManager::PreferencesFileName().c_str()));
    } catch (const LException& inException) {
        mPrefManager.reset();
        CAppError::DoErrorByID(kStartAlertList, 3, inException.GetErrorCode(), 0);
        return inException.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CVelmoraApp::StartMIDI()
{
    try {
        LException::ThrowIfError(CCoreMIDIClient::CreateCoreMIDIClientStaticInstance());
        CCoreMIDIClient* client = LException::ThrowIfNil(CCoreMIDIClient::GetCoreMIDIClient());
        LException::ThrowIfError(client->Initialize(CVELMOPrefManager::kSignature, LStr255(UserFolders::kApplicationName)));
        LException::ThrowIfError(client->SignInToMidi());
        CMIDIClient::SetCurrentMIDIClient(client);
        LException::ThrowIfError(CMIDIInOutPortSysExMngr::CreateMIDIInOutPortSysExMngr());
        CMIDIInOutPortSysExMngr* ports = LException::ThrowIfNil(CMIDIInOutPortSysExMngr::GetMIDIInOutPortSysExMngr());
        LException::ThrowIfError(ports->Initialize(client, 0));
    } catch (const LException& inException) {
        CAppError::DoErrorByID(kStartAlertList, 7, inException.GetErrorCode(), 0);
        return inException.GetErrorCode();
    }
    return kStatusNoErr;
}

bool CVelmoraApp::HasMIDI() const
{
    const CMIDIClient* client = CMIDIClient::GetCurrentMIDIClient();
    return client != nullptr && client->IsSignedToMidi();
}

OSStatus CVelmoraApp::CreateDocumentManager()
{
    try {
        mDocManager = std::make_unique<CAudioGeneratorManager>();
    } catch (const LException& inException) {
        return inException.GetErrorCode();
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

void CVelmoraApp::DisposeDocumentManager()
{
    // Documents whose close waits for the event loop go now (a closed
    // document deletes itself in a call queued on the application object),
    // while the plug-in managers their effects came from still stand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    mDocManager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

OSStatus CVelmoraApp::StartPlugIns()
{
    // A kind whose manager cannot start shows "None" in its menus.
    if (CAUPlugInManager::CreateAUPlugInManagerStaticInstance() == kStatusNoErr)
        if (CAUPlugInManager* lv2 = CAUPlugInManager::GetAUPlugInManager())
            lv2->Initialize();
    if (CVSTPlugInManager::CreateVSTPlugInManagerStaticInstance() == kStatusNoErr)
        if (CVSTPlugInManager* vst = CVSTPlugInManager::GetVSTPlugInManager())
            vst->Initialize();
    if (!mControlWnd)
        return kStatusNoErr;
    return PlugInMenus::BuildPlugInMenus(
        CAUPlugInManager::GetAUPlugInManager(), FindSubmenu(PlugInMenus::kLV2EffectsItem),
        FindSubmenu(PlugInMenus::kLV2InstrumentsItem), CVSTPlugInManager::GetVSTPlugInManager(),
        FindSubmenu(PlugInMenus::kVSTEffectsItem), FindSubmenu(PlugInMenus::kVSTInstrumentsItem));
}

OSStatus CVelmoraApp::CreateAudioCDROMBurner()
{
    if (mBurner != nullptr)
        mBurner->Release(this);
    mBurner = nullptr;
    try {
        // A new burner comes with the one reference this application keeps.
        auto* burner = new CAudioCDROMBurner;
        const OSStatus status = burner->Initialize();
        if (status != kStatusNoErr) {
            burner->Release(this);
            return status;
        }
        mBurner = burner;
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

OSStatus CVelmoraApp::CreateAudioControlWnd()
{
    try {
        mControlWnd = std::make_unique<QMainWindow>();
        mControlWnd->setWindowTitle(QStringLiteral("Velmora"));
        mControlWnd->resize(640, 120);
        BuildMenus();
        AppSetupCommands::AddAudioControlWnd(*mControlWnd, mDocManager.get());
        AppSetupCommands::AddDocumentsDrawer(*mControlWnd, mDocManager.get());
    } catch (const std::bad_alloc&) {
        mControlWnd.reset();
        CAppError::DoErrorByID(kStartAlertList, 2, kStatusMemFull, 0);
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

QMenu* CVelmoraApp::FindSubmenu(std::int32_t inParentCommand) const
{
    if (!mControlWnd)
        return nullptr;
    for (QMenu* menu : mControlWnd->menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->menu() != nullptr && CXCommandActions::CommandOf(action) == inParentCommand)
                return action->menu();
    return nullptr;
}

void CVelmoraApp::UpdateRecentDocMenus()
{
    for (int kind = CRecentDocList::kAudioFiles; kind <= CRecentDocList::kPlayLists; ++kind)
        mRecent->UpdateMenu(kind, FindSubmenu(CRecentDocList::ParentCommand(static_cast<CRecentDocList::Kind>(kind))));
}

void CVelmoraApp::BuildMenus()
{
    mActions = std::make_unique<CXCommandActions>();
    struct Item {
        std::int32_t command;
        const char* text;
        QKeySequence key;
    };
    const Item kItems[] = {
        {1211, "New Audio File...", QKeySequence::New},
        {544, "New Audio File from Clipboard...", QKeySequence()},
        {542, "Left and Right Files to Stereo...", QKeySequence()},
        {1201, "Open Audio File...", QKeySequence::Open},
        {1221, "Import Raw Audio File...", QKeySequence()},
        {1206, "Close All", QKeySequence()},
        {1250, "Save Preferences", QKeySequence()},
        {kCmdUndo, "Undo", QKeySequence::Undo},
        {kCmdRedo, "Redo", QKeySequence::Redo},
        {C("cut "), "Cut", QKeySequence::Cut},
        {C("copy"), "Copy", QKeySequence::Copy},
        {C("past"), "Paste", QKeySequence::Paste},
        {C("clea"), "Clear", QKeySequence::Delete},
        {C("sall"), "Select All", QKeySequence::SelectAll},
        {2001, "Remove DC", QKeySequence()},
        {2002, "Invert", QKeySequence()},
        {2003, "Normalize", QKeySequence()},
        {2004, "Reverse", QKeySequence()},
        {2006, "Silence", QKeySequence()},
        {2033, "Swap L&R Channels", QKeySequence()},
        // The time display modes: 0 clock time, 1 sample frames, 2 seconds,
        // 3 milliseconds.
        {1311, "Time Code", QKeySequence()},
        {1312, "Samples", QKeySequence()},
        {1313, "Seconds", QKeySequence()},
        {1314, "Milliseconds", QKeySequence()},
        {1371, "Decibels", QKeySequence()},
        {1372, "Percent", QKeySequence()},
        {1373, "Linear", QKeySequence()},
        {3111, "Receive by MIDI Sample Dump...", QKeySequence()},
        {3113, "Receive from Roland S-7xx...", QKeySequence()},
        {3114, "Receive from Roland S-5xx...", QKeySequence()},
        {3115, "Receive from Roland S-330...", QKeySequence()},
        {1726, "Burn PlayList...", QKeySequence()},
        {1736, "Burn Audio File...", QKeySequence()},
        {1760, "Disc Info...", QKeySequence()},
        {4012, "Hide Master Outputs", QKeySequence()},
        {4008, "Show PlayList", QKeySequence()},
        {4006, "Show Batch Processor", QKeySequence()},
        {4016, "Show MasterOut Recorder", QKeySequence()},
        {4015, "Show Master Effx", QKeySequence()},
        {1340, "Audio Device Settings...", QKeySequence()},
        {5000, "Master Outputs...", QKeySequence()},
        {5001, "Default Inputs...", QKeySequence()},
        {2290, "Export Selection...", QKeySequence()},
        {2291, "Export Mono to Stereo...", QKeySequence()},
        {2292, "Export Stereo to Mono...", QKeySequence()},
        {2293, "Export Stereo to Left and Right...", QKeySequence()},
        {2294, "Export Raw Data...", QKeySequence()},
        {2295, "Export to Other Formats...", QKeySequence()},
        {3011, "Send by MIDI Sample Dump...", QKeySequence()},
        {3013, "Send to Roland S-7xx...", QKeySequence()},
        {3014, "Send to Roland S-5xx...", QKeySequence()},
        {3015, "Send to Roland S-330...", QKeySequence()},
        {3021, "Send to Akai by SCSI...", QKeySequence()},
        {3022, "Send to Roland S-760 by SCSI...", QKeySequence()},
        {3024, "Send by SMDI to Sampler 1...", QKeySequence()},
        {3026, "Send by SMDI to Sampler 2...", QKeySequence()},
        {3025, "Send by SMDI to Sampler 3...", QKeySequence()},
        {3023, "Send by SMDI to Sampler 4...", QKeySequence()},
    };
    for (const Item& item : kItems)
        mActions->Add(item.command, CheckMenuName(MenuText(item.text)).toStdString(), item.key);

    QMenuBar* bar = mControlWnd->menuBar();
    auto addMenu = [&](const char* inTitle, std::initializer_list<std::int32_t> inCommands) {
        QMenu* menu = bar->addMenu(QString::fromStdString(MenuText(inTitle)));
        for (std::int32_t command : inCommands) {
            if (command == 0)
                menu->addSeparator();
            else if (QAction* action = mActions->Find(command))
                menu->addAction(action);
        }
        QObject::connect(menu, &QMenu::aboutToShow, mActions.get(), [this] { mActions->UpdateStatus(); });
        return menu;
    };
    // A submenu under an item that carries the parent command; its items
    // are made at run time and routed like the shared ones.
    auto addSubmenu = [&](QMenu* inMenu, const char* inTitle, std::int32_t inParent) {
        QMenu* submenu = inMenu->addMenu(QString::fromStdString(MenuText(inTitle)));
        submenu->menuAction()->setProperty("command", inParent);
        QObject::connect(submenu, &QMenu::triggered, submenu, [](QAction* inAction) {
            if (inAction->menu() == nullptr)
                CXCommandActions::Route(CXCommandActions::CommandOf(inAction));
        });
        QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu] {
            for (QAction* action : submenu->actions())
                if (CXCommandActions::CommandOf(action) != 0 && action->menu() == nullptr)
                    CXCommandActions::UpdateStatus(action);
        });
        return submenu;
    };

    QMenu* file = addMenu("File", {1211, 544, 542, 0, 1201, 1221});
    addSubmenu(file, "Open Recent", 12600);
    addSubmenu(file, "Open Recent Project", 12602);
    addSubmenu(file, "Open Recent PlayList", 12601);
    file->addSeparator();
    for (std::int32_t command : {1206, C("save"), C("svas"), 1110, C("rvrt")})
        if (QAction* action = mActions->Find(command))
            file->addAction(action);
    // The editor's exports, taken by the active editor window's document.
    QMenu* exports = file->addMenu(QString::fromStdString(MenuText("Export")));
    for (std::int32_t command : {2290, 2291, 2292, 2293, 2294, 2295})
        if (QAction* action = mActions->Find(command))
            exports->addAction(action);
    QObject::connect(exports, &QMenu::aboutToShow, mActions.get(), [this] { mActions->UpdateStatus(); });
    file->addSeparator();
    for (std::int32_t command : {1250, C("pref"), 0, C("quit")}) {
        if (command == 0)
            file->addSeparator();
        else if (QAction* action = mActions->Find(command))
            file->addAction(action);
    }
    // The document in front takes the edits (the active document window,
    // or the one active last when the menu bar's window is).
    addMenu("Edit", {kCmdUndo, kCmdRedo, 0, C("cut "), C("copy"), C("past"), C("clea"), 0, C("sall"), 0, 2001, 2002,
                     2003, 2004, 2006, 2033});
    addMenu("Settings", {1311, 1312, 1313, 1314, 0, 1371, 1372, 1373, 0, 1340, 5000, 5001});
    QMenu* plugIns = addMenu("Plug-ins", {});
    QMenu* lv2Effects = addSubmenu(plugIns, "LV2 Effects", PlugInMenus::kLV2EffectsItem);
    QMenu* lv2Instruments = addSubmenu(plugIns, "LV2 Instruments", PlugInMenus::kLV2InstrumentsItem);
    QMenu* vstEffects = addSubmenu(plugIns, "VST Effects", PlugInMenus::kVSTEffectsItem);
    QMenu* vstInstruments = addSubmenu(plugIns, "VST Instruments", PlugInMenus::kVSTInstrumentsItem);
    for (QMenu* menu : {lv2Effects, lv2Instruments, vstEffects, vstInstruments})
        menu->addAction(CheckMenuName(CResourceUtilities::GetStringByID("Localizable", "None").GetUTF8()))
            ->setProperty("command", 0);
    addMenu("MIDI", {3111, 3113, 3114, 3115, 0, 3011, 3013, 3014, 3015, 0, 3021, 3022, 3024, 3026, 3025, 3023});
    addMenu("CD", {1726, 1736, 1760});
    addMenu("Window", {4012, 4015, 0, 4008, 4006, 4016});
    QMenu* help = bar->addMenu(QString::fromStdString(MenuText("Help")));
    if (QAction* about = mActions->Find(C("abou")))
        help->addAction(about);
    for (QAction* action : mActions->Actions())
        mControlWnd->addAction(action);
}

bool CVelmoraApp::ListenForOtherStarts()
{
    mSingleInstance = std::make_unique<SingleInstance>();
    const bool listening = mSingleInstance->Listen([this](const std::vector<std::string>& inPaths) {
        OpenDocuments(inPaths);
    });
    if (!listening)
        mSingleInstance.reset();
    return listening;
}

void CVelmoraApp::OpenDocuments(const std::vector<std::string>& inPaths)
{
    if (inPaths.empty()) {
        DoReopenApp();
        return;
    }
    for (const std::string& path : inPaths)
        OpenDocument(path);
}

OSStatus CVelmoraApp::DoReopenApp()
{
    if (!mControlWnd)
        return kStatusMissingObject;
    mControlWnd->show();
    mControlWnd->raise();
    mControlWnd->activateWindow();
    return kStatusNoErr;
}

OSStatus CVelmoraApp::OpenDocument(const std::string& inPath)
{
    DMRequest request;
    request.path = inPath;
    switch (SniffFileKind(inPath)) {
    case FileKind::kMissing:
        DoErrorByCode(kStatusFileNotFound, 0);
        return kStatusFileNotFound;
    case FileKind::kProject: {
        CProjectManager* project = CProjectManager::GetProjectManager();
        if (project == nullptr)
            return kStatusMissingObject;
        const FSRef file{inPath};
        const OSStatus status = project->DoLoad(&file);
        if (status == kStatusNoErr) {
            mRecent->Insert(inPath, CRecentDocList::kProjects);
            UpdateRecentDocMenus();
        }
        return status;
    }
    case FileKind::kPlayList: {
        if (mPlayListDoc == nullptr)
            return kStatusMissingObject;
        const OSStatus status = mPlayListDoc->DoOpen(inPath);
        if (status == kStatusNoErr) {
            mRecent->Insert(inPath, CRecentDocList::kPlayLists);
            UpdateRecentDocMenus();
        }
        return status;
    }
    case FileKind::kAudio:
        break;
    }
    // A file of no kind the program knows is offered as raw sample data.
    const FSRef file{inPath};
    if (!HasAudioFileHeader(inPath) && !CAudioFileFactory::IsAudioFileFormatSupported(&file) &&
        !CAudioFileFactory::IsAudioFileFormatSupportedByImport(&file))
        return HasDocumentManager() ? mFileCreator->AskRawFormatAndOpen(inPath, 1) : kStatusNoErr;
    const OSStatus status = SendToDocumentManager(501, request);
    if (status == kStatusNoErr) {
        mRecent->Insert(inPath, CRecentDocList::kAudioFiles);
        UpdateRecentDocMenus();
    }
    return status;
}

OSStatus CVelmoraApp::SendToDocumentManager(std::int32_t inCode, const DMRequest& inRequest)
{
    if (!mDocManager)
        return kStatusMissingObject;
    switch (inCode) {
    case kAGMgrCmdOpenAudioFileEditor: {
        const FSRef file{inRequest.path};
        OpenAudioFileParams params;
        params.file = &file;
        params.rawData = inRequest.raw ? 1 : 0;
        return mDocManager->DoCommand(kAGMgrCmdOpenAudioFileEditor, &params);
    }
    case 510: {
        const std::string path = mRecent->Get(CRecentDocList::kAudioFiles, static_cast<std::size_t>(inRequest.extra));
        if (path.empty())
            return kStatusBadArgument;
        DMRequest open;
        open.path = path;
        const OSStatus status = SendToDocumentManager(kAGMgrCmdOpenAudioFileEditor, open);
        if (status == kStatusNoErr) {
            mRecent->Insert(path, CRecentDocList::kAudioFiles);
            UpdateRecentDocMenus();
        }
        return status;
    }
    case kAGMgrCmdOpenVSTInstrument:
    case kAGMgrCmdOpenLV2Instrument: {
        // The menus number the instruments from 1, as the VST list does;
        // the slots number the LV2 list from 0.
        OpenInstrumentParams open;
        open.index = inCode == kAGMgrCmdOpenLV2Instrument ? inRequest.extra - 1 : inRequest.extra;
        return mDocManager->DoCommand(inCode, &open);
    }
    default:
        // The other documents and the projects are not made by this program yet.
        return mDocManager->DoCommand(inCode, nullptr);
    }
}

OSStatus CVelmoraApp::DoAttemptQuit(OSType)
{
    NavDLGModalOnlySetter modalOnly;
    if (CDocument::DoExistDocumentWithCmdsLocked())
        return kStatusAssertion;
    // Every question first: a Cancel anywhere refuses the quit with every
    // document and the PlayList kept. A document answered with Save is saved
    // at once.
    if (mPlayListDoc != nullptr && mPlayListDoc->IsModified() && mPlayListDoc->GetRegionsCount() > 0)
        if (mPlayListDoc->AskSaveChanges(true, false) == kStatusUserCanceled)
            return kStatusAssertion;
    const std::vector<CAudioGeneratorDoc*> documents = CAudioGeneratorDoc::GetAudioGeneratorDocList();
    for (CAudioGeneratorDoc* document : documents)
        if (!document->IsPermanent() && !document->IsClosed() && document->IsModified())
            if (document->AskSaveChanges(true, false) == kStatusUserCanceled)
                return kStatusAssertion;
    if (mPlayListDoc != nullptr)
        mPlayListDoc->DoClearPlayList(false);
    if (mDocManager) {
        // The PlayList and the batch processor stay until the tear-down.
        for (CAudioGeneratorDoc* document : documents) {
            if (document->IsPermanent())
                continue;
            CloseDocumentParams close;
            close.flag2 = 1; // asked already
            close.document = document;
            const OSStatus status = mDocManager->DoCommand(kAGMgrCmdCloseDocument, &close);
            if (status != kStatusNoErr)
                return status;
        }
    }
    return kStatusNoErr;
}

void CVelmoraApp::StartProject()
{
    CAppProjectClient::InstallLookups(
        [] {
            CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
            return manager != nullptr ? manager->GetAudioManager() : static_cast<CAudioManager*>(nullptr);
        },
        [] {
            CVelmoraApp* app = GetVelmoraApp();
            return app != nullptr ? app->GetPlayListDoc() : static_cast<CPlayListDoc*>(nullptr);
        });
    CAppProjectClient::InstallMasterRecorder(
        [] {
            CVelmoraApp* app = GetVelmoraApp();
            return app != nullptr ? app->GetMasterOutRecDoc() : static_cast<CAudioMasterOutRecDoc*>(nullptr);
        },
        [] {
            // A project's recorder replaces the running one: the old one goes,
            // the new one reads the record (or is started plain).
            CVelmoraApp* app = GetVelmoraApp();
            if (app == nullptr)
                return static_cast<CAudioMasterOutRecDoc*>(nullptr);
            delete app->mMasterRecDoc;
            app->mMasterRecDoc = new CAudioMasterOutRecDoc();
            app->mMasterRecDoc->SetPermanent(true);
            return app->mMasterRecDoc;
        });
    mProjectClient = std::make_unique<CAppProjectClient>();
    if (CVelmoraProject::CreateProjectManagerStaticInstance(mProjectClient.get()) == kStatusNoErr)
        mProjectClient->AddToProjectManager();
}

OSStatus CVelmoraApp::CreatePlayListDocument()
{
    if (!mDocManager || mPlayListDoc != nullptr)
        return kStatusNoErr;
    auto* document = new (std::nothrow) CPlayListDoc();
    if (document == nullptr)
        return kStatusMemFull;
    const OSStatus status = document->Initialize(mDocManager->GetAudioManager(), mBurner, 0);
    if (status != kStatusNoErr) {
        delete document;
        return status;
    }
    mPlayListDoc = document;
    // The PlayList window opens with the program, once its event loop runs
    // (never after the program's main window is gone).
    if (mControlWnd)
        QTimer::singleShot(0, mControlWnd.get(), [this] {
            if (mPlayListDoc != nullptr)
                mPlayListDoc->OpenWindow();
        });
    return kStatusNoErr;
}

OSStatus CVelmoraApp::CreateBatchProcessor()
{
    if (!mDocManager || mBatchDoc != nullptr)
        return kStatusNoErr;
    mBatchDoc = BatchAppLink::Make([this](const std::string& inPath) {
        DMRequest request;
        request.path = inPath;
        return SendToDocumentManager(kAGMgrCmdOpenAudioFileEditor, request);
    });
    return mBatchDoc != nullptr ? kStatusNoErr : kStatusGeneralFailure;
}

OSStatus CVelmoraApp::CreateAudioMasterRecOut(std::uint32_t inSlots)
{
    if (!mDocManager || mDocManager->GetAudioManager() == nullptr)
        return kStatusMissingObject;
    delete mMasterRecDoc;
    mMasterRecDoc = new CAudioMasterOutRecDoc();
    mMasterRecDoc->SetPermanent(true);
    if (const OSStatus status = mMasterRecDoc->Initialize(mDocManager->GetAudioManager(), inSlots);
        status != kStatusNoErr) {
        delete mMasterRecDoc;
        mMasterRecDoc = nullptr;
        return status;
    }
    return kStatusNoErr;
}

QWidget* CVelmoraApp::GetPermanentDocWindow(PermanentDoc inDoc) const
{
    if (inDoc == kBatchProcessor)
        return BatchAppLink::Window(mBatchDoc);
    if (inDoc == kPlayList && mPlayListDoc != nullptr)
        return dynamic_cast<QWidget*>(mPlayListDoc->GetDocWindow());
    if (inDoc == kMasterRecorder && mMasterRecDoc != nullptr)
        return dynamic_cast<QWidget*>(mMasterRecDoc->MakeWindow());
    return nullptr;
}

OSStatus CVelmoraApp::DoShowAboutBox()
{
    return CXAboutDLG::ExecuteDialog(std::string(UserFolders::kApplicationName) + GetAppVersionText());
}

OSStatus CVelmoraApp::DoSavePreferences() { return mPrefManager ? mPrefManager->DoSavePreferences() : kStatusNoErr; }

void CVelmoraApp::ThreeWayToggle(PermanentDoc inDoc)
{
    QWidget* window = GetPermanentDocWindow(inDoc);
    if (window == nullptr)
        return;
    if (!window->isVisible()) {
        window->show();
        window->raise();
    } else if (!window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
    } else {
        window->hide();
    }
}

std::string CVelmoraApp::ThreeWayText(PermanentDoc inDoc, const QWidget* inWindow)
{
    static const char* const kTexts[3][3] = {
        {"Show Batch Processor", "Bring Batch Processor in Front", "Hide Batch Processor"},
        {"Show PlayList", "Bring PlayList in Front", "Hide PlayList"},
        {"Show MasterOut Recorder", "MasterOut Recorder", "Hide MasterOut Recorder"},
    };
    const int state = inWindow == nullptr || !inWindow->isVisible() ? 0 : !inWindow->isActiveWindow() ? 1 : 2;
    return MenuText(kTexts[inDoc][state]);
}

OSStatus CVelmoraApp::DoPreferences()
{
    return mPrefManager ? mPrefManager->ExecuteDialog() : kStatusNoErr;
}

bool CVelmoraApp::ObeyCommand(std::int32_t inCommand, void* ioParam)
{
    DMRequest request;
    auto toManager = [&](std::int32_t inCode) {
        if (HasDocumentManager())
            SendToDocumentManager(inCode, request);
        return true;
    };
    if (inCommand >= 12610 && inCommand <= 12699) {
        static constexpr std::int32_t kBases[] = {12609, 12639, 12669};
        const int kind = (inCommand - 12610) / 30;
        request.extra = inCommand - kBases[kind];
        return toManager(510 + kind);
    }
    if (inCommand >= 9000 && inCommand <= 9999) {
        request.extra = inCommand - 8999;
        return toManager(508);
    }
    if (inCommand >= 7000 && inCommand <= 7999) {
        request.extra = inCommand - 6999;
        return toManager(509);
    }
    if (inCommand >= 3121 && inCommand <= 3126)
        return toManager(521 + (inCommand - 3121));
    if (ObeyPlayListCommand(inCommand, ioParam) || ObeyProjectCommand(inCommand))
        return true;
    // The display modes chosen here are the preferences' too: kept for the
    // next start.
    if (inCommand >= 1311 && inCommand <= 1314) {
        const auto mode = static_cast<std::int16_t>(inCommand - 1311);
        CTimeDisplayerSetter::SetDefaultTimeDisplayMode(mode);
        if (CTimeDisplayerSetter* setter = CTimeDisplayerSetter::GetTimeDisplayerSetter())
            setter->SetDisplayMode(mode);
        DoSavePreferences();
        return true;
    }
    if (inCommand >= 1371 && inCommand <= 1373) {
        const auto mode = static_cast<std::int16_t>(inCommand - 1371);
        CLevelDisplayerSetter::SetDefaultLevelDisplayMode(mode);
        if (CLevelDisplayerSetter* setter = CLevelDisplayerSetter::GetLevelDisplayerSetter())
            setter->SetDisplayMode(mode);
        DoSavePreferences();
        return true;
    }
    switch (inCommand) {
    case 4:
        return toManager(537);
    case 1199:
        return toManager(533);
    case 1203:
        if (ioParam == nullptr)
            return true;
        request.path = static_cast<const FSRef*>(ioParam)->path;
        return toManager(501);
    case 1198:
    case 1201:
        if (inCommand == 1198 && ioParam == nullptr)
            return true;
        if (mDocManager)
            mDocManager->AskOpenAudioFiles();
        return true;
    case 1211:
        mFileCreator->AskNewAudioFileByUser();
        return true;
    case 1221:
        mFileCreator->AskImportRawAudioFile(1);
        return true;
    case 542:
    case 544:
        return toManager(inCommand);
    case 1204:
        return toManager(514);
    case 1206:
        return toManager(538);
    case 1213:
        return toManager(504);
    case CPlayListDoc::kCmdEditRegionPrms:
    case CPlayListDoc::kCmdEditCDTrackPrms:
        if (mPlayListDoc == nullptr)
            return false;
        mPlayListDoc->MakeCurrent();
        return mPlayListDoc->ObeyCommand(inCommand, ioParam);
    case 3111:
        return toManager(517);
    case 3113:
        return toManager(518);
    case 3114:
        return toManager(520);
    case 3115:
        return toManager(519);
    case 1250:
        DoSavePreferences();
        return true;
    case 4006:
        ThreeWayToggle(kBatchProcessor);
        return true;
    case kAppCmdAddFilesToBatch:
    case kAppCmdAddBatchItem:
    case kAppCmdAddFileToBatchAt:
        return BatchAppLink::Obey(mBatchDoc, inCommand, ioParam);
    case 4008:
        ThreeWayToggle(kPlayList);
        return true;
    case 4016:
        ThreeWayToggle(kMasterRecorder);
        return true;
    case 4012:
        if (mControlWnd)
            mControlWnd->setVisible(!mControlWnd->isVisible());
        return true;
    case 4009: // the master effects window shown or hidden
        if (mDocManager && ioParam != nullptr)
            mDocManager->ShowHideAudioBusEffxWnd(0, static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(ioParam)));
        return true;
    case 4015:
        if (mDocManager)
            mDocManager->DoShowHideMixerWnd(0);
        return true;
    case 1303:
        RefreshAllWaveformColors();
        return true;
    case 12460:
        return toManager(kAGMgrCmdResetAllBusEffx);
    case 12461:
        return toManager(kAGMgrCmdCloseAllBusEffxWnds);
    case 1760:
        if (mBurner != nullptr)
            mBurner->DoEditDiscInfo();
        return true;
    case 1726:
    case 1736:
    case 3200:
    case 3201:
        return true;
    default:
        if (AppSetupCommands::Obey(inCommand, mDocManager.get()))
            return true;
        return CXWindowedApplication::ObeyCommand(inCommand, ioParam);
    }
}

bool CVelmoraApp::AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText)
{
    if ((inCommand >= 12610 && inCommand <= 12699) || (inCommand >= 9000 && inCommand <= 9999) ||
        (inCommand >= 7000 && inCommand <= 7999)) {
        outEnabled = true;
        return true;
    }
    if (AppSetupCommands::IsSetupCommand(inCommand)) {
        outEnabled = true;
        return true;
    }
    if (AskForProjectCommandStatus(inCommand, outEnabled))
        return true;
    if (inCommand == kCmdAddFilesToPlayList || inCommand == kCmdAddFilesToPlayListToo) {
        const QWidget* window = GetPermanentDocWindow(kPlayList);
        outEnabled = mPlayListDoc != nullptr &&
                     (inCommand == kCmdAddFilesToPlayListToo || (window != nullptr && window->isVisible()));
        return true;
    }
    if (inCommand >= 1311 && inCommand <= 1314) {
        const CTimeDisplayerSetter* setter = CTimeDisplayerSetter::GetTimeDisplayerSetter();
        outEnabled = true;
        outMark = setter != nullptr && setter->GetDisplayMode() == inCommand - 1311;
        return true;
    }
    if (inCommand >= 1371 && inCommand <= 1373) {
        const CLevelDisplayerSetter* setter = CLevelDisplayerSetter::GetLevelDisplayerSetter();
        outEnabled = true;
        outMark = setter != nullptr && setter->GetDisplayMode() == inCommand - 1371;
        return true;
    }
    switch (inCommand) {
    case 27:
        outEnabled = mPrefManager != nullptr;
        return true;
    case 1199:
    case 1201:
    case 1204:
    case 1211:
    case 1221:
    case 1244:
    case 1250:
        outEnabled = true;
        return true;
    case 1206:
    case 542:
        outEnabled = true;
        return true;
    case 544: {
        CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
        outEnabled = mDocManager != nullptr && clipboard != nullptr && !clipboard->IsClipboardEmpty();
        return true;
    }
    case 3111:
    case 3113:
    case 3114:
    case 3115:
    case 3122:
    case 3200:
    case 3201:
        outEnabled = HasMIDI();
        return true;
    case 2290:
    case 2291:
    case 2292:
    case 2293:
    case 2294:
    case 2295:
    case 3011:
    case 3013:
    case 3014:
    case 3015:
    case 3021:
    case 3022:
    case 3023:
    case 3024:
    case 3025:
    case 3026:
    case kCmdUndo:
    case kCmdRedo:
    case C("cut "):
    case C("copy"):
    case C("past"):
    case C("clea"):
    case C("sall"):
    case 2001:
    case 2002:
    case 2003:
    case 2004:
    case 2006:
    case 2033:
        outEnabled = false; // a document's: taken by the document in front
        return true;
    case 1726:
        outEnabled = false; // burning a PlayList needs the PlayList document
        return true;
    case 1735:
    case 1736:
        outEnabled = mBurner != nullptr;
        return true;
    case 1760: // the burner's dialogs come with the PlayList document
        outEnabled = mBurner != nullptr && mPlayListDoc != nullptr;
        return true;
    case 4006:
    case 4008:
    case 4016: {
        const PermanentDoc doc = inCommand == 4006 ? kBatchProcessor : inCommand == 4008 ? kPlayList : kMasterRecorder;
        const QWidget* window = GetPermanentDocWindow(doc);
        outEnabled = window != nullptr;
        if (window != nullptr)
            outText = ThreeWayText(doc, window);
        return true;
    }
    case 4015: {
        static const char* const kTexts[3] = {"Show Master Effx", "Master Effx", "Hide Master Effx"};
        const bool visible = mDocManager && mDocManager->IsAudioBusEffxWndVisible(0);
        outEnabled = true;
        outText = MenuText(kTexts[!visible ? 0 : !mDocManager->IsAudioBusEffxWndSelected(0) ? 1 : 2]);
        return true;
    }
    case 12460:
    case 12461:
        outEnabled = HasDocumentManager();
        return true;
    case 4012:
        outEnabled = mControlWnd != nullptr;
        outText = MenuText(mControlWnd && mControlWnd->isVisible() ? "Hide Master Outputs" : "Show Master Outputs");
        return true;
    default:
        break;
    }
    if (inCommand == C("pref")) {
        outEnabled = mPrefManager != nullptr && !AreCmdsLocked();
        return true;
    }
    return CXWindowedApplication::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
}
