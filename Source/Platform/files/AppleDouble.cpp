/*
 * Reads and writes the companion file that holds a file's Finder information and resource fork as
 * numbered entries. ReadEntries turns the companion into a list of entries and WriteEntries builds
 * a whole new companion from such a list. The Finder info and resource fork methods sit on these
 * two: a change reads all entries, alters one and writes all back, so entries of other kinds
 * survive. No state is kept between calls, and nothing here locks the companion between the read
 * and the write.
 */
#include "AppleDouble.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "BigEndian.h"
#include "FileStatus.h"
#include "FileSystem.h"
#include "FileSystem.h"

namespace {

constexpr std::size_t kHeaderSize = 26;  // magic, version, 16 filler bytes, entry count
constexpr std::size_t kEntrySize = 12;   // id, offset, length

using BigEndian::Append16;
using BigEndian::Append32;
using BigEndian::Get16;
using BigEndian::Get32;

// Lays the fields out as 16 big-endian bytes (4 + 4 + 2 + 2 + 2 + 2) over the start of the old
// entry. Whatever follows them in the old entry is kept.
std::vector<std::uint8_t> EncodeFinderInfo(const FileInfo& inInfo, std::vector<std::uint8_t> ioOld)
{
    std::vector<std::uint8_t> head;
    Append32(head, inInfo.fileType);
    Append32(head, inInfo.fileCreator);
    Append16(head, inInfo.finderFlags);
    Append16(head, static_cast<std::uint16_t>(inInfo.locationV));
    Append16(head, static_cast<std::uint16_t>(inInfo.locationH));
    Append16(head, inInfo.reservedField);
    // The entry must be long enough before the copy, which writes into existing elements. A
    // shorter one is padded with zeros to 32 bytes; a longer one keeps its length.
    if (ioOld.size() < AppleDouble::kFinderInfoSize)
        ioOld.resize(AppleDouble::kFinderInfoSize, 0);
    std::copy(head.begin(), head.end(), ioOld.begin());
    return ioOld;
}

} // namespace

OSStatus AppleDouble::ReadWholeFile(const std::string& inPath, std::vector<std::uint8_t>& outBytes)
{
    int descriptor = -1;
    if (const OSStatus opened = FileSystem::OpenRegularFile(inPath, O_RDONLY, descriptor); opened != FileStatus::kNoErr)
        return opened;
    struct stat info {};
    OSStatus status = FileStatus::kNoErr;
    // The size is taken from the open descriptor, so it belongs to the file being read even if the
    // path is renamed meanwhile.
    if (::fstat(descriptor, &info) != 0)
        status = FileStatus::FromErrno(errno);
    else if (info.st_size > AppleDouble::kMaxCompanionSize)
        status = FileStatus::kEndOfFile;
    if (status == FileStatus::kNoErr) {
        outBytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < outBytes.size()) {
            // A read may deliver fewer bytes than asked, so each pass continues at the offset
            // reached so far.
            const ssize_t got = ::pread(descriptor, outBytes.data() + done, outBytes.size() - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                // Zero bytes before the expected size means the file became shorter after fstat,
                // which is reported as end of file.
                status = got < 0 ? FileStatus::FromErrno(errno) : FileStatus::kEndOfFile;
                break;
            }
            done += static_cast<std::size_t>(got);
        }
    }
    ::close(descriptor);
    return status;
}

// "/a/b.aif" gives "/a/._b.aif", and a bare "b.aif" gives "._b.aif".
std::string AppleDouble::CompanionPath(const std::string& inPath)
{
    const std::size_t slash = inPath.find_last_of('/');
    if (slash == std::string::npos)
        return "._" + inPath;
    return inPath.substr(0, slash + 1) + "._" + inPath.substr(slash + 1);
}

bool AppleDouble::HasCompanion(const std::string& inPath)
{
    struct stat info {};
    // lstat does not follow links, so a symbolic link under the companion's name does not count as
    // one.
    return ::lstat(CompanionPath(inPath).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

OSStatus AppleDouble::ReadEntries(const std::string& inPath, std::vector<Entry>& outEntries)
{
    outEntries.clear();
    std::vector<std::uint8_t> bytes;
    if (const OSStatus status = ReadWholeFile(CompanionPath(inPath), bytes); status != FileStatus::kNoErr)
        return status;
    // The size test comes first because Get32 needs four bytes to read.
    if (bytes.size() < kHeaderSize || Get32(bytes.data()) != kMagic)
        return FileStatus::kEndOfFile;
    // The count follows the magic (4 bytes), the version (4) and the filler (16), hence offset 24.
    const std::size_t count = Get16(bytes.data() + 24);
    // The whole entry table must fit before any record is read: two entries need 26 + 2 * 12 = 50
    // bytes.
    if (kHeaderSize + count * kEntrySize > bytes.size())
        return FileStatus::kEndOfFile;
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint8_t* record = bytes.data() + kHeaderSize + index * kEntrySize;
        // Both values are widened to 64 bits so that their sum cannot wrap; in 32 bits, 0xFFFFFFFF
        // + 1 would be 0 and pass the range check.
        const std::uint64_t offset = Get32(record + 4);
        const std::uint64_t length = Get32(record + 8);
        if (offset + length > bytes.size())
            return FileStatus::kEndOfFile;
        Entry entry;
        entry.id = Get32(record);
        entry.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                           bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
        outEntries.push_back(std::move(entry));
    }
    return FileStatus::kNoErr;
}

OSStatus AppleDouble::WriteEntries(const std::string& inPath, const std::vector<Entry>& inEntries)
{
    // The header stores the entry count in 16 bits.
    if (inEntries.size() > 0xFFFF)
        return FileStatus::kParamErr;
    std::vector<std::uint8_t> bytes;
    Append32(bytes, kMagic);
    Append32(bytes, kVersion2);
    bytes.resize(bytes.size() + 16, 0);
    Append16(bytes, static_cast<std::uint16_t>(inEntries.size()));
    // Contents start right after the table. With a 32-byte Finder info followed by a resource
    // fork, the offsets are 50 and 82.
    std::uint64_t offset = kHeaderSize + inEntries.size() * kEntrySize;
    for (const Entry& entry : inEntries) {
        // Offsets are stored in 32 bits, so a companion that would outgrow them is refused before
        // any file is created.
        if (offset + entry.bytes.size() > 0xFFFFFFFFu)
            return FileStatus::kParamErr;
        Append32(bytes, entry.id);
        Append32(bytes, static_cast<std::uint32_t>(offset));
        Append32(bytes, static_cast<std::uint32_t>(entry.bytes.size()));
        offset += entry.bytes.size();
    }
    // The contents must follow in the same order as the table and without gaps, since the offsets
    // were summed that way.
    for (const Entry& entry : inEntries)
        bytes.insert(bytes.end(), entry.bytes.begin(), entry.bytes.end());

    const std::string companion = CompanionPath(inPath);
    // mkstemp replaces the six X characters with a unique suffix. Staying in the companion's
    // folder keeps the later rename within one file system.
    std::string temporary = companion + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return FileStatus::FromErrno(errno);
    OSStatus status = FileStatus::kNoErr;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            status = FileStatus::FromErrno(errno);
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    // mkstemp creates the file for its owner only; this makes it readable by others before it
    // takes the companion's name.
    if (status == FileStatus::kNoErr && ::fchmod(descriptor, 0644) != 0)
        status = FileStatus::FromErrno(errno);
    // Closing can report a write error that came late, so it is checked before the rename. An
    // earlier error keeps precedence.
    if (::close(descriptor) != 0 && status == FileStatus::kNoErr)
        status = FileStatus::FromErrno(errno);
    // The rename swaps the companion in one step, and only after a complete write. Until then the
    // old one is untouched.
    if (status == FileStatus::kNoErr && ::rename(temporary.c_str(), companion.c_str()) != 0)
        status = FileStatus::FromErrno(errno);
    if (status != FileStatus::kNoErr)
        ::unlink(temporary.c_str());
    return status;
}

OSStatus AppleDouble::ReadFinderInfo(const std::string& inPath, FileInfo& outInfo)
{
    // Cleared first, so the caller gets default values on every failure.
    outInfo = FileInfo{};
    std::vector<Entry> entries;
    if (const OSStatus status = ReadEntries(inPath, entries); status != FileStatus::kNoErr)
        return status;
    for (const Entry& entry : entries) {
        // The fields take 16 bytes; a shorter entry is passed over as if it were absent.
        if (entry.id != kFinderInfoEntry || entry.bytes.size() < 16)
            continue;
        const std::uint8_t* bytes = entry.bytes.data();
        outInfo.fileType = Get32(bytes);
        outInfo.fileCreator = Get32(bytes + 4);
        outInfo.finderFlags = Get16(bytes + 8);
        outInfo.locationV = static_cast<std::int16_t>(Get16(bytes + 10));
        outInfo.locationH = static_cast<std::int16_t>(Get16(bytes + 12));
        outInfo.reservedField = Get16(bytes + 14);
        return FileStatus::kNoErr;
    }
    return FileStatus::kFileNotFound;
}

OSStatus AppleDouble::WriteFinderInfo(const std::string& inPath, const FileInfo& inInfo)
{
    if (!HasCompanion(inPath))
        return FileStatus::kNoErr;
    std::vector<Entry> entries;
    if (const OSStatus status = ReadEntries(inPath, entries); status != FileStatus::kNoErr)
        return status;
    bool stored = false;
    for (Entry& entry : entries) {
        if (entry.id == kFinderInfoEntry) {
            // The old bytes are handed over so that those beyond the first 16 are carried into the
            // new entry.
            entry.bytes = EncodeFinderInfo(inInfo, std::move(entry.bytes));
            stored = true;
        }
    }
    if (!stored)
        entries.insert(entries.begin(), Entry{kFinderInfoEntry, EncodeFinderInfo(inInfo, {})});
    return WriteEntries(inPath, entries);
}

OSStatus AppleDouble::ReadResourceFork(const std::string& inPath, std::vector<std::uint8_t>& outBytes)
{
    outBytes.clear();
    std::vector<Entry> entries;
    const OSStatus status = ReadEntries(inPath, entries);
    // A missing companion and a companion without the entry give the same answer. A fork that
    // exists but is empty succeeds with no bytes.
    if (status == FileStatus::kFileNotFound)
        return FileStatus::kResFileNotFound;
    if (status != FileStatus::kNoErr)
        return status;
    for (Entry& entry : entries) {
        if (entry.id == kResourceForkEntry) {
            outBytes = std::move(entry.bytes);
            return FileStatus::kNoErr;
        }
    }
    return FileStatus::kResFileNotFound;
}

OSStatus AppleDouble::WriteResourceFork(const std::string& inPath, const std::vector<std::uint8_t>& inBytes)
{
    std::vector<Entry> entries;
    // Without a companion the list simply starts empty. One that exists but cannot be read ends
    // the call here, so it is not overwritten.
    if (HasCompanion(inPath)) {
        if (const OSStatus status = ReadEntries(inPath, entries); status != FileStatus::kNoErr)
            return status;
    }
    bool stored = false;
    for (Entry& entry : entries) {
        if (entry.id == kResourceForkEntry) {
            entry.bytes = inBytes;
            stored = true;
        }
    }
    if (!stored) {
        // A new companion gets a default Finder info entry ahead of the fork. When other entries
        // exist, the fork is just appended to them.
        if (entries.empty())
            entries.push_back(Entry{kFinderInfoEntry, EncodeFinderInfo(FileInfo{}, {})});
        entries.push_back(Entry{kResourceForkEntry, inBytes});
    }
    return WriteEntries(inPath, entries);
}

// Does not read an existing companion: its entries are all replaced by these two.
OSStatus AppleDouble::CreateWithResourceFork(const std::string& inPath, const FileInfo& inInfo)
{
    const std::vector<Entry> entries{Entry{kFinderInfoEntry, EncodeFinderInfo(inInfo, {})}, Entry{kResourceForkEntry, {}}};
    return WriteEntries(inPath, entries);
}
