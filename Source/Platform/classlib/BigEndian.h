#pragma once
// Big-endian values in byte buffers, the byte order of every stored layout the
// program reads and writes (chunk headers, the stream's numbers, AppleDouble
// companions, four-character codes at the start of files). Used by CXStream,
// AppleDouble and FileSystem; byte-order work elsewhere should use these too.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace BigEndian {

// The inCount-byte (1 to 8) value stored at inBytes.
inline std::uint64_t Get(const std::uint8_t* inBytes, int inCount)
{
    std::uint64_t value = 0;
    for (int index = 0; index < inCount; ++index)
        value = (value << 8) | inBytes[index];
    return value;
}

inline std::uint16_t Get16(const std::uint8_t* inBytes)
{
    return static_cast<std::uint16_t>(Get(inBytes, 2));
}

inline std::uint32_t Get32(const std::uint8_t* inBytes)
{
    return static_cast<std::uint32_t>(Get(inBytes, 4));
}

// Stores the low inCount bytes (1 to 8) of inValue at outBytes.
inline void Put(std::uint8_t* outBytes, std::uint64_t inValue, int inCount)
{
    for (int index = 0; index < inCount; ++index)
        outBytes[index] = static_cast<std::uint8_t>(inValue >> (8 * (inCount - 1 - index)));
}

// Appends the low inCount bytes of inValue.
inline void Append(std::vector<std::uint8_t>& ioBytes, std::uint64_t inValue, int inCount)
{
    const std::size_t at = ioBytes.size();
    ioBytes.resize(at + static_cast<std::size_t>(inCount));
    Put(ioBytes.data() + at, inValue, inCount);
}

inline void Append16(std::vector<std::uint8_t>& ioBytes, std::uint16_t inValue)
{
    Append(ioBytes, inValue, 2);
}

inline void Append32(std::vector<std::uint8_t>& ioBytes, std::uint32_t inValue)
{
    Append(ioBytes, inValue, 4);
}

} // namespace BigEndian
