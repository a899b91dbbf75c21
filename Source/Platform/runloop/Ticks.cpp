/*
 * Answers tick counts and delays from the monotonic clock unless a replacement function is
 * installed. The two replacements are separate: a hooked Delay still answers with TickCount, so a
 * hook that advances its own count needs a source that reports it.
 */
#include "Ticks.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<TickClock::Source> sSource{nullptr};
std::atomic<TickClock::DelayHook> sDelayHook{nullptr};

std::uint32_t MonotonicTicks()
{
    using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC
    static const Clock::time_point start = Clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    // Multiplied in 64 bits: 2,000,000 microseconds give 120 ticks, while 32 bits would overflow
    // after about 71 seconds.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed) * 60 / 1000000);
}

} // namespace

std::uint32_t TickCount()
{
    // Loaded once, so a source reset to null between the test and the call does no harm.
    const TickClock::Source source = sSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : MonotonicTicks();
}

std::uint32_t Delay(std::uint32_t inTicks)
{
    if (const TickClock::DelayHook hook = sDelayHook.load(std::memory_order_acquire)) {
        hook(inTicks);
        return TickCount();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::uint64_t>(inTicks) * 1000000 / 60));
    return TickCount();
}

void TickClock::SetSource(Source inSource)
{
    sSource.store(inSource, std::memory_order_release);
}

void TickClock::SetDelayHook(DelayHook inHook)
{
    sDelayHook.store(inHook, std::memory_order_release);
}

bool TickClock::IsVirtual()
{
    return sDelayHook.load(std::memory_order_acquire) != nullptr;
}
