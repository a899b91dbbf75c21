// CVelmoraApp: files added to the PlayList through their editor documents,
// and DDP images imported into it.

#include "CVelmoraApp.h"

#include <algorithm>
#include <iterator>

#include "CAudioCDTrackInfo.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CPLNewTrack.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CRecentDocList.h"
#include "CXAudioFileFactoryUtilities.h"
#include "FileSystem.h"
#include "StatusCodes.h"

namespace {

// Editor document commands: add the file's region list, add the whole file,
// add the prepared track.
constexpr std::int32_t kEditorCmdAddRegionList = 1725;
constexpr std::int32_t kEditorCmdAddWholeFile = 1701;
constexpr std::int32_t kEditorCmdAddTrack = 1718;

// The PlayList document's commands that its menu sends from any window: the
// document is made current and takes them.
constexpr std::int32_t kPlayListDocCommands[] = {
    CPlayListDoc::kCmdSetAllPausesDialog,     CPlayListDoc::kCmdOrderRegionsByName,
    CPlayListDoc::kCmdRemoveSelectedRegions,  CPlayListDoc::kCmdRemoveAllRegions,
    CPlayListDoc::kCmdShowRegionEffects,      CPlayListDoc::kCmdEditRegionFile,
    CPlayListDoc::kCmdOpenPlayList,           CPlayListDoc::kCmdNewPlayList,
    CPlayListDoc::kCmdExportCDImage,          CPlayListDoc::kCmdExportDDP,
    CPlayListDoc::kCmdExportTrackList,        CPlayListDoc::kCmdImportDDP,
    CPlayListDoc::kCmdNextRegion,             CPlayListDoc::kCmdPreviousRegion,
    CPlayListDoc::kCmdRemoveSelectedCDTracks, CPlayListDoc::kCmdRemoveAllCDTracks,
    CPlayListDoc::kCmdSplitCDTrackHere,       CPlayListDoc::kCmdCutRegionsHere,
    CPlayListDoc::kCmdEditRegionPrms,         CPlayListDoc::kCmdEditCDTrackPrms,
    CPlayListDoc::kCmdBurnCD,
};

// Both ObeyPlayListCommand and AskForPlayListCommandStatus gate on this table, so a command added
// to it is sent to the PlayList document and takes its menu state from there. One left out, such
// as kCmdClearPlayList, needs its own case in the switch and gets no status here.
bool IsPlayListDocCommand(std::int32_t inCommand)
{
    return std::find(std::begin(kPlayListDocCommands), std::end(kPlayListDocCommands), inCommand) !=
           std::end(kPlayListDocCommands);
}

// A plain function passed to the file dialog, so it has no application object at hand and looks it
// up. The string argument selects the overload that adds a file; the one taking two numbers would
// open the dialog again.
OSStatus AddChosenFile(const std::string& inURL, std::uint8_t, CXFileNavigationClient*, std::int32_t*)
{
    CVelmoraApp* app = CVelmoraApp::GetVelmoraApp();
    return app == nullptr ? kStatusNilPointer : app->DoAddAudioFilesToPlayList(inURL, 0);
}

} // namespace

// The answer has two parts: callers go on when the document is not null, and return the status
// only when it is null.
CAudioFileEditorDoc* CVelmoraApp::OpenForPlayList(const FSRef& inFile, std::uint8_t inShow, OSStatus* outStatus)
{
    *outStatus = kStatusNoErr;
    if (!mDocManager) {
        *outStatus = kStatusNilPointer;
        return nullptr;
    }
    CAudioFileEditorDoc* document = mDocManager->OpenAudioFileEditorDoc(inFile, 0, nullptr, outStatus, inShow != 0);
    // A file already open in an editor can still be added, so this status counts as success and
    // the callers work with the document that came back.
    if (*outStatus == kStatusAlreadyOpen)
        *outStatus = kStatusNoErr;
    return document;
}

// Neither argument has a name or an effect: both menu commands that lead here open the same
// dialog. The chosen files come back through AddChosenFile.
OSStatus CVelmoraApp::DoAddAudioFilesToPlayList(std::uint8_t, std::uint8_t)
{
    if (mPlayListDoc == nullptr)
        return kStatusNilPointer;
    mPlayListDoc->MakeCurrent();
    CXAudioFileFactoryUtilities dialogs;
    return dialogs.AskGetFileList(CXAudioFileFactoryUtilities::kKindStandard, 0, &AddChosenFile,
                                  &CXFileNavigationClient::NavNavSupportFileByOSTypeCallback,
                                  &CXFileNavigationClient::NavNavSupportFileByDotExtCallback, nullptr, nullptr);
}

OSStatus CVelmoraApp::DoAddAudioFilesToPlayList(const std::string& inURL, std::uint8_t inShow)
{
    if (mPlayListDoc == nullptr)
        return kStatusNilPointer;
    if (inURL.empty())
        return kStatusAssertion;
    // The 1 asks for the file's region list, so a file picked in the dialog ends as editor command
    // 1725, not 1701.
    return DoAddAudioFileToPlayListByFSRef(FSRef{inURL}, 1, inShow);
}

// The PlayList is not changed directly: the file's editor document is opened and told to add
// itself, with 1725 for a nonzero inRegionList and 1701 for zero. kStatusNoErr therefore says that
// the document was there and got the command, not what the command did.
OSStatus CVelmoraApp::DoAddAudioFileToPlayListByFSRef(const FSRef& inFile, std::uint8_t inRegionList,
                                                      std::uint8_t inShow)
{
    if (mPlayListDoc == nullptr)
        return kStatusNoErr;
    if (inFile.IsEmpty())
        return kStatusNilPointer;
    OSStatus status = kStatusNoErr;
    CAudioFileEditorDoc* document = OpenForPlayList(inFile, inShow, &status);
    if (document == nullptr)
        return status;
    document->ObeyCommand(inRegionList != 0 ? kEditorCmdAddRegionList : kEditorCmdAddWholeFile, nullptr);
    // Comes after the editor document's command, so that the PlayList is the one made current
    // last.
    mPlayListDoc->MakeCurrent();
    return kStatusNoErr;
}

// The variant for a prepared track: the file comes from the track's CD information, hence both
// null tests before it is read, and the request itself travels to the editor document as the
// command's parameter.
OSStatus CVelmoraApp::DoAddAudioFileToPlayListByFSRef(CPLNewTrack* inTrack, std::uint8_t inShow)
{
    if (inTrack == nullptr || inTrack->GetAudioCDTrackInfo() == nullptr)
        return kStatusNilPointer;
    OSStatus status = kStatusNoErr;
    CAudioFileEditorDoc* document = OpenForPlayList(inTrack->GetAudioCDTrackInfo()->GetFile(), inShow, &status);
    if (document == nullptr)
        return status;
    document->ObeyCommand(kEditorCmdAddTrack, inTrack);
    // Success is read from the request, not from ObeyCommand: a track reference that is still null
    // after the command means that no track was made, and answers kStatusAssertion.
    return inTrack->GetTrackRef() != nullptr ? kStatusNoErr : kStatusAssertion;
}

OSStatus CVelmoraApp::DoImportDDPIntoPlayList(const std::string& inURL)
{
    if (inURL.empty() || mPlayListDoc == nullptr)
        return kStatusNilPointer;
    // The path must be a folder, and this is tested before the question below, so that nobody is
    // asked to give up a PlayList for a path that is refused anyway.
    if (!FileSystem::IsFolder(inURL))
        return kStatusAssertion;
    // A dropped image replaces the PlayList as the import command does.
    if (const OSStatus asked = mPlayListDoc->AskToReplacePlayList(); asked != kStatusNoErr)
        return asked;
    return mPlayListDoc->DoImportDDP(inURL);
}

void CVelmoraApp::InstallPlayListTrackOpener()
{
    // The handler captures nothing and looks the application up at each call, so it holds no
    // pointer that could outlive it. For the program's own PlayList the request goes on to the
    // editor document as command 1718, with a show flag of 0.
    CPlayList::InstallAddTrackHandler([](CPlayList* inPlayList, CPLNewTrack* inRequest) -> OSStatus {
        CVelmoraApp* app = GetVelmoraApp();
        // Another PlayList than the program's (none here but in tests) keeps
        // the plain samples.
        if (app == nullptr || app->mPlayListDoc == nullptr || app->mPlayListDoc->GetPlayList() != inPlayList)
            return CPlayList::AddTrackAsSample(inPlayList, inRequest);
        return app->DoAddAudioFileToPlayListByFSRef(inRequest, 0);
    });
}

// True means that the command was recognised, even if a missing document or parameter left nothing
// to do. ioParam is cast by command without a check, so the caller must pass the type that the
// case expects: a CPLNewTrack for kCmdAddTrackByRequest, a std::string for
// kCmdImportDDPIntoPlayList.
bool CVelmoraApp::ObeyPlayListCommand(std::int32_t inCommand, void* ioParam)
{
    switch (inCommand) {
    case kCmdAddFilesToPlayList:
    case kCmdAddFilesToPlayListToo:
        DoAddAudioFilesToPlayList(inCommand == kCmdAddFilesToPlayListToo ? 1 : 0, 0);
        return true;
    case kCmdAddPlayListTrack:
        if (mPlayListDoc != nullptr && ioParam != nullptr)
            mPlayListDoc->DoAddNewTrack(static_cast<CPLNewTrackPrms*>(ioParam));
        return true;
    case kCmdAddTrackByRequest:
        // No null test is needed here, as the called method answers a null request with
        // kStatusNilPointer.
        DoAddAudioFileToPlayListByFSRef(static_cast<CPLNewTrack*>(ioParam), 0);
        return true;
    case kCmdImportDDPIntoPlayList:
        if (ioParam != nullptr)
            DoImportDDPIntoPlayList(*static_cast<const std::string*>(ioParam));
        return true;
    case CPlayListDoc::kCmdClearPlayList:
        if (mPlayListDoc != nullptr)
            mPlayListDoc->ObeyCommand(inCommand, nullptr);
        return true;
    case AppCmd::kOpenPlayListFile:
        if (auto* request = static_cast<PlayListFileRequest*>(ioParam); request != nullptr) {
            // The result goes back inside the request, since the return value only tells that the
            // command was taken. This first value stays when there is no PlayList document or the
            // file is empty.
            request->status = kStatusMissingObject;
            if (mPlayListDoc != nullptr && !request->file.IsEmpty()) {
                mPlayListDoc->MakeCurrent();
                // A file opened from a recent list, a drop or the command line
                // replaces the PlayList as Open PlayList does: unsaved changes
                // go only once the user agrees.
                request->status = mPlayListDoc->AskToReplacePlayList();
                if (request->status == kStatusNoErr)
                    request->status = mPlayListDoc->DoOpen(request->file.path);
            }
        }
        return true;
    case AppCmd::kPlayListFileToRecent:
        if (auto* document = static_cast<CPlayListDoc*>(ioParam); document != nullptr) {
            FSRef file;
            // A PlayList that has no file yet is left out, as the recent list stores paths.
            if (document->GetFileSpecifier(&file) == kStatusNoErr && !file.IsEmpty()) {
                mRecent->Insert(file.path, CRecentDocList::kPlayLists);
                UpdateRecentDocMenus();
            }
        }
        return true;
    case AppCmd::kHidePlayListWindow:
        if (mPlayListDoc != nullptr && mPlayListDoc->IsDocWndVisible())
            mPlayListDoc->HideDocumentWindow();
        return true;
    default:
        break;
    }
    if (!IsPlayListDocCommand(inCommand) || mPlayListDoc == nullptr)
        return false;
    // Removing every region from another window needs the PlayList in sight.
    if (inCommand == CPlayListDoc::kCmdRemoveAllRegions) {
        // With the window hidden the command ends here as handled and no region is removed.
        // AskForPlayListCommandStatus makes the same test, so the two must change together.
        const QWidget* window = GetPermanentDocWindow(kPlayList);
        if (window == nullptr || !window->isVisible())
            return true;
    }
    mPlayListDoc->MakeCurrent();
    return mPlayListDoc->ObeyCommand(inCommand, ioParam);
}

bool CVelmoraApp::AskForPlayListCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark,
                                              std::string& outText)
{
    if (!IsPlayListDocCommand(inCommand))
        return false;
    // Set before the document is asked, so that without a PlayList the command is known but
    // disabled.
    outEnabled = false;
    if (mPlayListDoc == nullptr)
        return true;
    mPlayListDoc->AskForCommandStatus(inCommand, outEnabled, outMark, outText);
    if (inCommand == CPlayListDoc::kCmdRemoveAllRegions) {
        const QWidget* window = GetPermanentDocWindow(kPlayList);
        // The window test can only take away what the document allowed: enabled with a hidden
        // window becomes disabled, while disabled stays so.
        outEnabled = outEnabled && window != nullptr && window->isVisible();
    }
    return true;
}
