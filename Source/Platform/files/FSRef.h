#pragma once
// File references of the file layer. A file reference (FSRef) is the item's
// path in UTF-8; the older FSSpec is a parent folder path and a name. The
// Foundation file classes (CFile, CXFileUtilities, CFileUtilities) and every
// caller that names files pass these records.

#include <cstdint>
#include <string>

#include "MacTypes.h"

struct FSRef {
    std::string path; // absolute UTF-8 path; empty for no file

    bool IsEmpty() const { return path.empty(); }
    void Clear() { path.clear(); }
    friend bool operator==(const FSRef&, const FSRef&) = default;
};

struct FSSpec {
    std::int16_t vRefNum = 0; // volume of the item (FileSystem::GetVolumeRefNum)
    std::string parent;       // path of the folder that holds the item; empty for none
    std::string name;         // the item's name (UTF-8); empty names the folder itself
    friend bool operator==(const FSSpec&, const FSSpec&) = default;
};

// A Unicode file name (UTF-8 here).
struct HFSUniStr255 {
    std::string name;
};

// The File Manager's date: seconds since 1904-01-01 UTC as 48 bits and a
// 16-bit fraction. Stored layouts keep it as high seconds (16), low seconds
// (32), fraction (16).
struct UTCDateTime {
    std::uint16_t highSeconds = 0;
    std::uint32_t lowSeconds = 0;
    std::uint16_t fraction = 0;

    // The 8 bytes as one 64-bit value: high seconds, low seconds, fraction.
    std::uint64_t Packed() const
    {
        return (static_cast<std::uint64_t>(highSeconds) << 48) | (static_cast<std::uint64_t>(lowSeconds) << 16) | fraction;
    }
    static UTCDateTime FromPacked(std::uint64_t inValue)
    {
        UTCDateTime date;
        date.highSeconds = static_cast<std::uint16_t>(inValue >> 48);
        date.lowSeconds = static_cast<std::uint32_t>(inValue >> 16);
        date.fraction = static_cast<std::uint16_t>(inValue);
        return date;
    }
    friend bool operator==(const UTCDateTime&, const UTCDateTime&) = default;
};

// Finder information of a file (its first 16 bytes in an AppleDouble companion).
struct FileInfo {
    OSType fileType = 0;
    OSType fileCreator = 0;
    std::uint16_t finderFlags = 0;
    std::int16_t locationV = 0;
    std::int16_t locationH = 0;
    std::uint16_t reservedField = 0;
};

// The part of the catalog information that file creation takes.
constexpr std::uint32_t kFSCatInfoFinderInfo = 0x00000800;

struct FSCatalogInfo {
    FileInfo finderInfo;
};
