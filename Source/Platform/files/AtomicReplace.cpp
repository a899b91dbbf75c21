#include "AtomicReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "AppleDouble.h"
#include "FileStatus.h"
#include "FileSystem.h"

namespace {

constexpr int kMaxNameAttempts = 100;

OSStatus Errno() { return FileStatus::FromErrno(errno); }

// A new empty file with a unique name in inFolder (O_EXCL), for a target that
// does not exist yet.
OSStatus CreateTempInFolder(const std::string& inFolder, std::string& outPath)
{
    std::random_device seed;
    std::mt19937 generator(seed());
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const std::string candidate = FileSystem::Join(
            inFolder, ".velmora-save-" + std::to_string(::getpid()) + "-" + std::to_string(generator()));
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            return Errno();
        }
        ::close(descriptor);
        outPath = candidate;
        return FileStatus::kNoErr;
    }
    return FileStatus::kDuplicateFile;
}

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

OSStatus AtomicReplace::Begin()
{
    Abandon();
    if (mTargetPath.empty())
        return FileStatus::kBadName;
    if (FileSystem::IsFolder(mTargetPath))
        return FileStatus::kNotAFile;
    if (FileSystem::Exists(mTargetPath))
        return FileSystem::CreateTempBeside(mTargetPath, mTempPath);
    std::string folder = FileSystem::GetParent(mTargetPath);
    if (folder.empty())
        folder = ".";
    if (!FileSystem::IsFolder(folder))
        return FileStatus::kDirNotFound;
    return CreateTempInFolder(folder, mTempPath);
}

OSStatus AtomicReplace::Commit()
{
    if (mTempPath.empty())
        return FileStatus::kFileNotOpen;
    OSStatus status = SyncFile(mTempPath);
    if (status == FileStatus::kNoErr && ::rename(mTempPath.c_str(), mTargetPath.c_str()) != 0)
        status = Errno();
    if (status != FileStatus::kNoErr) {
        Abandon();
        return status;
    }
    // The companion follows the data. A crash between the two renames leaves
    // the new data with the old companion: the sound itself is never lost.
    const std::string tempCompanion = AppleDouble::CompanionPath(mTempPath);
    const std::string targetCompanion = AppleDouble::CompanionPath(mTargetPath);
    if (::rename(tempCompanion.c_str(), targetCompanion.c_str()) != 0) {
        ::unlink(targetCompanion.c_str());
        ::unlink(tempCompanion.c_str());
    }
    mTempPath.clear();
    std::string folder = FileSystem::GetParent(mTargetPath);
    // The rename is done; a folder that cannot be flushed only weakens its
    // durability against a power cut, so it is not a failure of the save.
    SyncPath(folder.empty() ? std::string(".") : folder, O_RDONLY | O_DIRECTORY);
    return FileStatus::kNoErr;
}

void AtomicReplace::Abandon()
{
    if (!mTempPath.empty()) {
        ::unlink(mTempPath.c_str());
        ::unlink(AppleDouble::CompanionPath(mTempPath).c_str());
        mTempPath.clear();
    }
}

OSStatus AtomicReplace::SyncFile(const std::string& inPath) { return SyncPath(inPath, O_RDONLY); }
