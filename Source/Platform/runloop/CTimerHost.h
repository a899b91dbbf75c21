#pragma once
// An event loop that runs timers on its own thread: the interface through
// which the model installs periodic work (LTimerTask, the application timer)
// without knowing which loop runs it. Headless runs and tests use CRunLoop;
// the application installs its Qt event loop behind the same interface.
//
// The main timer host is the loop of the main thread, installed by whoever
// runs it (SetMainTimerHost); a host that is destroyed stops being the main
// one.

#include <chrono>
#include <cstdint>
#include <functional>

class CTimerHost {
public:
    using TimerID = std::uint64_t; // 0 is never a timer
    using Callback = std::function<void()>;

    CTimerHost();
    CTimerHost(const CTimerHost&) = delete;
    CTimerHost& operator=(const CTimerHost&) = delete;
    virtual ~CTimerHost();

    // The callback runs on the loop's thread after inFirstDelay, then every
    // inInterval (an interval of zero fires once). Firings missed while the
    // loop was busy are not made up: the timer stays on its grid.
    virtual TimerID AddTimer(std::chrono::nanoseconds inFirstDelay, std::chrono::nanoseconds inInterval,
                             Callback inCallback) = 0;
    // Removes a timer; an unknown ID is ignored. A callback that is running
    // finishes, and the timer never fires again.
    virtual void RemoveTimer(TimerID inTimer) = 0;

    static CTimerHost* GetMainTimerHost();
    static void SetMainTimerHost(CTimerHost* inHost);

    // True while inHost has not been destroyed.
    static bool IsAlive(const CTimerHost* inHost);
};
