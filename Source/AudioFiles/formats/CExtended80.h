#pragma once
// CExtended80: the 80-bit IEEE 754 extended number in which AIFF and AIFC
// files store their sample rate (sign and 15-bit exponent, then a 64-bit
// mantissa with an explicit leading bit, big-endian). Converts to and from
// double precision; used by the AIFF header.

#include <cstdint>

class CExtended80 {
public:
    static constexpr int kSize = 10;

    // The ten stored bytes of a value. Infinities and NaN are stored as the
    // format's infinity and NaN; a value too small for the format as zero.
    static void FromDouble(double inValue, std::uint8_t outBytes[kSize]);
    // The value of ten stored bytes; beyond the range of a double, an
    // infinity of the sign; NaN stays NaN.
    static double ToDouble(const std::uint8_t inBytes[kSize]);
};
