/*
 * Raises the stored time to the deadline by compare-and-swap, so a concurrent Advance past it is
 * never undone.
 */
#include "CManualLoopClock.h"

void CManualLoopClock::WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, LoopTime inDeadline)
{
    LoopTime::rep now = mNow.load();
    while (now < inDeadline.count() && !mNow.compare_exchange_weak(now, inDeadline.count())) {
    }
}
