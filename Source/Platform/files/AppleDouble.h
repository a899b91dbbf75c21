#pragma once
// The AppleDouble companion "._<name>" beside a file, where a file's Finder
// information and resource fork live on a Linux file system (as Macs write
// them on foreign volumes). The file layer reads and writes the Finder info
// entry and the resource fork entry as plain bytes and keeps every other
// entry it finds. Used by FileSystem (type, creator, rename, delete,
// exchange) and by the resource forks of CFile.

#include <cstdint>
#include <string>
#include <vector>

#include "FSRef.h"

class AppleDouble {
public:
    static constexpr std::uint32_t kMagic = 0x00051607;
    static constexpr std::uint32_t kVersion2 = 0x00020000;
    static constexpr std::uint32_t kResourceForkEntry = 2;
    static constexpr std::uint32_t kFinderInfoEntry = 9;
    static constexpr std::size_t kFinderInfoSize = 32;
    // A companion larger than this is refused as damaged.
    static constexpr std::int64_t kMaxCompanionSize = std::int64_t{256} << 20;

    struct Entry {
        std::uint32_t id = 0;
        std::vector<std::uint8_t> bytes;
    };

    // "<folder>/._<name>" for "<folder>/<name>".
    static std::string CompanionPath(const std::string& inPath);
    static bool HasCompanion(const std::string& inPath);
    // All bytes of a companion-sized file: a regular file (anything else
    // answers -1302 without waiting on it) of at most kMaxCompanionSize
    // bytes, else -39; the file layer's status when it cannot be read.
    static OSStatus ReadWholeFile(const std::string& inPath, std::vector<std::uint8_t>& outBytes);

    // Reads every entry of the file's companion: -43 without a companion, -39
    // for a damaged one (bad magic, an entry outside the file).
    static OSStatus ReadEntries(const std::string& inPath, std::vector<Entry>& outEntries);
    // Writes the companion anew with these entries (through a temporary file
    // renamed over the old one).
    static OSStatus WriteEntries(const std::string& inPath, const std::vector<Entry>& inEntries);

    // Finder info of the companion: -43 without a companion or without the entry.
    static OSStatus ReadFinderInfo(const std::string& inPath, FileInfo& outInfo);
    // Stores the Finder info only into an existing companion; without one
    // nothing is written and 0 is answered (the type then comes from the
    // file's header or extension).
    static OSStatus WriteFinderInfo(const std::string& inPath, const FileInfo& inInfo);

    // The resource fork's bytes: -193 when the file has no resource fork.
    static OSStatus ReadResourceFork(const std::string& inPath, std::vector<std::uint8_t>& outBytes);
    // Stores the resource fork, making the companion when it is missing.
    static OSStatus WriteResourceFork(const std::string& inPath, const std::vector<std::uint8_t>& inBytes);
    // Makes a companion holding an empty resource fork and this Finder info.
    static OSStatus CreateWithResourceFork(const std::string& inPath, const FileInfo& inInfo);
};
