#pragma once
// The host clock (the monotonic clock of the system) in ticks and in
// nanoseconds. On this system a tick is one nanosecond: the time base
// fraction is 1/1. Used for deadlines of CXAGuard and for time stamps.

#include <cstdint>

class CXAHostTimeBase {
public:
    // Reads the host's time base fraction and fills the module state.
    static void Initialize();

    // The host clock in ticks.
    static std::uint64_t GetTheCurrentTime();
    static std::uint64_t GetCurrentTime() { return GetTheCurrentTime(); }
    // Ticks to nanoseconds (initialises the module state when needed).
    static std::uint64_t ConvertToNanos(std::uint64_t inHostTime);
    static std::uint64_t GetCurrentTimeInNanos();

    // Host clock ticks per second.
    static double GetFrequency();

private:
    static bool sIsInited;
    static double sFrequency;
    static std::uint32_t sToNanosNumerator;
    static std::uint32_t sToNanosDenominator;
    static std::uint32_t sFromNanosNumerator;
    static std::uint32_t sFromNanosDenominator;
    static std::uint32_t sMinDelta;
};
