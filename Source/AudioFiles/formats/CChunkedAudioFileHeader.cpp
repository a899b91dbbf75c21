/*
 * Moves through a file's chunks with a shared walker and, on top of that walk, carries foreign
 * chunks into another file and rewrites the header for a new sound length. Each step fetches the
 * stream, lets the walker search and stores the position only on success, so a failed step leaves
 * the previous position standing. Copying finds the end of the destination's sound, holds what
 * lies behind it in memory, writes the source's chunks there and puts the held bytes back after
 * them.
 */
#include "CChunkedAudioFileHeader.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "AudioFormatStatus.h"
#include "CAudioChunkWalker.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

// The result can be null, so callers test it before each use. It is asked for anew in every
// operation because SetDataStream may switch the stream in between.
CXStream* CChunkedAudioFileHeader::DataStream() const
{
    return mDataStream != nullptr ? mDataStream : CAudioChunkWalker::DataForkOf(GetPhysicalFile());
}

void CChunkedAudioFileHeader::SetChunkPosition(std::int64_t inPosition)
{
    mChunkPosition64 = inPosition;
    // Beyond 32 bits the base's field sticks at its maximum instead of wrapping to a small,
    // plausible offset: 5,000,000,000 is kept whole in the 64-bit field and becomes 4,294,967,295
    // here.
    mChunkPosition = static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(inPosition),
                                                                        std::numeric_limits<std::uint32_t>::max()));
}

OSStatus CChunkedAudioFileHeader::FindChunk(std::uint32_t inChunkID, std::int64_t inFrom)
{
    CXStream* stream = DataStream();
    if (stream == nullptr)
        return ToShortStatus(kStatusNilPointer);
    std::int64_t position = 0;
    const OSStatus status = mWalker.FindChunk(*stream, inChunkID, inFrom, position, &mChunkLength);
    if (status == kStatusNoErr)
        SetChunkPosition(position);
    return status;
}

// Unlike FindChunk this does not refresh mChunkLength, so that field must not be taken as the
// length of the chunk stepped to.
OSStatus CChunkedAudioFileHeader::GoToNextChunk(std::int64_t inPosition)
{
    CXStream* stream = DataStream();
    if (stream == nullptr)
        return ToShortStatus(kStatusNilPointer);
    std::int64_t next = 0;
    const OSStatus status = mWalker.NextChunk(*stream, inPosition, next);
    if (status == kStatusNoErr)
        SetChunkPosition(next);
    return status;
}

OSStatus CChunkedAudioFileHeader::GoAfterLastChunk()
{
    CXStream* stream = DataStream();
    if (stream == nullptr)
        return ToShortStatus(kStatusNilPointer);
    std::int64_t position = 0;
    const OSStatus status = mWalker.GoAfterLastChunk(*stream, position);
    if (status == kStatusNoErr)
        SetChunkPosition(position);
    return status;
}

namespace {

constexpr std::int64_t kCopyBlockSize = 64 * 1024;

// Copies inCount bytes from inFrom of the source to inTo of the target.
OSStatus CopyBytes(CXStream& inSource, std::int64_t inFrom, CXStream& ioTarget, std::int64_t inTo, std::int64_t inCount)
{
    // The buffer never exceeds one block, however large the chunk: 150,000 bytes go as 65,536,
    // 65,536 and 18,928. A count of zero gives an empty buffer and the loop does not run.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min(inCount, kCopyBlockSize)));
    for (std::int64_t done = 0; done < inCount;) {
        const std::int64_t count = std::min(inCount - done, kCopyBlockSize);
        OSStatus status = CAudioChunkWalker::ReadAt(inSource, inFrom + done, block.data(), count);
        if (status == kStatusNoErr)
            status = CAudioChunkWalker::WriteAt(ioTarget, inTo + done, block.data(), count);
        if (status != kStatusNoErr)
            return status;
        done += count;
    }
    return kStatusNoErr;
}

} // namespace

OSStatus CChunkedAudioFileHeader::CopyForeignChunksTo(CAudioFileHeader& ioDestination, bool& outCopied)
{
    outCopied = false;
    auto* destination = dynamic_cast<CChunkedAudioFileHeader*>(&ioDestination);
    // Chunks of one kind of file mean nothing in another.
    if (destination == nullptr || destination->GetAudioFileHeaderType() != GetAudioFileHeaderType())
        return kStatusNoErr;
    CXStream* source = DataStream();
    CXStream* target = destination->DataStream();
    if (source == nullptr || target == nullptr)
        return ToShortStatus(kStatusNilPointer);
    // They go behind the sound, before the program's own chunks there,
    // which move behind them.
    std::int64_t to = 0;
    OSStatus status = destination->FindEndOfSound(to);
    // The tail must be in memory before copying starts, since the copied chunks are written over
    // the place where it lies. A file that ends before the sound's end gives an empty tail.
    std::vector<std::uint8_t> programsChunks(
        static_cast<std::size_t>(std::max<std::int64_t>(target->GetLength() - to, 0)));
    if (status == kStatusNoErr)
        status = CAudioChunkWalker::ReadAt(*target, to, programsChunks.data(),
                                           static_cast<std::int64_t>(programsChunks.size()));
    if (status != kStatusNoErr)
        return status;
    // The call advances the write position past the last chunk it copied, which is where the tail
    // then goes. When nothing was copied the tail is still in place and needs no write.
    status = CopyChunksFrom(*source, *target, to, outCopied);
    if (status == kStatusNoErr && outCopied)
        status = CAudioChunkWalker::WriteAt(*target, to, programsChunks.data(),
                                            static_cast<std::int64_t>(programsChunks.size()));
    return status;
}

OSStatus CChunkedAudioFileHeader::SaveSoundLength(std::uint32_t inFrames)
{
    CXStream* stream = DataStream();
    const CAudioFilePrms* prms = GetAudioFilePrms();
    if (stream == nullptr || prms == nullptr)
        return ToShortStatus(kStatusNilPointer);
    // This has to come before the header bytes are built and before the sample width and channel
    // count are read below.
    if (const OSStatus status = InitializeAudioFilePrms(nullptr); status != kStatusNoErr)
        return status;
    // Widening the first factor makes the whole product 64-bit: 3 bytes, 2 channels and
    // 1,000,000,000 frames give 6,000,000,000, which 32 bits could not hold.
    const std::uint64_t soundBytes =
        static_cast<std::uint64_t>(prms->GetNumOfBytesPerSample()) * prms->GetNumOfChannels() * inFrames;
    const std::vector<std::uint8_t> bytes = SoundLengthHeaderBytes(soundBytes, inFrames);
    return CAudioChunkWalker::WriteAt(*stream, 0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

OSStatus CChunkedAudioFileHeader::FindEndOfSound(std::int64_t& outPosition)
{
    CXStream* stream = DataStream();
    if (stream == nullptr)
        return ToShortStatus(kStatusNilPointer);
    const std::int64_t soundStart = GetSoundStartMarker();
    std::int64_t position = 0;
    // Steps from chunk to chunk until one begins behind the sound start; that chunk's position is
    // the end of the one holding the sound.
    while (position <= soundStart) {
        const OSStatus status = mWalker.NextChunk(*stream, position, position);
        if (status == kStatusEndOfFile)
            break;
        if (status != kStatusNoErr)
            return status;
    }
    // A sound chunk may claim more bytes than the file has, which puts the next position past the
    // end. That case, and a walk that ended early, fall back to the position after the last chunk.
    if (position > soundStart && position <= stream->GetLength()) {
        outPosition = position;
        return kStatusNoErr;
    }
    const OSStatus status = GoAfterLastChunk();
    if (status == kStatusNoErr)
        outPosition = mChunkPosition64;
    return status;
}

// outCopied is only ever set to true here, so the caller has to clear it first.
OSStatus CChunkedAudioFileHeader::CopyChunksFrom(CXStream& inSource, CXStream& ioTarget, std::int64_t& ioTo,
                                                 bool& outCopied) const
{
    const std::int64_t sourceLength = inSource.GetLength();
    for (std::int64_t position = 0;;) {
        std::uint32_t id = 0;
        std::uint32_t length = 0;
        OSStatus status = mWalker.ReadHeader(inSource, position, id, length);
        if (status == kStatusEndOfFile || (status == kStatusNoErr && !CAudioChunkWalker::IsChunkID(id)))
            return kStatusNoErr;
        if (status != kStatusNoErr)
            return status;
        std::int64_t next = 0;
        // Taken before the copy because the pad test below needs it, but its status is judged only
        // afterwards: the last chunk has no successor and must still be copied.
        const OSStatus nextStatus = mWalker.NextChunk(inSource, position, next);
        if (!mWalker.IsContainer(id) && !IsOwnChunk(inSource, position, id)) {
            const std::int64_t end = CAudioChunkWalker::BodyEnd(position, length);
            // Only a chunk that would be copied is refused for running past the end; a container
            // or an own chunk with such a length does not stop the copy here.
            if (end > sourceLength)
                return kStatusChunkPastEnd;
            status = CopyBytes(inSource, position, ioTarget, ioTo, end - position);
            ioTo += end - position;
            // Chunks start at even offsets, so an odd body needs one more byte: a 5-byte body with
            // its 8-byte header takes 14 bytes, not 13.
            if (status == kStatusNoErr && (length & 1) != 0) {
                // The pad byte as the file has it (zero when the file ends
                // without it, or its writer left it out).
                std::uint8_t pad = 0;
                // The walker placing the next chunk beyond the body's end shows that a pad byte is
                // there; otherwise that byte already belongs to the next chunk.
                if (end < sourceLength && next > end)
                    status = CAudioChunkWalker::ReadAt(inSource, end, &pad, 1);
                if (status == kStatusNoErr)
                    status = CAudioChunkWalker::WriteAt(ioTarget, ioTo, &pad, 1);
                ++ioTo;
            }
            if (status != kStatusNoErr)
                return status;
            outCopied = true;
        }
        if (nextStatus != kStatusNoErr)
            return nextStatus == kStatusEndOfFile ? kStatusNoErr : nextStatus;
        position = next;
    }
}
