#pragma once
// Root of every signal-processing algorithm of the DSP library, and the small
// helpers and status codes that the algorithms share. Algorithms work on planar
// 32-bit float buffers: one buffer per channel, channel counts as unsigned
// 16-bit values, frame counts as unsigned 32-bit values. Frequencies given to
// the filters are fractions of the sample rate, not hertz.

#include <cmath>
#include <cstdint>

#include "StatusCodes.h"

// Status codes that the algorithms answer besides the shared ones.
constexpr OSStatus kStatusZeroLengthAllocation = 2395;  // a buffer of zero length was asked for
constexpr OSStatus kStatusFewerFramesCopied = 2405;      // more frames than the algorithm's buffers hold
constexpr OSStatus kStatusTooManyFramesOut = -10244;     // more frames produced than the output holds
constexpr OSStatus kStatusInputLeftOver = -10890;        // a conversion stopped with input left over
constexpr OSStatus kStatusFilterTypeRange = -3892;       // a filter type out of range

class CDSP {
public:
    CDSP() = default;
    virtual ~CDSP() = default;

    CDSP(const CDSP&) = delete;
    CDSP& operator=(const CDSP&) = delete;

protected:
    const double mPi = 3.141592653589793;
    const double m2Pi = 6.283185307179586;
};

// Values this small are replaced by zero in recursive state so that decaying
// feedback never reaches the subnormal range, where arithmetic is very slow.
constexpr float kDenormalFloor = 1.0e-20f;

inline float FlushDenormal(float inValue)
{
    return std::fabs(inValue) < kDenormalFloor ? 0.0f : inValue;
}

inline double FlushDenormal(double inValue)
{
    return std::fabs(inValue) < static_cast<double>(kDenormalFloor) ? 0.0 : inValue;
}

// A thrown code as the status an operation answers: a four-character code
// arrives as its low 16 bits taken as a signed value, numbers unchanged.
inline OSStatus StatusFromException(std::int32_t inCode)
{
    if (static_cast<std::uint32_t>(inCode) > 0xFFFFu && inCode > 0)
        return ToShortStatus(inCode);
    return inCode;
}
