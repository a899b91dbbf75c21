#pragma once
// The real clock of run loops: CLOCK_MONOTONIC, which never jumps with the
// wall clock.

#include "CLoopClock.h"

class CMonotonicLoopClock : public CLoopClock {
public:
    LoopTime Now() const override;
    void WaitUntil(std::unique_lock<std::mutex>& ioLock, std::condition_variable& ioWake, LoopTime inDeadline) override;
};
