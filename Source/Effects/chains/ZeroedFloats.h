#pragma once
// Zeroed sample buffers for the effect chains. They come from calloc, which
// hands out fresh pages of the system (already zero) without touching them:
// a chain made at start-up costs no page until it first processes sound,
// where zeroing with new[]() wrote every page of every slot's buffers.

#include <cstddef>
#include <cstdlib>
#include <memory>

struct ZeroedFloatsFree {
    void operator()(float* inBuffer) const { std::free(inBuffer); }
};

using ZeroedFloats = std::unique_ptr<float[], ZeroedFloatsFree>;

// inCount zeroed floats; null when the memory is not there.
inline ZeroedFloats MakeZeroedFloats(std::size_t inCount)
{
    return ZeroedFloats(static_cast<float*>(std::calloc(inCount == 0 ? 1 : inCount, sizeof(float))));
}
