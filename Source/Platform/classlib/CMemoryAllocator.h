#pragma once
// CMemoryAllocator: the zero-filled allocations of the program's owned memory
// blocks (CBuffer, COverviewBuffer), with a hook that lets tests make
// allocations fail, so that the "memory cannot be had" paths of their callers
// can be exercised without exhausting the machine.

#include <atomic>
#include <cstddef>
#include <cstdint>

class CMemoryAllocator {
public:
    CMemoryAllocator() = delete;

    // A block of inBytes zero bytes, or null when the memory cannot be had
    // (or an injected failure is due). Free it with Free.
    static void* AllocateZeroed(std::size_t inBytes);
    static void Free(void* inBlock);

    // Test hook: the next inSuccesses allocations succeed, every one after them
    // fails until ClearInjectedFailures. Not for use outside tests.
    static void FailAllocationsAfter(std::int32_t inSuccesses);
    static void ClearInjectedFailures();

private:
    // Allocations still allowed before injected failures start; -1: none due.
    static std::atomic<std::int32_t> sSuccessesLeft;
};

// Injects allocation failures for the lifetime of a scope (tests).
class StAllocationFailure {
public:
    explicit StAllocationFailure(std::int32_t inSuccesses) { CMemoryAllocator::FailAllocationsAfter(inSuccesses); }
    ~StAllocationFailure() { CMemoryAllocator::ClearInjectedFailures(); }
    StAllocationFailure(const StAllocationFailure&) = delete;
    StAllocationFailure& operator=(const StAllocationFailure&) = delete;
};
