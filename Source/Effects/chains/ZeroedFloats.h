#pragma once
// Zeroed sample buffers for the effect chains. Most slots never hold an
// effect, so most of these buffers are never written: they take no memory
// until they are (see CZeroPages). A buffer in use from the start comes
// from the heap instead, whose pages are mostly there already: fresh pages
// written at once cost a fault each.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "CZeroPages.h"

class ZeroedFloatsFree
{
public:
    ZeroedFloatsFree() = default;
    explicit ZeroedFloatsFree(std::size_t inCount, bool inFromHeap = false) : mCount(inCount), mFromHeap(inFromHeap)
    {
    }
    void operator()(float* inBuffer) const
    {
        if (mFromHeap)
            std::free(inBuffer);
        else
            CZeroPages::Free(inBuffer, mCount * sizeof(float));
    }

private:
    std::size_t mCount = 0;
    bool mFromHeap = false;
};

using ZeroedFloats = std::unique_ptr<float[], ZeroedFloatsFree>;

// inCount zeroed floats; null when the memory is not there.
inline ZeroedFloats MakeZeroedFloats(std::size_t inCount)
{
    return ZeroedFloats(static_cast<float*>(CZeroPages::Allocate(inCount * sizeof(float))),
                        ZeroedFloatsFree(inCount));
}

// inCount zeroed floats in use from the start, from the heap and written
// here (calloc leaves the heap's fresh pages untouched, and the audio thread
// would take their faults); null when the memory is not there.
inline ZeroedFloats MakeZeroedFloatsInUse(std::size_t inCount)
{
    auto* floats = static_cast<float*>(std::malloc((inCount == 0 ? 1 : inCount) * sizeof(float)));
    if (floats != nullptr) {
        // Keeps the compiler from making the two a calloc.
        asm volatile("" : : "r"(floats) : "memory");
        std::fill_n(floats, inCount, 0.0f);
    }
    return ZeroedFloats(floats, ZeroedFloatsFree(inCount, true));
}

// Frees a buffer MakeZeroedFloats made for inCount floats and released.
inline void FreeZeroedFloats(float* inBuffer, std::size_t inCount) { ZeroedFloatsFree{inCount}(inBuffer); }
