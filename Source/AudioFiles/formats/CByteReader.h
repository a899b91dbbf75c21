#pragma once
// CByteReader: reads big- or little-endian values from a block of bytes that
// was read from a file (a chunk header, a chunk body), never past its end.
// A read that would cross the end throws LException with the code given at
// construction and leaves the position where it was. Used by the AIFF and
// WAVE headers and the application chunk reader.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "BigEndian.h"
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

    std::uint8_t U8() { return *Take(1); }
    std::uint16_t BE16() { return BigEndian::Get16(Take(2)); }
    std::uint32_t BE32() { return BigEndian::Get32(Take(4)); }
    std::uint16_t LE16() { return static_cast<std::uint16_t>(GetLittleEndian(Take(2), 2)); }
    std::uint32_t LE32() { return GetLittleEndian(Take(4), 4); }
    std::uint32_t ID() { return BE32(); }
    void Bytes(void* outBytes, std::size_t inCount) { std::memcpy(outBytes, Take(inCount), inCount); }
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
    // The next inCount bytes, moving past them (throws when they are not all there).
    const std::uint8_t* Take(std::size_t inCount)
    {
        const std::uint8_t* bytes = mBytes + Need(inCount);
        mPosition += inCount;
        return bytes;
    }

    static std::uint32_t GetLittleEndian(const std::uint8_t* inBytes, int inCount)
    {
        std::uint32_t value = 0;
        for (int index = inCount - 1; index >= 0; --index)
            value = (value << 8) | inBytes[index];
        return value;
    }

    const std::uint8_t* mBytes;
    std::size_t mSize;
    std::size_t mPosition = 0;
    OSStatus mOverrunCode;
};
