#pragma once
// Zeroed sample buffers for the effect chains. Most slots never hold an
// effect, so most of these buffers are never written: they take no memory
// until they are (see CZeroPages).

#include <cstddef>
#include <memory>

#include "CZeroPages.h"

class ZeroedFloatsFree
{
public:
    ZeroedFloatsFree() = default;
    explicit ZeroedFloatsFree(std::size_t inCount) : mCount(inCount) {}
    void operator()(float* inBuffer) const { CZeroPages::Free(inBuffer, mCount * sizeof(float)); }

private:
    std::size_t mCount = 0;
};

using ZeroedFloats = std::unique_ptr<float[], ZeroedFloatsFree>;

// inCount zeroed floats; null when the memory is not there.
inline ZeroedFloats MakeZeroedFloats(std::size_t inCount)
{
    return ZeroedFloats(static_cast<float*>(CZeroPages::Allocate(inCount * sizeof(float))),
                        ZeroedFloatsFree(inCount));
}

// Frees a buffer MakeZeroedFloats made for inCount floats and released.
inline void FreeZeroedFloats(float* inBuffer, std::size_t inCount) { ZeroedFloatsFree{inCount}(inBuffer); }
