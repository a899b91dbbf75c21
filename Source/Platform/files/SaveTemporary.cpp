#include "SaveTemporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <set>

#include "AppleDouble.h"
#include "FileJournal.h"
#include "FileStatus.h"
#include "FileSystem.h"

namespace {

constexpr int kMaxNameAttempts = 100;

std::string Hex64(std::uint64_t inValue)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(inValue));
    return text;
}

std::string FolderOf(const std::string& inPath)
{
    const std::string folder = FileSystem::GetParent(inPath);
    return folder.empty() ? std::string(".") : folder;
}

// The descriptor still names the file at inPath (no one removed or replaced it).
bool StillNames(int inDescriptor, const std::string& inPath)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(inDescriptor, &held) == 0 && ::lstat(inPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// The record of this process's targets and the targets noted in it.
struct TargetRecord {
    std::mutex mutex;
    std::string path;
    std::set<std::string> noted;
};

TargetRecord& Record()
{
    static TargetRecord record;
    return record;
}

// Appends the entry to the record once; a record that cannot be written
// costs only the sweep after a crash, never the save.
void NoteEntry(const std::string& inEntry)
{
    TargetRecord& record = Record();
    std::lock_guard lock(record.mutex);
    if (record.path.empty() || record.noted.count(inEntry) != 0)
        return;
    const int descriptor = ::open(record.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return;
    const std::string entry = inEntry + '\0';
    if (::write(descriptor, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size()))
        record.noted.insert(inEntry);
    ::close(descriptor);
}

// What tells a file made by a run from anything written or put in its place
// since: its device, inode, length and modification time.
std::string Identity(const struct stat& inInfo)
{
    return std::to_string(inInfo.st_dev) + ' ' + std::to_string(inInfo.st_ino) + ' ' + std::to_string(inInfo.st_size) +
           ' ' + std::to_string(inInfo.st_mtim.tv_sec) + ' ' + std::to_string(inInfo.st_mtim.tv_nsec) + ' ';
}

// An entry of a made file: its mark, its identity, then its whole path.
constexpr char kMadeFileMark = '+';

// Deletes the file a run made when it is still the file as made.
void RemoveIfUnchanged(const std::string& inEntry)
{
    const std::size_t pathStart = inEntry.find(" /");
    if (pathStart == std::string::npos)
        return;
    const std::string path = inEntry.substr(pathStart + 1);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        inEntry.compare(1, pathStart, Identity(info)) == 0)
        ::unlink(path.c_str());
}

} // namespace

void SaveTemporary::NoteTarget(const std::string& inTargetPath)
{
    if (!inTargetPath.empty() && inTargetPath.front() == '/')
        NoteEntry(inTargetPath);
}

void SaveTemporary::NoteMadeFile(const std::string& inPath)
{
    struct stat info {};
    if (!inPath.empty() && inPath.front() == '/' && ::lstat(inPath.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        NoteEntry(kMadeFileMark + Identity(info) + inPath);
}

SaveTemporary::~SaveTemporary() { Delete(); }

void SaveTemporary::SetTargetRecord(const std::string& inRecordPath)
{
    TargetRecord& record = Record();
    std::lock_guard lock(record.mutex);
    record.path = inRecordPath;
    record.noted.clear();
}

void SaveTemporary::RemoveRecorded(const std::string& inRecordPath)
{
    std::ifstream stream(inRecordPath, std::ios::binary);
    if (!stream)
        return;
    const std::string content{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    stream.close();
    std::size_t start = 0;
    for (std::size_t end = content.find('\0'); end != std::string::npos; end = content.find('\0', start)) {
        // Only what this program noted, each entry ended by its zero byte: the
        // whole path of a target, or a made file's mark, identity and path.
        if (const std::string entry = content.substr(start, end - start); !entry.empty() && entry.front() == '/') {
            RemoveStale(entry);
            FileJournal::Recover(entry);
        } else if (!entry.empty() && entry.front() == kMadeFileMark) {
            RemoveIfUnchanged(entry);
        }
        start = end + 1;
    }
    ::unlink(inRecordPath.c_str());
}

std::string SaveTemporary::NameKey(const std::string& inTargetPath)
{
    // FNV-1a over the target's name: short, fixed length whatever the name's.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char character : FileSystem::GetName(inTargetPath)) {
        hash ^= static_cast<unsigned char>(character);
        hash *= 1099511628211ull;
    }
    return Hex64(hash);
}

std::string SaveTemporary::NamePrefix(const std::string& inTargetPath)
{
    return ".velmora-save-" + NameKey(inTargetPath) + "-";
}

OSStatus SaveTemporary::Create(const std::string& inTargetPath, const FileInfo* inInfo)
{
    Delete();
    if (inTargetPath.empty())
        return FileStatus::kBadName;
    const std::string folder = FolderOf(inTargetPath);
    struct stat target {};
    const bool targetExists = ::stat(inTargetPath.c_str(), &target) == 0;
    if (!targetExists && !FileSystem::IsFolder(folder))
        return FileStatus::kDirNotFound;
    RemoveStale(inTargetPath);

    std::random_device seed;
    std::mt19937_64 generator((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^ static_cast<std::uint64_t>(::getpid()));
    const std::string prefix = NamePrefix(inTargetPath);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const std::string candidate = FileSystem::Join(folder, prefix + Hex64(generator()));
        const int descriptor =
            ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, targetExists ? 0600 : 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            return FileStatus::FromErrno(errno);
        }
        // A sweep of another process may have taken the new file for a
        // leftover between its creation and the lock: then another name.
        if (::flock(descriptor, LOCK_EX) != 0 || !StillNames(descriptor, candidate)) {
            ::close(descriptor);
            continue;
        }
        OSStatus status = FileStatus::kNoErr;
        if (targetExists && ::fchmod(descriptor, target.st_mode & 07777) != 0)
            status = FileStatus::FromErrno(errno);
        if (status == FileStatus::kNoErr && inInfo != nullptr && !FileSystem::IsTypeInContent(inInfo->fileType))
            status = AppleDouble::CreateWithResourceFork(candidate, *inInfo);
        if (status != FileStatus::kNoErr) {
            ::unlink(candidate.c_str());
            ::unlink(AppleDouble::CompanionPath(candidate).c_str());
            ::close(descriptor);
            return status;
        }
        mPath = candidate;
        mLock = descriptor;
        NoteTarget(inTargetPath);
        return FileStatus::kNoErr;
    }
    return FileStatus::kDuplicateFile;
}

void SaveTemporary::Release()
{
    if (mLock >= 0)
        ::close(mLock);
    mLock = -1;
    mPath.clear();
}

void SaveTemporary::Delete()
{
    if (!mPath.empty()) {
        ::unlink(mPath.c_str());
        ::unlink(AppleDouble::CompanionPath(mPath).c_str());
    }
    Release();
}

void SaveTemporary::RemoveStale(const std::string& inTargetPath)
{
    if (inTargetPath.empty())
        return;
    const std::string folder = FolderOf(inTargetPath);
    const std::string prefix = NamePrefix(inTargetPath);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = FileSystem::Join(folder, name);
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (descriptor < 0)
            continue;
        struct stat info {};
        // Held by a live save: the lock is refused and the file stays.
        if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
            StillNames(descriptor, path)) {
            ::unlink(path.c_str());
            ::unlink(AppleDouble::CompanionPath(path).c_str());
        }
        ::close(descriptor);
    }
    ::closedir(listing);
}
