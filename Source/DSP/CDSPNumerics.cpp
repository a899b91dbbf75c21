/*
 * Fills and searches a table of primes and evaluates two functions, with no state kept between
 * calls. The table comes out ascending, which lets the search stop at its first larger entry.
 */
#include "CDSPNumerics.h"

#include <cmath>

void CDSPNumerics::FillPrimeNumberArray(std::uint32_t* outTable, std::uint32_t inCount)
{
    for (std::uint32_t i = 0; i < inCount; ++i)
        outTable[i] = 1;
    if (inCount < 2)
        return;
    outTable[1] = 2;
    std::uint32_t found = 2;
    for (std::uint32_t candidate = 3; found < inCount; ++candidate) {
        bool prime = true;
        // Trial division starts at index 1 to skip the leading 1, which divides everything. A
        // count of 5 gives 1, 2, 3, 5, 7.
        for (std::uint32_t i = 1; i < found && outTable[i] * outTable[i] <= candidate; ++i) {
            if (candidate % outTable[i] == 0) {
                prime = false;
                break;
            }
        }
        if (prime)
            outTable[found++] = candidate;
    }
}

std::uint32_t CDSPNumerics::SearchForPrimeNumber(const std::uint32_t* inTable, std::uint32_t inCount,
                                                 std::uint32_t inValue)
{
    for (std::uint32_t i = 0; i < inCount; ++i)
        if (inTable[i] > inValue)
            return inTable[i];
    // Reads the last entry, so inCount must be at least 1.
    return inTable[inCount - 1];
}

float CDSPNumerics::Sinc(float inX)
{
    if (inX == 0.0f)
        return 1.0f;
    const double x = inX;
    return static_cast<float>(std::sin(x) / x);
}

float CDSPNumerics::BesselI0(float inX)
{
    const float h = inX / 2.0f;
    float sum = 1.0f + h * h;
    float power = h;
    float factorial = 1.0f;
    float term = 0.0f;
    int k = 2;
    do {
        // Each term is the square of h^k / k!. For inX = 2 the terms run 1, 1, 1/4, 1/36 and so
        // on.
        power *= h;
        factorial *= static_cast<float>(k);
        const float ratio = power / factorial;
        term = ratio * ratio;
        sum += term;
        ++k;
    } while (term > 1.0e-6f);
    return sum;
}
