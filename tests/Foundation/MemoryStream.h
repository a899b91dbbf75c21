#pragma once
// A CXStream over a byte vector, for the tests of the stream layouts.

#include <algorithm>
#include <cstring>
#include <vector>

#include "CXStream.h"

class MemoryStream : public CXStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<unsigned char> inBytes) : mBytes(std::move(inBytes))
    {
        mLength = static_cast<std::int64_t>(mBytes.size());
    }

    OSStatus PutBytes(const void* inBuffer, std::int64_t& ioCount) override
    {
        const auto end = static_cast<std::size_t>(mMarker + ioCount);
        if (end > mBytes.size())
            mBytes.resize(end);
        std::memcpy(mBytes.data() + mMarker, inBuffer, static_cast<std::size_t>(ioCount));
        mMarker += ioCount;
        mLength = static_cast<std::int64_t>(mBytes.size());
        return 0;
    }

    OSStatus GetBytes(void* outBuffer, std::int64_t& ioCount) override
    {
        const std::int64_t available = std::min<std::int64_t>(ioCount, mLength - mMarker);
        if (available > 0)
            std::memcpy(outBuffer, mBytes.data() + mMarker, static_cast<std::size_t>(available));
        mMarker += available;
        const bool complete = available == ioCount;
        ioCount = available;
        return complete ? 0 : -39;
    }

    const std::vector<unsigned char>& Bytes() const { return mBytes; }
    std::vector<unsigned char>& Bytes() { return mBytes; }
    void Rewind() { SetMarker(0, kFromStart); }

private:
    std::vector<unsigned char> mBytes;
};
