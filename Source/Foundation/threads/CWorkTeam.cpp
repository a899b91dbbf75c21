/*
 * Spreads a count of indices over short-lived threads that draw them one at a time from a shared
 * atomic counter. Launch ends the previous round, resets the shared state and only then makes
 * threads, so the reset needs no lock. Run adds the caller as thread 0, Start normally leaves it
 * out, and Wait joins the threads before it looks at a failure.
 */
#include "CWorkTeam.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

CWorkTeam::CWorkTeam(unsigned inThreads) : mThreads(inThreads == 0 ? Cores() : inThreads) {}

CWorkTeam::~CWorkTeam()
{
    // Join and not Wait: a failure still stored is dropped here, since throwing from a destructor
    // would end the program.
    Join();
}

unsigned CWorkTeam::Cores()
{
    // The affinity mask, where a container or taskset narrows the machine.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

void CWorkTeam::Work(unsigned inThread)
{
    for (;;) {
        if (mStop.load(std::memory_order_relaxed))
            return;
        const std::uint32_t index = mNext.fetch_add(1, std::memory_order_relaxed);
        if (index >= mCount)
            return;
        try {
            mTask(index, inThread);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mFailureMutex);
            if (!mFailure)
                mFailure = std::current_exception();
            mStop.store(true, std::memory_order_relaxed);
        }
    }
}

void CWorkTeam::Launch(std::uint32_t inCount, Task inTask, unsigned inFirstThread)
{
    Wait();
    mTask = std::move(inTask);
    mCount = inCount;
    mNext.store(0);
    mStop.store(false);
    mFailure = nullptr;
    // With 8 threads and 3 indices, 3 take part: Run makes threads 1 and 2 beside the caller,
    // Start makes 0, 1 and 2.
    const unsigned threads = std::min<std::uint32_t>(mThreads, inCount);
    for (unsigned t = inFirstThread; t < threads; ++t) {
        try {
            mRunning.emplace_back(&CWorkTeam::Work, this, t);
        } catch (const std::system_error&) {
            // Fewer threads than asked for: the ones made do it all.
            break;
        }
    }
    // Not one thread of its own: the round runs here.
    if (inFirstThread == 0 && mRunning.empty())
        Work(0);
}

void CWorkTeam::Join()
{
    for (std::thread& thread : mRunning)
        thread.join();
    mRunning.clear();
}

void CWorkTeam::Run(std::uint32_t inCount, Task inTask)
{
    if (inCount == 0) {
        Wait();
        return;
    }
    Launch(inCount, std::move(inTask), 1);
    Work(0);
    Wait();
}

void CWorkTeam::Start(std::uint32_t inCount, Task inTask)
{
    Launch(inCount, std::move(inTask), 0);
}

void CWorkTeam::Wait()
{
    Join();
    mTask = nullptr;
    if (mFailure) {
        std::exception_ptr failure = mFailure;
        // Cleared before the throw, so that the next Wait doesn't throw it again.
        mFailure = nullptr;
        std::rethrow_exception(failure);
    }
}
