#pragma once
// CVelmoraApp: the program's application object. Run builds every
// single-instance service, the permanent windows and documents behind the
// splash window, enters Qt's event loop and tears everything down when the
// loop ends. It is the last stop of every command that no document takes
// (one table of command codes) and answers the menu status of those
// commands. Files arrive through OpenDocument: from the command line, from
// a second start of the program, from the open dialog and the recent
// documents menus.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "AppCommands.h"
#include "CXBeforeFirstInput.h"
#include "CXMenuBarResource.h"
#include "CXWindowedApplication.h"
#include "FSRef.h"

class CAppProjectClient;
class CAppFileCreator;
class CAppFileImporter;
class CAudioCDROMBurner;
class CAudioGeneratorManager;
class CAudioFileEditorDoc;
class CPLNewTrack;
class CPlayListDoc;
class CAudioMasterOutRecDoc;
class CBatchProcessorDoc;
class CRecentDocList;
class CVELMOPrefManager;
class CXCommandActions;
class QMainWindow;
class QMenu;
class QWidget;
class SingleInstance;

class CXSplashDLG;

class CVelmoraApp : public CXWindowedApplication {
public:
    // Splash steps run from 1 to 21; the bar's maximum is 4845.
    static constexpr std::int32_t kSplashMaximum = 4845;
    static constexpr std::int32_t kSplashStepValue = 255;
    static constexpr std::int16_t kStartAlertList = 12005;

    // What a document-manager command carries (the fields of the open
    // request that the application fills).
    struct DMRequest {
        std::string path;
        std::int32_t extra = 0; // 1-based index of recent entries and instruments
        bool show = true;
        bool raw = false;
    };

    // The window of one of the permanent documents, for the three-way
    // toggles of the window menu.
    enum PermanentDoc : int { kBatchProcessor = 0, kPlayList = 1, kMasterRecorder = 2 };

    CVelmoraApp();
    ~CVelmoraApp() override;

    static CVelmoraApp* GetVelmoraApp();
    // The file the menu bar is read from.
    static std::string MenuBarFile();

    // With files named at start (called before StartUp), the parts of
    // start-up that their windows do not need (the plug-in lists and menus,
    // the master effects window, the master-output recorder, the PlayList,
    // the batch processor, the CD burner, the recent-documents menus) are
    // made, and the main window shown, in the event loop's turn after those
    // windows are painted.
    void SetFilesNamedAtStart(bool inNamed);
    // Makes what start-up left for later; nothing once it is made. Every
    // command but the timer's tick, every menu status, a quit and the files
    // a later start hands over run it first.
    void FinishStartUp();
    // PreInitialize and InitApplication; true when the event loop may run.
    bool StartUp();
    // StartUp, then the event loop; the exit code (non-zero when start-up
    // failed).
    int Run() override;

    OSStatus PreInitialize();
    OSStatus InitApplication();
    // A system older than the program needs (running-system code 1 to 3)
    // is told with alert 12005/6 and answers 2413; an unknown one passes.
    OSStatus CheckSystemVersion();
    // Tears down what start-up made, in reverse; safe to call twice.
    void Uninitialize();

    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override;
    bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;

    // Sends a project to the project manager, a PlayList to the PlayList
    // document, and anything else to the document manager as an audio file.
    OSStatus OpenDocument(const std::string& inPath) override;
    // Paths handed over by a later start of the program; none: DoReopenApp.
    void OpenDocuments(const std::vector<std::string>& inPaths);
    // The files named at start, after StartUp, one after the other until a
    // quit is asked for; the PlayList window waits for them.
    void OpenStartDocuments(const std::vector<std::string>& inPaths);
    // Brings the audio control window to the front.
    OSStatus DoReopenApp();

    OSStatus DoAttemptQuit(OSType inSaveOption) override;
    OSStatus DoPreferences() override;
    // The About window with the program's name and version.
    OSStatus DoShowAboutBox() override;
    OSStatus DoSavePreferences();

    // Becomes the one running program for this user and home folder:
    // false when another program listens already.
    bool ListenForOtherStarts();

    CVELMOPrefManager* GetPrefManager() const { return mPrefManager.get(); }
    CRecentDocList& GetRecentDocList() const { return *mRecent; }
    QMainWindow* GetAudioControlWnd() const { return mControlWnd.get(); }
    CXCommandActions* GetCommandActions() const { return mActions.get(); }
    CAudioCDROMBurner* GetBurner() const { return mBurner; }
    CAudioGeneratorManager* GetDocumentManager() const { return mDocManager.get(); }
    // The PlayList document (made at start-up; null when it could not be).
    CPlayListDoc* GetPlayListDoc() const { return mPlayListDoc; }
    // The batch processor document (made at start-up; null when it could not be).
    CBatchProcessorDoc* GetBatchProcessorDoc() const { return mBatchDoc; }
    CAudioMasterOutRecDoc* GetMasterOutRecDoc() const { return mMasterRecDoc; }

    // ---- Adding to the PlayList ----------------------------------------------------
    // Commands: the add-files dialog (two menu items), a track an editor
    // document hands over (CPLNewTrackPrms*), a prepared track request
    // (CPLNewTrack*) and the import of a DDP folder (std::string*).
    static constexpr std::int32_t kCmdAddFilesToPlayList = 1705;
    static constexpr std::int32_t kCmdAddFilesToPlayListToo = 1723;
    static constexpr std::int32_t kCmdAddPlayListTrack = 1706;
    static constexpr std::int32_t kCmdAddTrackByRequest = 1713;
    static constexpr std::int32_t kCmdImportDDPIntoPlayList = 17384;
    // The parameter of AppCmd::kOpenPlayListFile: the file, and the open's
    // status back.
    struct PlayListFileRequest {
        FSRef file;
        OSStatus status = 0;
    };
    // The project menu: save, save as, save a copy, revert, new project.
    static constexpr std::int32_t kCmdSaveProject = 1233;
    static constexpr std::int32_t kCmdSaveProjectAs = 1234;
    static constexpr std::int32_t kCmdSaveProjectCopy = 1235;
    static constexpr std::int32_t kCmdRevertProject = 1236;
    static constexpr std::int32_t kCmdNewProject = 1237;
    // The multi-file dialog: every file chosen is added through its region list.
    OSStatus DoAddAudioFilesToPlayList(std::uint8_t inFirst, std::uint8_t inShow);
    OSStatus DoAddAudioFilesToPlayList(const std::string& inURL, std::uint8_t inShow);
    // Opens the file in an editor document (shown with inShow; a file open
    // already counts as success) and has it add its region list or the
    // whole file; 0 without a PlayList document.
    OSStatus DoAddAudioFileToPlayListByFSRef(const FSRef& inFile, std::uint8_t inRegionList, std::uint8_t inShow);
    // The same for a prepared request, which the editor document adds as it is.
    OSStatus DoAddAudioFileToPlayListByFSRef(CPLNewTrack* inTrack, std::uint8_t inShow);
    // 'asrt' for a path that is no folder; the PlayList document imports it.
    OSStatus DoImportDDPIntoPlayList(const std::string& inURL);
    // New audio files and raw sample data described by the user.
    CAppFileCreator& GetFileCreator() const { return *mFileCreator; }
    // Files of formats the program does not read itself, converted to AIFF.
    CAppFileImporter& GetFileImporter() const { return *mFileImporter; }
    // The import command (any file, asked for) and the import of a given
    // file (FSRef*) that the drops post after the user agreed to convert it.
    static constexpr std::int32_t kCmdImportByConversion = AppCmd::kImportOther;
    static constexpr std::int32_t kCmdImportFile = AppCmd::kImportFile;
    bool HasMIDI() const;
    // The submenu under the menu item of a command (the recent-documents and
    // plug-in parents), or null.
    QMenu* FindSubmenu(std::int32_t inParentCommand) const;
    // Rebuilds the three recent-documents submenus.
    void UpdateRecentDocMenus();

    // The Window menu's documents: each open document with a window gets a
    // command of 4022 to 4120 (kept while it lives) and its window's title.
    struct DocumentItem {
        std::int32_t command;
        std::string name;
    };
    std::vector<DocumentItem> GetWindowMenuDocuments();
    // The driver menu: the drivers of the devices present, each with its
    // command, and the other driver kinds the router has.
    std::vector<DocumentItem> GetDriverMenuItems() const;

    // Raises the soft limit of open files to min(32768, hard): true when set.
    static bool RaiseOpenFileLimit();

protected:
    // The running-system code (see CMacOSUtilities::GetRunningSystem).
    virtual std::int16_t GetRunningSystem() const;
    // The start-up factories; a subclass may replace them (a failing one
    // shows what the program does without that part).
    virtual OSStatus CreatePreferencesManager();
    virtual OSStatus StartMIDI();
    virtual OSStatus CreateDocumentManager();
    virtual OSStatus CreateAudioControlWnd();
    // The master outputs and the documents drawer in the main window, once.
    void FillAudioControlWnd();
    // The splash made and shown with the program's name and version; null
    // when it cannot be made.
    CXSplashDLG* ShowSplash();
    virtual OSStatus CreateAudioCDROMBurner();
    // The PlayList document on the master mix; a failure leaves it absent.
    virtual OSStatus CreatePlayListDocument();
    // Opens the PlayList's window in the event loop's turn after the
    // start-up (a start-up step that lets the splash paint comes too early:
    // it waits for the next turn).
    void OpenPlayListWindowAfterStartUp();
    // Runs inCall in the first event loop turn after start-up and the files
    // named at start (never when start-up failed or the main window is gone).
    void AfterStartUp(std::function<void()> inCall);
    // The end of StartUp and of the files named at start: the calls that
    // waited for it are posted.
    void EndStarting();
    // Start-up from the plug-in lists on (see SetFilesNamedAtStart).
    void MakeRestOfStartUp();
    // The batch processor document; a failure leaves it absent.
    virtual OSStatus CreateBatchProcessor();
    // The master-output recorder document with inSlots effect slots; -10245
    // without a master mix; a failure leaves it absent.
    virtual OSStatus CreateAudioMasterRecOut(std::uint32_t inSlots);
    // The LV2 and VST plug-in managers with their scans, then the plug-in menus.
    virtual OSStatus StartPlugIns();
    virtual void DisposeDocumentManager();

    // Carries out a document-manager command; the base opens audio files
    // through the document manager when there is one.
    virtual OSStatus SendToDocumentManager(std::int32_t inCode, const DMRequest& inRequest);
    virtual QWidget* GetPermanentDocWindow(PermanentDoc inDoc) const;
    virtual bool HasDocumentManager() const { return mDocManagerMade; }

    // One splash step: entry inStep of list 6160, bar (inStep - 1) * 255.
    static void SplashStep(std::int16_t inStep);

private:
    // The PlayList's and the project's commands; false for a code that is
    // not one.
    bool ObeyPlayListCommand(std::int32_t inCommand, void* ioParam);
    // Regions read from a PlayList file or a project open their files as
    // hidden editor documents, like regions added by hand.
    static void InstallPlayListTrackOpener();
    // The PlayList menu's commands, answered by the PlayList document
    // whichever window is in front; false for another command.
    bool AskForPlayListCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText);
    bool ObeyProjectCommand(std::int32_t inCommand);
    bool AskForProjectCommandStatus(std::int32_t inCommand, bool& outEnabled);
    // The file's editor document (opened or found) for an addition.
    CAudioFileEditorDoc* OpenForPlayList(const FSRef& inFile, std::uint8_t inShow, OSStatus* outStatus);
    // The menu bar from the "MainMenu" resource.
    // The bar's titles; its items too unless files were named at start
    // (FillMenus makes them with the rest of the start-up then).
    void BuildMenus();
    void FillMenus();
    // The parts of the command table: documents and files, windows, settings.
    bool ObeyDocumentCommand(std::int32_t inCommand, void* ioParam, DMRequest& ioRequest);
    bool ObeyWindowCommand(std::int32_t inCommand, void* ioParam);
    bool ObeySettingsCommand(std::int32_t inCommand);
    bool AskForSettingsStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark);
    // Close All: every document (each modified one asked), then the master
    // effects window, the documents drawer and the master-output recorder's
    // window hidden.
    OSStatus DoCloseAll();
    // A live input, an input recorder or a master-output recorder (one of
    // the document manager's commands), shown.
    OSStatus OpenGeneratorDocument(std::int32_t inManagerCommand);
    // The recent project or PlayList at the 1-based position; 2404 when its
    // file is gone (reported to the debug report only).
    OSStatus OpenRecentDocument(int inKind, std::int32_t inPosition);
    // Burns the PlayList through its own burn path; one audio file, chosen
    // in the open dialog, as a disc of one track. Without a drive each says
    // so first.
    OSStatus DoBurnAudioCDByPlayList();
    OSStatus DoBurnAudioCDByFile();
    // The master effects rendered into the editor document in front.
    OSStatus DoRenderMasterEffxIntoFile();
    bool CanRenderMasterEffxIntoFile() const;
    static std::string MenuText(const char* inKey);
    // A menu's or item's text as the menus show it.
    static std::string MenuTitleText(const std::string& inKey);
    // The project manager, with the application as its first client.
    void StartProject();
    void ThreeWayToggle(PermanentDoc inDoc);
    static std::string ThreeWayText(PermanentDoc inDoc, const QWidget* inWindow);

    std::unique_ptr<CVELMOPrefManager> mPrefManager;
    std::unique_ptr<CRecentDocList> mRecent;
    std::unique_ptr<CAppFileCreator> mFileCreator;
    std::unique_ptr<CAppFileImporter> mFileImporter;
    std::unique_ptr<CAudioGeneratorManager> mDocManager;
    std::unique_ptr<CXCommandActions> mActions;
    std::unique_ptr<QMainWindow> mControlWnd;
    std::unique_ptr<SingleInstance> mSingleInstance;
    CAudioCDROMBurner* mBurner = nullptr; // one reference
    CPlayListDoc* mPlayListDoc = nullptr;  // deleted at tear-down
    CBatchProcessorDoc* mBatchDoc = nullptr; // deleted at tear-down
    CAudioMasterOutRecDoc* mMasterRecDoc = nullptr; // deleted at tear-down
    std::unique_ptr<CAppProjectClient> mProjectClient;
    bool mDocManagerMade = false;
    bool mStarted = false;
    bool mStarting = false; // inside StartUp or the files named at start
    std::vector<std::function<void()>> mAfterStartUp; // waiting for the end of mStarting
    std::vector<std::string> mHandedOverAtStart;      // by later starts, while this one starts
    bool mTornDown = false;
    bool mDeferRest = false;  // files named at start
    bool mRestPending = false; // made by FinishStartUp
    bool mControlWndFilled = false;
    std::vector<CXMenuBarResource::Menu> mMenus;
    bool mMenusFilled = false;
    std::unique_ptr<CXBeforeFirstInput> mMenusBeforeInput;
    std::uint32_t mProjectClientsAtStart = 0; // project clients when the rest was left for later
    QPointer<QWidget> mStartFront; // the last window of the files named at start
};
