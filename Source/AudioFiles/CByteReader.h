#pragma once
// CByteReader: reads big- or little-endian values from a block of bytes that
// was read from a file (a chunk header, a chunk body), never past its end.
// A read that would cross the end throws LException with the code given at
// construction and leaves the position where it was. Used by the AIFF and
// WAVE headers and the application chunk reader.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "LException.h"
#include "MacTypes.h"

class CByteReader {
public:
    CByteReader(const void* inBytes, std::size_t inSize, OSStatus inOverrunCode)
        : mBytes(static_cast<const std::uint8_t*>(inBytes)), mSize(inBytes != nullptr ? inSize : 0),
          mOverrunCode(inOverrunCode)
    {
    }

    std::size_t Position() const { return mPosition; }
    std::size_t Remaining() const { return mSize - mPosition; }
    bool Has(std::size_t inCount) const { return inCount <= Remaining(); }
    void Seek(std::size_t inPosition)
    {
        if (inPosition > mSize)
            LException::Throw(mOverrunCode);
        mPosition = inPosition;
    }
    void Skip(std::size_t inCount) { Seek(Need(inCount) + inCount); }

    std::uint8_t U8() { return static_cast<std::uint8_t>(Get(1, true)); }
    std::uint16_t BE16() { return static_cast<std::uint16_t>(Get(2, true)); }
    std::uint32_t BE32() { return Get(4, true); }
    std::uint16_t LE16() { return static_cast<std::uint16_t>(Get(2, false)); }
    std::uint32_t LE32() { return Get(4, false); }
    std::uint32_t ID() { return Get(4, true); }
    void Bytes(void* outBytes, std::size_t inCount)
    {
        std::memcpy(outBytes, mBytes + Need(inCount), inCount);
        mPosition += inCount;
    }
    // The bytes at the position, valid while the block lives.
    const std::uint8_t* Here() const { return mBytes + mPosition; }

    // The position, after checking that inCount bytes follow it (throws
    // when they do not).
    std::size_t Need(std::size_t inCount) const
    {
        if (!Has(inCount))
            LException::Throw(mOverrunCode);
        return mPosition;
    }

private:
    std::uint32_t Get(int inBytes, bool inBigEndian)
    {
        const std::uint8_t* bytes = mBytes + Need(static_cast<std::size_t>(inBytes));
        std::uint32_t value = 0;
        for (int index = 0; index < inBytes; ++index) {
            const int shift = inBigEndian ? 8 * (inBytes - 1 - index) : 8 * index;
            value |= static_cast<std::uint32_t>(bytes[index]) << shift;
        }
        mPosition += static_cast<std::size_t>(inBytes);
        return value;
    }

    const std::uint8_t* mBytes;
    std::size_t mSize;
    std::size_t mPosition = 0;
    OSStatus mOverrunCode;
};
