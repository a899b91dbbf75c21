/*
 * Converts between double and the 10-byte big-endian extended format: a sign bit, a 15-bit
 * exponent biased by 16383, and a 64-bit mantissa whose top bit is the explicit integer bit.
 */
#include "CExtended80.h"

#include <cmath>
#include <cstring>
#include <limits>

void CExtended80::FromDouble(double inValue, std::uint8_t outBytes[kSize])
{
    std::memset(outBytes, 0, kSize);
    std::uint16_t signExponent = std::signbit(inValue) ? 0x8000 : 0;
    std::uint64_t mantissa = 0;
    const double magnitude = std::fabs(inValue);
    if (std::isnan(inValue)) {
        signExponent |= 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(inValue)) {
        signExponent |= 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (magnitude != 0.0) {
        int exponent = 0;
        // magnitude = fraction x 2^exponent with fraction in [0.5, 1)
        const double fraction = std::frexp(magnitude, &exponent);
        // The format wants a mantissa in [1, 2), twice the fraction, hence one less in the
        // exponent. For 44100 the exponent is 16, giving 16398 (0x400E).
        const int biased = exponent - 1 + 16383;
        if (biased > 0) {
            signExponent |= static_cast<std::uint16_t>(biased);
            // A fraction of at least 0.5 scaled by 2^64 fills the top bit and still fits; 44100
            // gives 0xAC44 followed by zeros.
            mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
        }
    }
    outBytes[0] = static_cast<std::uint8_t>(signExponent >> 8);
    outBytes[1] = static_cast<std::uint8_t>(signExponent);
    for (int index = 0; index < 8; ++index)
        outBytes[2 + index] = static_cast<std::uint8_t>(mantissa >> (56 - 8 * index));
}

double CExtended80::ToDouble(const std::uint8_t inBytes[kSize])
{
    const std::uint16_t signExponent = static_cast<std::uint16_t>((inBytes[0] << 8) | inBytes[1]);
    std::uint64_t mantissa = 0;
    for (int index = 0; index < 8; ++index)
        mantissa = (mantissa << 8) | inBytes[2 + index];
    const bool negative = (signExponent & 0x8000) != 0;
    const int exponent = signExponent & 0x7FFF;
    double value = 0.0;
    if (exponent == 0x7FFF) {
        // The shift drops the integer bit, so infinity is recognised with or without it; other
        // bits mean NaN.
        value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
    } else if (mantissa != 0) {
        // ldexp saturates to infinity and underflows to zero by itself.
        value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    }
    // Applied last so that a negative zero keeps its sign.
    return negative ? -value : value;
}
