#include "AtomicReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

#include "AppleDouble.h"
#include "FileStatus.h"
#include "FileSystem.h"

namespace {

OSStatus Errno() { return FileStatus::FromErrno(errno); }

OSStatus SyncPath(const std::string& inPath, int inFlags)
{
    const int descriptor = ::open(inPath.c_str(), inFlags | O_CLOEXEC);
    if (descriptor < 0)
        return Errno();
    OSStatus status = FileStatus::kNoErr;
    if (::fsync(descriptor) != 0)
        status = Errno();
    ::close(descriptor);
    return status;
}

// The file a save onto inPath replaces: a symbolic link (or a chain of them)
// to a regular file is written through, so the link stays and its target
// takes the new content, as the user's other programs do. A link to anything
// else (a missing file, a folder, a device, a named pipe) is not followed:
// the save replaces the name itself and never touches what it points to.
std::string WrittenPath(const std::string& inPath)
{
    constexpr int kMaxHops = 40;
    std::string path = inPath;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return inPath;
        if (S_ISREG(info.st_mode))
            return path;
        if (!S_ISLNK(info.st_mode))
            return inPath;
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return inPath;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FileSystem::Join(FileSystem::GetParent(path), target);
    }
    return inPath;
}

} // namespace

AtomicReplace::AtomicReplace(std::string inTargetPath) : mTargetPath(std::move(inTargetPath)) {}

AtomicReplace::~AtomicReplace() { Abandon(); }

OSStatus AtomicReplace::Begin(const FileInfo* inInfo)
{
    Abandon();
    if (mTargetPath.empty())
        return FileStatus::kBadName;
    if (FileSystem::IsFolder(mTargetPath))
        return FileStatus::kNotAFile;
    mWrittenPath = WrittenPath(mTargetPath);
    return mTemp.Create(mWrittenPath, inInfo);
}

OSStatus AtomicReplace::Commit()
{
    const std::string tempPath = mTemp.GetPath();
    if (tempPath.empty())
        return FileStatus::kFileNotOpen;
    OSStatus status = SyncFile(tempPath);
    if (status == FileStatus::kNoErr && ::rename(tempPath.c_str(), mWrittenPath.c_str()) != 0)
        status = Errno();
    if (status != FileStatus::kNoErr) {
        Abandon();
        return status;
    }
    // The companion follows the data. A crash between the two renames leaves
    // the new data with the old companion: the sound itself is never lost.
    const std::string tempCompanion = AppleDouble::CompanionPath(tempPath);
    const std::string targetCompanion = AppleDouble::CompanionPath(mWrittenPath);
    if (::rename(tempCompanion.c_str(), targetCompanion.c_str()) != 0) {
        ::unlink(targetCompanion.c_str());
        ::unlink(tempCompanion.c_str());
    }
    mTemp.Release();
    std::string folder = FileSystem::GetParent(mWrittenPath);
    // The rename is done; a folder that cannot be flushed only weakens its
    // durability against a power cut, so it is not a failure of the save.
    SyncPath(folder.empty() ? std::string(".") : folder, O_RDONLY | O_DIRECTORY);
    return FileStatus::kNoErr;
}

void AtomicReplace::Abandon() { mTemp.Delete(); }

OSStatus AtomicReplace::SyncFile(const std::string& inPath) { return SyncPath(inPath, O_RDONLY); }
