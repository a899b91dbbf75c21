/*
 * Translates between FSSpec records (volume number, parent path, name) and full paths, and builds
 * volume, folder and access checks on top of FileSystem and CXFileUtilities. GetPath joins a
 * record into a path and SpecForPath splits a path into a record, so results found as paths leave
 * as records. Names in records are UTF-8 while length-byte names are Mac Roman, and they are
 * converted on the way in and out. The program's folder inside a user folder is found or made
 * through IsFolderExisting.
 */
#include "CFileUtilities.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "CAppError.h"
#include "CUtilities.h"
#include "CXFileUtilities.h"
#include "CXNavFileUtilities.h"
#include "FileStatus.h"
#include "FileSystem.h"
#include "StatusCodes.h"
#include "TextEncoding.h"
#include "UserFolders.h"

namespace {

constexpr std::size_t kMaxLengthBytePath = 254;

FSSpec SpecForPath(const std::string& inPath)
{
    FSSpec spec;
    spec.vRefNum = FileSystem::GetVolumeRefNum(inPath);
    spec.parent = FileSystem::GetParent(inPath);
    spec.name = FileSystem::GetName(inPath);
    return spec;
}

// The mount point of the volume that holds the path.
std::string MountPoint(const std::string& inPath)
{
    struct stat info {};
    // A path that cannot be examined is answered unchanged, as there is no device number to
    // compare.
    if (::stat(inPath.c_str(), &info) != 0)
        return inPath;
    std::string path = inPath;
    // Climbs while the parent lies on the same device. For /Volumes/Disk/a on a mounted disk, the
    // parent /Volumes has another st_dev, so the climb ends at /Volumes/Disk.
    for (;;) {
        const std::string parent = FileSystem::GetParent(path);
        struct stat above {};
        if (parent.empty() || ::stat(parent.c_str(), &above) != 0 || above.st_dev != info.st_dev)
            return path;
        path = parent;
    }
}

} // namespace

std::string CFileUtilities::GetPath(const FSSpec& inSpec)
{
    return inSpec.name.empty() ? inSpec.parent : FileSystem::Join(inSpec.parent, inSpec.name);
}

OSStatus CFileUtilities::FSGetVInfo(std::int16_t inVolume, HFSUniStr255* outName, std::uint64_t* outFreeBytes,
                                    std::uint64_t* outTotalBytes)
{
    const std::string path = FileSystem::GetVolumePath(inVolume);
    if (path.empty())
        return FileStatus::kNoSuchVolume;
    if (outName != nullptr) {
        const std::string mount = MountPoint(path);
        outName->name = mount == "/" ? std::string("/") : FileSystem::GetName(mount);
    }
    // A caller that wants only the name gets it even if the space could not be read.
    if (outFreeBytes == nullptr && outTotalBytes == nullptr)
        return kStatusNoErr;
    return FileSystem::GetVolumeSpace(inVolume, outFreeBytes, outTotalBytes);
}

OSStatus CFileUtilities::GetDiskSpace(std::int16_t inVolume, std::uint64_t* outFreeBytes, std::uint64_t* outTotalBytes)
{
    return FSGetVInfo(inVolume, nullptr, outFreeBytes, outTotalBytes);
}

bool CFileUtilities::IsDiskSpaceShort(std::uint64_t inFreeBytes, std::uint32_t inFirstBytes, std::uint32_t inSecondBytes)
{
    // The first count is widened before the addition, or the sum could wrap: 3,000,000,000 +
    // 2,000,000,000 would become 705,032,704 in 32 bits. An exact fit counts as short.
    return inFreeBytes <= static_cast<std::uint64_t>(inFirstBytes) + inSecondBytes;
}

OSStatus CFileUtilities::CheckDiskSpace(const FSSpec& inSpec, std::uint32_t inFirstBytes, std::uint32_t inSecondBytes)
{
    std::int16_t volume = inSpec.vRefNum;
    // A volume number that names no path is replaced by the volume that holds the parent folder.
    if (FileSystem::GetVolumePath(volume).empty())
        volume = FileSystem::GetVolumeRefNum(inSpec.parent);
    std::uint64_t freeBytes = 0;
    if (GetDiskSpace(volume, &freeBytes, nullptr) != kStatusNoErr)
        return kStatusNoErr;
    return IsDiskSpaceShort(freeBytes, inFirstBytes, inSecondBytes) ? kStatusDiskFull : kStatusNoErr;
}

bool CFileUtilities::CompareFSSpecs(const FSSpec& inFirst, const FSSpec& inSecond)
{
    // Compares the text as stored, so two spellings of a path to the same file count as different.
    return inFirst.vRefNum == inSecond.vRefNum && inFirst.parent == inSecond.parent && inFirst.name == inSecond.name;
}

OSStatus CFileUtilities::InitFSSpec(FSSpec* ioSpec)
{
    if (ioSpec == nullptr)
        return kStatusMissingObject;
    *ioSpec = FSSpec{};
    return kStatusNoErr;
}

OSStatus CFileUtilities::ResolveFileAlias(FSSpec& ioSpec)
{
    std::string path = GetPath(ioSpec);
    // For anything but an alias the record stays as it is, and the answer only tells whether the
    // item exists.
    if (!FileSystem::IsAlias(path))
        return FileSystem::CheckExists(path);
    if (const OSStatus status = FileSystem::ResolveAlias(path); status != kStatusNoErr)
        return status;
    // The whole record is rebuilt, since the target may have another volume, parent and name. A
    // failure above leaves ioSpec untouched, because only the local path was passed on.
    ioSpec = SpecForPath(path);
    return kStatusNoErr;
}

bool CFileUtilities::ExistsOnDisk(const FSSpec& inSpec)
{
    return FileSystem::Exists(GetPath(inSpec));
}

bool CFileUtilities::IsFolderExisting(std::int16_t, const std::string& inParentFolder, ConstStringPtr inName,
                                      bool inCreate, std::int16_t* outStatus)
{
    OSStatus status = kStatusNoErr;
    if (inName == nullptr || inParentFolder.empty()) {
        status = kStatusParamErr;
    } else {
        // Byte 0 holds the length and the text starts at byte 1.
        const std::string name = MacRomanToUTF8(std::string_view(reinterpret_cast<const char*>(inName + 1), inName[0]));
        const std::string path = FileSystem::Join(inParentFolder, name);
        // The order matters: a bad name is caught first and so never reaches the creation below,
        // and a file that already has the name gives -48, which does not lead to creation either.
        if (!FileSystem::IsValidName(name))
            status = kStatusBadName;
        else if (!FileSystem::IsFolder(inParentFolder))
            status = kStatusDirNotFound;
        else if (!FileSystem::Exists(path))
            status = kStatusFileNotFound;
        else if (!FileSystem::IsFolder(path))
            status = kStatusDuplicateFile;
        // The outcome of the creation replaces the "not found" status, so a folder just made
        // counts as existing.
        if ((status == kStatusFileNotFound || status == kStatusDirNotFound) && inCreate)
            status = FileSystem::CreateFolders(path);
    }
    if (outStatus != nullptr)
        *outStatus = ToShortStatus(status);
    return status == kStatusNoErr;
}

bool CFileUtilities::IsFolderExisting(const FSSpec* inSpec, bool inCreate, std::int16_t* outStatus)
{
    // With a null spec outStatus is not written, so the caller must not read it then.
    if (inSpec == nullptr)
        return false;
    const std::string macRoman = UTF8ToMacRoman(inSpec->name);
    unsigned char name[256] = {};
    // The length must fit one byte, so a longer name is cut to 255 bytes, which with the length
    // byte fill the buffer exactly.
    name[0] = static_cast<unsigned char>(std::min<std::size_t>(macRoman.size(), 255));
    std::memcpy(name + 1, macRoman.data(), name[0]);
    return IsFolderExisting(inSpec->vRefNum, inSpec->parent, name, inCreate, outStatus);
}

OSStatus CFileUtilities::GetApplicationFSSpec(FSSpec& outSpec)
{
    FSRef application;
    // Cleared before the lookup, so a failure leaves an empty record and not the caller's old one.
    outSpec = FSSpec{};
    if (const OSStatus status = CXFileUtilities::GetApplicationFSRef(application); status != kStatusNoErr)
        return status;
    outSpec = SpecForPath(application.path);
    return kStatusNoErr;
}

OSStatus CFileUtilities::GetDirFromFileFSSpec(const FSSpec& inSpec, FSSpec& outFolderSpec)
{
    if (inSpec.parent.empty() || !FileSystem::IsFolder(inSpec.parent))
        return kStatusDirNotFound;
    // The two arguments must be different records: if they were the same, this would empty
    // inSpec.parent before it is read below.
    outFolderSpec = FSSpec{};
    outFolderSpec.vRefNum = FileSystem::GetVolumeRefNum(inSpec.parent);
    outFolderSpec.parent = inSpec.parent;
    return kStatusNoErr;
}

OSStatus CFileUtilities::GetApplicationDirFSSpec(FSSpec& ioSpec)
{
    FSSpec application;
    if (const OSStatus status = GetApplicationFSSpec(application); status != kStatusNoErr)
        return status;
    return GetDirFromFileFSSpec(application, ioSpec);
}

OSStatus CFileUtilities::GetUserFolderFSSpecByID(FSSpec& outSpec, OSType inFolderType)
{
    std::string folder;
    if (const OSStatus status = UserFolders::FindFolder(inFolderType, true, folder); status != kStatusNoErr)
        return status;
    Str255 applicationName = {};
    CUtilities::GetApplicationName(applicationName);
    std::int16_t status = 0;
    // outSpec is set only on success; otherwise the short status tells why and outSpec keeps its
    // old content.
    if (IsFolderExisting(FileSystem::GetVolumeRefNum(folder), folder, applicationName, true, &status)) {
        const std::string name =
            MacRomanToUTF8(std::string_view(reinterpret_cast<const char*>(applicationName + 1), applicationName[0]));
        outSpec = SpecForPath(FileSystem::Join(folder, name));
    }
    return status;
}

OSStatus CFileUtilities::GetFullFilePathName(const FSSpec& inSpec, StringPtr outPath)
{
    if (outPath == nullptr)
        return ToShortStatus(kErrNilPointer);
    // Set first, so that the failures below leave a valid empty string.
    outPath[0] = 0;
    const std::string path = GetPath(inSpec);
    if (path.empty() || !FileSystem::Exists(path))
        return kStatusFileNotFound;
    // The limit counts UTF-8 bytes, before conversion: 250 characters of which 5 take two bytes
    // make 255 and are refused.
    if (path.size() > kMaxLengthBytePath)
        return kStatusBadName;
    const std::string macRoman = UTF8ToMacRoman(path);
    const std::size_t length = std::min<std::size_t>(macRoman.size(), 255);
    outPath[0] = static_cast<unsigned char>(length);
    std::memcpy(outPath + 1, macRoman.data(), length);
    return kStatusNoErr;
}

OSStatus CFileUtilities::AskChooseFolderWithWarning(FSSpec& outSpec, std::int16_t inListID, std::int16_t inIndex)
{
    static const unsigned char kOK[] = "\x02OK";
    // The literal is split because C and a are hex digits and would otherwise be read as part of
    // the \x06 escape.
    static const unsigned char kCancel[] = "\x06" "Cancel";
    constexpr std::int16_t kFirstButton = 1;
    // Any button but the first ends here, before the folder dialog opens.
    if (CAppError::DoWarningConfirmByID(inListID, inIndex, 0, kOK, kCancel, nullptr) != kFirstButton)
        return kStatusUserCanceled;
    FSRef folder;
    if (const OSStatus status = CXNavFileUtilities().ModalAskChooseFolder(folder); status != kStatusNoErr)
        return status;
    outSpec = SpecForPath(folder.path);
    return kStatusNoErr;
}

OSStatus CFileUtilities::VerifyDirRdWrPrivileges(FSSpec& ioSpec, std::int16_t inListID, std::int16_t inIndex)
{
    // Each turn checks the folder picked in the turn before. If the user then cancels, ioSpec
    // holds the last folder picked, not the one passed in.
    for (;;) {
        std::int32_t rights = 0;
        const OSStatus status = CXFileUtilities::FSGetDirAccess(FSRef{GetPath(ioSpec)}, nullptr, nullptr, &rights);
        constexpr std::int32_t kReadWrite = FileSystem::kUserSeeFiles | FileSystem::kUserMakeChanges;
        // Both rights must be present; one alone, or a failure to read them, leads to the
        // question.
        if (status == kStatusNoErr && (rights & kReadWrite) == kReadWrite)
            return status;
        if (const OSStatus asked = AskChooseFolderWithWarning(ioSpec, inListID, inIndex); asked != kStatusNoErr)
            return asked;
    }
}
