/*
 * Tells from a file's content what kind of document it holds. The path version of SniffFileKind
 * reads the first eight bytes and hands them to the byte version, which recognizes projects and
 * PlayLists. When it finds neither, a known audio header settles the matter, and only without one
 * do the Finder type and then the name count. Reads of file content go through ReadHead, which
 * closes its descriptor before it returns.
 */
#include "FileKind.h"

#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

#include <bit>
#include <cmath>

#include "AppleDouble.h"
#include "CPlayListDoc.h"
#include "CProjectManager.h"
#include "FileStatus.h"
#include "FileSystem.h"
#include "TextEncoding.h"

namespace {

// Reads up to inSize bytes from the start of a regular file: the count read,
// or -1 with outStatus when the path names no readable regular file.
long ReadHead(const std::string& inPath, std::uint8_t* outBytes, std::size_t inSize, OSStatus& outStatus)
{
    int descriptor = -1;
    outStatus = FileSystem::OpenRegularFile(inPath, O_RDONLY, descriptor);
    if (outStatus != FileStatus::kNoErr)
        return -1;
    std::size_t total = 0;
    while (total < inSize) {
        // Asks only for the bytes still missing, at the offset reached so far, since one read may
        // return fewer than asked. A file shorter than inSize ends the loop with a smaller count,
        // which is no error.
        const ssize_t got = ::pread(descriptor, outBytes + total, inSize - total, static_cast<off_t>(total));
        if (got < 0) {
            // errno is taken before the close, which could overwrite it.
            outStatus = FileStatus::FromErrno(errno);
            ::close(descriptor);
            return -1;
        }
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    return static_cast<long>(total);
}

bool HasExtension(const std::string& inPath, const char* inExtension)
{
    const std::string name = FileSystem::GetName(inPath);
    const std::string extension = inExtension;
    // A name that is nothing but the extension does not count: ".pls" is no longer than its 4
    // characters, while "a.pls" has 5 and is compared from index 1.
    if (name.size() <= extension.size())
        return false;
    for (std::size_t n = 0; n < extension.size(); ++n)
        if (ASCIILower(name[name.size() - extension.size() + n]) != ASCIILower(extension[n]))
            return false;
    return true;
}

// The kind the file's Finder type or name claims for a file whose bytes
// are no document the program knows: a PlayList or a project damaged or
// cut short is told as one, never offered as sample data.
FileKind ClaimedKind(const std::string& inPath)
{
    FileInfo info;
    if (AppleDouble::HasCompanion(inPath) && AppleDouble::ReadFinderInfo(inPath, info) == FileStatus::kNoErr) {
        // A matching Finder type wins over the name; one that matches neither leaves the choice to
        // the name.
        if (info.fileType == CPlayListDoc::kFileType)
            return FileKind::kPlayList;
        if (info.fileType == CProjectManager::kDefaultProjectFileType)
            return FileKind::kProject;
    }
    if (HasExtension(inPath, CPlayListDoc::kExtension))
        return FileKind::kPlayList;
    if (HasExtension(inPath, CProjectManager::kProjectExtension))
        return FileKind::kProject;
    return FileKind::kAudio;
}

} // namespace

FileKind SniffFileKind(const std::uint8_t* inBytes, std::size_t inSize)
{
    if (inBytes == nullptr)
        return FileKind::kMissing;
    if (inSize >= 4 && inBytes[0] == 'V' && inBytes[1] == 'M' && inBytes[2] == 'p' && inBytes[3] == 'j')
        return FileKind::kProject;
    if (inSize >= 8 && inBytes[0] == 0 && inBytes[1] == 0 && inBytes[2] == 0 && inBytes[3] == 7) {
        // Each byte is widened first, because 0x80 or more shifted 24 places would not fit a
        // signed int. Bytes 40 00 00 00 give 0x40000000, which is 2.0.
        const std::uint32_t bits = (std::uint32_t{inBytes[4]} << 24) | (std::uint32_t{inBytes[5]} << 16) |
                                   (std::uint32_t{inBytes[6]} << 8) | inBytes[7];
        const float version = std::bit_cast<float>(bits);
        if (std::isfinite(version) && version > 0.0f && version <= CPlayListDoc::kProjectVersion)
            return FileKind::kPlayList;
    }
    return FileKind::kAudio;
}

FileKind SniffFileKind(const std::string& inPath, OSStatus* outStatus)
{
    OSStatus ignored = FileStatus::kNoErr;
    OSStatus& status = outStatus != nullptr ? *outStatus : ignored;
    std::uint8_t head[8] = {};
    const long count = ReadHead(inPath, head, sizeof head, status);
    if (count < 0)
        return status == FileStatus::kFileNotFound ? FileKind::kMissing : FileKind::kUnreadable;
    // The count read goes along, not the buffer size: an empty file passes 0, matches no signature
    // and ends at its claimed kind.
    const FileKind kind = SniffFileKind(head, static_cast<std::size_t>(count));
    if (kind != FileKind::kAudio || HasAudioFileHeader(inPath))
        return kind;
    return ClaimedKind(inPath);
}

bool HasAudioFileHeader(const std::string& inPath)
{
    std::uint8_t head[12] = {};
    OSStatus status = FileStatus::kNoErr;
    // A file shorter than 12 bytes cannot hold both tags; bytes 4 to 7 between them are not
    // checked.
    if (ReadHead(inPath, head, sizeof head, status) != static_cast<long>(sizeof head))
        return false;
    const std::string chunk(reinterpret_cast<const char*>(head), 4);
    const std::string form(reinterpret_cast<const char*>(head) + 8, 4);
    return ((chunk == "RIFF" || chunk == "RF64") && form == "WAVE") ||
           (chunk == "FORM" && (form == "AIFF" || form == "AIFC"));
}
