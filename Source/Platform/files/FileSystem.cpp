/*
 * Carries out path-based file operations through Linux system calls and answers each failure as a
 * Mac OS status taken from errno. Path helpers split and join names without touching the disk, and
 * the operations build on them and on lstat or stat, depending on whether a link itself or its
 * target is meant. Finder info and resource forks live in AppleDouble companions, so renaming,
 * exchanging and deleting act on the main file first and on its companion afterwards. The only
 * state shared between calls is the volume table, which is guarded by a mutex and gains an entry
 * when a new device is first asked about.
 */
#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include "AppleDouble.h"
#include "BigEndian.h"
#include "FileStatus.h"
#include "TextEncoding.h"

namespace {

// Must run straight after the failing call, since a later library call may overwrite errno.
OSStatus Errno() { return FileStatus::FromErrno(errno); }

// The type that a file's first bytes announce; 0 when they announce none.
OSType TypeFromHeader(const std::string& inPath)
{
    int descriptor = -1;
    if (FileSystem::OpenRegularFile(inPath, O_RDONLY, descriptor) != FileStatus::kNoErr)
        return 0;
    std::array<unsigned char, 12> bytes{};
    // Reads at offset 0; a failed read gives -1, which the test for fewer than four bytes also
    // catches.
    const ssize_t got = ::pread(descriptor, bytes.data(), bytes.size(), 0);
    ::close(descriptor);
    if (got < 4)
        return 0;
    auto code = [&](std::size_t inAt) { return OSType{BigEndian::Get32(bytes.data() + inAt)}; };
    if (code(0) == TypeCode("afOh"))
        return TypeCode("VMov");
    if (got < 12)
        return 0;
    // Both containers hold a tag at byte 0, a length at byte 4 and the form type at byte 8, hence
    // the need for twelve bytes. FORM followed by AIFC at byte 8 answers AIFC.
    if (code(0) == TypeCode("FORM") && (code(8) == TypeCode("AIFF") || code(8) == TypeCode("AIFC")))
        return code(8);
    if (code(0) == TypeCode("RIFF") && code(8) == TypeCode("WAVE"))
        return TypeCode("WAVE");
    return 0;
}

// Packs owner, group and other rights into the low three bytes and the caller's own rights into
// the top byte. A folder of mode 0755 gives 7 for the owner and 3 each for group and others, so
// the low bytes read 0x030307.
std::int32_t AccessRightsOf(const std::string& inPath, const struct stat& inInfo)
{
    std::int32_t rights = 0;
    auto group = [&](mode_t inRead, mode_t inWrite, mode_t inSearch, int inShift) {
        // Read sets two bits and write sets one, and both need the execute bit of the same class.
        if ((inInfo.st_mode & inRead) && (inInfo.st_mode & inSearch))
            rights |= 0x3 << inShift;
        if ((inInfo.st_mode & inWrite) && (inInfo.st_mode & inSearch))
            rights |= 0x4 << inShift;
    };
    group(S_IRUSR, S_IWUSR, S_IXUSR, 0);
    group(S_IRGRP, S_IWGRP, S_IXGRP, 8);
    group(S_IROTH, S_IWOTH, S_IXOTH, 16);
    // Using a folder's contents also takes search permission, so X_OK is asked for along with
    // reading or writing; for a file, the plain read or write check is enough.
    const int search = S_ISDIR(inInfo.st_mode) ? X_OK : 0;
    if (::access(inPath.c_str(), R_OK | search) == 0)
        rights |= FileSystem::kUserSeeFolders | FileSystem::kUserSeeFiles;
    if (::access(inPath.c_str(), W_OK | search) == 0)
        rights |= FileSystem::kUserMakeChanges;
    if (inInfo.st_uid == ::geteuid())
        rights |= FileSystem::kUserIsOwner;
    return rights;
}

struct Volume {
    std::int16_t refNum = 0;
    std::string path;
};

// Guards sVolumes; hold it for lookups as well as inserts.
std::mutex sVolumeMutex;
// Keyed by device number. Entries are never erased, which keeps the numbers derived from the
// table's size unique.
std::map<dev_t, Volume> sVolumes;

OSStatus RenameNoReplace(const std::string& inFrom, const std::string& inTo)
{
    if (::renameat2(AT_FDCWD, inFrom.c_str(), AT_FDCWD, inTo.c_str(), RENAME_NOREPLACE) == 0)
        return FileStatus::kNoErr;
    // Only these two errors mean the flag is unsupported. Any other, such as EEXIST for a taken
    // name, is the real answer and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS)
        return Errno();
    // A file system without RENAME_NOREPLACE: link then unlink keeps the no-replace rule for files.
    if (::link(inFrom.c_str(), inTo.c_str()) != 0)
        return Errno();
    ::unlink(inFrom.c_str());
    return FileStatus::kNoErr;
}

// Swaps two paths atomically where the file system can, else by moving A to a middle name, B to A,
// and the middle to B.
OSStatus ExchangePaths(const std::string& inPathA, const std::string& inPathB)
{
    if (::renameat2(AT_FDCWD, inPathA.c_str(), AT_FDCWD, inPathB.c_str(), RENAME_EXCHANGE) == 0)
        return FileStatus::kNoErr;
    if (errno != EINVAL && errno != ENOSYS)
        return Errno();
    // No atomic exchange on this file system: three renames through a free name beside A.
    std::string middle = inPathA + ".exchange-XXXXXX";
    // mkstemp creates an empty file to reserve the unique name; the first rename then replaces
    // that placeholder.
    const int descriptor = ::mkstemp(middle.data());
    if (descriptor < 0)
        return Errno();
    ::close(descriptor);
    if (::rename(inPathA.c_str(), middle.c_str()) != 0) {
        // The status is taken before the cleanup call, which could change errno. The same holds
        // for the next step, where A is moved back to its own name.
        const OSStatus status = Errno();
        ::unlink(middle.c_str());
        return status;
    }
    if (::rename(inPathB.c_str(), inPathA.c_str()) != 0) {
        const OSStatus status = Errno();
        ::rename(middle.c_str(), inPathA.c_str());
        return status;
    }
    if (::rename(middle.c_str(), inPathB.c_str()) != 0)
        return Errno();
    return FileStatus::kNoErr;
}

} // namespace

// Trailing slashes are dropped first, so "/a/b/" gives "b". The root gives an empty name, which
// IsValidName refuses.
std::string FileSystem::GetName(const std::string& inPath)
{
    std::string path = inPath;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b/" gives "/a" and "/a" gives "/". Both a bare name and the root give an empty string, which
// ends the upward walks in CreateFolders and GetVolumeRefNum.
std::string FileSystem::GetParent(const std::string& inPath)
{
    std::string path = inPath;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/")
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// An empty folder yields the bare name, so joining onto GetParent of a relative name keeps it
// relative, and "/" gains no second slash.
std::string FileSystem::Join(const std::string& inFolder, const std::string& inName)
{
    if (inFolder.empty())
        return inName;
    if (inFolder.back() == '/')
        return inFolder + inName;
    return inFolder + "/" + inName;
}

bool FileSystem::IsValidName(const std::string& inName)
{
    return !inName.empty() && inName != "." && inName != ".." && inName.find('/') == std::string::npos &&
           inName.find('\0') == std::string::npos;
}

bool FileSystem::Exists(const std::string& inPath)
{
    struct stat info {};
    return !inPath.empty() && ::lstat(inPath.c_str(), &info) == 0;
}

OSStatus FileSystem::CheckExists(const std::string& inPath)
{
    struct stat info {};
    if (inPath.empty())
        return FileStatus::kBadName;
    return ::lstat(inPath.c_str(), &info) == 0 ? FileStatus::kNoErr : Errno();
}

OSStatus FileSystem::OpenRegularFile(const std::string& inPath, int inFlags, int& outDescriptor)
{
    outDescriptor = -1;
    if (inPath.empty())
        return FileStatus::kBadName;
    // O_NONBLOCK keeps the open from waiting on a pipe. The type is then checked on the descriptor
    // rather than the path, so the item checked is the one opened even if the name is replaced
    // meanwhile.
    const int descriptor = ::open(inPath.c_str(), inFlags | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return Errno();
    struct stat info {};
    OSStatus status = FileStatus::kNoErr;
    if (::fstat(descriptor, &info) != 0)
        status = Errno();
    else if (!S_ISREG(info.st_mode))
        status = FileStatus::kNotAFile;
    else if (const int flags = ::fcntl(descriptor, F_GETFL); flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
        status = Errno();
    if (status != FileStatus::kNoErr) {
        ::close(descriptor);
        return status;
    }
    outDescriptor = descriptor;
    return FileStatus::kNoErr;
}

// Uses lstat, so an alias to a folder is not a folder here; callers that accept one must use stat.
bool FileSystem::IsFolder(const std::string& inPath)
{
    struct stat info {};
    return !inPath.empty() && ::lstat(inPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileSystem::IsAlias(const std::string& inPath)
{
    struct stat info {};
    return !inPath.empty() && ::lstat(inPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

UTCDateTime FileSystem::MakeDate(std::int64_t inSeconds, std::int64_t inNanoseconds)
{
    // Moves the count to the 1904 epoch; dates before 1904 are held at zero because the fields are
    // unsigned.
    std::int64_t seconds = inSeconds + kMacEpochOffset;
    if (seconds < 0)
        seconds = 0;
    UTCDateTime date;
    // The 48-bit count is split into its upper 16 and lower 32 bits.
    date.highSeconds = static_cast<std::uint16_t>(static_cast<std::uint64_t>(seconds) >> 32);
    date.lowSeconds = static_cast<std::uint32_t>(seconds);
    // Scales nanoseconds to 1/65536 second: 500000000 becomes 32768.
    date.fraction = static_cast<std::uint16_t>((inNanoseconds * 65536) / 1000000000);
    return date;
}

// Describes the item itself through lstat, so an alias reports its own size and dates, not its
// target's. The output is reset first, and a resource fork that cannot be read leaves its size at
// zero.
OSStatus FileSystem::GetCatalogInfo(const std::string& inPath, CatalogInfo& outInfo)
{
    outInfo = CatalogInfo{};
    if (inPath.empty())
        return FileStatus::kBadName;
    struct stat info {};
    if (::lstat(inPath.c_str(), &info) != 0)
        return Errno();
    outInfo.isFolder = S_ISDIR(info.st_mode);
    outInfo.isAlias = S_ISLNK(info.st_mode);
    outInfo.dataLogicalSize = outInfo.isFolder ? 0 : info.st_size;
    // st_blocks counts units of 512 bytes whatever the file system's block size is, so 8 blocks
    // are 4096 bytes.
    outInfo.dataPhysicalSize = outInfo.isFolder ? 0 : static_cast<std::int64_t>(info.st_blocks) * 512;
    outInfo.contentModDate = MakeDate(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    // The change time stands in until statx succeeds and its mask confirms that a birth time was
    // really filled in.
    outInfo.createDate = MakeDate(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    struct statx extended {};
    if (::statx(AT_FDCWD, inPath.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &extended) == 0 &&
        (extended.stx_mask & STATX_BTIME) != 0)
        outInfo.createDate = MakeDate(extended.stx_btime.tv_sec, extended.stx_btime.tv_nsec);
    outInfo.userID = info.st_uid;
    outInfo.groupID = info.st_gid;
    outInfo.mode = info.st_mode;
    outInfo.accessRights = AccessRightsOf(inPath, info);
    if (!outInfo.isFolder && AppleDouble::HasCompanion(inPath)) {
        std::vector<std::uint8_t> fork;
        if (AppleDouble::ReadResourceFork(inPath, fork) == FileStatus::kNoErr)
            outInfo.resourceLogicalSize = static_cast<std::int64_t>(fork.size());
    }
    return FileStatus::kNoErr;
}

OSType FileSystem::GetTypeFromExtension(const std::string& inName)
{
    const std::string name = GetName(inName);
    const std::size_t dot = name.find_last_of('.');
    // A leading dot marks a hidden name, not an extension, so ".wav" has no type, while
    // "take.1.WAV" is looked up as "wav".
    if (dot == std::string::npos || dot == 0)
        return 0;
    static const std::map<std::string, OSType> kTypes{
        {"aif", TypeCode("AIFF")}, {"aiff", TypeCode("AIFF")}, {"aifc", TypeCode("AIFC")},
        {"wav", TypeCode("WAVE")}, {"wave", TypeCode("WAVE")}, {"sd2", TypeCode("Sd2f")},
    };
    const auto found = kTypes.find(ASCIILower(name.substr(dot + 1)));
    return found == kTypes.end() ? 0 : found->second;
}

OSStatus FileSystem::GetFileInfo(const std::string& inPath, FileInfo& outInfo)
{
    outInfo = FileInfo{};
    struct stat info {};
    if (inPath.empty())
        return FileStatus::kBadName;
    // Follows aliases, unlike GetCatalogInfo, so the info describes the target. A folder succeeds
    // with blank info.
    if (::stat(inPath.c_str(), &info) != 0)
        return Errno();
    if (S_ISDIR(info.st_mode))
        return FileStatus::kNoErr;
    FileInfo companion;
    if (AppleDouble::HasCompanion(inPath))
        AppleDouble::ReadFinderInfo(inPath, companion);
    outInfo = companion;
    // The header outranks the companion's type: a file that starts as FORM/AIFF reports AIFF even
    // if its companion says WAVE. The other companion fields are kept.
    if (const OSType header = TypeFromHeader(inPath); header != 0)
        outInfo.fileType = header;
    else if (companion.fileType == 0)
        outInfo.fileType = GetTypeFromExtension(inPath);
    return FileStatus::kNoErr;
}

// Lists exactly the types TypeFromHeader can answer; the two must change together.
bool FileSystem::IsTypeInContent(OSType inType)
{
    return inType == TypeCode("AIFF") || inType == TypeCode("AIFC") || inType == TypeCode("WAVE") ||
           inType == TypeCode("VMov");
}

OSStatus FileSystem::SetFileInfo(const std::string& inPath, const FileInfo& inInfo)
{
    if (const OSStatus status = CheckExists(inPath); status != FileStatus::kNoErr)
        return status;
    return AppleDouble::WriteFinderInfo(inPath, inInfo);
}

OSStatus FileSystem::CreateFile(const std::string& inPath, const FileInfo* inInfo, bool inWithResourceFork)
{
    if (!IsValidName(GetName(inPath)))
        return FileStatus::kBadName;
    const std::string parent = GetParent(inPath);
    if (!parent.empty() && !IsFolder(parent)) {
        // IsFolder refuses an alias, so stat gets a second look that accepts a parent reached
        // through a link.
        struct stat info {};
        if (::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return FileStatus::kDirNotFound;
    }
    // O_EXCL makes the existence check and the creation one step, so an existing file is never
    // opened or truncated here.
    const int descriptor = ::open(inPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return Errno();
    ::close(descriptor);
    const FileInfo info = inInfo != nullptr ? *inInfo : FileInfo{};
    OSStatus status = FileStatus::kNoErr;
    if (inWithResourceFork)
        status = AppleDouble::CreateWithResourceFork(inPath, info);
    else if (inInfo != nullptr)
        status = AppleDouble::WriteFinderInfo(inPath, info);
    // This call made the file, so it may remove it again when its Finder info or fork cannot be
    // stored.
    if (status != FileStatus::kNoErr)
        ::unlink(inPath.c_str());
    return status;
}

OSStatus FileSystem::CreateFolder(const std::string& inPath)
{
    // GetName of the root is empty and would fail as a bad name; the exception lets mkdir give the
    // answer for "/".
    if (!IsValidName(GetName(inPath)) && inPath != "/")
        return FileStatus::kBadName;
    if (::mkdir(inPath.c_str(), 0777) != 0) {
        // The name itself is being made, so ENOENT points to a missing folder above it.
        if (errno == ENOENT)
            return FileStatus::kDirNotFound;
        return Errno();
    }
    return FileStatus::kNoErr;
}

// Recurses upward until a folder exists, then creates on the way back. With only "/x" present,
// "/x/y/z" makes "/x/y" first and then "z".
OSStatus FileSystem::CreateFolders(const std::string& inPath)
{
    if (inPath.empty())
        return FileStatus::kBadName;
    struct stat info {};
    if (::stat(inPath.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? FileStatus::kNoErr : FileStatus::kDuplicateFile;
    const std::string parent = GetParent(inPath);
    if (!parent.empty() && parent != inPath) {
        if (const OSStatus status = CreateFolders(parent); status != FileStatus::kNoErr)
            return status;
    }
    // EEXIST is accepted because another process may have made the folder since the stat above.
    if (::mkdir(inPath.c_str(), 0777) != 0 && errno != EEXIST)
        return Errno();
    return FileStatus::kNoErr;
}

OSStatus FileSystem::Delete(const std::string& inPath)
{
    struct stat info {};
    if (inPath.empty())
        return FileStatus::kBadName;
    // lstat makes deleting an alias remove the link and leave its target alone.
    if (::lstat(inPath.c_str(), &info) != 0)
        return Errno();
    if (S_ISDIR(info.st_mode)) {
        if (::rmdir(inPath.c_str()) != 0)
            return Errno();
        return FileStatus::kNoErr;
    }
    if (::unlink(inPath.c_str()) != 0)
        return Errno();
    ::unlink(AppleDouble::CompanionPath(inPath).c_str());
    return FileStatus::kNoErr;
}

OSStatus FileSystem::Rename(const std::string& inPath, const std::string& inNewName, std::string* outNewPath)
{
    if (!IsValidName(inNewName))
        return FileStatus::kBadName;
    if (const OSStatus status = CheckExists(inPath); status != FileStatus::kNoErr)
        return status;
    const std::string newPath = Join(GetParent(inPath), inNewName);
    // Renaming to the same name is skipped, as the no-replace rename would find the name taken and
    // fail.
    if (newPath != inPath) {
        if (const OSStatus status = RenameNoReplace(inPath, newPath); status != FileStatus::kNoErr)
            return status;
        const std::string oldCompanion = AppleDouble::CompanionPath(inPath);
        if (Exists(oldCompanion))
            ::rename(oldCompanion.c_str(), AppleDouble::CompanionPath(newPath).c_str());
    }
    if (outNewPath != nullptr)
        *outNewPath = newPath;
    return FileStatus::kNoErr;
}

OSStatus FileSystem::Exchange(const std::string& inPathA, const std::string& inPathB)
{
    struct stat infoA {};
    struct stat infoB {};
    if (::stat(inPathA.c_str(), &infoA) != 0 || ::stat(inPathB.c_str(), &infoB) != 0)
        return Errno();
    if (!S_ISREG(infoA.st_mode) || !S_ISREG(infoB.st_mode))
        return FileStatus::kNotAFile;
    // A rename cannot cross file systems, so neither could the exchange.
    if (infoA.st_dev != infoB.st_dev)
        return FileStatus::kParamErr;
    // Each name keeps its own mode: the data moves, the permissions stay.
    if (const OSStatus status = ExchangePaths(inPathA, inPathB); status != FileStatus::kNoErr)
        return status;
    ::chmod(inPathA.c_str(), infoA.st_mode & 07777);
    ::chmod(inPathB.c_str(), infoB.st_mode & 07777);

    const std::string companionA = AppleDouble::CompanionPath(inPathA);
    const std::string companionB = AppleDouble::CompanionPath(inPathB);
    const bool hasA = Exists(companionA);
    const bool hasB = Exists(companionB);
    // With one companion only, a plain rename moves it to the other name, so it still follows its
    // data. Failures here do not change the status, as the main files are already exchanged.
    if (hasA && hasB)
        ExchangePaths(companionA, companionB);
    else if (hasA)
        ::rename(companionA.c_str(), companionB.c_str());
    else if (hasB)
        ::rename(companionB.c_str(), companionA.c_str());
    return FileStatus::kNoErr;
}

// Follows links one at a time and writes ioPath only on success. Just the last path component is
// resolved; links in the folders above it stay in the path.
OSStatus FileSystem::ResolveAlias(std::string& ioPath)
{
    std::string path = ioPath;
    for (int hop = 0; hop < kMaxAliasHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return Errno();
        if (!S_ISLNK(info.st_mode)) {
            ioPath = path;
            return FileStatus::kNoErr;
        }
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return Errno();
        // readlink adds no terminating zero, so the buffer is cut to the length it reports.
        target.resize(static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder: "/a/link" pointing to "b/c" becomes
        // "/a/b/c".
        path = (!target.empty() && target.front() == '/') ? target : Join(GetParent(path), target);
    }
    // Reached when the hops run out, as with links that point at each other; FromErrno turns ELOOP
    // into kIOError.
    return FileStatus::FromErrno(ELOOP);
}

OSStatus FileSystem::ListFolder(const std::string& inPath, std::vector<std::string>& outNames)
{
    outNames.clear();
    DIR* folder = ::opendir(inPath.c_str());
    if (folder == nullptr)
        return Errno();
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        // rfind with position 0 tests only the start of the name, so "._" inside a name does not
        // hide it.
        if (name == "." || name == ".." || name.rfind("._", 0) == 0)
            continue;
        outNames.push_back(name);
    }
    ::closedir(folder);
    return FileStatus::kNoErr;
}

// Answers 0 when the path cannot be examined; real numbers are negative.
std::int16_t FileSystem::GetVolumeRefNum(const std::string& inPath)
{
    struct stat info {};
    if (inPath.empty() || ::stat(inPath.c_str(), &info) != 0)
        return 0;
    // Held from the lookup to the insert, so two threads cannot register one device twice.
    std::lock_guard lock(sVolumeMutex);
    const auto found = sVolumes.find(info.st_dev);
    if (found != sVolumes.end())
        return found->second.refNum;
    // An empty table gives -1, a table with one entry gives -2.
    const auto refNum = static_cast<std::int16_t>(-1 - static_cast<int>(sVolumes.size()));
    // The volume is kept by its mount point: the folder first asked about
    // may be deleted while the volume stays.
    std::string top = S_ISDIR(info.st_mode) ? inPath : GetParent(inPath);
    // Climbs while the parent is on the same device. For "/mnt/disk/a/b.aif" with a disk mounted
    // at "/mnt/disk", it starts at "/mnt/disk/a" and stops at "/mnt/disk", since "/mnt" is on
    // another device.
    for (std::string parent = GetParent(top); !parent.empty() && parent != top; parent = GetParent(top)) {
        struct stat above {};
        if (::stat(parent.c_str(), &above) != 0 || above.st_dev != info.st_dev)
            break;
        top = parent;
    }
    sVolumes.emplace(info.st_dev, Volume{refNum, top});
    return refNum;
}

std::string FileSystem::GetVolumePath(std::int16_t inVRefNum)
{
    std::lock_guard lock(sVolumeMutex);
    for (const auto& [device, volume] : sVolumes) {
        if (volume.refNum == inVRefNum)
            return volume.path;
    }
    return std::string();
}

OSStatus FileSystem::GetVolumeSpace(std::int16_t inVRefNum, std::uint64_t* outFreeBytes, std::uint64_t* outTotalBytes)
{
    const std::string path = GetVolumePath(inVRefNum);
    if (path.empty())
        return FileStatus::kNoSuchVolume;
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return Errno();
    // f_bavail leaves out blocks reserved for privileged users. The cast makes the product 64 bits
    // wide, and either output pointer may be null.
    if (outFreeBytes != nullptr)
        *outFreeBytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    if (outTotalBytes != nullptr)
        *outTotalBytes = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
    return FileStatus::kNoErr;
}
