#include "CMidiSystemCommonMsg.h"

std::uint32_t CMidiSystemCommonMsg::Data2Long(const std::uint8_t* inBytes)
{
    // Data bytes carry 7 bits; a stray high bit is not part of the number.
    return static_cast<std::uint32_t>(inBytes[0] & 0x7F) + static_cast<std::uint32_t>(inBytes[1] & 0x7F) * 128u +
           static_cast<std::uint32_t>(inBytes[2] & 0x7F) * 16384u;
}

std::uint32_t CMidiSystemCommonMsg::SetLData(std::uint32_t inValue)
{
    return (((inValue >> 21) & 0x7Fu) << 24) | (((inValue >> 14) & 0x7Fu) << 16) | (((inValue >> 7) & 0x7Fu) << 8) |
           (inValue & 0x7Fu);
}

std::uint16_t CMidiSystemCommonMsg::SetSData(std::uint16_t inValue)
{
    return static_cast<std::uint16_t>((((inValue >> 7) & 0x7Fu) << 8) | (inValue & 0x7Fu));
}
