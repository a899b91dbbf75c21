#include "FileJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "BigEndian.h"
#include "FileStatus.h"
#include "FileSystem.h"
#include "SaveTemporary.h"

namespace {

// "VLMJRNL1": the journal's first bytes; each record starts with "VJRC".
constexpr std::uint64_t kMagic = 0x564C4D4A524E4C31ull;
constexpr std::uint32_t kRecordMagic = 0x564A5243u;
constexpr std::size_t kRecordHeaderSize = 4 + 8 + 8 + 8;
// The largest range one record saves; bigger ranges take several records.
constexpr std::int64_t kMaxRecordBytes = std::int64_t{16} << 20;

OSStatus Errno() { return FileStatus::FromErrno(errno); }

std::uint64_t Checksum(const std::uint8_t* inBytes, std::size_t inCount, std::uint64_t inHash = 14695981039346656037ull)
{
    for (std::size_t index = 0; index < inCount; ++index) {
        inHash ^= inBytes[index];
        inHash *= 1099511628211ull;
    }
    return inHash;
}

OSStatus PWriteAll(int inDescriptor, const std::uint8_t* inBytes, std::size_t inCount, std::int64_t inPosition)
{
    std::size_t done = 0;
    while (done < inCount) {
        const ssize_t moved = ::pwrite(inDescriptor, inBytes + done, inCount - done, inPosition + static_cast<std::int64_t>(done));
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return moved < 0 ? Errno() : FileStatus::kIOError;
        done += static_cast<std::size_t>(moved);
    }
    return FileStatus::kNoErr;
}

// Reads up to inCount bytes at inPosition; fewer at the end of the file.
OSStatus PReadSome(int inDescriptor, std::uint8_t* outBytes, std::size_t inCount, std::int64_t inPosition,
                   std::size_t& outDone)
{
    outDone = 0;
    while (outDone < inCount) {
        const ssize_t moved =
            ::pread(inDescriptor, outBytes + outDone, inCount - outDone, inPosition + static_cast<std::int64_t>(outDone));
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
            return Errno();
        if (moved == 0)
            break;
        outDone += static_cast<std::size_t>(moved);
    }
    return FileStatus::kNoErr;
}

void SyncFolderOf(const std::string& inPath)
{
    const std::string folder = FileSystem::GetParent(inPath);
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

struct Record {
    std::int64_t position = 0;
    std::vector<std::uint8_t> bytes;
};

// The journal's old length and its whole records. A journal whose head is
// damaged or cut short answers false: no byte of the file was touched yet.
bool ParseJournal(int inJournal, const std::string& inName, std::int64_t& outOldLength, std::vector<Record>& outRecords,
                  bool& outOtherName)
{
    outOtherName = false;
    outRecords.clear();
    struct stat info {};
    if (::fstat(inJournal, &info) != 0 || info.st_size < 8 + 8 + 4 + 8)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    if (PReadSome(inJournal, bytes.data(), bytes.size(), 0, got) != FileStatus::kNoErr)
        return false;
    bytes.resize(got);
    if (bytes.size() < 20 || BigEndian::Get(bytes.data(), 8) != kMagic)
        return false;
    const auto oldLength = static_cast<std::int64_t>(BigEndian::Get(bytes.data() + 8, 8));
    const std::size_t nameLength = BigEndian::Get32(bytes.data() + 16);
    const std::size_t headEnd = 20 + nameLength;
    if (oldLength < 0 || nameLength > bytes.size() || headEnd + 8 > bytes.size() ||
        BigEndian::Get(bytes.data() + headEnd, 8) != Checksum(bytes.data(), headEnd))
        return false;
    if (nameLength != inName.size() ||
        !std::equal(inName.begin(), inName.end(), bytes.begin() + 20,
                    [](char inLeft, std::uint8_t inRight) { return static_cast<std::uint8_t>(inLeft) == inRight; })) {
        outOtherName = true;
        return false;
    }
    outOldLength = oldLength;
    std::size_t at = headEnd + 8;
    while (at + kRecordHeaderSize <= bytes.size()) {
        const std::uint8_t* head = bytes.data() + at;
        if (BigEndian::Get32(head) != kRecordMagic)
            break;
        const auto position = static_cast<std::int64_t>(BigEndian::Get(head + 4, 8));
        const std::uint64_t count = BigEndian::Get(head + 12, 8);
        if (position < 0 || count > bytes.size() - at - kRecordHeaderSize)
            break;
        const std::uint64_t sum = Checksum(head + kRecordHeaderSize, count, Checksum(head, 20));
        if (BigEndian::Get(head + 20, 8) != sum)
            break;
        outRecords.push_back(Record{position, std::vector<std::uint8_t>(head + kRecordHeaderSize,
                                                                        head + kRecordHeaderSize + count)});
        at += kRecordHeaderSize + count;
    }
    return true;
}

// Puts the journal's bytes back into the file, last record first, and the old
// length; then the file is flushed.
OSStatus ApplyJournal(int inJournal, int inFile, const std::string& inName, bool& outOtherName)
{
    std::int64_t oldLength = 0;
    std::vector<Record> records;
    if (!ParseJournal(inJournal, inName, oldLength, records, outOtherName))
        return FileStatus::kNoErr;
    for (auto record = records.rbegin(); record != records.rend(); ++record)
        if (const OSStatus status = PWriteAll(inFile, record->bytes.data(), record->bytes.size(), record->position);
            status != FileStatus::kNoErr)
            return status;
    if (::ftruncate(inFile, oldLength) != 0)
        return Errno();
    if (::fsync(inFile) != 0)
        return Errno();
    return FileStatus::kNoErr;
}

} // namespace

FileJournal::~FileJournal()
{
    if (IsActive())
        RollBack();
}

std::string FileJournal::JournalPath(const std::string& inPath)
{
    return FileSystem::Join(FileSystem::GetParent(inPath), ".velmora-journal-" + SaveTemporary::NameKey(inPath));
}

OSStatus FileJournal::Begin(const std::string& inPath, int inDescriptor)
{
    if (IsActive())
        return FileStatus::kFileBusy;
    if (const OSStatus status = Recover(inPath); status != FileStatus::kNoErr)
        return status;
    struct stat info {};
    if (::fstat(inDescriptor, &info) != 0)
        return Errno();
    // A journal this run leaves (killed part-way) is rolled back at the next
    // start of the program, not only when the file is opened again.
    SaveTemporary::NoteTarget(inPath);
    const std::string journalPath = JournalPath(inPath);
    const int journal = ::open(journalPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (journal < 0)
        return Errno();
    const std::string name = FileSystem::GetName(inPath);
    std::vector<std::uint8_t> head;
    BigEndian::Append(head, kMagic, 8);
    BigEndian::Append(head, static_cast<std::uint64_t>(info.st_size), 8);
    BigEndian::Append(head, name.size(), 4);
    head.insert(head.end(), name.begin(), name.end());
    BigEndian::Append(head, Checksum(head.data(), head.size()), 8);
    OSStatus status = ::flock(journal, LOCK_EX) == 0 ? FileStatus::kNoErr : Errno();
    if (status == FileStatus::kNoErr)
        status = PWriteAll(journal, head.data(), head.size(), 0);
    if (status == FileStatus::kNoErr && ::fsync(journal) != 0)
        status = Errno();
    if (status != FileStatus::kNoErr) {
        ::unlink(journalPath.c_str());
        ::close(journal);
        return status;
    }
    // The journal's name must be on the disk before the file changes.
    SyncFolderOf(journalPath);
    mPath = inPath;
    mJournalPath = journalPath;
    mFile = inDescriptor;
    mJournal = journal;
    mOldLength = info.st_size;
    mJournalEnd = static_cast<std::int64_t>(head.size());
    return FileStatus::kNoErr;
}

OSStatus FileJournal::SaveRange(std::int64_t inPosition, std::int64_t inCount)
{
    if (!IsActive())
        return FileStatus::kFileNotOpen;
    if (inPosition < 0 || inCount < 0)
        return FileStatus::kParamErr;
    // Bytes beyond the old length need nothing: the old length comes back.
    const std::int64_t end = inCount > mOldLength - inPosition ? mOldLength : inPosition + inCount;
    for (std::int64_t from = inPosition; from < end; from += kMaxRecordBytes) {
        const std::int64_t count = std::min(end - from, kMaxRecordBytes);
        std::vector<std::uint8_t> record(kRecordHeaderSize + static_cast<std::size_t>(count));
        std::size_t got = 0;
        if (const OSStatus status =
                PReadSome(mFile, record.data() + kRecordHeaderSize, static_cast<std::size_t>(count), from, got);
            status != FileStatus::kNoErr)
            return status;
        record.resize(kRecordHeaderSize + got);
        BigEndian::Put(record.data(), kRecordMagic, 4);
        BigEndian::Put(record.data() + 4, static_cast<std::uint64_t>(from), 8);
        BigEndian::Put(record.data() + 12, got, 8);
        BigEndian::Put(record.data() + 20, Checksum(record.data() + kRecordHeaderSize, got, Checksum(record.data(), 20)), 8);
        if (const OSStatus status = PWriteAll(mJournal, record.data(), record.size(), mJournalEnd);
            status != FileStatus::kNoErr)
            return status;
        mJournalEnd += static_cast<std::int64_t>(record.size());
        if (::fdatasync(mJournal) != 0)
            return Errno();
        if (got < static_cast<std::size_t>(count))
            break;
    }
    return FileStatus::kNoErr;
}

OSStatus FileJournal::SaveCut(std::int64_t inLength)
{
    struct stat info {};
    if (!IsActive())
        return FileStatus::kFileNotOpen;
    if (::fstat(mFile, &info) != 0)
        return Errno();
    return inLength < info.st_size ? SaveRange(inLength, info.st_size - inLength) : FileStatus::kNoErr;
}

OSStatus FileJournal::Commit()
{
    if (!IsActive())
        return FileStatus::kFileNotOpen;
    if (::fsync(mFile) != 0) {
        const OSStatus status = Errno();
        RollBack();
        return status;
    }
    Finish();
    return FileStatus::kNoErr;
}

OSStatus FileJournal::RollBack()
{
    if (!IsActive())
        return FileStatus::kFileNotOpen;
    bool otherName = false;
    const OSStatus status = ApplyJournal(mJournal, mFile, FileSystem::GetName(mPath), otherName);
    // A journal that could not be applied stays for the next opening.
    if (status != FileStatus::kNoErr) {
        ::close(mJournal);
        mJournal = -1;
        mFile = -1;
        return status;
    }
    Finish();
    return FileStatus::kNoErr;
}

void FileJournal::Finish()
{
    ::unlink(mJournalPath.c_str());
    ::close(mJournal);
    SyncFolderOf(mJournalPath);
    mJournal = -1;
    mFile = -1;
}

OSStatus FileJournal::Recover(const std::string& inPath)
{
    const std::string journalPath = JournalPath(inPath);
    const int journal = ::open(journalPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (journal < 0)
        return errno == ENOENT ? FileStatus::kNoErr : Errno();
    struct stat info {};
    // A change in progress in a live process holds the lock: it is its own.
    if (::fstat(journal, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(journal, LOCK_EX | LOCK_NB) != 0) {
        ::close(journal);
        return FileStatus::kNoErr;
    }
    int file = -1;
    OSStatus status = FileStatus::kNoErr;
    bool otherName = false;
    if (FileSystem::Exists(inPath)) {
        status = FileSystem::OpenRegularFile(inPath, O_RDWR, file);
        if (status == FileStatus::kNoErr) {
            status = ApplyJournal(journal, file, FileSystem::GetName(inPath), otherName);
            ::close(file);
        }
    }
    if (status == FileStatus::kNoErr && !otherName) {
        ::unlink(journalPath.c_str());
        SyncFolderOf(journalPath);
    }
    ::close(journal);
    return status;
}
