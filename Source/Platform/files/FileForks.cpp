/*
 * Gives open files 16-bit reference numbers and carries out reads, writes, sizing and journaling
 * through them. Open enters an OpenFork in sTable; Find hands out a shared pointer, which keeps
 * that record alive if the number is closed meanwhile. Read and Write resolve a position mode and
 * move the fork's mark, while ReadAt and WriteAt take an absolute position and leave the mark
 * alone. During a journal, writes and cuts save the old bytes first. SeenFile holds the state this
 * program left a file in, which ChangedElsewhere compares with the present one.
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
#include "FileJournal.h"
#include "FileStatus.h"
#include "FileSystem.h"

namespace {

// A file as this program last left it: its length and modification time
// when it was first opened, then after the program's own changes. A write
// only marks its change pending (a status call for every small write of a
// record would double its cost); the state is taken again where a change
// ends (a journal, a flush, a new length) or, still pending, when it is
// next asked for.
struct SeenFile {
    // Set without the mutex, so that a write pays only one atomic store; the two fields below need
    // the mutex once the record is shared.
    std::atomic<bool> ownChangePending{false};
    std::mutex mutex;
    std::int64_t size = -1;
    std::int64_t modified = 0;

    // Takes the file's status as the state the program left it in (under
    // the mutex, once shared).
    void Take(const struct stat& inInfo)
    {
        size = inInfo.st_size;
        modified = Modified(inInfo);
    }
    // The time is compared too, because a change may leave the length as it was.
    bool Differs(const struct stat& inInfo) const { return inInfo.st_size != size || Modified(inInfo) != modified; }
    static std::int64_t Modified(const struct stat& inInfo)
    {
        // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
        return std::int64_t{inInfo.st_mtim.tv_sec} * 1000000000 + inInfo.st_mtim.tv_nsec;
    }
};

struct OpenFork {
    int descriptor = -1;
    std::int16_t permission = 0;
    std::string path;
    // Atomic because transfers and position calls read and set it without a lock.
    std::atomic<std::int64_t> mark{0};
    // The file's identity, and the file as this program last left it
    // (shared by every fork of this program on the file).
    dev_t device = 0;
    // Device and inode both stay 0 when the file's status could not be read at opening, and seen
    // is then null; the code that uses them tests for this.
    ino_t inode = 0;
    std::shared_ptr<SeenFile> seen;
    // The journal of a change in progress (see BeginJournal); the flag spares
    // every other write the mutex.
    std::atomic<bool> journaled{false};
    // Guards journal, and is held during a save so that EndJournal cannot take the journal away in
    // the middle of it.
    std::mutex journalMutex;
    std::unique_ptr<FileJournal> journal;
};

// Saves into the fork's journal, when it has one, the bytes a write or a cut
// is about to replace.
template <class Save>
OSStatus SaveForJournal(OpenFork& ioFork, Save inSave)
{
    // The flag is only a shortcut. The pointer is tested again under the mutex, since the journal
    // may have ended between the two.
    if (!ioFork.journaled.load(std::memory_order_acquire))
        return FileStatus::kNoErr;
    std::lock_guard lock(ioFork.journalMutex);
    return ioFork.journal ? inSave(*ioFork.journal) : FileStatus::kNoErr;
}

std::mutex sTableMutex;
std::map<std::int16_t, std::shared_ptr<OpenFork>> sTable;
// Numbers start at 1, so 0 and negative values are never given out.
std::int16_t sNextRefNum = 1;

std::shared_ptr<OpenFork> Find(std::int16_t inRefNum)
{
    std::lock_guard lock(sTableMutex);
    const auto found = sTable.find(inRefNum);
    return found == sTable.end() ? nullptr : found->second;
}

// Takes the file as it is now as the state this program left it in (a write
// of its own that comes meanwhile stays pending).
void NoteOwnChange(const OpenFork& inFork)
{
    if (!inFork.seen)
        return;
    std::lock_guard lock(inFork.seen->mutex);
    // Cleared before the status is read: clearing it afterwards could wipe the mark of a write
    // that the status does not show yet.
    inFork.seen->ownChangePending.store(false, std::memory_order_relaxed);
    struct stat info {};
    if (::fstat(inFork.descriptor, &info) == 0)
        inFork.seen->Take(info);
}

void MarkOwnChange(const OpenFork& inFork)
{
    if (inFork.seen)
        inFork.seen->ownChangePending.store(true, std::memory_order_relaxed);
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
OSStatus PositionFor(const OpenFork& inFork, std::uint16_t inMode, std::int64_t inOffset, std::int64_t& outPosition)
{
    // Only the two low bits choose the mode; higher bits are ignored here.
    switch (inMode & 0x03) {
    case FileForks::kAtMark:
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
        // Only a positive offset can overflow, as a size is not negative. An offset of -10 in a
        // 100-byte file gives 90; a result below zero is left to ResolvePosition.
        if (inOffset > 0 && size > std::numeric_limits<std::int64_t>::max() - inOffset)
            return FileStatus::kParamErr;
        outPosition = size + inOffset;
        return FileStatus::kNoErr;
    }
    // Any other mode counts from the mark: a mark of 50 and an offset of -20 give 30.
    default: {
        const std::int64_t mark = inFork.mark.load(std::memory_order_relaxed);
        if (inOffset > 0 && mark > std::numeric_limits<std::int64_t>::max() - inOffset)
            return FileStatus::kParamErr;
        outPosition = mark + inOffset;
        return FileStatus::kNoErr;
    }
    }
}

// The absolute position for a mode and offset; kPositionError for one before
// the start of the file.
OSStatus ResolvePosition(const OpenFork& inFork, std::uint16_t inMode, std::int64_t inOffset, std::int64_t& outPosition)
{
    const OSStatus status = PositionFor(inFork, inMode, inOffset, outPosition);
    if (status == FileStatus::kNoErr && outPosition < 0)
        return FileStatus::kPositionError;
    return status;
}

// Moves inCount bytes through inTransfer (a pread or pwrite of the bytes from
// an index, a count and a file position), again after an interruption;
// inNoProgress is the status of a call that moves nothing. Leaves the mark
// after the bytes moved (unless inMoveMark is false) and answers their count
// in outDone.
template <class Transfer>
OSStatus TransferAll(OpenFork& ioFork, std::int64_t inPosition, std::int64_t inCount, OSStatus inNoProgress,
                     bool inMoveMark, std::int64_t& outDone, Transfer inTransfer)
{
    std::int64_t done = 0;
    OSStatus status = FileStatus::kNoErr;
    // A single call may move less than asked, so the loop carries on from there: with 4096 bytes
    // wanted and 1000 moved, it asks for 3096 at inPosition + 1000. A count of 0 makes no call and
    // succeeds.
    while (done < inCount) {
        const ssize_t moved = inTransfer(done, static_cast<std::size_t>(inCount - done), inPosition + done);
        if (moved < 0) {
            if (errno == EINTR)
                continue;
            status = FileStatus::FromErrno(errno);
            break;
        }
        if (moved == 0) {
            status = inNoProgress;
            break;
        }
        done += moved;
    }
    // Done after an error as well, so that the mark agrees with the count of bytes that did move.
    if (inMoveMark)
        ioFork.mark.store(inPosition + done, std::memory_order_relaxed);
    outDone = done;
    return status;
}

} // namespace

OSStatus FileForks::Open(const std::string& inPath, std::int16_t inPermission, std::int16_t& outRefNum)
{
    // Set first, so that no failed open leaves a number that looks usable.
    outRefNum = -1;
    if (inPath.empty())
        return FileStatus::kBadName;
    if (const int fault = FileFaults::TakeOpenFault(); fault != 0)
        return FileStatus::FromErrno(fault);
    if (inPermission != kReadPermission)
        if (const int fault = FileFaults::TakeOpenForWritingFault(); fault != 0)
            return FileStatus::FromErrno(fault);

    // A change in place that a crash cut short is undone before anyone reads.
    if (const OSStatus status = FileJournal::Recover(inPath); status != FileStatus::kNoErr)
        return status;
    int descriptor = -1;
    if (const OSStatus status =
            FileSystem::OpenRegularFile(inPath, inPermission == kReadPermission ? O_RDONLY : O_RDWR, descriptor);
        status != FileStatus::kNoErr)
        return status;

    auto fork = std::make_shared<OpenFork>();
    fork->descriptor = descriptor;
    fork->permission = inPermission == kReadPermission ? kReadPermission : inPermission;
    fork->path = inPath;
    struct stat info {};
    const bool known = ::fstat(descriptor, &info) == 0;

    // The search for a shared record and the insertion happen under one lock; otherwise two
    // threads opening the same file could each create their own SeenFile.
    std::lock_guard lock(sTableMutex);
    if (known) {
        fork->device = info.st_dev;
        fork->inode = info.st_ino;
        // Matching by device and inode rather than by path lets two names of one file share the
        // record.
        for (const auto& [refNum, open] : sTable)
            if (open->seen && open->device == info.st_dev && open->inode == info.st_ino) {
                fork->seen = open->seen;
                break;
            }
        // A record found above is not refreshed, because that would hide a change made elsewhere
        // from the forks already open on the file.
        if (!fork->seen) {
            fork->seen = std::make_shared<SeenFile>();
            fork->seen->Take(info);
        }
    }
    // Numbers run from 1 to 32767 and then start over, passing by those still in use. A number
    // just closed is therefore not given out again until the others have had their turn.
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
    return FileStatus::kTooManyFilesOpen;
}

OSStatus FileForks::Close(std::int16_t inRefNum)
{
    std::shared_ptr<OpenFork> fork;
    {
        std::lock_guard lock(sTableMutex);
        const auto found = sTable.find(inRefNum);
        if (found == sTable.end())
            return FileStatus::kRefNumErr;
        // The fork leaves the table first, so later calls no longer find it, and the slower work
        // below runs without the table lock.
        fork = std::move(found->second);
        sTable.erase(found);
    }
    {
        // A change left unfinished goes back before the descriptor closes.
        std::lock_guard lock(fork->journalMutex);
        if (fork->journal) {
            fork->journal->RollBack();
            // Other forks may share the record, and the roll-back must not look to them like a
            // change from elsewhere.
            NoteOwnChange(*fork);
        }
        fork->journal.reset();
    }
    if (::close(fork->descriptor) != 0)
        return FileStatus::FromErrno(errno);
    return FileStatus::kNoErr;
}

namespace {

OSStatus ReadFork(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset, void* outBuffer,
                  std::int64_t inCount, bool inMoveMark, std::int64_t* outActual)
{
    // Zeroed before any check, so that each early return reports no bytes moved.
    if (outActual != nullptr)
        *outActual = 0;
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    // A null buffer is accepted only together with a count of 0.
    if (inCount < 0 || (outBuffer == nullptr && inCount > 0))
        return FileStatus::kParamErr;
    std::int64_t position = 0;
    if (const OSStatus status = ResolvePosition(*fork, inMode, inOffset, position); status != FileStatus::kNoErr)
        return status;
    // Taken after the checks, so a call refused for its arguments does not use up the armed fault.
    if (const int fault = FileFaults::TakeReadFault(); fault != 0)
        return FileStatus::FromErrno(fault);

    auto* bytes = static_cast<unsigned char*>(outBuffer);
    std::int64_t done = 0;
    // Reading 100 bytes at position 60 of an 80-byte file moves 20, then meets the end: the status
    // is kEndOfFile and *outActual is 20.
    const OSStatus status = TransferAll(*fork, position, inCount, FileStatus::kEndOfFile, inMoveMark, done,
                                        [&](std::int64_t inAt, std::size_t inBytes, std::int64_t inFrom) {
                                            return ::pread(fork->descriptor, bytes + inAt, inBytes, inFrom);
                                        });
    if (outActual != nullptr)
        *outActual = done;
    return status;
}

OSStatus WriteFork(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset, const void* inBuffer,
                   std::int64_t inCount, bool inMoveMark, std::int64_t* outActual)
{
    if (outActual != nullptr)
        *outActual = 0;
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    if (fork->permission == FileForks::kReadPermission)
        return FileStatus::kWritePermErr;
    if (inCount < 0 || (inBuffer == nullptr && inCount > 0))
        return FileStatus::kParamErr;
    std::int64_t position = 0;
    if (const OSStatus status = ResolvePosition(*fork, inMode, inOffset, position); status != FileStatus::kNoErr)
        return status;

    // The old bytes are saved before any is replaced. When that fails the write is not attempted,
    // as it could not be rolled back.
    if (const OSStatus status =
            SaveForJournal(*fork, [&](FileJournal& inJournal) { return inJournal.SaveRange(position, inCount); });
        status != FileStatus::kNoErr)
        return status;

    std::size_t limit = SIZE_MAX;
    const int fault = FileFaults::TakeWriteFault(limit);
    std::int64_t allowed = inCount;
    // With a limit of 100 and a count of 4096, 100 bytes are written and the fault's error
    // follows; a limit of 0 writes nothing.
    if (fault != 0 && limit < static_cast<std::size_t>(inCount))
        allowed = static_cast<std::int64_t>(limit);

    const auto* bytes = static_cast<const unsigned char*>(inBuffer);
    std::int64_t done = 0;
    // A write that takes no byte would otherwise be tried for ever.
    OSStatus status = TransferAll(*fork, position, allowed, FileStatus::kIOError, inMoveMark, done,
                                  [&](std::int64_t inAt, std::size_t inBytes, std::int64_t inTo) {
                                      return ::pwrite(fork->descriptor, bytes + inAt, inBytes, inTo);
                                  });
    // An error from the transfer itself takes precedence over the armed one.
    if (status == FileStatus::kNoErr && fault != 0)
        status = FileStatus::FromErrno(fault);
    // A write that failed part way has changed the file too, so the count decides here and not the
    // status.
    if (done > 0)
        MarkOwnChange(*fork);
    if (outActual != nullptr)
        *outActual = done;
    return status;
}

} // namespace

OSStatus FileForks::Read(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset, void* outBuffer,
                         std::int64_t inCount, std::int64_t* outActual)
{
    return ReadFork(inRefNum, inMode, inOffset, outBuffer, inCount, true, outActual);
}

OSStatus FileForks::Write(std::int16_t inRefNum, std::uint16_t inMode, std::int64_t inOffset, const void* inBuffer,
                          std::int64_t inCount, std::int64_t* outActual)
{
    return WriteFork(inRefNum, inMode, inOffset, inBuffer, inCount, true, outActual);
}

OSStatus FileForks::ReadAt(std::int16_t inRefNum, std::int64_t inPosition, void* outBuffer, std::int64_t inCount,
                           std::int64_t* outActual)
{
    // Because the mark stays put, this can be mixed with Read and Write on the same number without
    // disturbing their position.
    return ReadFork(inRefNum, kFromStart, inPosition, outBuffer, inCount, false, outActual);
}

OSStatus FileForks::WriteAt(std::int16_t inRefNum, std::int64_t inPosition, const void* inBuffer, std::int64_t inCount,
                            std::int64_t* outActual)
{
    return WriteFork(inRefNum, kFromStart, inPosition, inBuffer, inCount, false, outActual);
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
    std::int64_t size = 0;
    if (const OSStatus status = CurrentSize(*fork, size); status != FileStatus::kNoErr)
        return status;
    // In a 100-byte file, position 150 leaves the mark at 100 and answers kEndOfFile, while 100
    // itself is accepted.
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
    // The new length is resolved like a position, so kFromLEOF with -10 takes ten bytes off the
    // end.
    std::int64_t length = 0;
    if (const OSStatus status = ResolvePosition(*fork, inMode, inOffset, length); status != FileStatus::kNoErr)
        return status;
    // This has to come before the cut, after which the bytes beyond the new length can no longer
    // be read.
    if (const OSStatus status = SaveForJournal(*fork, [&](FileJournal& inJournal) { return inJournal.SaveCut(length); });
        status != FileStatus::kNoErr)
        return status;
    const int truncated = ::ftruncate(fork->descriptor, length);
    // Kept at once, because the status call inside NoteOwnChange may overwrite errno.
    const int error = errno;
    NoteOwnChange(*fork);
    if (truncated != 0)
        return FileStatus::FromErrno(error);
    // Only this fork's mark is drawn back to the new end; other forks open on the file keep
    // theirs.
    if (fork->mark.load(std::memory_order_relaxed) > length)
        fork->mark.store(length, std::memory_order_relaxed);
    return FileStatus::kNoErr;
}

OSStatus FileForks::Flush(std::int16_t inRefNum)
{
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    if (::fsync(fork->descriptor) != 0)
        return FileStatus::FromErrno(errno);
    NoteOwnChange(*fork);
    return FileStatus::kNoErr;
}

OSStatus FileForks::BeginJournal(std::int16_t inRefNum)
{
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    if (fork->permission == kReadPermission)
        return FileStatus::kWritePermErr;
    std::lock_guard lock(fork->journalMutex);
    // A fork carries one journal at a time, so a second begin is refused and the first stays in
    // force.
    if (fork->journal)
        return FileStatus::kFileBusy;
    auto journal = std::make_unique<FileJournal>();
    if (const OSStatus status = journal->Begin(fork->path, fork->descriptor); status != FileStatus::kNoErr)
        return status;
    // Attached only after Begin has succeeded, so a failed start leaves the fork writing without a
    // journal.
    fork->journal = std::move(journal);
    fork->journaled.store(true, std::memory_order_release);
    return FileStatus::kNoErr;
}

OSStatus FileForks::EndJournal(std::int16_t inRefNum, bool inCommit)
{
    const auto fork = Find(inRefNum);
    if (!fork)
        return FileStatus::kRefNumErr;
    // Moved out under the mutex, which waits for a save in progress; the commit or roll-back then
    // runs without holding it.
    std::unique_ptr<FileJournal> journal;
    {
        std::lock_guard lock(fork->journalMutex);
        journal = std::move(fork->journal);
        fork->journaled.store(false, std::memory_order_release);
    }
    if (!journal)
        return FileStatus::kFileNotOpen;
    const OSStatus status = inCommit ? journal->Commit() : journal->RollBack();
    // Taken whatever the status, since a commit or roll-back that failed may still have changed
    // the file.
    NoteOwnChange(*fork);
    return status;
}

bool FileForks::ChangedElsewhere(std::int16_t inRefNum)
{
    const auto fork = Find(inRefNum);
    if (!fork || !fork->seen)
        return false;
    SeenFile& seen = *fork->seen;
    std::lock_guard lock(seen.mutex);
    // The flag is cleared before the status is read and looked at again afterwards. A write marked
    // in between leaves it set, so that the next call takes the state once more.
    const bool pending = seen.ownChangePending.exchange(false, std::memory_order_relaxed);
    struct stat info {};
    if (::fstat(fork->descriptor, &info) != 0)
        return false;
    if (pending || seen.ownChangePending.load(std::memory_order_relaxed)) {
        // The program's own change, not yet taken: taken now.
        seen.Take(info);
        return false;
    }
    // The recorded state is left alone, so a change from elsewhere goes on being reported until
    // this program's own change or flush takes the state anew.
    return seen.Differs(info);
}

bool FileForks::NameHoldsAnotherFile(std::int16_t inRefNum)
{
    const auto fork = Find(inRefNum);
    // Both being 0 means the identity was never learned, so there is nothing to compare.
    if (!fork || (fork->device == 0 && fork->inode == 0))
        return false;
    std::string path;
    {
        // Copied under the table lock, because SetPath may replace the string at any moment.
        std::lock_guard lock(sTableMutex);
        path = fork->path;
    }
    struct stat info {};
    // This asks about the name, not the descriptor: when another file has been renamed over the
    // path, the descriptor still refers to the old one. A name that cannot be looked up answers
    // false.
    if (::stat(path.c_str(), &info) != 0)
        return false;
    return info.st_dev != fork->device || info.st_ino != fork->inode;
}

int FileForks::GetDescriptor(std::int16_t inRefNum)
{
    const auto fork = Find(inRefNum);
    // The descriptor still belongs to the fork, and Close will close it, so the caller must not.
    return fork ? fork->descriptor : -1;
}

std::string FileForks::GetPath(std::int16_t inRefNum)
{
    std::lock_guard lock(sTableMutex);
    const auto found = sTable.find(inRefNum);
    return found == sTable.end() ? std::string() : found->second->path;
}

std::int16_t FileForks::GetPermission(std::int16_t inRefNum)
{
    const auto fork = Find(inRefNum);
    return fork ? fork->permission : std::int16_t{0};
}

void FileForks::SetPath(std::int16_t inRefNum, const std::string& inPath)
{
    // Only the recorded path changes; the descriptor stays on the same file. A journal begun later
    // is given the new path.
    std::lock_guard lock(sTableMutex);
    const auto found = sTable.find(inRefNum);
    if (found != sTable.end())
        found->second->path = inPath;
}
