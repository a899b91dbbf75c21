#include "AtomicReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    return mTemp.Create(mTargetPath, inInfo);
}

OSStatus AtomicReplace::Commit()
{
    const std::string tempPath = mTemp.GetPath();
    if (tempPath.empty())
        return FileStatus::kFileNotOpen;
    OSStatus status = SyncFile(tempPath);
    if (status == FileStatus::kNoErr && ::rename(tempPath.c_str(), mTargetPath.c_str()) != 0)
        status = Errno();
    if (status != FileStatus::kNoErr) {
        Abandon();
        return status;
    }
    // The companion follows the data. A crash between the two renames leaves
    // the new data with the old companion: the sound itself is never lost.
    const std::string tempCompanion = AppleDouble::CompanionPath(tempPath);
    const std::string targetCompanion = AppleDouble::CompanionPath(mTargetPath);
    if (::rename(tempCompanion.c_str(), targetCompanion.c_str()) != 0) {
        ::unlink(targetCompanion.c_str());
        ::unlink(tempCompanion.c_str());
    }
    mTemp.Release();
    std::string folder = FileSystem::GetParent(mTargetPath);
    // The rename is done; a folder that cannot be flushed only weakens its
    // durability against a power cut, so it is not a failure of the save.
    SyncPath(folder.empty() ? std::string(".") : folder, O_RDONLY | O_DIRECTORY);
    return FileStatus::kNoErr;
}

void AtomicReplace::Abandon() { mTemp.Delete(); }

OSStatus AtomicReplace::SyncFile(const std::string& inPath) { return SyncPath(inPath, O_RDONLY); }
