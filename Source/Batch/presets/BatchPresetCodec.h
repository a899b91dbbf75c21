#pragma once
// The byte layout of a batch preset, big-endian throughout:
//   'aGen', version (32-bit float, 1.1 when written), the generator's own
//   record (G bytes), the 28-byte output block (format, channels, mono
//   source, bits, float flag and 3 zero bytes of padding, rate, quality),
//   normalise-to level (float), fade-in and fade-out (32-bit ms), the two
//   curve exponents (doubles), the switch count N and N switch bytes.
// The generator's record is read and written by the generator; this codec
// does the fixed parts around it.

#include <cstdint>

#include "BatchSettings.h"
#include "MacTypes.h"

class CXStream;

namespace BatchPresetCodec {

constexpr OSType kPresetIDCode = TypeCode("aGen");
constexpr float kPresetVersion = 1.1f;
constexpr std::uint32_t kOutBlockSize = 28;
// Bytes after the generator's record when written with 128 switches.
constexpr std::uint32_t kTailSize = kOutBlockSize + 4 + 4 + 4 + 8 + 8 + 4 + kBatchSwitchCount;

// The ID code and the version; 5923 for another ID, 5925 for a version below
// 1.1, the stream's status (-39) when short. Throws nothing.
OSStatus ReadHeader(CXStream& inStream);
void WriteHeader(CXStream& ioStream);

// The part after the generator's record into ioSettings, which should hold
// the values the switches not stored must keep. A switch count above 128
// reads 128. A short stream answers its status; ioSettings is then partly
// written, so callers read into a copy.
OSStatus ReadSettings(CXStream& inStream, BatchSettings& ioSettings);
OSStatus WriteSettings(CXStream& ioStream, const BatchSettings& inSettings);

} // namespace BatchPresetCodec
