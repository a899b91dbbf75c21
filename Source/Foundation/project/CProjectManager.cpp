/*
 * Manages the open project: its registered clients, its file, its changed flag and the commands to
 * save, load, revert and close. Every save runs through SaveProjectInto, which lends DoSaveSelf a
 * temporary as mProjectFile and puts it in place only if all went well. A load checks the file
 * first, closes the present project, then reads through DoLoadSelf. A null mProjectFile means an
 * untitled project, for which DoSave turns to the dialog. Subclasses supply the content through
 * the Do...Self methods and DoCloseAll.
 */
#include "CProjectManager.h"

#include <new>
#include <string>

#include "AppResources.h"
#include "AtomicReplace.h"
#include "CAppError.h"
#include "CFile.h"
#include "CProjectClient.h"
#include "CSaveFile.h"
#include "CXAlert.h"
#include "CXNavFileUtilities.h"
#include "FileForks.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"

CProjectManager* gProjectManager = nullptr;
OSType gProjectFileType = CProjectManager::kDefaultProjectFileType;

namespace {

bool EndsWith(const std::string& inText, const std::string& inEnd)
{
    // The size test comes first because the subtraction is unsigned: a 2-character text with a
    // 4-character ending would wrap round. The comparison is case-sensitive.
    return inText.size() >= inEnd.size() && inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

} // namespace

CProjectManager::CProjectManager() = default;

CProjectManager::~CProjectManager()
{
    // Clears each client's back pointer, so that a client destroyed later does not call a manager
    // that is gone.
    RemoveAllProjectClients();
    ReleaseProjectFile();
    if (gProjectManager == this)
        gProjectManager = nullptr;
}

void CProjectManager::DisposeProjectManagerStaticInstance()
{
    CProjectManager* manager = gProjectManager;
    // Cleared before the delete, so code that runs during destruction no longer finds the manager
    // through the global.
    gProjectManager = nullptr;
    delete manager;
}

void CProjectManager::ReleaseProjectFile()
{
    if (mProjectFile != nullptr)
        mProjectFile->Release(this);
    mProjectFile = nullptr;
}

// ---- Clients ------------------------------------------------------------------

OSStatus CProjectManager::AddProjectClient(CProjectClient* inClient)
{
    OSStatus status = kStatusNoErr;
    if (inClient == nullptr) {
        status = kStatusBadArgument;
    } else if (!mClients.ContainsItem(inClient)) {
        // The back pointer is set only once the client is in the list. A client listed already is
        // left alone and answers 0, without a second entry.
        if (mClients.AddItem(inClient) == kIndex_Bad)
            status = kStatusGeneralFailure;
        else
            inClient->SetRegisteredManager(this);
    }
    // Runs on every path, so even a refused or repeated registration marks the project as changed.
    SetProjectDirty(1);
    if (status != kStatusNoErr)
        DoErrorDebug("Error into CProjectManager::AddProjectClient", status);
    return status;
}

OSStatus CProjectManager::RemoveProjectClient(CProjectClient* inClient)
{
    OSStatus status = kStatusNoErr;
    if (mClients.IsEmpty()) {
        status = kStatusNoClientRegistered;
    } else if (!mClients.ContainsItem(inClient)) {
        status = kStatusClientNotRegistered;
    } else {
        // Must happen while the client is known to be listed: a client of another manager takes
        // the branch above and keeps its pointer.
        inClient->SetRegisteredManager(nullptr);
        mClients.Remove(inClient);
    }
    SetProjectDirty(1);
    if (status != kStatusNoErr)
        DoErrorDebug("Error into CProjectManager::RemoveProjectClient", status);
    return status;
}

OSStatus CProjectManager::RemoveAllProjectClients()
{
    // Clears the pointers directly; calling RemoveProjectClient here would shrink the list while
    // it is being walked.
    for (CProjectClient* client : mClients)
        if (client != nullptr)
            client->SetRegisteredManager(nullptr);
    mClients.RemoveAllItems();
    SetProjectDirty(1);
    return kStatusNoErr;
}

// ---- State and filters -----------------------------------------------------------

CXString CProjectManager::GetDescriptor()
{
    return mProjectFile != nullptr ? mProjectFile->GetFileName() : CXString(kUntitledName);
}

OSStatus CProjectManager::GetProjectSpecifier(FSRef* outFileRef) const
{
    if (outFileRef == nullptr)
        return kStatusBadArgument;
    if (mProjectFile == nullptr)
        return kStatusNoProjectFile;
    *outFileRef = mProjectFile->GetFileRef();
    return kStatusNoErr;
}

bool CProjectManager::SupportFileIdentifiedByDotExtension(const CXString& inFileName)
{
    return EndsWith(inFileName.GetUTF8(), kProjectExtension);
}

bool CProjectManager::SupportFileIdentifiedByOSType(OSType inFileType)
{
    // The type is taken from the global at the first call and kept. Later changes to
    // gProjectFileType reach the save dialogs, which read it each time, but not this filter.
    if (!mSupportedFileType)
        mSupportedFileType = gProjectFileType;
    return inFileType == *mSupportedFileType;
}

// ---- Saving --------------------------------------------------------------------------

OSStatus CProjectManager::SaveProjectInto(const std::string& inTargetPath, bool* outReplaceFailed, bool* outReported)
{
    *outReplaceFailed = false;
    *outReported = false;
    // Writes the project to a temporary and swaps it in at the end; any earlier return leaves the
    // target as it was. outReplaceFailed tells the caller that an existing file could not be
    // replaced, outReported that DoSaveSelf answered an error itself, so no second alert is due.
    AtomicReplace save(inTargetPath);
    if (const OSStatus status = save.Begin(); status != kStatusNoErr) {
        *outReplaceFailed = FileSystem::Exists(inTargetPath);
        return status;
    }

    auto* file = new CSaveFile(FSRef{save.GetTempPath()});
    OSStatus status = file->OpenDataFork(FileForks::kReadWritePermission);
    if (status == kStatusNoErr) {
        // The subclass writes into the project file: for the time of the
        // save that is the temporary.
        CFile* projectFile = mProjectFile;
        // Only the pointer is swapped, with no reference taken or released; the real project file
        // stays held in the local and is put back below, after a thrown LException as well.
        mProjectFile = file;
        try {
            status = DoSaveSelf();
            *outReported = status != kStatusNoErr;
        } catch (const LException& inException) {
            // A thrown error leaves outReported false, so the caller shows the alert; only a
            // status returned by DoSaveSelf counts as shown.
            status = inException.GetErrorCode();
        }
        mProjectFile = projectFile;
        // The earliest failure wins: DoSaveSelf, then a recorded write failure, then the close. If
        // DoSaveSelf answers 0 but a write failed, the write's code is returned and Commit is not
        // reached.
        if (status == kStatusNoErr)
            status = file->GetWriteFailure();
        const OSStatus closeStatus = file->CloseDataFork();
        if (status == kStatusNoErr)
            status = closeStatus;
    }
    // The file is closed and released before Commit moves the temporary into place.
    file->Release(this);

    if (status == kStatusNoErr) {
        status = save.Commit();
        *outReplaceFailed = status != kStatusNoErr;
    }
    return status;
}

OSStatus CProjectManager::DoSave()
{
    if (mProjectFile == nullptr)
        return DoSaveAs();
    bool replaceFailed = false;
    bool reported = false;
    const OSStatus status = SaveProjectInto(mProjectFile->GetFileRef().path, &replaceFailed, &reported);
    if (status != kStatusNoErr) {
        DoErrorDebug("Error into CProjectManager::DoSave", status);
        // The changed flag is left set on failure, so the user is still asked about the changes
        // later.
        if (!reported)
            ShowSaveFailure(status, replaceFailed, mProjectFile->GetFileRef().path);
        return status;
    }
    ClearDirtyFlag();
    return kStatusNoErr;
}

OSStatus CProjectManager::SaveAsCallback(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing,
                                         std::int32_t* /*ioUnused*/)
{
    // Leads back from the dialog to the client's own DoSaveAs with the chosen path; for this class
    // that is the overload below that does the saving.
    return inClient != nullptr ? inClient->DoSaveAs(inURL, inReplacing) : CXFileNavigationClient::kNoClient;
}

OSStatus CProjectManager::SaveACopyAsCallback(CXFileNavigationClient* inClient, const std::string& inURL,
                                              bool inReplacing, std::int32_t* /*ioUnused*/)
{
    return inClient != nullptr ? inClient->DoSaveACopyAs(inURL, inReplacing) : CXFileNavigationClient::kNoClient;
}

OSStatus CProjectManager::DoSaveAs()
{
    // Only runs the dialog. The status covers both the dialog and whatever the callback answers.
    CXNavFileUtilities dialogs;
    return dialogs.AskPutFile(GetDescriptor(), gProjectFileType, &SaveAsCallback, GetWindow(), this);
}

OSStatus CProjectManager::DoSaveACopyAs()
{
    CXNavFileUtilities dialogs;
    return dialogs.AskPutFile(GetDescriptor(), gProjectFileType, &SaveACopyAsCallback, GetWindow(), this);
}

OSStatus CProjectManager::DoSaveAs(const std::string& inURL, bool inReplacing)
{
    bool reported = false;
    try {
        if (inURL.empty())
            LException::Throw(kErrNilPointer);
        // Comes after the empty-path check, so that error keeps the old file. Any later failure
        // leaves the project untitled, and the next DoSave asks for a name.
        ReleaseProjectFile();

        // An existing file is not deleted first: the save replaces it whole
        // or leaves it as it was.
        FSRef fileRef{inURL};
        // An existing file that may be replaced gives false: it is neither created here nor
        // deleted on failure. A missing file gives true. An existing file without leave to replace
        // also gives true and goes to the create call; if that throws, the deletion below is
        // skipped.
        const bool created = !FileSystem::Exists(inURL) || !inReplacing;
        if (created)
            LException::ThrowIfError(
                CFile::CreateFileUsingCFURL(&fileRef, inURL, gProjectFileType, kProjectCreator, false));
        // This object is never opened here; SaveProjectInto writes through its own and then
        // restores this one as the project file.
        mProjectFile = LException::ThrowIfNil(new CFile(fileRef));

        bool replaceFailed = false;
        if (const OSStatus status = SaveProjectInto(fileRef.path, &replaceFailed, &reported); status != kStatusNoErr) {
            ReleaseProjectFile();
            if (created) {
                // Removes the file made above, so a failed save leaves no empty project behind.
                FileSystem::Delete(fileRef.path);
            } else if (replaceFailed) {
                // Returns instead of throwing, because the handler would show a second, more
                // general alert.
                ShowSaveFailure(status, true, fileRef.path);
                return status;
            }
            LException::Throw(status);
        }
        ClearDirtyFlag();
    } catch (const LException& inException) {
        DoErrorDebug("Error into CProjectManager::DoSaveAs", inException.GetErrorCode());
        if (!reported)
            ShowSaveFailure(inException.GetErrorCode(), false, inURL);
        return inException.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CProjectManager::DoSaveACopyAs(const std::string& inURL, bool inReplacing)
{
    bool reported = false;
    try {
        // Neither mProjectFile nor the changed flag is touched by a copy: the open project keeps
        // its file, and its changes still count as unsaved.
        if (inURL.empty())
            LException::Throw(kErrNilPointer);
        const bool exists = FileSystem::Exists(inURL);
        // Refused before anything is created, so the existing file is not at risk from the cleanup
        // below.
        if (exists && !inReplacing)
            LException::Throw(kStatusDuplicateFile);
        FSRef fileRef{inURL};
        if (!exists)
            LException::ThrowIfError(
                CFile::CreateFileUsingCFURL(&fileRef, inURL, gProjectFileType, kProjectCreator, false));

        bool replaceFailed = false;
        if (const OSStatus status = SaveProjectInto(fileRef.path, &replaceFailed, &reported); status != kStatusNoErr) {
            // Only a file made by this call is deleted; one that was there before keeps its old
            // content, since the save had not replaced it.
            if (!exists) {
                FileSystem::Delete(fileRef.path);
            } else if (replaceFailed) {
                ShowSaveFailure(status, true, fileRef.path);
                return status;
            }
            LException::Throw(status);
        }
    } catch (const LException& inException) {
        DoErrorDebug("Error into CProjectManager::DoSaveACopyAs", inException.GetErrorCode());
        if (!reported)
            ShowSaveFailure(inException.GetErrorCode(), false, inURL);
        return inException.GetErrorCode();
    }
    return kStatusNoErr;
}

// ---- Loading, new, revert, close ----------------------------------------------------------

OSStatus CProjectManager::AskCloseAll()
{
    const std::int16_t answer = DoWarningConfirmByID(kProjectTable, kCloseAllWarning, 0, nullptr, kAlertDefaultText,
                                                     kAlertDefaultText, nullptr);
    // Only the cancel button stops the caller; any other answer goes on to close.
    return answer == kAlertStdAlertCancelButton ? kStatusUserCanceled : kStatusNoErr;
}

OSStatus CProjectManager::DoNew()
{
    if (MustAskSaveChanges()) {
        if (const OSStatus status = AskCloseAll(); status != kStatusNoErr)
            return status;
    }
    // The question has been put already, so DoClose is called with asking off and goes straight to
    // DoCloseAll.
    return DoClose(0, 0, 1);
}

OSStatus CProjectManager::CheckProjectFile(const FSRef& inFileRef)
{
    // A separate file object is used, so the check leaves mProjectFile and the open documents
    // alone.
    CFile* file = new (std::nothrow) CFile(inFileRef);
    if (file == nullptr)
        return kStatusMemFull;
    OSStatus status = file->OpenDataFork(FileForks::kReadPermission);
    if (status == kStatusNoErr) {
        status = DoCheckSelf(*file);
        file->CloseDataFork();
    }
    file->Release(nullptr);
    return status;
}

OSStatus CProjectManager::DoLoad(const FSRef* inFileRef) { return LoadProject(inFileRef, true); }

OSStatus CProjectManager::LoadProject(const FSRef* inFileRef, bool inAsk)
{
    // A file that cannot be read whole changes nothing: it is checked before
    // the question and before any document closes.
    if (inFileRef != nullptr) {
        if (const OSStatus status = CheckProjectFile(*inFileRef); status != kStatusNoErr) {
            DoErrorDebug("Error into CProjectManager::DoLoad", status);
            ShowLoadFailure(status);
            return status;
        }
    }
    if (inAsk && MustAskSaveChanges()) {
        if (const OSStatus status = AskCloseAll(); status != kStatusNoErr)
            return status;
    }
    // A copy: the reference may be the present project file's, which the
    // close below releases.
    FSRef fileRef;
    if (inFileRef != nullptr)
        fileRef = *inFileRef;

    OSStatus status = kStatusNoErr;
    try {
        // Releases the present project file and clears the flag, so what follows starts from an
        // untitled, unchanged project.
        LException::ThrowIfError(DoClose(0, 0, 1));
        if (inFileRef == nullptr) {
            // The chooser appears after the close. A cancel here goes to the failure path below
            // with no project open.
            CXNavFileUtilities dialogs;
            LException::ThrowIfError(dialogs.ModalAskChooseOneFile(fileRef, &NavNavSupportFileByOSTypeCallback,
                                                                   &NavNavSupportFileByDotExtCallback, this));
            // A file picked here has not passed the check at the top, which covers only a
            // reference given by the caller.
            LException::ThrowIfError(CheckProjectFile(fileRef));
        }
        // Must be set before DoLoadSelf, which takes no argument and has the file to read in
        // mProjectFile.
        mProjectFile = LException::ThrowIfNil(new CFile(fileRef));
        LException::ThrowIfError(mProjectFile->OpenDataFork(FileForks::kReadPermission));
        LException::ThrowIfError(DoLoadSelf());
        // Only the fork is closed; the object stays as the project file, for GetDescriptor, DoSave
        // and DoRevert.
        mProjectFile->CloseDataFork();
        // Cleared last, because clients that register during the load mark the project as changed
        // through AddProjectClient.
        ClearDirtyFlag();
        return kStatusNoErr;
    } catch (const LException& inException) {
        status = inException.GetErrorCode();
    }

    DoErrorDebug("Error into CProjectManager::DoLoad", status);
    // The pointer is null when the chooser was cancelled or the chosen file failed its check.
    if (mProjectFile != nullptr)
        mProjectFile->CloseDataFork();
    ShowLoadFailure(status);
    ReleaseProjectFile();
    // No half-loaded document stays open.
    DoCloseAll(0, 0, 1);
    return status;
}

void CProjectManager::ShowLoadFailure(OSStatus inCode)
{
    // The two project codes have their own texts: 5924 gives the load message, 5925 the version
    // message. Other codes try the general table, and the load message is used when that has no
    // entry.
    if (inCode == kStatusProjectDataUnusable)
        DoErrorByID(kProjectTable, kLoadErrorMessage, inCode);
    else if (inCode == kStatusProjectVersionUnreadable)
        DoErrorByID(kProjectTable, kVersionErrorMessage, inCode);
    else if (!CAppError::DoErrorByCode(inCode, 0))
        DoErrorByID(kProjectTable, kLoadErrorMessage, inCode);
}

void CProjectManager::ShowSaveFailure(OSStatus inCode, bool inReplaceFailed, const std::string& inPath)
{
    // The alert names the project file that was not saved.
    const std::string named = inPath.empty() ? std::string() : "\u201C" + FileSystem::GetName(inPath) + "\u201D: ";
    Str255 text{};
    const bool coded = CAppError::GetTextByCode(inCode, text);
    // A Str255 keeps its length in byte 0 and its characters from byte 1: 3, 'a', 'b', 'c' gives
    // "abc". An empty reason with coded set is a case of its own below.
    const std::string reason = coded ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
    try {
        // This case comes first, so a failed replacement is shown even when its code has an empty
        // text; the file's name then stands alone as the explanation.
        if (inReplaceFailed) {
            const std::string message = AppResources::CopyLocalizedString(kAppErrorsTable, kReplaceErrorMessage);
            const std::string explanation = named + (reason.empty() ? std::string() : reason);
            CXAlert::DoError(message.c_str(), explanation.empty() ? nullptr : explanation.c_str(), 0);
        } else if (coded && reason.empty()) {
            // A cancel, or a failure shown already: nothing more to say.
        } else {
            const std::string said =
                coded ? reason : CAppError::GetListTextWithFallback(kSaveErrorList, kSaveErrorIndex);
            CAppError::DoErrorText(named + said, inCode);
        }
    } catch (const std::bad_alloc&) {
        CAppError::DoMemError(0);
    }
}

OSStatus CProjectManager::DoRevert()
{
    // An untitled project has no saved state to return to, so this answers 0 and changes nothing.
    if (mProjectFile == nullptr)
        return kStatusNoErr;
    // The revert question has already had the user's leave to throw the
    // changes away: the close-all question is not asked a second time.
    const FSRef fileRef = mProjectFile->GetFileRef();
    // The address passed is that of the local copy, which outlives the release of the project file
    // inside LoadProject.
    return LoadProject(&fileRef, false);
}

OSStatus CProjectManager::AskConfirmRevert()
{
    CXNavFileUtilities dialogs;
    // Only asks; the reverting is left to the callback handed to the dialog.
    return dialogs.AskDiscardChanges(GetDescriptor(), &NavDoRevertCallback, nullptr, this);
}

OSStatus CProjectManager::DoClose(std::uint8_t inAsk, std::uint8_t inQuitting, std::uint8_t inThird)
{
    // The question needs all three: asking on, a project file and unsaved changes. In that case
    // this method does not call DoCloseAll itself but leaves the work to the dialog's callbacks;
    // otherwise the documents are closed directly.
    if (inAsk != 0 && mProjectFile != nullptr && IsProjectDirty()) {
        CXNavFileUtilities dialogs;
        const OSStatus status = dialogs.AskSaveChanges(inQuitting, GetDescriptor(), false, &NavDoSaveCallback,
                                                       &NavDoCloseCallback, nullptr, this);
        // Cancel, or a save that failed: the project stays as it is, file
        // and changes.
        if (status != kStatusNoErr)
            return status;
    } else if (const OSStatus status = DoCloseAll(0, inQuitting, inThird); status != kStatusNoErr) {
        DoErrorDebug("Error into CProjectManager::DoClose", status);
        return status;
    }
    // Follows the closing of the documents because clients that unregister mark the project as
    // changed. Both branches return early on failure, so the file and the flag survive a close
    // that did not happen.
    ClearDirtyFlag();
    ReleaseProjectFile();
    return kStatusNoErr;
}

// ---- Commands -----------------------------------------------------------------------------

OSStatus CProjectManager::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    OSStatus status = kStatusNoErr;
    switch (inMessage) {
    case kCmdSave:
        status = DoSave();
        break;
    case kCmdSaveAs:
        status = DoSaveAs();
        break;
    case kCmdSaveACopyAs:
        status = DoSaveACopyAs();
        break;
    case kCmdRevert:
        status = AskConfirmRevert();
        break;
    case kCmdLoadChosen:
        status = DoLoad(nullptr);
        break;
    case kCmdLoadFile:
        // inParam must point to an FSRef here; null acts like kCmdLoadChosen and opens the
        // chooser.
        status = DoLoad(static_cast<const FSRef*>(inParam));
        break;
    case kCmdNew:
        status = DoNew();
        break;
    case kCmdClose:
        status = DoClose();
        break;
    default:
        // Unknown commands go to the base class, and its answer is returned as it is, without
        // ToShortStatus.
        return CManager::DoCommandSelf(inMessage, inParam);
    }
    return ToShortStatus(status);
}

OSStatus CProjectManager::DoCloseAll(std::uint8_t /*inFirst*/, std::uint8_t /*inQuitting*/, std::uint8_t /*inThird*/)
{
    // The base has no documents to close. An override that answers an error stops DoClose before
    // it releases the file.
    return kStatusNoErr;
}

// With this base version a save still commits its temporary, with nothing written into it.
OSStatus CProjectManager::DoSaveSelf() { return kStatusNoErr; }

OSStatus CProjectManager::DoLoadSelf() { return kStatusNoErr; }

// The base accepts any file whose data fork opens; a subclass must inspect the content here if a
// damaged file is to be refused before the open project closes.
OSStatus CProjectManager::DoCheckSelf(CFile&) { return kStatusNoErr; }
