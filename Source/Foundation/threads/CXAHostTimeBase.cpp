/*
 * Reads the monotonic clock and scales its ticks to nanoseconds by a fraction held in static
 * members. GetCurrentTimeInNanos passes a raw reading through ConvertToNanos, and the methods that
 * use the fraction or the frequency call Initialize first, so callers need no set-up step.
 */
#include "CXAHostTimeBase.h"

#include <ctime>
#include <mutex>

bool CXAHostTimeBase::sIsInited = false;
double CXAHostTimeBase::sFrequency = 0.0;
// Still 0 until Initialize has run, so a conversion without it would divide by zero.
std::uint32_t CXAHostTimeBase::sToNanosNumerator = 0;
std::uint32_t CXAHostTimeBase::sToNanosDenominator = 0;
std::uint32_t CXAHostTimeBase::sFromNanosNumerator = 0;
std::uint32_t CXAHostTimeBase::sFromNanosDenominator = 0;
std::uint32_t CXAHostTimeBase::sMinDelta = 1;

namespace {

std::once_flag gInitOnce;

} // namespace

void CXAHostTimeBase::Initialize()
{
    // Once per run: the state is read from any thread without a lock.
    std::call_once(gInitOnce, [] {
        // CLOCK_MONOTONIC counts nanoseconds.
        constexpr std::uint32_t numerator = 1;
        constexpr std::uint32_t denominator = 1;
        sToNanosNumerator = numerator;
        sToNanosDenominator = denominator;
        // The way back is the same fraction turned over.
        sFromNanosNumerator = denominator;
        sFromNanosDenominator = numerator;
        sMinDelta = 1;
        sFrequency = static_cast<double>(denominator) / static_cast<double>(numerator) * 1'000'000'000.0;
        sIsInited = true;
    });
}

std::uint64_t CXAHostTimeBase::GetTheCurrentTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast comes before the multiplication to make it 64 bits wide: 5 s and 20 ns give
    // 5,000,000,020, more than 32 bits hold.
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

std::uint64_t CXAHostTimeBase::ConvertToNanos(std::uint64_t inHostTime)
{
    Initialize();
    // Exact integer arithmetic: no precision is lost for large tick counts.
    const unsigned __int128 nanos =
        static_cast<unsigned __int128>(inHostTime) * sToNanosNumerator / sToNanosDenominator;
    return static_cast<std::uint64_t>(nanos);
}

std::uint64_t CXAHostTimeBase::GetCurrentTimeInNanos()
{
    return ConvertToNanos(GetTheCurrentTime());
}

double CXAHostTimeBase::GetFrequency()
{
    Initialize();
    return sFrequency;
}
