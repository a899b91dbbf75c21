#pragma once
// Status codes that the format headers of AIFF/AIFC and WAVE files share
// (each header declares its own codes next to its class).

#include "MacTypes.h"

constexpr OSStatus kStatusBadBitsPerSample = 11560;   // a sample width the program cannot read
constexpr OSStatus kStatusBadNumOfChannels = 11561;   // other than 1 or 2 channels
constexpr OSStatus kStatusForeignAppChunk = 11562;    // the file's program data cannot be rewritten in place
constexpr OSStatus kStatusBadSampleRate = 11563;      // a sample rate the program neither plays nor converts
constexpr OSStatus kStatusChunkPastEnd = 11564;       // a chunk's length runs past the end of the file
