#include "CChunkedAudioFileHeader.h"

#include <algorithm>
#include <limits>

#include "CAudioChunkWalker.h"
#include "LException.h"
#include "StatusCodes.h"

CXStream* CChunkedAudioFileHeader::DataStream() const
{
    return mDataStream != nullptr ? mDataStream : CAudioChunkWalker::DataForkOf(GetPhysicalFile());
}

void CChunkedAudioFileHeader::SetChunkPosition(std::int64_t inPosition)
{
    mChunkPosition64 = inPosition;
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
