#pragma once
// CResourceFork: the classic Mac resource-fork format read into a list of
// resources and written back: the 16-byte header, the resource data (each a
// 32-bit length and its bytes) and the resource map with its type list,
// reference lists and name list. The Resource Manager calls of the Sound
// Designer II header (Get1Resource, Count1Resources, AddResource,
// ChangedResource, RemoveResource) work on it; the bytes come from and go
// back to an open fork of ResourceForks (the file's AppleDouble companion).
//
// Reading checks every offset, count and length against the bytes there
// are: a damaged map answers -199 and leaves the fork empty. Resources keep
// their order, names and attributes, so that a fork read and written again
// keeps what the program does not know.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "MacTypes.h"

class CResourceFork {
public:
    // Resource Manager statuses.
    static constexpr OSStatus kResNotFound = -192;
    static constexpr OSStatus kAddResFailed = -194;
    static constexpr OSStatus kRmvResFailed = -196;
    static constexpr OSStatus kMapReadErr = -199;

    // Layout of the format.
    static constexpr std::size_t kHeaderSize = 16;
    static constexpr std::size_t kDataStart = 256; // header, then space for the system and the application
    static constexpr std::size_t kMapHeaderSize = 28;
    static constexpr std::size_t kTypeEntrySize = 8;
    static constexpr std::size_t kReferenceSize = 12;
    static constexpr std::uint16_t kNoName = 0xFFFF;
    // Resource data offsets are 24-bit; name and reference offsets 16-bit.
    static constexpr std::uint64_t kMaxDataSize = 0xFFFFFF;
    static constexpr std::uint64_t kMaxListOffset = 0xFFFF;

    struct Resource {
        OSType type = 0;
        std::int16_t id = 0;
        bool hasName = false;
        std::string name; // the stored bytes (Mac Roman), at most 255
        std::uint8_t attributes = 0;
        std::vector<std::uint8_t> data;
    };

    // Reads a fork image; no bytes at all is an empty fork. 0, or -199 for a
    // damaged image (the fork is then empty).
    OSStatus Read(const std::uint8_t* inBytes, std::size_t inSize);
    OSStatus Read(const std::vector<std::uint8_t>& inBytes) { return Read(inBytes.data(), inBytes.size()); }
    // The fork image: header, data from byte 256, the map at the end. -194
    // when the data or the map outgrow the format's offsets.
    OSStatus Write(std::vector<std::uint8_t>& outBytes) const;

    // The open fork of ResourceForks: read its bytes, or store this image
    // into it and mark it changed (written to the companion when it closes).
    // An unknown reference number: -51.
    OSStatus ReadFromOpenFork(std::int16_t inRefNum);
    OSStatus WriteToOpenFork(std::int16_t inRefNum) const;

    // The companion "._<name>" of a file when it holds a bare resource fork
    // instead of an AppleDouble file, as some writers make it on non-Mac
    // volumes: 0 with the fork's bytes, -39 when the companion is something
    // else (an AppleDouble file included), -43 without a companion.
    static OSStatus ReadBareCompanion(const std::string& inPath, std::vector<std::uint8_t>& outBytes);

    // The first resource of this type and ID, or null.
    const Resource* Find(OSType inType, std::int16_t inID) const;
    Resource* Find(OSType inType, std::int16_t inID);
    // How many resources of the type the fork holds.
    std::size_t CountResources(OSType inType) const;
    // Adds a resource; a name longer than 255 bytes is cut. -194 when the
    // type and ID exist already.
    OSStatus Add(OSType inType, std::int16_t inID, const std::string* inName, std::vector<std::uint8_t> inData);
    // Replaces the data of an existing resource: -192 when there is none.
    OSStatus SetData(OSType inType, std::int16_t inID, std::vector<std::uint8_t> inData);
    // -192 when there is none.
    OSStatus Remove(OSType inType, std::int16_t inID);

    const std::vector<Resource>& GetResources() const { return mResources; }
    bool IsEmpty() const { return mResources.empty(); }

private:
    std::vector<Resource> mResources;
};
