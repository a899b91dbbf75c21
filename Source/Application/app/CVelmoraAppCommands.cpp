// CVelmoraApp: the command table (every code the application takes) and the
// status of the same codes. A code whose target is missing is taken without
// effect, and its menu item is then disabled.

#include "CVelmoraApp.h"

#include <filesystem>

#include <QApplication>
#include <QMainWindow>

#include "AppCommands.h"
#include "AppSetupCommands.h"
#include "BatchNewItemPrms.h"
#include "CAppError.h"
#include "CXAlert.h"
#include "CAppFileCreator.h"
#include "CAppFileImporter.h"
#include "CAudioCDROMBurner.h"
#include "CAudioDriver.h"
#include "CAudioDriverManager.h"
#include "CAudioDriverRouter.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePlayer.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CAudioIOProcessor.h"
#include "CAudioInsertChain.h"
#include "CAudioManager.h"
#include "CAudioMasterOutRecDoc.h"
#include "CBatchProcessorAppLink.h"
#include "CLevelDisplayerSetter.h"
#include "CMIDIClient.h"
#include "CPlayListDoc.h"
#include "CXFileNavigationClient.h"
#include "CXNavFileUtilities.h"
#include "CRecentDocList.h"
#include "CTimeDisplayerSetter.h"
#include "CTimePoller.h"
#include "CTransportUser.h"
#include "CVELMOPrefManager.h"
#include "CXAudioGeneratorMgrWnd.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXWaveformGUI.h"
#include "MacTypes.h"
#include "StatusCodes.h"

namespace {


// Every waveform view takes the default colours again (after the editor
// preferences changed them).
void RefreshAllWaveformColors()
{
    // allWidgets lists child widgets and hidden windows as well as top-level ones, so a waveform
    // view deep inside a closed editor window is reached too; the cast skips all other widgets.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* waveform = dynamic_cast<CXWaveformGUI*>(widget))
            waveform->RefreshWaveformColors();
}

// Both ends belong to the range, so a block of codes is given by its first and last member.
bool InRange(std::int32_t inCode, std::int32_t inFirst, std::int32_t inLast)
{
    return inCode >= inFirst && inCode <= inLast;
}

// The default playback-marker mode of a menu command.
std::uint32_t PlaybackMarkerMode(std::int32_t inCommand)
{
    // ObeySettingsCommand stores this number and AskForSettingsStatus compares with it, so the
    // chosen item and the marked item agree as long as both go through here. Mode 0 has no case of
    // its own and falls to the default.
    switch (inCommand) {
    case AppCmd::kPlaybackMarkerMode1:
        return 1;
    case AppCmd::kPlaybackMarkerMode2:
        return 2;
    default:
        return 0;
    }
}

// The driver kind of the numbered driver items (the device kind on this system).
constexpr std::int32_t kNumberedDriverKind = kCoreAudioDriverID;

// The document in front for commands that go to an editor.
CAudioFileEditorDoc* FrontEditor()
{
    // Gives null both when there is no current document and when the current one is not an audio
    // file editor, so callers need a single test.
    return dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc());
}

constexpr const char* kRealTimeOnlyAlert =
    "Sorry, there is an effx which can be rendered in real time only. Use the output recorder for this";
constexpr const char* kBurnFileQuestion = "Choose the audio file to burn as an audio CD";

} // namespace

// Offers the code to one group of handlers after another; the first that answers true ends the
// search. True means that the code was taken, not that something was done, and statuses returned
// by the Do methods are dropped here.
bool CVelmoraApp::ObeyCommand(std::int32_t inCommand, void* ioParam)
{
    // The timer's tick runs from start-up on; every other command finds
    // everything made.
    if (inCommand != kCmdTimePollerTick)
        FinishStartUp();
    // A single request, empty at first, is handed to the document commands. They fill in the
    // number or the path before sending it to the document manager.
    DMRequest request;
    // The || chain stops at the first handler that takes the code, so a code known to two groups
    // goes to the earlier one and the switch below never sees it.
    if (ObeyDocumentCommand(inCommand, ioParam, request) || ObeyPlayListCommand(inCommand, ioParam) ||
        ObeyProjectCommand(inCommand) || ObeyWindowCommand(inCommand, ioParam) || ObeySettingsCommand(inCommand))
        return true;
    switch (inCommand) {
    case AppCmd::kBurnPlayList:
        DoBurnAudioCDByPlayList();
        return true;
    case AppCmd::kBurnAudioFile:
        DoBurnAudioCDByFile();
        return true;
    case AppCmd::kDiscInfo:
        if (mBurner != nullptr)
            mBurner->DoEditDiscInfo();
        return true;
    case AppCmd::kMasterEffxIntoFile:
        DoRenderMasterEffxIntoFile();
        return true;
    case AppCmd::kOMSSetup:
    case AppCmd::kOMSSetupToo:
        // Taken and ignored, which keeps the code from the base class; AskForCommandStatus
        // disables both items to match.
        return true;
    case kAppCmdAddFilesToBatch:
    case kAppCmdAddBatchItem:
    case kAppCmdAddFileToBatchAt:
        // The answer of the batch link is final: if it is false, neither the setup commands nor
        // the base class are tried.
        return BatchAppLink::Obey(mBatchDoc, inCommand, ioParam);
    default:
        // Setup codes are recognised by their own handler, not by a case here, so they come after
        // every listed code and just before the base class.
        if (AppSetupCommands::Obey(inCommand, mDocManager.get()))
            return true;
        return CXWindowedApplication::ObeyCommand(inCommand, ioParam);
    }
}

// Translates menu codes into the document manager's codes. It returns true for each code listed
// here even if a parameter or the manager is missing, and false only for codes of other groups, so
// that ObeyCommand goes on searching.
bool CVelmoraApp::ObeyDocumentCommand(std::int32_t inCommand, void* ioParam, DMRequest& ioRequest)
{
    // Answers true with or without a manager and drops the status of the send, so a case can end
    // with "return toManager(...)". Fields of ioRequest must be set before the call.
    auto toManager = [&](std::int32_t inCode) {
        if (HasDocumentManager())
            SendToDocumentManager(inCode, ioRequest);
        return true;
    };
    // One test spans three menus, which works only while their code blocks follow one another
    // without gaps, each kMenuCommands long.
    if (InRange(inCommand, AppCmd::kFirstRecentAudioFile, AppCmd::kLastRecentPlayList)) {
        static constexpr struct {
            std::int32_t first;
            std::int32_t managerCommand;
        } kRecent[] = {{AppCmd::kFirstRecentAudioFile, kAGMgrCmdOpenRecentAudioFile},
                       {AppCmd::kFirstRecentProject, kAGMgrCmdOpenRecentProject},
                       {AppCmd::kFirstRecentPlayList, kAGMgrCmdOpenRecentPlayList}};
        // The division picks the block. If kMenuCommands were 10, the code 12 after the first
        // would give 12 / 10 = 1, the projects, and extra would become 12 - 10 + 1 = 3, the third
        // project. The rows of kRecent must therefore stay in the order of the code blocks.
        const auto& kind = kRecent[(inCommand - AppCmd::kFirstRecentAudioFile) / CRecentDocList::kMenuCommands];
        // Items are numbered from 1 for the manager: the first code of a block gives 0 + 1 = 1.
        ioRequest.extra = inCommand - kind.first + 1;
        return toManager(kind.managerCommand);
    }
    if (InRange(inCommand, AppCmd::kFirstVSTInstrument, AppCmd::kLastVSTInstrument)) {
        ioRequest.extra = inCommand - AppCmd::kFirstVSTInstrument + 1;
        return toManager(kAGMgrCmdOpenVSTInstrument);
    }
    if (InRange(inCommand, AppCmd::kFirstLV2Instrument, AppCmd::kLastLV2Instrument)) {
        ioRequest.extra = inCommand - AppCmd::kFirstLV2Instrument + 1;
        return toManager(kAGMgrCmdOpenLV2Instrument);
    }
    // The offset in the menu is carried over to the manager's codes, so the item at offset 4 sends
    // kAGMgrCmdSCSIReceiveFirst + 4. Both blocks must keep the same order.
    if (InRange(inCommand, AppCmd::kFirstReceiveSCSI, AppCmd::kLastReceiveSCSI))
        return toManager(kAGMgrCmdSCSIReceiveFirst + (inCommand - AppCmd::kFirstReceiveSCSI));
    if (InRange(inCommand, AppCmd::kFirstDocumentItem, AppCmd::kLastDocumentItem)) {
        // A code to which no document belongs any more finds null and is still taken, so it cannot
        // reach another handler.
        if (CAudioGeneratorDoc* document = CAudioGeneratorDoc::FindByCommandValue(inCommand))
            document->MakeCurrent();
        return true;
    }
    switch (inCommand) {
    case AppCmd::kCloseCurrent:
        return toManager(kAGMgrCmdCloseCurrentDoc);
    case AppCmd::kHideAll:
        return toManager(kAGMgrCmdHideAll);
    case AppCmd::kOpenAudioFileRef:
        // The parameter is untyped, and the cast below trusts the code alone: whoever sends this
        // code must pass an FSRef.
        if (ioParam == nullptr)
            return true;
        ioRequest.path = static_cast<const FSRef*>(ioParam)->path;
        return toManager(kAGMgrCmdOpenAudioFileEditor);
    case AppCmd::kOpenAudioFileFlagged:
    case AppCmd::kOpenAudioFile:
        // The flagged code does nothing without a parameter, but the parameter is only tested, not
        // read; both codes then ask the user for the files.
        if (inCommand == AppCmd::kOpenAudioFileFlagged && ioParam == nullptr)
            return true;
        if (mDocManager)
            mDocManager->AskOpenAudioFiles();
        return true;
    case AppCmd::kNewAudioFile:
        mFileCreator->AskNewAudioFileByUser();
        return true;
    case AppCmd::kImportRaw:
        mFileCreator->AskImportRawAudioFile(1);
        return true;
    case AppCmd::kImportOther:
        if (HasDocumentManager())
            mFileImporter->DoImportByQuickTime();
        return true;
    case AppCmd::kImportFile:
        if (ioParam != nullptr && HasDocumentManager())
            mFileImporter->DoImportByQuickTime(static_cast<const FSRef*>(ioParam)->path);
        return true;
    // These two are already the manager's own codes, so they go on unchanged instead of being
    // translated.
    case kAGMgrCmdLRToStereo:
    case kAGMgrCmdNewFileFromClipboard:
        return toManager(inCommand);
    case AppCmd::kOpenProject:
        return toManager(kAGMgrCmdLoadChosenProject);
    case AppCmd::kCloseAll:
        DoCloseAll();
        return true;
    case AppCmd::kNewXYSynthesizer:
        return toManager(kAGMgrCmdNewXYSynthesizer);
    case AppCmd::kOpenLiveInput:
        return toManager(kAGMgrCmdOpenLiveInput);
    case AppCmd::kNewRecording:
        return toManager(kAGMgrCmdOpenInputRecorder);
    case AppCmd::kNewMasterOutRecording:
        return toManager(kAGMgrCmdOpenMasterOutRecorder);
    case AppCmd::kFindDocumentOfFile:
    case AppCmd::kFindDocumentOfFileToo: {
        if (ioParam == nullptr || !mDocManager)
            return true;
        DocumentRequest find;
        find.file = static_cast<const FSRef*>(ioParam);
        mDocManager->DoCommand(kAGMgrCmdFindDocumentOfFile, &find);
        return true;
    }
    case AppCmd::kTakeInDocument: {
        if (ioParam == nullptr || !mDocManager)
            return true;
        DocumentRequest takeIn;
        // A cast from void* adjusts nothing, so the sender must pass a pointer that was a
        // CAudioGeneratorDoc* before it became void*, not a pointer to some other base of the
        // object.
        takeIn.document = static_cast<CAudioGeneratorDoc*>(ioParam);
        mDocManager->DoCommand(kAGMgrCmdTakeInDocument, &takeIn);
        return true;
    }
    case AppCmd::kCloseDocumentOfFile: {
        if (ioParam == nullptr || !mDocManager)
            return true;
        // Closing by file takes two steps: the first command puts the document it finds into the
        // request, and the second closes that document. A file with no open document leaves
        // nothing to close.
        DocumentRequest find;
        find.file = static_cast<const FSRef*>(ioParam);
        if (mDocManager->DoCommand(kAGMgrCmdFindDocumentOfFile, &find) == kStatusNoErr && find.document != nullptr) {
            CloseDocumentParams close;
            close.flag1 = 1;
            close.document = find.document;
            mDocManager->DoCommand(kAGMgrCmdCloseDocument, &close);
        }
        return true;
    }
    case AppCmd::kPutInFrontByUniqueID: {
        if (ioParam == nullptr || !mDocManager)
            return true;
        // The parameter is an array of three 32-bit words: the unique ID, a command, and that
        // command's parameter.
        const auto* words = static_cast<const std::int32_t*>(ioParam);
        PutInFrontDocumentParams front;
        front.uniqueID = words[0];
        front.command = words[1];
        // The word is widened with its sign before it becomes a pointer, so it carries a number of
        // 32 bits, not an address of 64 bits.
        front.param = reinterpret_cast<void*>(static_cast<std::intptr_t>(words[2]));
        mDocManager->DoCommand(kAGMgrCmdPutInFront, &front);
        return true;
    }
    case AppCmd::kReceiveMidiSDS:
        return toManager(kAGMgrCmdMidiSDSRxNewFile);
    case AppCmd::kReceiveRolandS7xx:
        return toManager(kAGMgrCmdRolandS7xxReceive);
    case AppCmd::kReceiveRolandS5xx:
        return toManager(kAGMgrCmdRolandS5xxReceive);
    case AppCmd::kReceiveRolandS330:
        return toManager(kAGMgrCmdRolandS330Receive);
    case AppCmd::kSavePreferences:
        DoSavePreferences();
        return true;
    default:
        return false;
    }
}

bool CVelmoraApp::ObeyWindowCommand(std::int32_t inCommand, void* ioParam)
{
    switch (inCommand) {
    case AppCmd::kBatchWindow:
        ThreeWayToggle(kBatchProcessor);
        return true;
    case AppCmd::kPlayListWindow:
        ThreeWayToggle(kPlayList);
        return true;
    case AppCmd::kMasterRecorderWindow:
        ThreeWayToggle(kMasterRecorder);
        return true;
    case AppCmd::kControlWindow:
        // A minimised window counts as hidden: the item brings it back.
        if (mControlWnd && mControlWnd->isMinimized()) {
            // Tested before plain visibility because Qt reports a minimised window as visible, and
            // the toggle below would hide it. Clearing just this bit keeps the other states, such
            // as maximised.
            mControlWnd->setWindowState(mControlWnd->windowState() & ~Qt::WindowMinimized);
            mControlWnd->show();
            mControlWnd->raise();
            mControlWnd->activateWindow();
        } else if (mControlWnd) {
            mControlWnd->setVisible(!mControlWnd->isVisible());
        }
        return true;
    case AppCmd::kMasterEffxShowHide:
        // The parameter points to a 32-bit value, of which the low byte is passed on as the show
        // or hide flag. Bus 0 is the one that all Master Effx codes work on.
        if (mDocManager && ioParam != nullptr)
            mDocManager->ShowHideAudioBusEffxWnd(0, static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(ioParam)));
        return true;
    case AppCmd::kMasterEffxWindow:
        if (mDocManager)
            mDocManager->DoShowHideMixerWnd(0);
        return true;
    case AppCmd::kResetAllBusEffx:
        if (mDocManager)
            mDocManager->DoCommand(kAGMgrCmdResetAllBusEffx, nullptr);
        return true;
    case AppCmd::kCloseAllBusEffxWnds:
        if (mDocManager)
            mDocManager->DoCommand(kAGMgrCmdCloseAllBusEffxWnds, nullptr);
        return true;
    default:
        return false;
    }
}

// Changes defaults and running objects together, and saves the preferences after the change, since
// saving first would keep the old choice. AskForSettingsStatus reads the same values back for the
// menu marks.
bool CVelmoraApp::ObeySettingsCommand(std::int32_t inCommand)
{
    // The display modes and the playback switches chosen here are the
    // preferences' too: kept for the next start.
    if (InRange(inCommand, AppCmd::kFirstTimeDisplayMode, AppCmd::kLastTimeDisplayMode)) {
        // The mode is the offset in the block, so the first item is mode 0 and the third is mode
        // 2.
        const auto mode = static_cast<std::int16_t>(inCommand - AppCmd::kFirstTimeDisplayMode);
        // The default is set even if no setter exists yet; an existing setter is changed as well,
        // so that the choice shows at once.
        CTimeDisplayerSetter::SetDefaultTimeDisplayMode(mode);
        if (CTimeDisplayerSetter* setter = CTimeDisplayerSetter::GetTimeDisplayerSetter())
            setter->SetDisplayMode(mode);
        DoSavePreferences();
        return true;
    }
    if (InRange(inCommand, AppCmd::kFirstLevelDisplayMode, AppCmd::kLastLevelDisplayMode)) {
        const auto mode = static_cast<std::int16_t>(inCommand - AppCmd::kFirstLevelDisplayMode);
        CLevelDisplayerSetter::SetDefaultLevelDisplayMode(mode);
        if (CLevelDisplayerSetter* setter = CLevelDisplayerSetter::GetLevelDisplayerSetter())
            setter->SetDisplayMode(mode);
        DoSavePreferences();
        return true;
    }
    // The router may be null; the driver codes below are then taken but open nothing.
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    if (InRange(inCommand, AppCmd::kFirstDriver, AppCmd::kLastDriver)) {
        // Numbered items count from 1, because index 0 is what the two driver kind items further
        // down pass. Without the + 1 the first numbered item would be the same request as the kind
        // item.
        if (router != nullptr)
            router->OpenAudioDriver(kNumberedDriverKind, inCommand - AppCmd::kFirstDriver + 1);
        return true;
    }
    switch (inCommand) {
    case AppCmd::kPlaybackMarkerMode0:
    case AppCmd::kPlaybackMarkerMode1:
    case AppCmd::kPlaybackMarkerMode2:
        CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(PlaybackMarkerMode(inCommand));
        DoSavePreferences();
        return true;
    case AppCmd::kReturnToZero:
        // The item is a switch: the present state is read and its opposite written, so choosing it
        // twice restores the first state.
        CAudioFilePlayer::SetAutoZeroPositionFlag(CAudioFilePlayer::IsAutoZeroPositionEnabled() ? 0 : 1);
        DoSavePreferences();
        return true;
    case AppCmd::kReturnToStartOnStop:
        CTransportUser::SetReturnToStartPositionOnStopFlag(CTransportUser::GetReturnToStartPositionOnStopFlag() != 0 ? 0
                                                                                                                 : 1);
        DoSavePreferences();
        return true;
    case AppCmd::kSoundManagerDriver:
        if (router != nullptr)
            router->OpenAudioDriver(kSoundMgrAudioDriverID, 0);
        return true;
    case AppCmd::kCoreAudioDriver:
        if (router != nullptr)
            router->OpenAudioDriver(kCoreAudioDriverID, 0);
        return true;
    case AppCmd::kWaveformColorsChanged:
        RefreshAllWaveformColors();
        return true;
    default:
        return false;
    }
}

// Documents go first, and a failure there is returned at once, with the effects window, the drawer
// and the recorder left as they were. The permanent documents' windows are hidden, not closed.
OSStatus CVelmoraApp::DoCloseAll()
{
    if (HasDocumentManager())
        if (const OSStatus status = SendToDocumentManager(kAGMgrCmdCloseAll, DMRequest()); status != kStatusNoErr)
            return status;
    if (mDocManager && mDocManager->IsAudioBusEffxWndVisible(0))
        mDocManager->ShowHideAudioBusEffxWnd(0, 0);
    // The drawer's command toggles, so it is sent only while the drawer is visible; otherwise
    // closing everything would open it.
    if (CXAudioGeneratorMgrWnd* drawer = AppSetupCommands::GetDocumentsDrawer(); drawer != nullptr && drawer->isVisible())
        AppSetupCommands::Obey(AppSetupCommands::kCmdShowHideDocumentsDrawer, mDocManager.get());
    if (QWidget* recorder = GetPermanentDocWindow(kMasterRecorder); recorder != nullptr && recorder->isVisible()) {
        // The recorder is stopped before its window goes, so that it is not left recording out of
        // sight.
        if (mMasterRecDoc != nullptr)
            mMasterRecDoc->ObeyCommand(kCmdDocStop, nullptr);
        recorder->hide();
    }
    return kStatusNoErr;
}

// Checks the same three conditions that enable the menu item, since the code can also arrive
// without the menu. If one fails, the result is kStatusNoErr, so callers cannot tell "nothing to
// burn" from success.
OSStatus CVelmoraApp::DoBurnAudioCDByPlayList()
{
    if (mPlayListDoc == nullptr || mBurner == nullptr || mPlayListDoc->GetCDTracksCount() == 0)
        return kStatusNoErr;
    mPlayListDoc->MakeCurrent();
    return mPlayListDoc->DoBurnAudioCDROM(CPlayListDoc::BurnImagePath());
}

OSStatus CVelmoraApp::DoBurnAudioCDByFile()
{
    // The burner's dialogs come with the PlayList document.
    if (mBurner == nullptr || mPlayListDoc == nullptr)
        return kStatusNoErr;
    // Devices are checked before the question, so the user is not asked for a file that could not
    // be burned.
    if (const OSStatus status = mBurner->CheckForDevices(); status != kStatusNoErr)
        return status;
    CXNavFileUtilities dialogs;
    // Filled in by the dialog; its path is read only after the dialog has returned kStatusNoErr.
    FSRef file;
    if (const OSStatus status =
            dialogs.ModalAskChooseOneFile(file, &CXFileNavigationClient::NavNavSupportFileByOSTypeCallback,
                                          &CXFileNavigationClient::NavNavSupportFileByDotExtCallback, nullptr,
                                          kBurnFileQuestion);
        status != kStatusNoErr)
        return status;
    return mPlayListDoc->DoBurnAudioFile(file.path, CPlayListDoc::BurnImagePath());
}

// Shared by the menu status and by DoRenderMasterEffxIntoFile, which relies on it for the pointers
// it then follows without tests of its own.
bool CVelmoraApp::CanRenderMasterEffxIntoFile() const
{
    const CAudioFileEditorDoc* editor = FrontEditor();
    // The cast only removes the const added by the local pointer, so that GetFlagByID can be
    // called; FrontEditor itself returns a non-const editor.
    return editor != nullptr && const_cast<CAudioFileEditorDoc*>(editor)->GetFlagByID(3) != 0 && mDocManager &&
           mDocManager->GetAudioManager() != nullptr && mDocManager->GetAudioManager()->GetAudioSendsManager() != nullptr;
}

OSStatus CVelmoraApp::DoRenderMasterEffxIntoFile()
{
    if (!CanRenderMasterEffxIntoFile())
        return kStatusNoErr;
    // The sends manager is asked at run time whether it is also a CAudioIOProcessor; if not, the
    // cast gives null and nothing is rendered.
    auto* chain = dynamic_cast<CAudioIOProcessor*>(mDocManager->GetAudioManager()->GetAudioSendsManager());
    if (chain == nullptr)
        return kStatusNoErr;
    // Tested before the driver is suspended, so this way out needs no resume. The user learns of
    // the refusal from the alert, while the caller gets kStatusNoErr.
    if (chain->MustRenderRealTimeOnly()) {
        ::DoErrorByID("AppErrors", kRealTimeOnlyAlert, kStatusUserCanceled);
        return kStatusNoErr;
    }
    // The driver stays suspended while the chain works on the file. Any return added between here
    // and sResumeAudioDriver must resume it first, or the audio output stays off.
    CAudioDriverRouter::sSuspendAudioDriver();
    // Must come before the processing, so that what the chain still holds from earlier sound does
    // not run into the start of the file.
    chain->DoCommand(kAIOPCmdClearHistory, nullptr);
    // FrontEditor is not null here, because CanRenderMasterEffxIntoFile has just found it. The
    // chain travels as a void*, so the editor has to take it back as a CAudioIOProcessor*.
    FrontEditor()->ObeyCommand(EditorCmd::kProcessWithProcessor, chain);
    CAudioDriverRouter::sResumeAudioDriver();
    return kStatusNoErr;
}

// The counterpart of ObeySettingsCommand: true means that the answer is complete, false that the
// caller should ask further. Cases that have no mark leave outMark as the caller set it.
bool CVelmoraApp::AskForSettingsStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark)
{
    if (InRange(inCommand, AppCmd::kFirstTimeDisplayMode, AppCmd::kLastTimeDisplayMode)) {
        const CTimeDisplayerSetter* setter = CTimeDisplayerSetter::GetTimeDisplayerSetter();
        outEnabled = true;
        // Without a setter no mode is marked, though the items stay enabled, because the default
        // can still be chosen.
        outMark = setter != nullptr && setter->GetDisplayMode() == inCommand - AppCmd::kFirstTimeDisplayMode;
        return true;
    }
    if (InRange(inCommand, AppCmd::kFirstLevelDisplayMode, AppCmd::kLastLevelDisplayMode)) {
        const CLevelDisplayerSetter* setter = CLevelDisplayerSetter::GetLevelDisplayerSetter();
        outEnabled = true;
        outMark = setter != nullptr && setter->GetDisplayMode() == inCommand - AppCmd::kFirstLevelDisplayMode;
        return true;
    }
    const CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    if (InRange(inCommand, AppCmd::kFirstDriver, AppCmd::kLastDriver)) {
        // Unlike ObeySettingsCommand, which takes these codes without a router, this passes the
        // question on to the later handlers.
        if (router == nullptr)
            return false;
        const CAudioDriverManager* manager = router->GetAudioDriverManager(kNumberedDriverKind);
        const std::int32_t index = inCommand - AppCmd::kFirstDriver + 1;
        // An item is enabled only up to the number of drivers: with 2 drivers, index 2 passes and
        // index 3 does not. The index is at least 1, so the cast to unsigned cannot wrap.
        outEnabled = router->IsAudioDriverManagerSelectable(kNumberedDriverKind) && manager != nullptr &&
                     static_cast<std::uint32_t>(index) <= manager->GetNumOfDrivers();
        // The driver whose devices are open, whichever way it was opened.
        outMark = router->GetCurrentAudioDriverKind() == kNumberedDriverKind && manager != nullptr &&
                  manager->GetCurrentDriverIndex() == index;
        return true;
    }
    switch (inCommand) {
    case AppCmd::kPlaybackMarkerMode0:
    case AppCmd::kPlaybackMarkerMode1:
    case AppCmd::kPlaybackMarkerMode2:
        outEnabled = true;
        outMark = CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode() == PlaybackMarkerMode(inCommand);
        return true;
    case AppCmd::kReturnToZero:
        outEnabled = true;
        outMark = CAudioFilePlayer::IsAutoZeroPositionEnabled();
        return true;
    case AppCmd::kReturnToStartOnStop:
        outEnabled = true;
        outMark = CTransportUser::GetReturnToStartPositionOnStopFlag() != 0;
        return true;
    case AppCmd::kSoundManagerDriver:
    case AppCmd::kCoreAudioDriver: {
        const std::int32_t kind = inCommand == AppCmd::kSoundManagerDriver ? kSoundMgrAudioDriverID : kCoreAudioDriverID;
        outEnabled = router != nullptr && router->IsAudioDriverManagerSelectable(kind);
        // The kind item is marked only if the driver was opened with index 0. A driver opened by
        // number marks its numbered item alone, while opening by kind can mark both the kind item
        // and the numbered one.
        outMark = router != nullptr && router->GetCurrentAudioDriverKind() == kind &&
                  router->GetCurrentAudioDriverIndexInKind() == 0;
        return true;
    }
    case AppCmd::kWaveformColorsChanged:
        outEnabled = true;
        return true;
    default:
        return false;
    }
}

// Asks the groups in turn, as ObeyCommand does, and writes only the outputs that a code needs, so
// the caller must set all of them beforehand.
bool CVelmoraApp::AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText)
{
    // A menu may ask before any command has been sent, and the answers below depend on the
    // managers, documents and windows made at start-up.
    FinishStartUp();
    if (InRange(inCommand, AppCmd::kFirstRecentAudioFile, AppCmd::kLastRecentPlayList) ||
        InRange(inCommand, AppCmd::kFirstVSTInstrument, AppCmd::kLastVSTInstrument) ||
        InRange(inCommand, AppCmd::kFirstLV2Instrument, AppCmd::kLastLV2Instrument)) {
        // Enabled by code alone, without asking whether an entry stands behind the number.
        outEnabled = true;
        return true;
    }
    if (InRange(inCommand, AppCmd::kFirstDocumentItem, AppCmd::kLastDocumentItem)) {
        const CAudioGeneratorDoc* document = CAudioGeneratorDoc::FindByCommandValue(inCommand);
        outEnabled = document != nullptr;
        // The null test matters when there is no current document: a missing document would
        // otherwise equal the missing current one and be marked.
        outMark = document != nullptr && document == CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc();
        return true;
    }
    if (InRange(inCommand, AppCmd::kFirstReceiveSCSI, AppCmd::kLastReceiveSCSI)) {
        outEnabled = false; // no list receptions by the transfer manager
        return true;
    }
    if (AppSetupCommands::IsSetupCommand(inCommand)) {
        outEnabled = true;
        if (inCommand == AppSetupCommands::kCmdShowHideDocumentsDrawer)
            outText = MenuText(AppSetupCommands::IsDocumentsDrawerShown() ? "Hide Documents Manager"
                                                                          : "Show Documents Manager");
        return true;
    }
    if (AskForProjectCommandStatus(inCommand, outEnabled) || AskForSettingsStatus(inCommand, outEnabled, outMark) ||
        AskForPlayListCommandStatus(inCommand, outEnabled, outMark, outText))
        return true;
    if (inCommand == kCmdAddFilesToPlayList || inCommand == kCmdAddFilesToPlayListToo) {
        const QWidget* window = GetPermanentDocWindow(kPlayList);
        // The first code also needs the PlayList window to be visible; the other needs only the
        // document.
        outEnabled = mPlayListDoc != nullptr &&
                     (inCommand == kCmdAddFilesToPlayListToo || (window != nullptr && window->isVisible()));
        return true;
    }
    switch (inCommand) {
    case FrameworkCmd::kPreferences:
        outEnabled = mPrefManager != nullptr && !AreCmdsLocked();
        return true;
    case kCmdUndo:
    case kCmdRedo:
    case FrameworkCmd::kCut:
    case FrameworkCmd::kCopy:
    case FrameworkCmd::kPaste:
    case FrameworkCmd::kClear:
    case FrameworkCmd::kSelectAll:
        outEnabled = false; // a document's: taken by the document in front
        return true;
    case AppCmd::kHideAll:
    case AppCmd::kOpenAudioFile:
    case AppCmd::kOpenProject:
    case AppCmd::kNewAudioFile:
    case AppCmd::kImportRaw:
    case AppCmd::kImportOther:
    case AppCmd::kCloseAllAppWindows:
    case AppCmd::kSavePreferences:
    case AppCmd::kCloseAll:
    case kAGMgrCmdLRToStereo:
        outEnabled = true;
        return true;
    case AppCmd::kOpenLiveInput:
    case AppCmd::kNewRecording:
    case AppCmd::kNewMasterOutRecording:
        outEnabled = HasDocumentManager() && mDocManager && mDocManager->GetAudioManager() != nullptr;
        return true;
    case kAGMgrCmdNewFileFromClipboard: {
        CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
        // A missing clipboard object counts as an empty one.
        outEnabled = mDocManager != nullptr && clipboard != nullptr && !clipboard->IsClipboardEmpty();
        return true;
    }
    case AppCmd::kReceiveMidiSDS:
        outEnabled = HasMIDI();
        return true;
    case AppCmd::kReceiveRolandS7xx:
    case AppCmd::kReceiveRolandS5xx:
    case AppCmd::kReceiveRolandS330:
    case AppCmd::kOMSSetup:
    case AppCmd::kOMSSetupToo:
        // The transfer manager receives no lists of samples, and there is
        // no other MIDI client: these change nothing.
        outEnabled = false;
        return true;
    case AppCmd::kMasterEffxIntoFile:
        outEnabled = CanRenderMasterEffxIntoFile();
        return true;
    case AppCmd::kBurnPlayList:
        // The same conditions as in DoBurnAudioCDByPlayList, so an enabled item does not end in
        // that method's silent return.
        outEnabled = mPlayListDoc != nullptr && mBurner != nullptr && mPlayListDoc->GetCDTracksCount() > 0;
        return true;
    case AppCmd::kBurnCDImageFile:
    case AppCmd::kBurnAudioFile:
        outEnabled = mBurner != nullptr;
        return true;
    case AppCmd::kDiscInfo: // the burner's dialogs come with the PlayList document
        outEnabled = mBurner != nullptr && mPlayListDoc != nullptr;
        return true;
    case AppCmd::kBatchWindow:
    case AppCmd::kPlayListWindow:
    case AppCmd::kMasterRecorderWindow: {
        const PermanentDoc doc = inCommand == AppCmd::kBatchWindow      ? kBatchProcessor
                                 : inCommand == AppCmd::kPlayListWindow ? kPlayList
                                                                        : kMasterRecorder;
        const QWidget* window = GetPermanentDocWindow(doc);
        outEnabled = window != nullptr;
        // Without a window the text stays as the caller passed it, and the item is just disabled.
        if (window != nullptr)
            outText = ThreeWayText(doc, window);
        return true;
    }
    case AppCmd::kMasterEffxWindow: {
        static const char* const kTexts[3] = {"Show Master Effx", "Master Effx", "Hide Master Effx"};
        const bool visible = mDocManager && mDocManager->IsAudioBusEffxWndVisible(0);
        outEnabled = mDocManager != nullptr;
        // Index 0 is hidden, 1 is visible but not selected, 2 is visible and selected, so a window
        // behind others reads "Master Effx". Without a manager, visible is false and the null
        // pointer is not followed.
        outText = MenuText(kTexts[!visible ? 0 : !mDocManager->IsAudioBusEffxWndSelected(0) ? 1 : 2]);
        return true;
    }
    case AppCmd::kResetAllBusEffx:
    case AppCmd::kCloseAllBusEffxWnds:
        outEnabled = HasDocumentManager();
        return true;
    case AppCmd::kControlWindow:
        outEnabled = mControlWnd != nullptr;
        // A minimised window reads "Show", in step with ObeyWindowCommand, which brings it back
        // instead of hiding it.
        outText = MenuText(mControlWnd && mControlWnd->isVisible() && !mControlWnd->isMinimized()
                               ? "Hide Master Outputs"
                               : "Show Master Outputs");
        return true;
    default:
        break;
    }
    return CXWindowedApplication::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
}
