#pragma once
// Zeroed sample buffers for the effect chains. They come from calloc, which
// leaves memory fresh from the system (zero already) untouched instead of
// writing every page of every slot's buffers as new[]() does; memory the
// allocator reuses is cleared as before.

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
