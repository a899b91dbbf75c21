#pragma once
// CAudioChunkWalker: the chunk walk of the chunked audio formats over a file
// stream (the physical file's data fork): find a chunk by ID, step past a
// chunk, find the end of the last chunk, and read or write exactly a number
// of bytes at a position. AIFF (big-endian lengths, 'FORM' a container) and
// WAVE (little-endian lengths, 'RIFF' and 'SDSS' containers) share it. A
// container's length is taken as 4, so the walk steps into it past its form
// type and goes on behind its end; bodies of odd length are followed by a
// pad byte, unless the writer left it out (see NextChunk). Positions are
// 64-bit: a length that points past the end of the stream ends the walk
// with the end-of-file status.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "MacTypes.h"

class CPhysicalFile;
class CXStream;

class CAudioChunkWalker {
public:
    static constexpr std::int64_t kChunkHeaderSize = 8;

    CAudioChunkWalker(bool inLittleEndianLengths, std::initializer_list<std::uint32_t> inContainers);

    // Reads exactly inCount bytes at inPosition; -39 when fewer are there.
    static OSStatus ReadAt(CXStream& inStream, std::int64_t inPosition, void* outBytes, std::int64_t inCount);
    // Writes the bytes at inPosition; the stream's status of a failed write.
    static OSStatus WriteAt(CXStream& inStream, std::int64_t inPosition, const void* inBytes, std::int64_t inCount);

    // The chunk header at inPosition (ID, length in host order).
    OSStatus ReadHeader(CXStream& inStream, std::int64_t inPosition, std::uint32_t& outID,
                        std::uint32_t& outLength) const;
    // The position behind the chunk whose header is at inPosition (its body
    // and pad byte; a container's form type only). Behind an odd body whose
    // pad byte is not zero, the next chunk starts at the body's end when a
    // chunk that the stream holds reads there and none reads behind the pad
    // byte: some writers leave the pad byte out.
    OSStatus NextChunk(CXStream& inStream, std::int64_t inPosition, std::int64_t& outNext) const;
    // Walks from inFrom to the first chunk with the ID; outPosition receives
    // its header's position, outLength its length. Not found: the status of
    // the failed read (-39 at the end of the stream).
    OSStatus FindChunk(CXStream& inStream, std::uint32_t inID, std::int64_t inFrom, std::int64_t& outPosition,
                       std::uint32_t* outLength = nullptr) const;
    // The even end of the stream, for a chunk to be appended: when the walk
    // from 0 reaches the end, the stream's length, and an odd length gets a
    // zero pad byte written at the end first. Another failure is answered.
    OSStatus GoAfterLastChunk(CXStream& inStream, std::int64_t& outPosition) const;
    // Whether chunks of the ID hold chunks ('FORM', 'RIFF').
    bool IsContainer(std::uint32_t inID) const;
    // Whether the ID is four printable ASCII characters, as chunk IDs are.
    static bool IsChunkID(std::uint32_t inID);
    // The data fork of a physical file, as a stream; null without a file.
    static CXStream* DataForkOf(CPhysicalFile* inFile);
    // The end of a chunk's body (header position + 8 + length, without pad).
    static std::int64_t BodyEnd(std::int64_t inPosition, std::uint32_t inLength)
    {
        return inPosition + kChunkHeaderSize + static_cast<std::int64_t>(inLength);
    }

private:
    // Whether the odd body ending at inBodyEnd lacks its pad byte (NextChunk).
    bool LacksPadByte(CXStream& inStream, std::int64_t inBodyEnd) const;

    bool mLittleEndian;
    std::vector<std::uint32_t> mContainers;
};
