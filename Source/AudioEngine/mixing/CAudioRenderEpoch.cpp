#include "CAudioRenderEpoch.h"

#include <atomic>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define VELMORA_HAVE_MXCSR 1
#endif

namespace {

// A slot's value is odd while a cycle holds it and even while it is free;
// every occupation adds 1 at entry and 1 at exit, so a waiter that saw an odd
// value knows the cycle has left as soon as the value differs.
struct alignas(64) EpochSlot {
    std::atomic<std::uint64_t> value{0};
};

EpochSlot gSlots[CAudioRenderEpoch::kSlotCount];
std::atomic<std::int32_t> gOverflowInside{0};
std::atomic<std::uint64_t> gCompletedCycles{0};

constexpr int kNoSlot = -1;
constexpr int kOverflowSlot = -2;

thread_local int tDepth = 0;
thread_local int tSlot = kNoSlot;
#if VELMORA_HAVE_MXCSR
thread_local unsigned int tSavedCSR = 0;
constexpr unsigned int kFlushDenormalsBits = 0x8040; // FTZ | DAZ
#endif

int ClaimSlot() noexcept
{
    for (int i = 0; i < CAudioRenderEpoch::kSlotCount; ++i) {
        std::uint64_t value = gSlots[i].value.load();
        if ((value & 1u) == 0 && gSlots[i].value.compare_exchange_strong(value, value + 1))
            return i;
    }
    gOverflowInside.fetch_add(1);
    return kOverflowSlot;
}

void Pause(int& ioSpins) noexcept
{
    if (++ioSpins < 64) {
#if VELMORA_HAVE_MXCSR
        _mm_pause();
#endif
    } else {
        std::this_thread::yield();
    }
}

} // namespace

void CAudioRenderEpoch::EnterCycle() noexcept
{
    if (tDepth++ > 0)
        return;
#if VELMORA_HAVE_MXCSR
    tSavedCSR = _mm_getcsr();
    _mm_setcsr(tSavedCSR | kFlushDenormalsBits);
#endif
    tSlot = ClaimSlot();
}

void CAudioRenderEpoch::LeaveCycle() noexcept
{
    if (tDepth == 0 || --tDepth > 0)
        return;
    if (tSlot == kOverflowSlot)
        gOverflowInside.fetch_sub(1);
    else if (tSlot >= 0)
        gSlots[tSlot].value.fetch_add(1);
    tSlot = kNoSlot;
    gCompletedCycles.fetch_add(1, std::memory_order_relaxed);
#if VELMORA_HAVE_MXCSR
    _mm_setcsr(tSavedCSR);
#endif
}

bool CAudioRenderEpoch::IsInsideCycle() noexcept
{
    return tDepth > 0;
}

void CAudioRenderEpoch::WaitForCyclesToLeave() noexcept
{
    for (int i = 0; i < kSlotCount; ++i) {
        if (i == tSlot)
            continue; // the calling thread's own cycle
        const std::uint64_t seen = gSlots[i].value.load();
        if ((seen & 1u) == 0)
            continue;
        int spins = 0;
        while (gSlots[i].value.load() == seen)
            Pause(spins);
    }
    const std::int32_t own = tSlot == kOverflowSlot ? 1 : 0;
    int spins = 0;
    while (gOverflowInside.load() > own)
        Pause(spins);
}

std::uint64_t CAudioRenderEpoch::GetCompletedCycles() noexcept
{
    return gCompletedCycles.load(std::memory_order_relaxed);
}
