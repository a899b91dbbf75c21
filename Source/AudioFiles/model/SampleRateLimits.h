#pragma once
// The sample rates the program plays and converts. A format header that
// gives another one (0, not a number, 4 GHz) refuses the file with
// kStatusBadSampleRate. Used by the AIFF/AIFC, WAVE and Sound Designer II
// headers.

namespace SampleRateLimits {

constexpr double kMinSamplingFreq = 1000.0;
constexpr double kMaxSamplingFreq = 768000.0;

// False for NaN and for rates outside the limits.
constexpr bool IsUsable(double inRate)
{
    return inRate >= kMinSamplingFreq && inRate <= kMaxSamplingFreq;
}

} // namespace SampleRateLimits
