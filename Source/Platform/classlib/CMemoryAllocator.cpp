/*
 * Hands out zeroed calloc blocks, counting down a shared atomic budget while failures are
 * injected.
 */
#include "CMemoryAllocator.h"

#include <cstdlib>

std::atomic<std::int32_t> CMemoryAllocator::sSuccessesLeft{-1};

void* CMemoryAllocator::AllocateZeroed(std::size_t inBytes)
{
    std::int32_t left = sSuccessesLeft.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0)
            return nullptr;
        // A failed exchange reloads left, so racing threads cannot spend the same success twice.
        if (sSuccessesLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            break;
    }
    // Zero bytes becomes one, so null still means failure.
    return std::calloc(inBytes == 0 ? 1 : inBytes, 1);
}

void CMemoryAllocator::Free(void* inBlock)
{
    std::free(inBlock);
}

void CMemoryAllocator::FailAllocationsAfter(std::int32_t inSuccesses)
{
    sSuccessesLeft.store(inSuccesses < 0 ? 0 : inSuccesses, std::memory_order_relaxed);
}

void CMemoryAllocator::ClearInjectedFailures()
{
    sSuccessesLeft.store(-1, std::memory_order_relaxed);
}
