/*
 * Answers questions about files given as path-based references, builds names and paths for new
 * files, and deletes files of one type from a folder tree. Most lookups pass the path to
 * FileSystem and report failure either as a status or as an empty or zero value. The name builders
 * feed one another: a name has its slashes replaced, is checked and joined to its folder, then
 * tested for existence. They return a path without creating the file, so a name is free only at
 * the moment of the test. Deletion first gathers its files in a global list.
 */
#include "CXFileUtilities.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CAppError.h"
#include "CStrUtilities.h"
#include "CTempFileNames.h"
#include "FileStatus.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"
#include "TextEncoding.h"
#include "UserFolders.h"

// DeleteDirectoryContents empties and refills this list, and its entries remain after the files
// are gone. Deletions share it, so they must run one at a time.
TPPArray<FSRef> gFileFSRefList;

namespace {

// Walks the folder depth first and appends matching files to gFileFSRefList, which the caller must
// have emptied. A folder that can't be listed is skipped while its siblings are still searched;
// ioStatus keeps the first such error.
void CollectFilesOfType(const std::string& inFolder, OSType inFileType, OSStatus& ioStatus)
{
    std::vector<std::string> names;
    const OSStatus status = FileSystem::ListFolder(inFolder, names);
    if (status != kStatusNoErr) {
        if (ioStatus == kStatusNoErr)
            ioStatus = status;
        return;
    }
    // Sorting makes the order of the collected files independent of the order in which the folder
    // was listed.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = FileSystem::Join(inFolder, name);
        if (FileSystem::IsFolder(path)) {
            CollectFilesOfType(path, inFileType, ioStatus);
            continue;
        }
        // An alias that did not count as a folder above is left out, whatever the type of its
        // target.
        if (FileSystem::IsAlias(path))
            continue;
        // A file whose info can't be read is passed over without touching ioStatus, so it stays on
        // disk.
        FileInfo info;
        if (FileSystem::GetFileInfo(path, info) == kStatusNoErr && info.fileType == inFileType)
            gFileFSRefList.AddItem(FSRef{path});
    }
}

} // namespace

// Linux exposes the running program as the symbolic link /proc/self/exe, and the link's target is
// the path wanted. The reference is cleared first, so a failure leaves it empty.
OSStatus CXFileUtilities::GetApplicationFSRef(FSRef& outFileRef)
{
    outFileRef.Clear();
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0)
        return FileStatus::FromErrno(errno);
    // readlink adds no terminator and returns the byte count, so the buffer is cut to it: for
    // "/opt/app/run" the 4096 bytes shrink to 12. Without this the path would carry trailing zero
    // bytes.
    path.resize(static_cast<std::size_t>(length));
    outFileRef.path = path;
    return kStatusNoErr;
}

OSStatus CXFileUtilities::GetApplicationDirFSRef(FSRef& outFolderRef)
{
    FSRef application;
    if (const OSStatus status = GetApplicationFSRef(application); status != kStatusNoErr) {
        outFolderRef.Clear();
        return status;
    }
    return FSRefGetParentFSRef(application, outFolderRef);
}

// The output is cleared before the input is read, so the two arguments must be different objects.
// A path that exists but has no parent gives kStatusDirNotFound.
OSStatus CXFileUtilities::FSRefGetParentFSRef(const FSRef& inFileRef, FSRef& outParentRef)
{
    outParentRef.Clear();
    if (const OSStatus status = FileSystem::CheckExists(inFileRef.path); status != kStatusNoErr)
        return status;
    const std::string parent = FileSystem::GetParent(inFileRef.path);
    if (parent.empty())
        return kStatusDirNotFound;
    outParentRef.path = parent;
    return kStatusNoErr;
}

bool CXFileUtilities::FSRefIsFolder(const FSRef& inFileRef)
{
    return FileSystem::IsFolder(inFileRef.path);
}

OSStatus CXFileUtilities::FSRefResolveAlias(FSRef& ioFileRef)
{
    return FileSystem::ResolveAlias(ioFileRef.path);
}

OSStatus CXFileUtilities::FSRefGetName(const FSRef& inFileRef, HFSUniStr255& outName)
{
    outName.name.clear();
    if (const OSStatus status = FileSystem::CheckExists(inFileRef.path); status != kStatusNoErr)
        return status;
    outName.name = FileSystem::GetName(inFileRef.path);
    return kStatusNoErr;
}

CXString CXFileUtilities::FSRefGetName(const FSRef& inFileRef)
{
    HFSUniStr255 name;
    if (FSRefGetName(inFileRef, name) != kStatusNoErr)
        return CXString();
    return CXString(name.name);
}

// Writes a Pascal string: the length in byte 0, then the characters, with no terminator. "Mix"
// becomes 3, 'M', 'i', 'x'.
OSStatus CXFileUtilities::FSRefGetName(const FSRef& inFileRef, StringPtr outName)
{
    if (outName == nullptr)
        return ToShortStatus(kErrNilPointer);
    // Set before the lookup, so a failure leaves a valid empty string in the caller's buffer.
    outName[0] = 0;
    HFSUniStr255 name;
    if (const OSStatus status = FSRefGetName(inFileRef, name); status != kStatusNoErr)
        return status;
    const std::string macRoman = UTF8ToMacRoman(name.name);
    // The length must fit in one byte. The cut comes after the conversion to Mac Roman, where a
    // character takes one byte, so it can't split a character as a cut in UTF-8 could.
    const std::size_t length = std::min<std::size_t>(macRoman.size(), 255);
    outName[0] = static_cast<unsigned char>(length);
    std::memcpy(outName + 1, macRoman.data(), length);
    return kStatusNoErr;
}

CXString CXFileUtilities::FSRefGetFullPathName(const FSRef& inFileRef)
{
    if (!FileSystem::Exists(inFileRef.path))
        return CXString();
    return CXString(inFileRef.path);
}

OSStatus CXFileUtilities::FSRefGetFSSpec(const FSRef& inFileRef, FSSpec& outSpec)
{
    outSpec = FSSpec{};
    if (const OSStatus status = FileSystem::CheckExists(inFileRef.path); status != kStatusNoErr)
        return status;
    outSpec.vRefNum = FileSystem::GetVolumeRefNum(inFileRef.path);
    outSpec.parent = FileSystem::GetParent(inFileRef.path);
    outSpec.name = FileSystem::GetName(inFileRef.path);
    return kStatusNoErr;
}

std::int16_t CXFileUtilities::FSRefGetVolumeRefNum(const FSRef& inFileRef)
{
    return FileSystem::GetVolumeRefNum(inFileRef.path);
}

OSStatus CXFileUtilities::FSRefGetFileType(const FSRef& inFileRef, OSType& outFileType)
{
    FileInfo info;
    const OSStatus status = FileSystem::GetFileInfo(inFileRef.path, info);
    outFileType = info.fileType;
    return status;
}

// This is the space allocated on disk, which can differ from the logical length that
// FSGetDatesAndSizes reports. A result of 0 may mean an empty file or a failed lookup.
std::uint64_t CXFileUtilities::FSRefGetFileSize(const FSRef& inFileRef)
{
    FileSystem::CatalogInfo info;
    if (FileSystem::GetCatalogInfo(inFileRef.path, info) != kStatusNoErr)
        return 0;
    return static_cast<std::uint64_t>(info.dataPhysicalSize);
}

UTCDateTime CXFileUtilities::FSRefGetCreateDate(const FSRef& inFileRef)
{
    FileSystem::CatalogInfo info;
    if (FileSystem::GetCatalogInfo(inFileRef.path, info) != kStatusNoErr)
        return UTCDateTime{};
    return info.createDate;
}

// Callers pass null for the values they don't need. On failure no output is written, so the
// caller's variables keep what they held.
OSStatus CXFileUtilities::FSGetDatesAndSizes(const FSRef& inFileRef, std::uint64_t* outCreateDate,
                                             std::uint64_t* outContentModDate, std::uint64_t* outDataSize,
                                             std::uint64_t* outResourceSize)
{
    FileSystem::CatalogInfo info;
    const OSStatus status = FileSystem::GetCatalogInfo(inFileRef.path, info);
    if (status != kStatusNoErr)
        return status;
    if (outCreateDate != nullptr)
        *outCreateDate = info.createDate.Packed();
    if (outContentModDate != nullptr)
        *outContentModDate = info.contentModDate.Packed();
    if (outDataSize != nullptr)
        *outDataSize = static_cast<std::uint64_t>(info.dataLogicalSize);
    if (outResourceSize != nullptr)
        *outResourceSize = static_cast<std::uint64_t>(info.resourceLogicalSize);
    return kStatusNoErr;
}

// Outputs are written only after the lookup has succeeded and the item has proved to be a folder;
// null outputs are skipped.
OSStatus CXFileUtilities::FSGetDirAccess(const FSRef& inFolderRef, std::int32_t* outOwnerID, std::int32_t* outGroupID,
                                         std::int32_t* outAccessRights)
{
    FileSystem::CatalogInfo info;
    const OSStatus status = FileSystem::GetCatalogInfo(inFolderRef.path, info);
    if (status != kStatusNoErr)
        return status;
    if (!info.isFolder)
        return ToShortStatus(kErrAssertion);
    if (outOwnerID != nullptr)
        *outOwnerID = static_cast<std::int32_t>(info.userID);
    if (outGroupID != nullptr)
        *outGroupID = static_cast<std::int32_t>(info.groupID);
    if (outAccessRights != nullptr)
        *outAccessRights = info.accessRights;
    return kStatusNoErr;
}

bool CXFileUtilities::VerifyDirRdWrPrivileges(const FSRef& inFolderRef)
{
    std::int32_t rights = 0;
    if (FSGetDirAccess(inFolderRef, nullptr, nullptr, &rights) != kStatusNoErr)
        return false;
    constexpr std::int32_t kReadWrite = FileSystem::kUserSeeFiles | FileSystem::kUserMakeChanges;
    // Both bits must be set, hence the comparison with the whole mask. A folder with read access
    // alone gives a nonzero result here, which a plain truth test would wrongly accept.
    return (rights & kReadWrite) == kReadWrite;
}

std::string CXFileUtilities::FSGetCFURL(const FSRef& inFileRef)
{
    return FileSystem::Exists(inFileRef.path) ? inFileRef.path : std::string();
}

// Two references match when they lead to the same device and inode, so different spellings of a
// path, hard links and symbolic links to one file compare equal. If either can't be examined, for
// example because the file doesn't exist yet, the references themselves are compared. Two empty
// references are not equal.
bool CXFileUtilities::CompareFSRefs(const FSRef& inFirst, const FSRef& inSecond)
{
    struct stat first {};
    struct stat second {};
    if (!inFirst.IsEmpty() && !inSecond.IsEmpty() && ::stat(inFirst.path.c_str(), &first) == 0 &&
        ::stat(inSecond.path.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return !inFirst.IsEmpty() && inFirst == inSecond;
}

bool CXFileUtilities::ExistsOnDisk(const FSRef* inFileRef)
{
    return inFileRef != nullptr && FileSystem::Exists(inFileRef->path);
}

bool CXFileUtilities::ExistsOnDisk(const std::string& inURL)
{
    return FileSystem::Exists(inURL);
}

OSStatus CXFileUtilities::GetDiskSpace(std::int16_t inVRefNum, std::uint64_t* outFreeBytes, std::uint64_t* outTotalBytes)
{
    return FileSystem::GetVolumeSpace(inVRefNum, outFreeBytes, outTotalBytes);
}

std::string CXFileUtilities::FSCreateBundle(const FSRef& inFolderRef)
{
    return FileSystem::IsFolder(inFolderRef.path) ? inFolderRef.path : std::string();
}

std::string CXFileUtilities::ReplaceSlashes(const std::string& inName)
{
    std::string name = inName;
    // Working on bytes is harmless to UTF-8 text, because the byte of "/" never occurs inside a
    // multi-byte character.
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

// Padding sets a minimum width, not a maximum: 7 gives " - 007", while 1000 gives " - 1000".
std::string CXFileUtilities::NumberSuffix(std::int64_t inNumber)
{
    std::string digits = std::to_string(inNumber);
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    return " - " + digits;
}

std::string CXFileUtilities::GetFullURLFromDirURLAndFileName(const std::string& inFolderURL, const CXString& inFileName)
{
    // Slashes are replaced before the check and the join; otherwise "Mix 1/2" would be taken as a
    // file "2" in a folder "Mix 1".
    const std::string name = ReplaceSlashes(inFileName.GetUTF8());
    if (inFolderURL.empty() || !FileSystem::IsValidName(name))
        return std::string();
    return FileSystem::Join(inFolderURL, name);
}

std::string CXFileUtilities::GetFullURLFromDirFSRefAndFileName(const FSRef& inFolderRef, const CXString& inFileName)
{
    return GetFullURLFromDirURLAndFileName(inFolderRef.path, inFileName);
}

// A negative volume selects the temporary folder and ignores inFolderRef; with zero or above,
// inFolderRef must name an existing folder. Failures are thrown, caught below, reported through
// DoErrorDebug and turned into an empty result, so no LException from these checks reaches the
// caller.
std::string CXFileUtilities::GetTempFileCFURL(std::int16_t inVolume, const FSRef* inFolderRef)
{
    try {
        std::string folder;
        if (inVolume < 0) {
            LException::ThrowIfError(UserFolders::FindFolder(UserFolders::kTemporaryFolderType, true, folder));
        } else {
            LException::ThrowIfNil(inFolderRef);
            LException::ThrowIfNot(FileSystem::IsFolder(inFolderRef->path));
            folder = inFolderRef->path;
        }
        // A name of this run is new; a file of that name could only be one
        // put there by hand.
        for (int attempt = 0; attempt < kMaxTempNameTries; ++attempt) {
            const std::string candidate = FileSystem::Join(folder, CTempFileNames::NewName());
            if (!FileSystem::Exists(candidate))
                return candidate;
        }
        LException::Throw(kStatusDuplicateFile);
    } catch (const LException& inException) {
        DoErrorDebug("CXFileUtilities::GetTempFileCFURL FAILED", inException.GetErrorCode());
    }
    return std::string();
}

// A null base name or folder, a missing folder or an unusable name is reported and gives an empty
// result. Running out of numbers gives an empty result too, but without a report.
std::string CXFileUtilities::GetNotExistingFileCFURL(const FSRef* inFolderRef, const CXString* inBaseName,
                                                     const CXString* inExtension, std::uint8_t inNumbering,
                                                     std::int32_t inLimit)
{
    try {
        LException::ThrowIfNil(inBaseName);
        LException::ThrowIfNil(inFolderRef);
        LException::ThrowIfNot(FileSystem::IsFolder(inFolderRef->path));
        std::string base = inBaseName->GetUTF8();
        std::string extension;
        // The extension is split off so that the number lands before it: "Mix.wav" with ".wav"
        // becomes "Mix" and ".wav". The base must be longer than the extension, so a file named
        // just ".wav" keeps its whole name as the base. A base that doesn't end with the extension
        // gets none added.
        if (inExtension != nullptr && !inExtension->IsEmpty() && base.size() > inExtension->GetByteLength() &&
            base.ends_with(inExtension->GetUTF8())) {
            extension = inExtension->GetUTF8();
            base.resize(base.size() - extension.size());
        }
        // With numbering, "Mix.wav" is first tried as "Mix - 001.wav"; without it, as "Mix.wav"
        // itself.
        const std::string first = base + (inNumbering != 0 ? NumberSuffix(1) : std::string()) + extension;
        std::string url = GetFullURLFromDirURLAndFileName(inFolderRef->path, CXString(first));
        LException::ThrowIfNot(!url.empty());
        if (!FileSystem::Exists(url))
            return url;
        // Counting starts at 2 because the first candidate stands for number 1, numbered or not.
        // The limit is exclusive: 4 allows "Mix - 002.wav" and "Mix - 003.wav", and 2 or less
        // leaves just the first candidate.
        for (std::int64_t number = 2; number < inLimit; ++number) {
            url = GetFullURLFromDirURLAndFileName(inFolderRef->path, CXString(base + NumberSuffix(number) + extension));
            if (!FileSystem::Exists(url))
                return url;
        }
    } catch (const LException& inException) {
        DoErrorDebug("CXFileUtilities::GetNotExistingFileCFURL FAILED", inException.GetErrorCode());
    }
    return std::string();
}

CXString CXFileUtilities::GetNotExistingFileName(const FSRef* inFolderRef, const CXString* inBaseName,
                                                 const CXString* inExtension, std::uint8_t inNumbering,
                                                 std::int32_t inLimit)
{
    // The name is taken from the finished path, so it already has its slashes replaced and matches
    // what the file would be called on disk.
    const std::string url = GetNotExistingFileCFURL(inFolderRef, inBaseName, inExtension, inNumbering, inLimit);
    if (url.empty())
        return CXString();
    return CXString(FileSystem::GetName(url));
}

// Keeps a list sorted that is already sorted by name, ignoring case; an unsorted list stays
// unsorted. The file must exist, since its name is looked up first and an empty name is refused
// with the null-pointer status.
OSStatus CXFileUtilities::AddFSRefToFSRefList(const FSRef* inFileRef, TPPArray<FSRef>* ioList)
{
    if (inFileRef == nullptr || ioList == nullptr)
        return ToShortStatus(kErrNilPointer);
    const CXString name = FSRefGetName(*inFileRef);
    if (name.IsEmpty())
        return ToShortStatus(kErrNilPointer);
    // Positions in the list start at 1. Adding "Beta" to "alpha", "Mix", "zebra" stops at 2 and
    // inserts before "Mix". Equal names are passed, so a duplicate goes after the ones already
    // there.
    for (ArrayIndex index = 1; index <= ioList->GetCount(); ++index) {
        FSRef entry;
        ioList->FetchItemAt(index, entry);
        if (CStrUtilities::CompareIgnoringCase(FileSystem::GetName(entry.path), name.GetUTF8()) > 0) {
            ioList->InsertItemsAt(1, index, *inFileRef);
            return kStatusNoErr;
        }
    }
    ioList->AddItem(*inFileRef);
    return kStatusNoErr;
}

// The search finishes before the first deletion, so folders are not changed while they are being
// listed. Sub-folders themselves stay, even when emptied.
OSStatus CXFileUtilities::DeleteDirectoryContents(const FSRef* inFolderRef, OSType inFileType)
{
    // Emptied even when the folder is null, so entries of an earlier call can't be mistaken for
    // results of this one.
    gFileFSRefList.RemoveAllItems();
    if (inFolderRef == nullptr)
        return ToShortStatus(kErrNilPointer);
    OSStatus status = kStatusNoErr;
    CollectFilesOfType(inFolderRef->path, inFileType, status);
    for (ArrayIndex index = 1; index <= gFileFSRefList.GetCount(); ++index) {
        FSRef file;
        gFileFSRefList.FetchItemAt(index, file);
        FileSystem::Delete(file.path);
    }
    // Reports the first folder that couldn't be listed; the files found elsewhere have been passed
    // to Delete all the same. The results of the deletions are not part of it.
    return status;
}
