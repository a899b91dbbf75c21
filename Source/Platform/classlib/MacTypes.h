#pragma once
// The scalar types that the program's interfaces and stored layouts are written
// in. Widths are exact: stored layouts depend on them.

#include <cstdint>

#include "LException.h"

using OSStatus = std::int32_t;     // a status: 0 success, see StatusCodes.h
using OSErr = std::int16_t;        // a status narrowed to 16 bits
using OSType = std::uint32_t;      // a four-character code
using FourCharCode = std::uint32_t;
using ResType = std::uint32_t;

using Str255 = unsigned char[256]; // length byte + up to 255 characters (Mac Roman)
using Str63 = unsigned char[64];
using Str31 = unsigned char[32];
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;

// A rectangle as the stored layouts keep it: four 16-bit values.
struct Rect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// FourCC as an unsigned type code: TypeCode("AIFF").
constexpr OSType TypeCode(const char (&inCode)[5])
{
    return static_cast<OSType>(FourCC(inCode));
}
