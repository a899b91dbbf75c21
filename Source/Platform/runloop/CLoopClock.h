#pragma once
// The clock a run loop (CRunLoop) reads and waits on. The program's loops use
// CMonotonicLoopClock (CLOCK_MONOTONIC); tests drive a loop with
// CManualLoopClock, on which waiting moves time on at once, so that timers
// can be counted without sleeping.

#include <chrono>
#include <condition_variable>
#include <mutex>

// A point in time: nanoseconds since the clock's own origin.
using LoopTime = std::chrono::nanoseconds;

class CLoopClock {
public:
    virtual ~CLoopClock() = default;

    virtual LoopTime Now() const = 0;

    // Called with ioLock held: returns at inDeadline at the latest, or earlier
    // when ioWake is notified; ioLock is held again on return.
    virtual void WaitUntil(std::unique_lock<std::mutex>& ioLock, std::condition_variable& ioWake,
                           LoopTime inDeadline) = 0;
};
