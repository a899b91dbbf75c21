/*
 * Converts a float sample to a 16-bit word, rounding toward zero.
 */
#include "SampleWords.h"

#include <cmath>

namespace SampleWords {

std::int16_t FromFloat(float inValue)
{
    // NaN would pass both limits below and reach an undefined cast.
    if (!(inValue == inValue))
        return 0;
    const double scaled = std::trunc(static_cast<double>(inValue) * 32768.0);
    if (scaled >= 32767.0)
        return 32767;
    if (scaled <= -32768.0)
        return -32768;
    return static_cast<std::int16_t>(scaled);
}

} // namespace SampleWords
