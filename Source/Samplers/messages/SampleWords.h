#pragma once
// Sample values as the sampler protocols carry them: signed 16-bit words.
// A sample read from a 16-bit file (its word / 32768) goes back to the very
// word it was; a value at or beyond full scale becomes the extreme word of
// its sign instead of wrapping.

#include <cstdint>

namespace SampleWords {

// trunc(x * 32768) limited to -32768 .. 32767 (NaN gives 0).
std::int16_t FromFloat(float inValue);
// v / 32768.
inline float ToFloat(std::int16_t inWord) { return static_cast<float>(inWord) * (1.0f / 32768.0f); }

} // namespace SampleWords
