/*
 * Gives open files small positive reference numbers and does positioned reads, writes and size
 * changes through them. Open enters a record in a table; the other calls look it up by number,
 * turn mode and offset into an absolute position, and work on the descriptor. Each record keeps
 * its own mark, which reads and writes move to the end of what they transferred. The table lock
 * covers only the lookup or change of an entry, not the file operations. FileFaults can make
 * opens, reads and writes fail on demand, and those failures are reported through the same errno
 * translation as real ones.
 */
#include "FileForks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "FileFaults.h"
#include "FileStatus.h"

namespace {

struct OpenFork {
    int descriptor = -1;
    std::int16_t permission = 0;
    // Guarded by sTableMutex, since SetPath can replace it while the fork is open.
    std::string path;
    // The position lives here and not in the descriptor, because pread and pwrite leave the
    // descriptor's own offset alone. It is atomic because calls use it after they have let go of
    // the table lock.
    std::atomic<std::int64_t> mark{0};
};

// Guards the table, the next number to try and the path of every record.
std::mutex sTableMutex;
std::map<std::int16_t, std::shared_ptr<OpenFork>> sTable;
std::int16_t sNextRefNum = 1;

// Answers null for an unknown number. The shared pointer keeps the record alive for the caller
// even if the entry leaves the table meanwhile.
std::shared_ptr<OpenFork> Find(std::int16_t inRefNum)
{
    std::lock_guard lock(sTableMutex);
    const auto found = sTable.find(inRefNum);
    return found == sTable.end() ? nullptr : found->second;
}

OSStatus CurrentSize(const OpenFork& inFork, std::int64_t& outSize)
{
    struct stat info {};
    if (::fstat(inFork.descriptor, &info) != 0)
        return FileStatus::FromErrno(errno);
    outSize = info.st_size;
    return FileStatus::kNoErr;
}

// The absolute position for a mode and offset, before any range check.
OSStatus ResolvePosition(const OpenFork& inFork, std::uint16_t inMode, std::int64_t inOffset, std::int64_t& outPosition)
{
    // Only the two low bits choose the base; higher bits of the mode are ignored here.
    switch (inMode & 0x03) {
    case FileForks::kAtMark:
        // The offset plays no part in this mode.
        outPosition = inFork.mark.load(std::memory_order_relaxed);
        return FileStatus::kNoErr;
    case FileForks::kFromStart:
        outPosition = inOffset;
        return FileStatus::kNoErr;
    case FileForks::kFromLEOF: {
        std::int64_t size = 0;
        const OSStatus status = CurrentSize(inFork, size);
        if (status != FileStatus::kNoErr)
            return status;
        // Only a positive offset can overflow, since the size is never negative. A negative one
        // may give a position before the start, which the callers refuse with kPositionError.
        if (inOffset > 0 && size > std::numeric_limits<std::int64_t>::max() - inOffset)
            return FileStatus::kParamErr;
        outPosition = size + inOffset;
        return FileStatus::kNoErr;
    }
    default: {
        const std::int64_t mark = inFork.mark.load(std::memory_order_relaxed);
        if (inOffset > 0 && mark > std::numeric_limits<std::int64_t>::max() - inOffset)
            return FileStatus::kParamErr;
        outPosition = mark + inOffset;
        return FileStatus::kNoErr;
    }
    }
}

} // namespace

OSStatus FileForks::Open(const std::string& inPath, std::int16_t inPermission, std::int16_t& outRefNum)
{
    // Stays -1 on every failure, a number the table never hands out.
    outRefNum = -1;
    if (inPath.empty())
        return FileStatus::kBadName;
    if (const int fault = FileFaults::TakeOpenFault(); fault != 0)
        return FileStatus::FromErrno(fault);

    // Every permission other than kReadPermission opens for reading and writing. Without O_CREAT,
    // a missing file is an error and is not created. O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int flags = (inPermission == kReadPermission ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    const int descriptor = ::open(inPath.c_str(), flags);
    if (descriptor < 0)
        return FileStatus::FromErrno(errno);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A directory can get this far when opened for reading only. If fstat failed, info is
        // still zero, which is no directory, so the answer is kIOError.
        const OSStatus status = S_ISDIR(info.st_mode) ? FileStatus::kNotAFile : FileStatus::kIOError;
        ::close(descriptor);
        return status;
    }

    auto fork = std::make_shared<OpenFork>();
    fork->descriptor = descriptor;
    fork->permission = inPermission == kReadPermission ? kReadPermission : inPermission;
    fork->path = inPath;

    std::lock_guard lock(sTableMutex);
    // Tries each number from 1 to 32767 at most once, starting behind the last one tried and
    // skipping those in use. After 32767 comes 1, so 0 and negative numbers are never given out,
    // and a number just closed is not the first to be reused.
    for (int tries = 0; tries < std::numeric_limits<std::int16_t>::max(); ++tries) {
        const std::int16_t candidate = sNextRefNum;
        sNextRefNum = sNextRefNum == std::numeric_limits<std::int16_t>::max() ? 1 : static_cast<std::int16_t>(sNextRefNum + 1);
        if (sTable.find(candidate) == sTable.end()) {
            sTable.emplace(candidate, std::move(fork));
            outRefNum = candidate;
            return FileStatus::kNoErr;
        }
    }
    ::close(descriptor);
    // Reached only when all 32767 numbers are taken.
    return FileStatus::kTooManyFilesOpen;
}

OSStatus FileForks::Close(std::int16_t inRefNum)
{
    std::shared_ptr<OpenFork> fork;
    {
        // The entry leaves the table under the lock, but the descriptor is closed after it is
        // released, so a slow close does not hold up calls on other files.
        std::lock_guard lock(sTableMutex);
        const auto found = sTable.find(inRefNum);
        if (found == sTable.end())
            return FileStatus::kRefNumErr;
        fork = std::move(found->second);
        sTable.erase(found);
    }
    // The number is already gone here, even if the close reports an error; closing it again
    // answers kRefNumErr.
    if (::close(fork->descriptor) != 0)
        return FileStatus::FromErrno(errno);
    return FileStatus::kNoErr;
}

OSStatus FileForks::Read(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset, void* outBuffer,
                         std::int64_t inCount, std::int64_t* outActual)
{
    if (outActual != nullptr)
        *outActual = 0;
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    if (inCount < 0 || (outBuffer == nullptr && inCount > 0))
        return FileStatus::kParamErr;
    std::int64_t position = 0;
    if (const OSStatus status = ResolvePosition(*fork, inMode, inOffset, position); status != FileStatus::kNoErr)
        return status;
    if (position < 0)
        return FileStatus::kPositionError;
    if (const int fault = FileFaults::TakeReadFault(); fault != 0)
        return FileStatus::FromErrno(fault);

    auto* bytes = static_cast<unsigned char*>(outBuffer);
    std::int64_t done = 0;
    OSStatus status = FileStatus::kNoErr;
    // pread may return less than asked, so the loop goes on until the count is met, the file ends
    // or an error comes. Reading 8 bytes at position 6 of a 10-byte file gets 4, then 0: the
    // answer is kEndOfFile with 4 bytes done and the mark at 10.
    while (done < inCount) {
        const ssize_t got = ::pread(fork->descriptor, bytes + done, static_cast<std::size_t>(inCount - done), position + done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            status = FileStatus::FromErrno(errno);
            break;
        }
        if (got == 0) {
            status = FileStatus::kEndOfFile;
            break;
        }
        done += got;
    }
    // The mark moves by what was really read, also after an error or a short read. A count of 0
    // just sets it to the resolved position.
    fork->mark.store(position + done, std::memory_order_relaxed);
    if (outActual != nullptr)
        *outActual = done;
    return status;
}

OSStatus FileForks::Write(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset, const void* inBuffer,
                          std::int64_t inCount, std::int64_t* outActual)
{
    if (outActual != nullptr)
        *outActual = 0;
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    if (fork->permission == kReadPermission)
        return FileStatus::kWritePermErr;
    if (inCount < 0 || (inBuffer == nullptr && inCount > 0))
        return FileStatus::kParamErr;
    std::int64_t position = 0;
    if (const OSStatus status = ResolvePosition(*fork, inMode, inOffset, position); status != FileStatus::kNoErr)
        return status;
    if (position < 0)
        return FileStatus::kPositionError;

    std::size_t limit = SIZE_MAX;
    const int fault = FileFaults::TakeWriteFault(limit);
    std::int64_t allowed = inCount;
    // A fault can let part of the data through first: with a limit of 40 and a count of 100, 40
    // bytes are written, the mark moves behind them and the fault's error is returned.
    if (fault != 0 && limit < static_cast<std::size_t>(inCount))
        allowed = static_cast<std::int64_t>(limit);

    const auto* bytes = static_cast<const unsigned char*>(inBuffer);
    std::int64_t done = 0;
    OSStatus status = FileStatus::kNoErr;
    while (done < allowed) {
        const ssize_t put = ::pwrite(fork->descriptor, bytes + done, static_cast<std::size_t>(allowed - done), position + done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            status = FileStatus::FromErrno(errno);
            break;
        }
        done += put;
    }
    // A real write error takes precedence over the requested fault. The fault is reported even
    // when its limit let the whole count through.
    if (status == FileStatus::kNoErr && fault != 0)
        status = FileStatus::FromErrno(fault);
    fork->mark.store(position + done, std::memory_order_relaxed);
    if (outActual != nullptr)
        *outActual = done;
    return status;
}

OSStatus FileForks::GetPosition(std::int16_t inRefNum, std::int64_t& outPosition)
{
    outPosition = 0;
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    outPosition = fork->mark.load(std::memory_order_relaxed);
    return FileStatus::kNoErr;
}

OSStatus FileForks::SetPosition(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset)
{
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    std::int64_t position = 0;
    if (const OSStatus status = ResolvePosition(*fork, inMode, inOffset, position); status != FileStatus::kNoErr)
        return status;
    if (position < 0)
        return FileStatus::kPositionError;
    std::int64_t size = 0;
    if (const OSStatus status = CurrentSize(*fork, size); status != FileStatus::kNoErr)
        return status;
    // A position past the end leaves the mark at the end and reports it: 120 in a 100-byte file
    // gives a mark of 100 and kEndOfFile.
    if (position > size) {
        fork->mark.store(size, std::memory_order_relaxed);
        return FileStatus::kEndOfFile;
    }
    fork->mark.store(position, std::memory_order_relaxed);
    return FileStatus::kNoErr;
}

OSStatus FileForks::GetSize(std::int16_t inRefNum, std::int64_t& outSize)
{
    outSize = 0;
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    return CurrentSize(*fork, outSize);
}

OSStatus FileForks::SetSize(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset)
{
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    if (fork->permission == kReadPermission)
        return FileStatus::kWritePermErr;
    std::int64_t length = 0;
    if (const OSStatus status = ResolvePosition(*fork, inMode, inOffset, length); status != FileStatus::kNoErr)
        return status;
    if (length < 0)
        return FileStatus::kPositionError;
    // A length beyond the present end makes the file longer, and the added bytes read as zeros.
    if (::ftruncate(fork->descriptor, length) != 0)
        return FileStatus::FromErrno(errno);
    // Keeps the mark inside a file that was cut: a mark of 80 becomes 50 when the size is set to
    // 50. Growing the file leaves the mark where it was.
    if (fork->mark.load(std::memory_order_relaxed) > length)
        fork->mark.store(length, std::memory_order_relaxed);
    return FileStatus::kNoErr;
}

OSStatus FileForks::Flush(std::int16_t inRefNum)
{
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    // fsync asks the system to bring the written data to the storage device; pwrite alone may
    // leave them in the system's cache.
    if (::fsync(fork->descriptor) != 0)
        return FileStatus::FromErrno(errno);
    return FileStatus::kNoErr;
}

// The descriptor still belongs to the table, so the caller must not close it; Close does that.
int FileForks::GetDescriptor(std::int16_t inRefNum)
{
    const auto fork = Find(inRefNum);
    return fork ? fork->descriptor : -1;
}

std::string FileForks::GetPath(std::int16_t inRefNum)
{
    // Does not go through Find, because the path has to be copied while the lock keeps SetPath
    // out.
    std::lock_guard lock(sTableMutex);
    const auto found = sTable.find(inRefNum);
    return found == sTable.end() ? std::string() : found->second->path;
}

std::int16_t FileForks::GetPermission(std::int16_t inRefNum)
{
    const auto fork = Find(inRefNum);
    return fork ? fork->permission : std::int16_t{0};
}

// Changes only the recorded path: the file is neither moved nor reopened, and an unknown number is
// ignored.
void FileForks::SetPath(std::int16_t inRefNum, const std::string& inPath)
{
    std::lock_guard lock(sTableMutex);
    const auto found = sTable.find(inRefNum);
    if (found != sTable.end())
        found->second->path = inPath;
}
