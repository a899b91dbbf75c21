#pragma once
// Sample values as the sampler protocols carry them: signed 16-bit words.
// A float is limited to -1 .. +1 before it is scaled, so a value at or beyond
// full scale becomes the extreme word of its sign instead of wrapping.

#include <cstdint>

namespace SampleWords {

// trunc(x * 32767) of x limited to -1 .. 1 (NaN gives 0).
std::int16_t FromFloat(float inValue);
// trunc(x * 32768) limited to -32768 .. 32767 (NaN gives 0).
std::int16_t FromFloatFull(float inValue);
// v / 32768.
inline float ToFloat(std::int16_t inWord) { return static_cast<float>(inWord) * (1.0f / 32768.0f); }

} // namespace SampleWords
