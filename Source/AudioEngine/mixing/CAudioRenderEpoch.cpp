/*
 * Brackets audio cycles with a per-thread depth counter, so only the outermost pair reaches the
 * shared guard and the floating-point mode. For a nested render the depth runs 0, 1, 2, 1, 0, and
 * the guard is entered and left once.
 */
#include "CAudioRenderEpoch.h"

#include <atomic>

#include "CRealTimeGuard.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define VELMORA_HAVE_MXCSR 1
#endif

namespace {

CRealTimeGuard gCycles;
std::atomic<std::uint64_t> gCompletedCycles{0};

thread_local int tDepth = 0;
#if VELMORA_HAVE_MXCSR
thread_local unsigned int tSavedCSR = 0;
constexpr unsigned int kFlushDenormalsBits = 0x8040; // FTZ | DAZ
#endif

} // namespace

void CAudioRenderEpoch::EnterCycle() noexcept
{
    if (tDepth++ > 0)
        return;
#if VELMORA_HAVE_MXCSR
    tSavedCSR = _mm_getcsr();
    _mm_setcsr(tSavedCSR | kFlushDenormalsBits);
#endif
    gCycles.Enter();
}

void CAudioRenderEpoch::LeaveCycle() noexcept
{
    // A leave without a matching enter does nothing, which keeps the depth from going negative.
    if (tDepth == 0 || --tDepth > 0)
        return;
    gCycles.Leave();
    gCompletedCycles.fetch_add(1, std::memory_order_relaxed);
#if VELMORA_HAVE_MXCSR
    // Restored last, from the value this thread saved on entry.
    _mm_setcsr(tSavedCSR);
#endif
}

bool CAudioRenderEpoch::IsInsideCycle() noexcept
{
    return tDepth > 0;
}

void CAudioRenderEpoch::WaitForCyclesToLeave() noexcept
{
    gCycles.WaitForReadersToLeave();
}

std::uint64_t CAudioRenderEpoch::GetCompletedCycles() noexcept
{
    return gCompletedCycles.load(std::memory_order_relaxed);
}

CRealTimeGuard& CAudioRenderEpoch::GetGuard() noexcept
{
    return gCycles;
}
