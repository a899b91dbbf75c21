/*
 * Checks the mutex, the guard built for waiting and notifying, and the host clock that the guard's
 * deadlines are measured against. Ownership comes first: who may lock, try and unlock, and what a
 * second lock by the owner answers. The waits follow, which need the guard held, give it up while
 * waiting and hold it again on return. Tests with several threads use a flag or counter set under
 * the guard to know that a waiter is really waiting before they notify it.
 */
#include "CXAGuard.h"
#include "CXAHostTimeBase.h"
#include "CXAMutex.h"
#include "LException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>

namespace {

// Runs inWork on another thread and waits for it.
void OnOtherThread(const std::function<void()>& inWork)
{
    // The join makes it possible for the work to use the caller's locals by reference.
    std::thread other(inWork);
    other.join();
}

// Answers 0 when nothing was thrown. Exceptions of other types pass through and fail the test.
ExceptionCode ThrownCode(const std::function<void()>& inWork)
{
    try {
        inWork();
    } catch (const LException& inException) {
        return inException.GetErrorCode();
    }
    return 0;
}

} // namespace

TEST(CXAMutex, SecondLockByTheOwnerIsANoOp)
{
    CXAMutex mutex("test");
    EXPECT_TRUE(mutex.IsFree());
    EXPECT_TRUE(mutex.Lock());
    // False means the lock was held already, not that it failed. Locks are not counted: the single
    // Unlock below frees the mutex after two calls.
    EXPECT_FALSE(mutex.Lock());
    EXPECT_TRUE(mutex.IsOwnedByCurrentThread());
    mutex.Unlock();
    EXPECT_TRUE(mutex.IsFree());
    EXPECT_FALSE(mutex.IsOwnedByCurrentThread());
}

TEST(CXAMutex, TryTellsWhetherItTookTheMutex)
{
    CXAMutex mutex("test");
    bool tookIt = false;
    EXPECT_TRUE(mutex.Try(tookIt));
    EXPECT_TRUE(tookIt);
    EXPECT_TRUE(mutex.Try(tookIt)); // owned already
    EXPECT_FALSE(tookIt);

    OnOtherThread([&] {
        // Starts as true, so the false checked below must have been written by Try.
        bool otherTookIt = true;
        EXPECT_FALSE(mutex.Try(otherTookIt));
        EXPECT_FALSE(otherTookIt);
        EXPECT_FALSE(mutex.IsOwnedByCurrentThread());
        mutex.Unlock(); // not the owner: ignored
    });
    EXPECT_TRUE(mutex.IsOwnedByCurrentThread());
    EXPECT_FALSE(mutex.IsFree());
    mutex.Unlock();
    EXPECT_TRUE(mutex.IsFree());
}

TEST(CXAMutex, LockWaitsForTheOwner)
{
    CXAMutex mutex("test");
    int shared = 0;
    ASSERT_TRUE(mutex.Lock());
    std::thread other([&] {
        EXPECT_TRUE(mutex.Lock());
        shared += 1;
        mutex.Unlock();
    });
    // With the lock respected, 41 is stored first and the other thread adds 1, giving 42. Had it
    // run early, this line would overwrite its 1 and leave 41.
    shared = 41; // other cannot run its part before the unlock
    mutex.Unlock();
    other.join();
    EXPECT_EQ(shared, 42);
}

TEST(CXAGuard, WaitsRequireTheGuardHeld)
{
    CXAGuard guard("test");
    EXPECT_EQ(ThrownCode([&] { guard.Wait(); }), kErrAssertion);
    EXPECT_EQ(ThrownCode([&] { guard.WaitFor(1); }), kErrAssertion);
    EXPECT_EQ(ThrownCode([&] { guard.WaitUntil(0); }), kErrAssertion);
    EXPECT_TRUE(guard.IsFree());
}

TEST(CXAGuard, TimedWaitsRunOutWhenNobodyNotifies)
{
    CXAGuard guard("test");
    ASSERT_TRUE(guard.Lock());
    // True means the time ran out. The guard is held again even then, so the caller still has to
    // unlock it.
    EXPECT_TRUE(guard.WaitFor(1'000'000)); // 1 ms
    EXPECT_TRUE(guard.IsOwnedByCurrentThread());
    EXPECT_TRUE(guard.WaitUntil(CXAHostTimeBase::GetCurrentTimeInNanos() + 1'000'000));
    EXPECT_TRUE(guard.IsOwnedByCurrentThread());
    guard.Unlock();
}

TEST(CXAGuard, DeadlineAlreadyPastAnswersTimedOutAtOnce)
{
    CXAGuard guard("test");
    ASSERT_TRUE(guard.Lock());
    const std::uint64_t now = CXAHostTimeBase::GetCurrentTimeInNanos();
    // The moment "now" itself counts as past, like zero and a deadline 1 ms ago.
    for (std::uint64_t deadline : {std::uint64_t{0}, now - 1'000'000, now}) {
        SCOPED_TRACE(deadline);
        EXPECT_TRUE(guard.WaitUntil(deadline));
        EXPECT_TRUE(guard.IsOwnedByCurrentThread());
    }
    guard.Unlock();
}

// Waits of every length, above a second too, end with a notification.
TEST(CXAGuard, NotifiedWaitersWakeAndHoldTheGuardAgain)
{
    // Just under a second, several seconds, and the largest value, which would overflow if it were
    // added to the current time.
    for (std::uint64_t timeout : {std::uint64_t{999'999'999}, std::uint64_t{2'500'000'000},
                                  std::numeric_limits<std::uint64_t>::max()}) {
        SCOPED_TRACE(timeout);
        CXAGuard guard("test");
        bool ready = false;
        // Starts as true, so only a wait that was notified can make it false.
        bool timedOut = true;
        std::atomic<bool> waiting{false};
        std::thread waiter([&] {
            guard.Lock();
            // Set with the guard held, so the lock taken below can succeed only once the waiter is
            // inside its wait.
            waiting = true;
            while (!ready)
                timedOut = guard.WaitFor(timeout);
            EXPECT_TRUE(guard.IsOwnedByCurrentThread());
            guard.Unlock();
        });
        while (!waiting.load())
            std::this_thread::yield();
        guard.Lock(); // the waiter has given the guard up in its wait
        ready = true;
        guard.Notify();
        guard.Unlock();
        waiter.join();
        EXPECT_FALSE(timedOut);
    }
}

TEST(CXAGuard, NotifyAllWakesEveryWaiter)
{
    CXAGuard guard("test");
    bool ready = false;
    std::atomic<int> waiting{0};
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            guard.Lock();
            // Counted under the guard: when the count is 3 and the guard can be locked, the three
            // threads are waiting. NotifyAll must then reach each of them, or a join below would
            // hang.
            ++waiting;
            while (!ready)
                guard.Wait();
            ++woken;
            guard.Unlock();
        });
    }
    while (waiting.load() < 3)
        std::this_thread::yield();
    guard.Lock();
    ready = true;
    guard.NotifyAll();
    guard.Unlock();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 3);
}

TEST(CXAHostTimeBase, TicksAreNanoseconds)
{
    CXAHostTimeBase::Initialize();
    EXPECT_EQ(CXAHostTimeBase::ConvertToNanos(5), 5u);
    // Too large for a double to hold exactly, so a conversion that went through floating point
    // would change the low digits.
    const std::uint64_t large = (std::uint64_t{1} << 63) + 12345;
    EXPECT_EQ(CXAHostTimeBase::ConvertToNanos(large), large);
    EXPECT_DOUBLE_EQ(CXAHostTimeBase::GetFrequency(), 1e9);

    const std::uint64_t first = CXAHostTimeBase::GetCurrentTimeInNanos();
    const std::uint64_t second = CXAHostTimeBase::GetCurrentTime();
    EXPECT_LE(first, second);
}
