/*
 * Steps through a file of chunks, each an 8-byte header of ID and length with a body behind it,
 * and reads or writes at given positions. FindChunk and GoAfterLastChunk both advance with
 * NextChunk, which gets each header through ReadHeader and ReadAt; running out of bytes there ends
 * a walk. The object holds just its byte order and container IDs, so one walker can serve many
 * streams, but each read or write moves the stream's own marker.
 */
#include "CAudioChunkWalker.h"

#include <algorithm>

#include "CByteReader.h"
#include "CFile.h"
#include "CPhysicalFile.h"
#include "CXStream.h"
#include "StatusCodes.h"

CAudioChunkWalker::CAudioChunkWalker(bool inLittleEndianLengths, std::initializer_list<std::uint32_t> inContainers)
    : mLittleEndian(inLittleEndianLengths), mContainers(inContainers)
{
}

bool CAudioChunkWalker::IsContainer(std::uint32_t inID) const
{
    return std::find(mContainers.begin(), mContainers.end(), inID) != mContainers.end();
}

bool CAudioChunkWalker::IsChunkID(std::uint32_t inID)
{
    // Tests the bytes from the lowest up. A space passes, as in 'fmt ', and a zero byte fails.
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t character = (inID >> shift) & 0xFFu;
        if (character < 0x20 || character > 0x7E)
            return false;
    }
    return true;
}

bool CAudioChunkWalker::LacksPadByte(CXStream& inStream, std::int64_t inBodyEnd) const
{
    std::uint8_t pad = 0;
    // A zero byte counts as the pad byte, and at the end of the stream the failed read gives the
    // same answer.
    if (ReadAt(inStream, inBodyEnd, &pad, 1) != kStatusNoErr || pad == 0)
        return false;
    const auto holdsChunkAt = [&](std::int64_t inPosition) {
        std::uint32_t id = 0;
        std::uint32_t length = 0;
        return ReadHeader(inStream, inPosition, id, length) == kStatusNoErr && IsChunkID(id) &&
               BodyEnd(inPosition, length) <= inStream.GetLength();
    };
    // With a body ending at 101, a chunk must read at 101 and none at 102. If both or neither do,
    // the pad byte is assumed to be there.
    return holdsChunkAt(inBodyEnd) && !holdsChunkAt(inBodyEnd + 1);
}

OSStatus CAudioChunkWalker::ReadAt(CXStream& inStream, std::int64_t inPosition, void* outBytes, std::int64_t inCount)
{
    if (inPosition < 0 || inCount < 0)
        return kStatusParamErr;
    // The subtraction comes after the position is known to lie in the stream, so a huge position
    // plus count cannot overflow.
    if (inPosition > inStream.GetLength() || inStream.GetLength() - inPosition < inCount)
        return kStatusEndOfFile;
    OSStatus status = inStream.SetMarker(inPosition, CXStream::kFromStart);
    if (status != kStatusNoErr)
        return status;
    std::int64_t count = inCount;
    status = inStream.GetBytes(outBytes, count);
    if (status == kStatusNoErr && count != inCount)
        status = kStatusEndOfFile;
    return status;
}

OSStatus CAudioChunkWalker::WriteAt(CXStream& inStream, std::int64_t inPosition, const void* inBytes,
                                    std::int64_t inCount)
{
    // No test against the stream's length here, since chunks are appended by writing at its end.
    OSStatus status = inStream.SetMarker(inPosition, CXStream::kFromStart);
    if (status != kStatusNoErr)
        return status;
    std::int64_t count = inCount;
    status = inStream.PutBytes(inBytes, count);
    if (status == kStatusNoErr && count != inCount)
        status = kStatusIOErr;
    return status;
}

OSStatus CAudioChunkWalker::ReadHeader(CXStream& inStream, std::int64_t inPosition, std::uint32_t& outID,
                                       std::uint32_t& outLength) const
{
    std::uint8_t header[kChunkHeaderSize];
    const OSStatus status = ReadAt(inStream, inPosition, header, kChunkHeaderSize);
    if (status != kStatusNoErr)
        return status;
    CByteReader reader(header, sizeof header, kStatusEndOfFile);
    outID = reader.ID();
    outLength = mLittleEndian ? reader.LE32() : reader.BE32();
    return kStatusNoErr;
}

OSStatus CAudioChunkWalker::NextChunk(CXStream& inStream, std::int64_t inPosition, std::int64_t& outNext) const
{
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    const OSStatus status = ReadHeader(inStream, inPosition, id, length);
    if (status != kStatusNoErr)
        return status;
    // A FORM at 0 leads to 0 + 8 + 4 = 12, its first inner chunk. The length is widened to 64
    // bits, so even 0xFFFFFFFF moves forward.
    std::int64_t body = IsContainer(id) ? 4 : static_cast<std::int64_t>(length);
    // A 5-byte body with its header at 12 ends at 25, so the next chunk is at 26, or at 25 without
    // the pad byte.
    if ((body & 1) != 0 && !LacksPadByte(inStream, BodyEnd(inPosition, length)))
        ++body;
    outNext = inPosition + kChunkHeaderSize + body;
    return kStatusNoErr;
}

OSStatus CAudioChunkWalker::FindChunk(CXStream& inStream, std::uint32_t inID, std::int64_t inFrom,
                                      std::int64_t& outPosition, std::uint32_t* outLength) const
{
    std::int64_t position = inFrom;
    for (;;) {
        std::uint32_t id = 0;
        std::uint32_t length = 0;
        OSStatus status = ReadHeader(inStream, position, id, length);
        if (status != kStatusNoErr)
            return status;
        if (id == inID) {
            outPosition = position;
            if (outLength != nullptr)
                *outLength = length;
            return kStatusNoErr;
        }
        // Each step moves on by at least 8 bytes, so the loop reaches the end of the stream.
        status = NextChunk(inStream, position, position);
        if (status != kStatusNoErr)
            return status;
    }
}

OSStatus CAudioChunkWalker::GoAfterLastChunk(CXStream& inStream, std::int64_t& outPosition) const
{
    std::int64_t position = 0;
    OSStatus status = kStatusNoErr;
    while (status == kStatusNoErr)
        status = NextChunk(inStream, position, position);
    if (status != kStatusEndOfFile)
        return status;
    // The walk's last position is not used, as it can lie behind the end when the last body is cut
    // or has no pad byte.
    std::int64_t end = inStream.GetLength();
    if ((end & 1) != 0) {
        const std::uint8_t pad = 0;
        status = WriteAt(inStream, end, &pad, 1);
        if (status != kStatusNoErr)
            return status;
        ++end;
    }
    outPosition = end;
    return kStatusNoErr;
}

CXStream* CAudioChunkWalker::DataForkOf(CPhysicalFile* inFile)
{
    return inFile != nullptr ? inFile->GetOrgFile() : nullptr;
}
