/*
 * Keeps timers in one unsorted list and searches it on each pass of Run, which both RunFor and
 * RunUntil use. A pass looks for a stop request, then the RunUntil condition, then one due timer,
 * then the deadline, and waits only if none of these applies. mMutex guards the list and the run
 * counters; it is released around callbacks and the condition, so these can call the loop again.
 */
#include "CRunLoop.h"

#include <algorithm>

#include "CMonotonicLoopClock.h"

CRunLoop::CRunLoop(std::shared_ptr<CLoopClock> inClock)
    : mClock(inClock ? std::move(inClock) : std::make_shared<CMonotonicLoopClock>())
{
}

CRunLoop::~CRunLoop() = default;

CTimerHost::TimerID CRunLoop::AddTimer(std::chrono::nanoseconds inFirstDelay, std::chrono::nanoseconds inInterval,
                                       Callback inCallback)
{
    Timer timer;
    timer.mNext = mClock->Now() + std::max(inFirstDelay, std::chrono::nanoseconds::zero());
    timer.mInterval = std::max(inInterval, std::chrono::nanoseconds::zero());
    timer.mCallback = std::make_shared<Callback>(std::move(inCallback));
    {
        std::lock_guard lock(mMutex);
        timer.mID = mNextTimerID++;
        mTimers.push_back(timer);
    }
    // A waiting loop must work out its wait again, as the new timer may be due sooner.
    mWake.notify_all();
    return timer.mID;
}

void CRunLoop::RemoveTimer(TimerID inTimer)
{
    std::lock_guard lock(mMutex);
    std::erase_if(mTimers, [inTimer](const Timer& inEach) { return inEach.mID == inTimer; });
}

bool CRunLoop::RunFor(std::chrono::nanoseconds inSpan)
{
    return Run(mClock->Now() + inSpan, nullptr) != RunEnd::Stopped;
}

bool CRunLoop::RunUntil(const std::function<bool()>& inDone, std::chrono::nanoseconds inTimeout)
{
    return Run(mClock->Now() + inTimeout, &inDone) == RunEnd::Done;
}

void CRunLoop::Stop()
{
    {
        std::lock_guard lock(mMutex);
        // Adds a request only while fewer are pending than runs are under way: with two nested
        // runs, two calls end both, and a third made before either ends adds nothing.
        if (mRunDepth > mStopRequests)
            ++mStopRequests;
    }
    mWake.notify_all();
}

bool CRunLoop::IsRunning() const
{
    std::lock_guard lock(mMutex);
    return mRunDepth > 0;
}

std::size_t CRunLoop::GetTimerCount() const
{
    std::lock_guard lock(mMutex);
    return mTimers.size();
}

CRunLoop::RunEnd CRunLoop::Run(LoopTime inDeadline, const std::function<bool()>* inDone)
{
    std::unique_lock lock(mMutex);
    ++mRunDepth;
    RunEnd end = RunEnd::TimeUp;
    for (;;) {
        if (mStopRequests > 0) {
            --mStopRequests;
            end = RunEnd::Stopped;
            break;
        }
        if (inDone != nullptr && *inDone) {
            lock.unlock();
            const bool done = (*inDone)();
            lock.lock();
            if (done) {
                end = RunEnd::Done;
                break;
            }
        }

        const LoopTime now = mClock->Now();
        if (Timer* timer = FindDueTimer(now)) {
            // The shared copy keeps the callback alive if its timer is removed while it runs.
            std::shared_ptr<Callback> callback = timer->mCallback;
            if (timer->mInterval > std::chrono::nanoseconds::zero()) {
                // Next firing on the timer's own grid, past now: no drift,
                // no burst of firings after the loop was held up.
                const auto behind = (now - timer->mNext) / timer->mInterval;
                // With an interval of 10, a firing due at 100 and now at 135, behind is 3 and the
                // next firing is at 140.
                timer->mNext += timer->mInterval * (behind + 1);
            } else {
                // Removed before the callback runs, or a nested run would fire it again. The ID is
                // copied because erasing can overwrite the element timer points to.
                const TimerID once = timer->mID;
                std::erase_if(mTimers, [once](const Timer& inEach) { return inEach.mID == once; });
            }
            lock.unlock();
            (*callback)();
            lock.lock();
            continue;
        }

        // Checked after the timers, so one due exactly at the deadline still fires.
        if (now >= inDeadline) {
            end = RunEnd::TimeUp;
            break;
        }
        mClock->WaitUntil(lock, mWake, EarliestTimer(inDeadline));
    }
    --mRunDepth;
    return end;
}

CRunLoop::Timer* CRunLoop::FindDueTimer(LoopTime inNow)
{
    Timer* due = nullptr;
    for (Timer& timer : mTimers) {
        // Of timers due at the same time, the one added first wins.
        if (timer.mNext <= inNow && (due == nullptr || timer.mNext < due->mNext))
            due = &timer;
    }
    return due;
}

LoopTime CRunLoop::EarliestTimer(LoopTime inLimit) const
{
    LoopTime earliest = inLimit;
    for (const Timer& timer : mTimers)
        earliest = std::min(earliest, timer.mNext);
    return earliest;
}
