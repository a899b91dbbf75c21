#pragma once
// A clock that only moves when told: waiting on it moves it to the deadline
// at once. Tests run a loop on it to count timer firings over a given span
// without sleeping and without depending on the machine's speed.

#include <atomic>

#include "CLoopClock.h"

class CManualLoopClock : public CLoopClock {
public:
    explicit CManualLoopClock(LoopTime inStart = LoopTime::zero()) : mNow(inStart.count()) {}

    LoopTime Now() const override { return LoopTime(mNow.load()); }
    void WaitUntil(std::unique_lock<std::mutex>& ioLock, std::condition_variable& ioWake, LoopTime inDeadline) override;

    void Advance(LoopTime inSpan) { mNow.fetch_add(inSpan.count()); }

private:
    std::atomic<LoopTime::rep> mNow;
};
