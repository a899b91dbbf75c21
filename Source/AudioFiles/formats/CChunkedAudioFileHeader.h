#pragma once
// CChunkedAudioFileHeader: what the headers of the chunked formats (AIFF and
// WAVE) share: the stream they walk (the physical file's data fork, or one
// put in its place with SetDataStream) and the chunk position that the last
// step of the walk found, kept 64-bit beside the base's 32-bit field.

#include <cstdint>
#include <vector>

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

    // Puts every chunk of this file but the containers and those that
    // IsOwnChunk claims, in this file's order, right behind the sound of the
    // destination's file (the program's chunks there move behind them). A
    // chunk whose ID is not four printable characters ends the walk (bytes
    // after the last chunk).
    OSStatus CopyForeignChunksTo(CAudioFileHeader& ioDestination, bool& outCopied) override;
    // Writes at the file's start the header of SoundLengthHeaderBytes, the
    // parameters first taken from the file's settings.
    OSStatus SaveSoundLength(std::uint32_t inFrames) override;

    // The stream read and written in place of the physical file's data fork
    // (none: the physical file's). Not owned.
    void SetDataStream(CXStream* inStream) { mDataStream = inStream; }

protected:
    // The walker lives as long as the program (each format keeps one).
    explicit CChunkedAudioFileHeader(const CAudioChunkWalker& inWalker) : mWalker(inWalker) {}

    CXStream* DataStream() const;
    // The position behind the chunk that holds the sound (where the chunks
    // that the program writes behind the sound begin), or the even end.
    OSStatus FindEndOfSound(std::int64_t& outPosition);
    // Writes the chunks of the source that CopyForeignChunksTo keeps into the
    // target from ioTo on; ioTo ends behind them.
    OSStatus CopyChunksFrom(CXStream& inSource, CXStream& ioTarget, std::int64_t& ioTo, bool& outCopied) const;
    // Whether the chunk with the ID whose header is at inPosition of the
    // stream is one that the program writes from the document itself (the
    // format, the sound, the markers and loop, the program's own data) or
    // one that a save of the sound would leave stale or meaningless.
    virtual bool IsOwnChunk(CXStream& inStream, std::int64_t inPosition, std::uint32_t inID) const = 0;
    // The header's image for a file holding inFrames frames of sound and
    // nothing behind them; the header itself keeps its own lengths.
    virtual std::vector<std::uint8_t> SoundLengthHeaderBytes(std::uint64_t inSoundBytes, std::uint32_t inFrames) = 0;
    // Both the 64-bit position and the base's 32-bit one (clamped).
    void SetChunkPosition(std::int64_t inPosition);

    std::int64_t mChunkPosition64 = 0;
    std::uint32_t mChunkLength = 0;

private:
    const CAudioChunkWalker& mWalker;
    CXStream* mDataStream = nullptr;
};
