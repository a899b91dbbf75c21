#include "CVelmoraApp.h"

#include "CAppProjectClient.h"
#include "CAudioMasterOutRecDoc.h"
#include "BatchNewItemPrms.h"
#include "CBatchProcessorAppLink.h"
#include "CBatchProcessorDoc.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CVelmoraProject.h"
#include "NavDLGModalOnlySetter.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "AppSetupCommands.h"
#include "CAppError.h"
#include "CAppFileCreator.h"
#include "CAppFileImporter.h"
#include "CAudioCDROMBurner.h"
#include "CAESendsMgrClipboard.h"
#include "CAUPlugInManager.h"
#include "CAudioDriverRouter.h"
#include "CAudioFileClipboard.h"
#include "BuiltInEffectsInSlots.h"
#include "CAudioFileFactory.h"
#include "CAudioSample.h"
#include "CAudioSendsMgr.h"
#include "CLV2World.h"
#include "CLibburnBurnerDevice.h"
#include "CVSTPlugInSlotManager.h"
#include "CProgressBarUser.h"
#include "CVSTPlugInManager.h"
#include "CXProgressDLG.h"
#include "QtProgressWindow.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CCoreMIDIClient.h"
#include "CFontConfigWarmUp.h"
#include "CLevelDisplayerSetter.h"
#include "CMacOSUtilities.h"
#include "CMIDIInOutPortSysExMngr.h"
#include "CRecentDocList.h"
#include "CResourceUtilities.h"
#include "CTempFileNames.h"
#include "CTimeDisplayerSetter.h"
#include "CVELMOPrefManager.h"
#include "CXAudioEffectDLG.h"
#include "CWindowPlacement.h"
#include "CXAboutDLG.h"
#include "CSamplerNetworkMngr.h"
#include "CXCommandActions.h"
#include "CXDocWindow.h"
#include "CXSplashDLG.h"
#include "CXWaveformGUI.h"
#include "DeveloperLog.h"
#include "FileKind.h"
#include "FileStatus.h"
#include "FileSystem.h"
#include "LException.h"
#include "LString.h"
#include "PlugInMenus.h"
#include "SingleInstance.h"
#include "StartupTrace.h"
#include "StatusCodes.h"
#include "UserFolders.h"
#include "CXBpmDLG.h"
#include "CXAudioEffectControlGUI.h"
#include "CXEffxMIDIPrmsDLG.h"
#include "CXEfxRTTimeStretcherGUI.h"

std::string CVelmoraApp::MenuText(const char* inKey)
{
    return CResourceUtilities::GetStringByID("menu", inKey).GetUTF8();
}

namespace {

// The temporary files that runs killed before their end left behind, in the
// program's temporary folder and in the one the preferences name.
void RemoveLeftoverTemporaries()
{
    std::string own;
    if (UserFolders::FindFolder(UserFolders::kTemporaryFolderType, false, own) == kStatusNoErr)
        CTempFileNames::RemoveLeftovers(own, true);
    FSRef chosen;
    if (CAudioFileFactory::GetTempFolderFSRef(&chosen) == kStatusNoErr && !chosen.IsEmpty() && chosen.path != own)
        CTempFileNames::RemoveLeftovers(chosen.path, false);
}

// Tells the user that a file is there but cannot be read, and why.
void ReportUnreadableFile(const std::string& inPath, OSStatus inStatus)
{
    const char* reason = inStatus == FileStatus::kNotAFile       ? "it is not a file (a folder, a pipe or a device)"
                         : inStatus == FileStatus::kPermissionErr ? "you have no permission to read it"
                                                                   : "it cannot be opened for reading";
    const std::string text = "\u201C" + FileSystem::GetName(inPath) + "\u201D cannot be read: " + reason + ".";
    DoError(LStr255(std::string_view(text)), inStatus, 0);
}

// The first of the program's own folders that is missing and could not be
// made, or that the user may not write into; empty when each is usable.
std::string UnusableProgramFolder()
{
    const std::string data = UserFolders::GetDataRoot();
    const std::string own = FileSystem::Join(data, UserFolders::kApplicationName);
    for (const std::string& folder :
         {data, own, FileSystem::Join(own, UserFolders::kTemporaryFilesFolderName),
          FileSystem::Join(own, UserFolders::kOverviewFilesFolderName),
          FileSystem::Join(own, UserFolders::kSupportFilesFolderName)}) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error) || ::access(folder.c_str(), W_OK | X_OK) != 0)
            return folder;
    }
    return std::string();
}

// Tells the user why the program ends at once: it has no folder of its own
// to keep its temporary, overview and support files in.
void ReportUnusableProgramFolder(OSStatus inStatus)
{
    const std::string folder = UnusableProgramFolder();
    const char* reason = inStatus == FileStatus::kWriteProtected   ? "its disk is read-only"
                         : inStatus == FileStatus::kPermissionErr  ? "you have no permission to write there"
                         : inStatus == FileStatus::kDuplicateFile  ? "a file of that name is in the way"
                         : inStatus == FileStatus::kDirNotFound    ? "a file is in the way of the folders above it"
                         : inStatus == FileStatus::kDiskFull       ? "its disk is full"
                                                                    : "it cannot be made or written";
    std::string text = "Velmora cannot start: ";
    text += folder.empty() ? std::string("one of its folders cannot be made or written")
                           : "its folder \u201C" + folder + "\u201D cannot be made or written";
    text += std::string(" (") + reason + "). Make it a folder you can write into, then start Velmora again.";
    CAppError::DoErrorText(text, inStatus);
}

} // namespace

CVelmoraApp::CVelmoraApp()
    : mRecent(std::make_unique<CRecentDocList>()), mFileCreator(std::make_unique<CAppFileCreator>()),
      mFileImporter(std::make_unique<CAppFileImporter>())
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
    mStarting = true;
    const bool initialised = PreInitialize() == kStatusNoErr && InitApplication() == kStatusNoErr;
    EndStarting();
    if (!initialised) {
        DoErrorDebug("App Initialization failed.", kStatusGeneralFailure);
        return false;
    }
    mStarted = true;
    if (!mHandedOverAtStart.empty()) {
        std::vector<std::string> paths;
        paths.swap(mHandedOverAtStart);
        AfterStartUp([this, paths = std::move(paths)] { OpenDocuments(paths); });
    }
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
    // Setting up the folders may ask for another folder or tell why none
    // can be used: the alert windows come first.
    InstallAlertPresenter();
    const OSStatus status = CAudioFileFactory::InitializeFolderFSSpecFromApp();
    if (status != kStatusNoErr) {
        DoErrorDebug("CVelmoraApp::PreInitialize failed", status);
        // A start that ends must say why; the user who cancelled the choice
        // of another folder knows.
        if (status != kStatusUserCanceled)
            ReportUnusableProgramFolder(status);
    }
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
        // The splash's texts are the first the program measures. With files
        // named at start there is none: their windows come first and would
        // cover it at once, and the steps up to the first window, which
        // draw no text, run while fontconfig is still being read.
        if (!mDeferRest) {
            CFontConfigWarmUp::Wait();
            LException::ThrowIfNil(ShowSplash());
            StartupTrace::Mark("splash shown");
        }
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
        InstallPlayListTrackOpener();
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
        StartupTrace::Mark("preferences read");
        LException::ThrowIfError(CAudioFileFactory::VerifyRdWrPrivilegesAccessToFolders());
        RemoveLeftoverTemporaries();
        StartupTrace::Mark("leftover temporaries removed");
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
        StartupTrace::Mark("document manager and audio driver ready");
        SplashStep(11);
        LException::ThrowIfError(CAudioFileFactory::CreateAudioFileFactoryStaticInstance());
        SplashStep(12);
        LException::ThrowIfError(CAudioFileClipboard::CreateAudioFileClipStaticInstance());
        SplashStep(13);
        // The first windows, when no splash came before them.
        CFontConfigWarmUp::Wait();
        // Its window is made when an operation first shows progress.
        CProgressBarUser::AssignProgressBarImpMaker(
            [] { return new CXProgressDLG(std::make_unique<QtProgressWindow>()); });
        SplashStep(14);
        CreateAudioControlWnd();
        StartupTrace::Mark("main window built");
        mRecent->Init([] {
            FSRef folder;
            return CAudioFileFactory::GetSuppFolderFSRef(&folder) == kStatusNoErr ? folder.path : std::string();
        }());
        if (mDeferRest && mControlWnd) {
            // The files named at start get their windows painted first; the
            // main window comes with the rest.
            mRestPending = true;
            if (const CProjectManager* project = CProjectManager::GetProjectManager())
                mProjectClientsAtStart = project->GetProjectClients().GetCount();
            AfterStartUp([this] { FinishStartUp(); });
        } else {
            MakeRestOfStartUp();
            if (mControlWnd)
                mControlWnd->show();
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

void CVelmoraApp::SetFilesNamedAtStart(bool inNamed) { mDeferRest = inNamed; }

void CVelmoraApp::FinishStartUp()
{
    if (!mRestPending)
        return;
    mRestPending = false;
    // A project saves its clients in the order they joined: the documents
    // opened since start-up join again behind the ones made now, as after a
    // start-up that made everything at once.
    std::vector<CProjectClient*> joined;
    CProjectManager* project = CProjectManager::GetProjectManager();
    if (project != nullptr)
        for (ArrayIndex index = mProjectClientsAtStart + 1; index <= project->GetProjectClients().GetCount(); ++index)
            joined.push_back(project->GetProjectClients()[index]);
    // Each part reports its own failure and the program goes on without it,
    // as at start-up.
    try {
        MakeRestOfStartUp();
        if (mControlWnd)
            mControlWnd->show();
    } catch (const LException& inException) {
        if (!CAppError::DoErrorByCode(inException.GetErrorCode(), 0))
            DoErrorDebug("The rest of start-up failed", inException.GetErrorCode());
    } catch (const std::exception&) {
        CAppError::DoErrorByCode(kStatusMemFull, 0);
    }
    if (project == CProjectManager::GetProjectManager() && project != nullptr)
        for (CProjectClient* client : joined)
            if (project->GetProjectClients().ContainsItem(client))
                client->AddToProjectManager(project);
    StartupTrace::Mark("rest of start-up made");
}

void CVelmoraApp::MakeRestOfStartUp()
{
    FillMenus();
    FillAudioControlWnd();
    StartPlugIns();
    StartupTrace::Mark("plug-ins listed");
    SplashStep(15);
    if (const OSStatus status = mDocManager->CreateAudioBusEffxWndOnFirstUse(0); status != kStatusNoErr)
        CAppError::DoErrorByID(kStartAlertList, 2, status, 0);
    CreateAudioMasterRecOut(0);
    StartupTrace::Mark("master recorder made");
    CreatePlayListDocument();
    StartupTrace::Mark("PlayList made");
    CreateBatchProcessor();
    StartupTrace::Mark("batch processor made");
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
    UpdateRecentDocMenus();
    StartupTrace::Mark("burner and recent files ready");
}

void CVelmoraApp::AfterStartUp(std::function<void()> inCall)
{
    if (!mControlWnd)
        return;
    // Still starting (a step that lets the splash paint runs the loop, and so
    // does the open of a file named at start): the call waits for the end.
    if (mStarting) {
        mAfterStartUp.push_back(std::move(inCall));
        return;
    }
    QTimer::singleShot(0, mControlWnd.get(), [this, call = std::move(inCall)]() mutable {
        if (mStarting)
            mAfterStartUp.push_back(std::move(call));
        else if (mStarted)
            call();
    });
}

void CVelmoraApp::EndStarting()
{
    mStarting = false;
    std::vector<std::function<void()>> waiting;
    waiting.swap(mAfterStartUp);
    for (std::function<void()>& call : waiting)
        AfterStartUp(std::move(call));
}

void CVelmoraApp::Uninitialize()
{
    if (mTornDown)
        return;
    mTornDown = true;
    CPlayList::InstallAddTrackHandler(nullptr);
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
    // What is still open goes with the program, before the project manager
    // and the mix it uses: the master output recorders opened from the menu
    // (closing one only hides it), and what a tear-down without a quit left.
    // A recorder's take in progress is finished on disk as it goes.
    const std::vector<CAudioGeneratorDoc*> left = CAudioGeneratorDoc::GetAudioGeneratorDocList();
    for (CAudioGeneratorDoc* document : left)
        if (!document->IsClosed())
            delete document;
    if (mProjectClient)
        mProjectClient->RemoveFromProjectManager();
    mProjectClient.reset();
    CProjectManager::DisposeProjectManagerStaticInstance();
    if (mBurner != nullptr)
        mBurner->Release(this);
    mBurner = nullptr;
    CXDocWindow::SetMenuBarMaker({});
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
        mDocManager->SetUserOpenHook([this](const std::string& inPath) {
            if (mRecent->Insert(inPath, CRecentDocList::kAudioFiles) == kStatusNoErr)
                UpdateRecentDocMenus();
        });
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

CXSplashDLG* CVelmoraApp::ShowSplash()
{
    if (CXSplashDLG::CreateSplashDLGStaticInstance() != kStatusNoErr)
        return nullptr;
    CXSplashDLG* splash = CXSplashDLG::GetSplashDLG();
    if (splash == nullptr)
        return nullptr;
    splash->SetBuildIDText(std::string(UserFolders::kApplicationName) + GetAppVersionText());
    splash->SetProgressBarMaxValue(kSplashMaximum);
    splash->show();
    return splash;
}

OSStatus CVelmoraApp::StartPlugIns()
{
    // Describing plug-ins can take a while: the splash names each one with
    // the count and stays drawn. After the start's splash has gone (the
    // files named at start are painted first) it comes back for a scan.
    bool splashMade = false;
    const auto showScan = [this, &splashMade](const char* inKind) {
        return [this, &splashMade, inKind](const std::string& inName, std::size_t inDone, std::size_t inTotal) {
            CXSplashDLG* splash = CXSplashDLG::GetSplashDLG();
            if (splash == nullptr && (splash = ShowSplash()) != nullptr)
                splashMade = true;
            if (splash != nullptr)
                splash->ShowPlugInScan(inKind, inName, inDone, inTotal);
        };
    };
    struct DisposeMade {
        const bool& made;
        ~DisposeMade()
        {
            if (made)
                CXSplashDLG::DisposeSplashDLGStaticInstance();
        }
    } const disposeMade{splashMade};
    // A kind whose manager cannot start shows "None" in its menus.
    if (CAUPlugInManager::CreateAUPlugInManagerStaticInstance() == kStatusNoErr)
        if (CAUPlugInManager* lv2 = CAUPlugInManager::GetAUPlugInManager()) {
            CLV2World::SetScanProgress(showScan("LV2"));
            lv2->Initialize();
            CLV2World::SetScanProgress({});
        }
    if (CVSTPlugInManager::CreateVSTPlugInManagerStaticInstance() == kStatusNoErr)
        if (CVSTPlugInManager* vst = CVSTPlugInManager::GetVSTPlugInManager()) {
            CVSTPlugInManager::SetScanProgress(showScan("VST"));
            vst->Initialize();
            CVSTPlugInManager::SetScanProgress({});
        }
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

void CVelmoraApp::FillAudioControlWnd()
{
    if (!mControlWnd || mControlWndFilled)
        return;
    mControlWndFilled = true;
    AppSetupCommands::AddAudioControlWnd(*mControlWnd, mDocManager.get());
    AppSetupCommands::AddDocumentsDrawer(*mControlWnd, mDocManager.get());
}

OSStatus CVelmoraApp::CreateAudioControlWnd()
{
    try {
        mControlWnd = std::make_unique<QMainWindow>();
        mControlWnd->setWindowTitle(QStringLiteral("Velmora"));
        mControlWnd->resize(640, 120);
        BuildMenus();
        // With files named at start, the master outputs come with the rest
        // of the start-up, after the files' windows are painted.
        if (mDeferRest)
            AppSetupCommands::ReserveAudioControlWnd(*mControlWnd);
        else
            FillAudioControlWnd();
        CWindowPlacement::WidenForMenuBar(mControlWnd.get(), *mControlWnd->menuBar());
        // It stands at the top of the screen; new windows open below it.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            mControlWnd->move(screen->availableGeometry().topLeft());
        CWindowPlacement::SetMainWindow(mControlWnd.get());
    } catch (const std::bad_alloc&) {
        mControlWnd.reset();
        CAppError::DoErrorByID(kStartAlertList, 2, kStatusMemFull, 0);
        return kStatusMemFull;
    }
    return kStatusNoErr;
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
    // A later start may hand its files over while this one still makes its
    // documents manager (the splash lets the event loop run): they open once
    // the start is over. A later start without files has nothing to wait
    // for: the main window comes with the start.
    if (!mStarted) {
        mHandedOverAtStart.insert(mHandedOverAtStart.end(), inPaths.begin(), inPaths.end());
        return;
    }
    FinishStartUp();
    if (inPaths.empty()) {
        DoReopenApp();
        return;
    }
    for (const std::string& path : inPaths)
        OpenDocument(path);
}

void CVelmoraApp::OpenStartDocuments(const std::vector<std::string>& inPaths)
{
    mStarting = true;
    const std::vector<CAudioGeneratorDoc*> before = CAudioGeneratorDoc::GetAudioGeneratorDocList();
    for (const std::string& path : inPaths) {
        if (IsQuitRequested() || GetState() != kRunning)
            break;
        OpenDocument(path);
    }
    // The windows shown later (the main window, the PlayList) must not come
    // in front of the files the user asked for.
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (std::find(before.begin(), before.end(), document) == before.end())
            if (auto* window = dynamic_cast<QWidget*>(document->GetDocWindow());
                window != nullptr && window->isVisible())
                mStartFront = window;
    // The windows of the files opened get their first paint in the event
    // loop's first turn, before the PlayList window is built.
    if (inPaths.empty() || !mControlWnd)
        EndStarting();
    else
        QTimer::singleShot(0, mControlWnd.get(), [this] { EndStarting(); });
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
    OSStatus readStatus = kStatusNoErr;
    switch (SniffFileKind(inPath, &readStatus)) {
    case FileKind::kMissing:
        CAudioFileFactory::PostFileErrorMessage(kStatusFileNotFound, inPath);
        return kStatusFileNotFound;
    case FileKind::kUnreadable:
        ReportUnreadableFile(inPath, readStatus);
        return readStatus;
    case FileKind::kProject: {
        FinishStartUp();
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
        FinishStartUp();
        // The PlayList document puts the file in the recent PlayLists once read.
        PlayListFileRequest request{FSRef{inPath}};
        ObeyCommand(AppCmd::kOpenPlayListFile, &request);
        return request.status;
    }
    case FileKind::kAudio:
        break;
    }
    const FSRef file{inPath};
    if (!HasAudioFileHeader(inPath) && !CAudioFileFactory::IsAudioFileFormatSupported(&file)) {
        if (!HasDocumentManager())
            return kStatusNoErr;
        // A format the program does not read itself is converted, once the
        // user agrees; a file of no kind the program knows is offered as raw
        // sample data.
        if (CAudioFileFactory::IsAudioFileFormatSupportedByImport(&file))
            return CAppFileImporter::AskToConvert() ? mFileImporter->DoImportByQuickTime(inPath) : kStatusNoErr;
        return mFileCreator->AskRawFormatAndOpen(inPath, 1);
    }
    StartupTrace::Mark("open: file kind known");
    const OSStatus status = SendToDocumentManager(kAGMgrCmdOpenAudioFileEditor, request);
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
        params.show = inRequest.show;
        return mDocManager->DoCommand(kAGMgrCmdOpenAudioFileEditor, &params);
    }
    case kAGMgrCmdOpenRecentProject:
    case kAGMgrCmdOpenRecentPlayList:
        return OpenRecentDocument(inCode == kAGMgrCmdOpenRecentProject ? CRecentDocList::kProjects
                                                                        : CRecentDocList::kPlayLists,
                                  inRequest.extra);
    case kAGMgrCmdOpenRecentAudioFile: {
        const std::string path = mRecent->Get(CRecentDocList::kAudioFiles, static_cast<std::size_t>(inRequest.extra));
        if (path.empty())
            return kStatusBadArgument;
        // An entry that is no longer a file (a folder, a pipe, a link to
        // one) is told as a file named on the command line is, by the name
        // the menu shows, and never read; so is one gone since the menu
        // was shown (a link left dangling).
        OSStatus readStatus = kStatusNoErr;
        switch (SniffFileKind(path, &readStatus)) {
        case FileKind::kUnreadable:
            ReportUnreadableFile(path, readStatus);
            return readStatus;
        case FileKind::kMissing:
            CAudioFileFactory::PostFileErrorMessage(kStatusFileNotFound, path);
            UpdateRecentDocMenus();
            return kStatusFileNotFound;
        default:
            break;
        }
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
    case kAGMgrCmdOpenLiveInput:
    case kAGMgrCmdOpenInputRecorder:
    case kAGMgrCmdOpenMasterOutRecorder: {
        CAudioGeneratorDoc* document = nullptr;
        const OSStatus status = mDocManager->DoCommand(inCode, &document);
        if (status == kStatusNoErr && document != nullptr && inRequest.show)
            document->MakeCurrent();
        return status;
    }
    case kAGMgrCmdLoadChosenProject: {
        CProjectManager* project = CProjectManager::GetProjectManager();
        if (project == nullptr)
            return kStatusNoErr;
        project->DoCommand(CProjectManager::kCmdLoadChosen, nullptr);
        FSRef file;
        if (project->GetProjectSpecifier(&file) == kStatusNoErr && !file.path.empty()) {
            mRecent->Insert(file.path, CRecentDocList::kProjects);
            UpdateRecentDocMenus();
        }
        return kStatusNoErr;
    }
    default:
        return mDocManager->DoCommand(inCode, nullptr);
    }
}

OSStatus CVelmoraApp::OpenRecentDocument(int inKind, std::int32_t inPosition)
{
    const std::string path = mRecent->Get(inKind, static_cast<std::size_t>(inPosition));
    if (path.empty())
        return kStatusNoErr;
    // An entry gone since the menu was shown is told by its name, as one of
    // the audio files is, and leaves the list.
    OSStatus readStatus = kStatusNoErr;
    if (SniffFileKind(path, &readStatus) == FileKind::kMissing) {
        constexpr OSStatus kStatusRecentFileMissing = 2404;
        DoErrorDebug("CAudioGeneratorManager::DoOpenRecentDoc FAILED.", kStatusRecentFileMissing);
        CAudioFileFactory::PostFileErrorMessage(kStatusFileNotFound, path);
        UpdateRecentDocMenus();
        return kStatusRecentFileMissing;
    }
    const OSStatus status = OpenDocument(path);
    if (status != kStatusNoErr && status != kStatusUserCanceled)
        DoErrorDebug("CAudioGeneratorManager::DoOpenRecentDoc FAILED.", status);
    return status;
}

OSStatus CVelmoraApp::DoAttemptQuit(OSType)
{
    FinishStartUp();
    NavDLGModalOnlySetter modalOnly;
    if (CDocument::DoExistDocumentWithCmdsLocked())
        return kStatusAssertion;
    // Every question first: a Cancel anywhere refuses the quit with every
    // document and the PlayList kept. A document answered with Save is saved
    // at once; a save that fails (and said why) refuses the quit as well, so
    // the changes it could not write are still there.
    if (mPlayListDoc != nullptr && mPlayListDoc->IsModified() && mPlayListDoc->GetRegionsCount() > 0)
        if (mPlayListDoc->AskSaveChanges(true, false) != kStatusNoErr)
            return kStatusAssertion;
    const std::vector<CAudioGeneratorDoc*> documents = CAudioGeneratorDoc::GetAudioGeneratorDocList();
    for (CAudioGeneratorDoc* document : documents)
        if (!document->IsPermanent() && !document->IsClosed() && document->IsModified())
            if (document->AskSaveChanges(true, false) != kStatusNoErr)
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
    OpenPlayListWindowAfterStartUp();
    return kStatusNoErr;
}

void CVelmoraApp::OpenPlayListWindowAfterStartUp()
{
    AfterStartUp([this] {
        StartupTrace::Mark("PlayList window opening");
        if (mPlayListDoc != nullptr)
            mPlayListDoc->OpenWindow();
        if (mStartFront && mStartFront->isVisible()) {
            mStartFront->raise();
            mStartFront->activateWindow();
        }
        mStartFront.clear();
        StartupTrace::Mark("PlayList window open");
    });
}

OSStatus CVelmoraApp::CreateBatchProcessor()
{
    if (!mDocManager || mBatchDoc != nullptr)
        return kStatusNoErr;
    mBatchDoc = BatchAppLink::Make([this](const std::string& inPath) {
        // The batch holds its files in editor documents that stay hidden
        // until the user asks to see an item's waveform.
        DMRequest request;
        request.path = inPath;
        request.show = false;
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
        // Hidden while minimised, it comes back on the screen all the same.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
    } else if (window->isMinimized() || !window->isActiveWindow()) {
        // A minimised window is brought back, never hidden: some platforms
        // still call it active.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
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
    const int state = inWindow == nullptr || !inWindow->isVisible() ? 0
                      : inWindow->isMinimized() || !inWindow->isActiveWindow() ? 1
                                                                                 : 2;
    return MenuText(kTexts[inDoc][state]);
}

OSStatus CVelmoraApp::DoPreferences()
{
    return mPrefManager ? mPrefManager->ExecuteDialog() : kStatusNoErr;
}
