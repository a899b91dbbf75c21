#pragma once
// Open resource forks: a file's resource fork (the resource-fork entry of its
// AppleDouble companion) held in memory under a signed 16-bit reference
// number while it is open, written back on flush and on close when it was
// opened for writing and changed. The resource-map reader and writer of the
// Sound Designer II files work on these bytes. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "MacTypes.h"

class ResourceForks {
public:
    // Opens the file's resource fork: -193 when the file has none, -43 when
    // the file is missing.
    static OSStatus Open(const std::string& inPath, std::int16_t inPermission, std::int16_t& outRefNum);
    // Writes a changed fork back (when opened for writing) and closes it.
    static OSStatus Close(std::int16_t inRefNum);
    // Writes a changed fork back; a fork opened for reading answers 0.
    static OSStatus Flush(std::int16_t inRefNum);
    // The fork's bytes (null for an unknown number); call MarkChanged after
    // changing them.
    static std::vector<std::uint8_t>* GetBytes(std::int16_t inRefNum);
    static OSStatus MarkChanged(std::int16_t inRefNum);
    // Follows a rename of the open file.
    static void SetPath(std::int16_t inRefNum, const std::string& inPath);
};
