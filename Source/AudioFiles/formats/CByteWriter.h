#pragma once
// CByteWriter: appends big- or little-endian values to a byte vector. The
// format headers build chunk bodies (the application chunk, the cue and list
// chunks, the fixed AIFF and WAVE headers) with it before writing them to a
// file in one transfer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BigEndian.h"

class CByteWriter {
public:
    explicit CByteWriter(std::vector<std::uint8_t>& ioBytes) : mBytes(ioBytes) {}

    void U8(std::uint8_t inValue) { mBytes.push_back(inValue); }
    void BE16(std::uint16_t inValue) { BigEndian::Append16(mBytes, inValue); }
    void BE32(std::uint32_t inValue) { BigEndian::Append32(mBytes, inValue); }
    void LE16(std::uint16_t inValue) { PutLittleEndian(inValue, 2); }
    void LE32(std::uint32_t inValue) { PutLittleEndian(inValue, 4); }
    // A four-character code in its reading order (the same in both byte orders).
    void ID(std::uint32_t inCode) { BE32(inCode); }
    void Bytes(const void* inBytes, std::size_t inCount)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(inBytes);
        mBytes.insert(mBytes.end(), bytes, bytes + inCount);
    }
    void Zeros(std::size_t inCount) { mBytes.insert(mBytes.end(), inCount, std::uint8_t{0}); }
    std::size_t Size() const { return mBytes.size(); }

private:
    void PutLittleEndian(std::uint32_t inValue, int inCount)
    {
        for (int index = 0; index < inCount; ++index)
            mBytes.push_back(static_cast<std::uint8_t>(inValue >> (8 * index)));
    }

    std::vector<std::uint8_t>& mBytes;
};
