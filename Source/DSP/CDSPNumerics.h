#pragma once
// The numerical helpers that the reverbs and the sample-rate converter design
// with: a prime table for line lengths, sinc and the Bessel function I0 for the
// Kaiser window. (They belong with the Foundation's numerical utilities; they
// live here until that class offers them.)

#include <cstdint>

class CDSPNumerics {
public:
    CDSPNumerics() = delete;

    // 1 followed by the first inCount - 1 primes.
    static void FillPrimeNumberArray(std::uint32_t* outTable, std::uint32_t inCount);
    // The first entry strictly above inValue, or the last entry when none is.
    static std::uint32_t SearchForPrimeNumber(const std::uint32_t* inTable, std::uint32_t inCount,
                                              std::uint32_t inValue);
    // sin(x)/x, 1 at 0.
    static float Sinc(float inX);
    // The modified Bessel function of the first kind and order 0 by its power series.
    static float BesselI0(float inX);
};
