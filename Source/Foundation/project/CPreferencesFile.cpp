/*
 * Opens, creates and saves a versioned chunk file so that the target is only ever replaced whole.
 * BeginSaveChunks points mFileRef at a temporary and opens it, the chunk writes pass through
 * PutBytes, which remembers the first failure, and EndSaveChunks commits only if none was
 * recorded. EndSaveRedirect restores the real path on success and failure alike. Loads open and
 * close the fork themselves unless it is open already.
 */
#include "CPreferencesFile.h"

#include <algorithm>
#include <string>

#include "AtomicReplace.h"
#include "CAppError.h"
#include "CXAlert.h"
#include "FileForks.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"
#include "UserFolders.h"

namespace {

void ToBytes(const NumVersion& inVersion, std::uint8_t outBytes[CPreferencesFile::kVersionSize])
{
    // Copied field by field, so the stored order does not depend on how the struct is laid out:
    // {1, 0x23, 0, 0} is stored as 01 23 00 00. FromBytes must keep the same order.
    outBytes[0] = inVersion.majorRev;
    outBytes[1] = inVersion.minorAndBugRev;
    outBytes[2] = inVersion.stage;
    outBytes[3] = inVersion.nonRelRev;
}

NumVersion FromBytes(const std::uint8_t inBytes[CPreferencesFile::kVersionSize])
{
    return NumVersion{inBytes[0], inBytes[1], inBytes[2], inBytes[3]};
}

// A file name as the program uses it in a path: every "/" becomes "-".
std::string FileNameFrom(const char* inName)
{
    std::string name(inName);
    // A slash left in the name would be taken for a folder separator once it is joined to the
    // path: "Prefs 1/2" becomes "Prefs 1-2".
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

// Takes the pointer by reference and nulls it, so that CreatePreferencesFile cannot return an
// object it has released.
void ReleaseFile(CPreferencesFile*& ioFile)
{
    if (ioFile != nullptr)
        ioFile->Release(nullptr);
    ioFile = nullptr;
}

} // namespace

OSStatus CPreferencesFile::GetPreferencesFolder(bool inCreate, std::string& outPath)
{
    // Cleared first, so the caller finds an empty path after any failure; it is filled only once
    // the folder is known to exist.
    outPath.clear();
    std::string root;
    if (const OSStatus status = UserFolders::FindFolder(UserFolders::kPreferencesFolderType, inCreate, root);
        status != kStatusNoErr)
        return status;
    const std::string folder = FileSystem::Join(root, kFolderName);
    if (inCreate) {
        if (const OSStatus status = FileSystem::CreateFolders(folder); status != kStatusNoErr)
            return status;
    } else if (!FileSystem::IsFolder(folder)) {
        return kStatusFileNotFound;
    }
    outPath = folder;
    return kStatusNoErr;
}

CPreferencesFile* CPreferencesFile::CreatePreferencesFile(const char* inName, OSType inFileType, OSType inCreator,
                                                          const NumVersion& inVersion)
{
    CPreferencesFile* file = nullptr;
    try {
        LException::ThrowIfNil(inName);
        const std::string name = FileNameFrom(inName);
        if (!FileSystem::IsValidName(name))
            LException::Throw(kStatusBadName);
        std::string folder;
        LException::ThrowIfError(GetPreferencesFolder(true, folder));
        const FSRef fileRef{FileSystem::Join(folder, name)};

        if (FileSystem::Exists(fileRef.path)) {
            // The object starts with the running version. If GetVersion fails, that value stays in
            // mVersion, and the next BeginSaveChunks writes it as the 'main' chunk.
            file = new CPreferencesFile(&fileRef, inVersion, 0);
            NumVersion stored;
            if (file->GetVersion(&stored) != kStatusNoErr || stored == inVersion)
                return file;
            DoErrorByID(kAlertTable, kOtherVersionWarning, kOtherVersionAlertCode);
            ReleaseFile(file);
            // The old file is not deleted here: the new one replaces it whole
            // when its 'main' chunk is saved, so a failure keeps the old one.
        }

        file = new CPreferencesFile(&fileRef, inVersion, 1);
        // If this save fails, the handler only reports it: the object is still returned, with its
        // new-file flag set.
        LException::ThrowIfError(file->SaveMainChunk(inVersion));
        // Finder information goes only into a companion that already exists.
        FileInfo info;
        info.fileType = inFileType;
        info.fileCreator = inCreator;
        FileSystem::SetFileInfo(fileRef.path, info);
    } catch (const LException& inException) {
        DoErrorDebug("CPreferencesFile::CreatePreferencesFile failed", inException.GetErrorCode());
    }
    return file;
}

CPreferencesFile::CPreferencesFile(const FSRef* inFileRef, const NumVersion& inVersion, std::uint8_t inNewFile)
    : CFile(inFileRef), mVersion(inVersion), mNewFile(inNewFile)
{
}

CPreferencesFile::~CPreferencesFile()
{
    // The fork is closed before the redirect ends, because ending it deletes the temporary. The
    // base destructor would come too late: mSave is destroyed before it runs.
    if (mSave) {
        CloseDataFork();
        EndSaveRedirect();
    }
}

const std::string& CPreferencesFile::GetPath() const
{
    return mSave ? mSave->GetTargetPath() : mFileRef.path;
}

OSStatus CPreferencesFile::SaveMainChunk(const NumVersion& inVersion)
{
    mVersion = inVersion;
    if (const OSStatus status = BeginSaveChunks(); status != kStatusNoErr)
        return status;
    return EndSaveChunks();
}

OSStatus CPreferencesFile::GetVersion(NumVersion* outVersion)
{
    // LoadChunk fills a local buffer, so a failed read changes neither mVersion nor outVersion.
    std::uint8_t bytes[kVersionSize] = {};
    const OSStatus status = LoadChunk(kMainChunkID, bytes, kVersionSize);
    if (status != kStatusNoErr) {
        DoErrorDebug("CPreferencesFile::GetVersion failed", status);
        return status;
    }
    mVersion = FromBytes(bytes);
    if (outVersion != nullptr)
        *outVersion = mVersion;
    return kStatusNoErr;
}

OSStatus CPreferencesFile::BeginSaveChunks()
{
    try {
        // With the fork open already, no new temporary is made: the 'main' chunk is written
        // through the open fork, and a save in progress stays the current one.
        if (IsFileOpen()) {
            DoErrorDebug("BeginSaveChunks called but file is already open.", kStatusGeneralFailure);
        } else {
            auto save = std::make_unique<AtomicReplace>(mFileRef.path);
            LException::ThrowIfError(save->Begin());
            // The path must change before OpenDataFork, or the real file would be opened for
            // writing. It is also read from the local pointer before the move empties it.
            mFileRef.path = save->GetTempPath();
            mSave = std::move(save);
            mSaveFailure = kStatusNoErr;
            if (const OSStatus status = OpenDataFork(FileForks::kReadWritePermission); status != kStatusNoErr) {
                // Resets mSave, so the handler below does not try to close a fork that never
                // opened.
                EndSaveRedirect();
                LException::Throw(status);
            }
        }
        std::uint8_t bytes[kVersionSize];
        ToBytes(mVersion, bytes);
        LException::ThrowIfError(SaveChunk(kMainChunkID, bytes, kVersionSize, 0));
        // A failure noted by PutBytes counts even if SaveChunk answered 0.
        if (mSaveFailure != kStatusNoErr)
            LException::Throw(mSaveFailure);
    } catch (const LException& inException) {
        if (mSave) {
            CloseDataFork();
            EndSaveRedirect();
        }
        DoErrorDebug("CPreferencesFile::BeginSaveChunks failed", inException.GetErrorCode());
        return inException.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CPreferencesFile::EndSaveChunks()
{
    const OSStatus closeStatus = CloseDataFork();
    if (!mSave)
        return kStatusNoErr;
    // The first write failure outranks a close failure, and either one prevents the commit. The
    // result is kept in a local because EndSaveRedirect clears mSaveFailure.
    OSStatus status = mSaveFailure != kStatusNoErr ? mSaveFailure : closeStatus;
    if (status == kStatusNoErr)
        status = mSave->Commit();
    EndSaveRedirect();
    if (status != kStatusNoErr) {
        DoErrorDebug("CPreferencesFile::EndSaveChunks failed", status);
        return status;
    }
    return kStatusNoErr;
}

void CPreferencesFile::EndSaveRedirect()
{
    if (!mSave)
        return;
    // The target path is held by mSave, so it must be copied back before the reset.
    mFileRef.path = mSave->GetTargetPath();
    mSave.reset(); // deletes the temporary unless it was put in place
    mSaveFailure = kStatusNoErr;
}

OSStatus CPreferencesFile::LoadChunk(std::uint32_t inChunkID, void* outBuffer, std::uint32_t inSize)
{
    // A load inside a save reads through the fork the save holds open.
    const bool openedHere = !IsFileOpen();
    OSStatus status = kStatusNoErr;
    if (openedHere)
        status = OpenDataFork(FileForks::kReadPermission);
    if (status == kStatusNoErr)
        status = CFile::LoadChunk(inChunkID, outBuffer, inSize);
    if (openedHere)
        CloseDataFork();
    if (status != kStatusNoErr)
        DoErrorDebug("CPreferencesFile::LoadChunk() FAILED", status);
    return status;
}

OSStatus CPreferencesFile::PutBytes(const void* inBuffer, std::int64_t& ioCount)
{
    // The base call overwrites ioCount with the number written, so the request is kept for
    // comparison: 4 wanted and 2 written with status 0 becomes kStatusDiskFull.
    const std::int64_t wanted = ioCount;
    OSStatus status = CFile::PutBytes(inBuffer, ioCount);
    if (status == kStatusNoErr && ioCount < wanted)
        status = kStatusDiskFull;
    // Only the first failure of a save is kept; later ones do not replace it.
    if (status != kStatusNoErr && mSave && mSaveFailure == kStatusNoErr)
        mSaveFailure = status;
    return status;
}
