#pragma once
// A writable CXStream over a byte vector for the fuzz targets: the format
// headers read a whole file from it and may write their program data into
// it, as they would into a file on disk.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CXStream.h"

class FuzzMemoryStream : public CXStream {
public:
    FuzzMemoryStream(const std::uint8_t* inData, std::size_t inSize) : mBytes(inData, inData + inSize)
    {
        mLength = static_cast<std::int64_t>(inSize);
    }

    OSStatus SetLength(std::int64_t inLength) override
    {
        mBytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(inLength, 0)));
        return CXStream::SetLength(inLength);
    }

    OSStatus PutBytes(const void* inBuffer, std::int64_t& ioCount) override
    {
        const auto end = static_cast<std::size_t>(mMarker + ioCount);
        if (end > mBytes.size())
            mBytes.resize(end);
        if (ioCount > 0)
            std::memcpy(mBytes.data() + mMarker, inBuffer, static_cast<std::size_t>(ioCount));
        mMarker += ioCount;
        mLength = static_cast<std::int64_t>(mBytes.size());
        return 0;
    }

    OSStatus GetBytes(void* outBuffer, std::int64_t& ioCount) override
    {
        const std::int64_t available = std::max<std::int64_t>(std::min<std::int64_t>(ioCount, mLength - mMarker), 0);
        if (available > 0)
            std::memcpy(outBuffer, mBytes.data() + mMarker, static_cast<std::size_t>(available));
        mMarker += available;
        const bool complete = available == ioCount;
        ioCount = available;
        return complete ? 0 : -39;
    }

    const std::vector<std::uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};
