#include "CMonotonicLoopClock.h"

#include <ctime>

LoopTime CMonotonicLoopClock::Now() const
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void CMonotonicLoopClock::WaitUntil(std::unique_lock<std::mutex>& ioLock, std::condition_variable& ioWake,
                                    LoopTime inDeadline)
{
    // std::chrono::steady_clock is CLOCK_MONOTONIC on Linux; the wait is
    // measured on the same clock as Now.
    const LoopTime remaining = inDeadline - Now();
    if (remaining <= LoopTime::zero())
        return;
    ioWake.wait_until(ioLock, std::chrono::steady_clock::now() + remaining);
}
