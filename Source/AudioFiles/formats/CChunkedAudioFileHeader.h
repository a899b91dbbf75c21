#pragma once
// CChunkedAudioFileHeader: what the headers of the chunked formats (AIFF and
// WAVE) share: the stream they walk (the physical file's data fork, or one
// put in its place with SetDataStream) and the chunk position that the last
// step of the walk found, kept 64-bit beside the base's 32-bit field.

#include <cstdint>

#include "CAudioFileHeader.h"

class CAudioChunkWalker;
class CXStream;

class CChunkedAudioFileHeader : public CAudioFileHeader {
public:
    // The chunk walk over the file: 0 with the chunk position at the chunk's
    // header, or the failed read's status; 0 with the chunk position at the
    // (even) end of the file; 0 with the chunk position behind the chunk whose
    // header is at inPosition.
    OSStatus FindChunk(std::uint32_t inChunkID, std::int64_t inFrom);
    OSStatus GoAfterLastChunk();
    OSStatus GoToNextChunk(std::int64_t inPosition);

    // The stream read and written in place of the physical file's data fork
    // (none: the physical file's). Not owned.
    void SetDataStream(CXStream* inStream) { mDataStream = inStream; }

protected:
    // The walker lives as long as the program (each format keeps one).
    explicit CChunkedAudioFileHeader(const CAudioChunkWalker& inWalker) : mWalker(inWalker) {}

    CXStream* DataStream() const;
    // Both the 64-bit position and the base's 32-bit one (clamped).
    void SetChunkPosition(std::int64_t inPosition);

    std::int64_t mChunkPosition64 = 0;
    std::uint32_t mChunkLength = 0;

private:
    const CAudioChunkWalker& mWalker;
    CXStream* mDataStream = nullptr;
};
