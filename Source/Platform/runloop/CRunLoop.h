#pragma once
// The run loop of headless runs and tests: timers fired on the thread that
// runs the loop, for a span of time or until a condition holds. It reads an
// injectable clock: CMonotonicLoopClock by default, a CManualLoopClock in
// tests that count firings without sleeping.
//
// Runs may nest: a callback that runs its own modal loop calls RunFor or
// RunUntil again, and timers keep firing in the inner run (also the timer
// whose callback is running). Timers may be added and removed from any
// thread and from callbacks; Stop may be called from any thread.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "CLoopClock.h"
#include "CTimerHost.h"

class CRunLoop : public CTimerHost {
public:
    // Null: the monotonic clock.
    explicit CRunLoop(std::shared_ptr<CLoopClock> inClock = nullptr);
    ~CRunLoop() override;

    TimerID AddTimer(std::chrono::nanoseconds inFirstDelay, std::chrono::nanoseconds inInterval,
                     Callback inCallback) override;
    void RemoveTimer(TimerID inTimer) override;

    // Fires timers until inSpan has passed on the loop's clock; false when
    // Stop ended the run first.
    bool RunFor(std::chrono::nanoseconds inSpan);
    // Fires timers until inDone answers true (asked before every wait and
    // after every firing), inTimeout passes or Stop ends the run; answers
    // whether inDone was met.
    bool RunUntil(const std::function<bool()>& inDone, std::chrono::nanoseconds inTimeout);
    // Ends the innermost run under way; nothing when the loop is not running.
    void Stop();

    bool IsRunning() const;
    std::size_t GetTimerCount() const;
    CLoopClock& GetClock() const { return *mClock; }

private:
    struct Timer {
        TimerID mID = 0;
        LoopTime mNext{};
        std::chrono::nanoseconds mInterval{};
        std::shared_ptr<Callback> mCallback;
    };

    enum class RunEnd { TimeUp, Stopped, Done };

    RunEnd Run(LoopTime inDeadline, const std::function<bool()>* inDone);
    // With mMutex held: the earliest timer due at inNow, or null.
    Timer* FindDueTimer(LoopTime inNow);
    LoopTime EarliestTimer(LoopTime inLimit) const;

    std::shared_ptr<CLoopClock> mClock;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::vector<Timer> mTimers;
    TimerID mNextTimerID = 1;
    int mRunDepth = 0;
    int mStopRequests = 0;
};
