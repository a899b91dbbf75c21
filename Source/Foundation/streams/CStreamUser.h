#pragma once
// Interface of the value records that store themselves on a CXStream
// (selection, loop, MIDI and file parameters, markers, regions). Each record
// reads and writes its own fixed big-endian layout at the stream's marker and
// gives the number of bytes it passed through the optional out argument.

#include <cstdint>

#include "MacTypes.h"

class CXStream;

class CStreamUser {
public:
    virtual ~CStreamUser() = default;

    // The base reads nothing and answers 0.
    virtual OSStatus ReadFromStream(CXStream* inStream, std::uint32_t* outLength = nullptr);
    // The base writes nothing and answers 0.
    virtual OSStatus WriteToStream(CXStream* inStream, std::uint32_t* outLength = nullptr);
};
