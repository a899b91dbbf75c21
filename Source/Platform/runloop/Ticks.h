#pragma once
// The Toolbox tick clock: ticks of 1/60 s from the monotonic clock, counted
// from the first use in this process. Used for the waits of MIDI transfers
// and of asynchronous I/O. Tests may replace the source.

#include <cstdint>

// The ticks since the clock's start (wraps after about 2.3 years).
std::uint32_t TickCount();

// Sleeps for the ticks and answers the tick count afterwards.
std::uint32_t Delay(std::uint32_t inTicks);

class TickClock {
public:
    using Source = std::uint32_t (*)();
    // Replaces the clock (null restores the monotonic clock).
    static void SetSource(Source inSource);
    // Replaces what Delay does (null restores sleeping): a virtual clock
    // advances its count and lets simulated peers run instead of sleeping.
    using DelayHook = void (*)(std::uint32_t inTicks);
    static void SetDelayHook(DelayHook inHook);
    // Whether Delay runs a hook rather than sleeping: a waiter that could
    // sleep on something else instead must then call Delay for time to pass.
    static bool IsVirtual();
};
