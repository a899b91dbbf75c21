/*
 * Keeps a stream's bytes in a growing vector, with the inherited marker as the position that both
 * transfers share and advance. Writes overwrite from the marker and extend the vector when they
 * pass its end; reads stop at mLength.
 */
#include "CMemoryStream.h"

#include <algorithm>
#include <cstring>

#include "StatusCodes.h"

CMemoryStream::CMemoryStream(std::vector<unsigned char> inBytes) : mBytes(std::move(inBytes))
{
    mLength = static_cast<std::int64_t>(mBytes.size());
}

OSStatus CMemoryStream::PutBytes(const void* inBuffer, std::int64_t& ioCount)
{
    if (ioCount <= 0) {
        ioCount = 0;
        return kStatusNoErr;
    }
    // With 8 bytes stored and the marker at 6, writing 4 gives an end of 10, so the vector grows
    // by 2.
    const auto end = static_cast<std::size_t>(mMarker + ioCount);
    if (end > mBytes.size())
        mBytes.resize(end);
    std::memcpy(mBytes.data() + mMarker, inBuffer, static_cast<std::size_t>(ioCount));
    mMarker += ioCount;
    mLength = static_cast<std::int64_t>(mBytes.size());
    return kStatusNoErr;
}

OSStatus CMemoryStream::GetBytes(void* outBuffer, std::int64_t& ioCount)
{
    // Asking for 10 bytes with 4 left copies 4 and answers end of file.
    const std::int64_t available = std::min<std::int64_t>(ioCount, mLength - mMarker);
    if (available > 0)
        std::memcpy(outBuffer, mBytes.data() + mMarker, static_cast<std::size_t>(available));
    mMarker += std::max<std::int64_t>(available, 0);
    const bool complete = available == ioCount;
    ioCount = std::max<std::int64_t>(available, 0);
    return complete ? kStatusNoErr : kStatusEndOfFile;
}
