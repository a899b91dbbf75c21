// The real-time guard: a writer that publishes a change and waits never goes
// on while a reader that could hold the old state is inside, whatever the
// number of reader threads, and readers that enter later do not hold it up; the
// lock count turns TryEnter away; a writer inside its own reader does not wait
// for itself.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "CRealTimeGuard.h"

namespace {

struct Published {
    std::uint64_t generation = 0;
    std::uint64_t check = 0; // generation * 3 + 1 while valid; poisoned when retired
};

// Readers enter, take the published object, note it in their slot, check it
// while inside and clear the slot before leaving. The writer publishes a new
// object, waits, then checks that no slot still names the old one before it
// poisons and frees it: a reader that entered before the change must have
// left by then. Six readers entering back to back never hold the writer up
// for good: the wait does not wait for readers that enter after it began.
TEST(CRealTimeGuard, NoReaderThatEnteredBeforeAChangeIsInsideWhenTheWaitReturns)
{
    constexpr int kReaders = 6;
    constexpr int kChanges = 3000;
    CRealTimeGuard guard;
    std::atomic<Published*> current{new Published{0, 1}};
    std::atomic<Published*> slots[kReaders] = {};
    std::atomic<bool> running{true};
    std::atomic<long> corrupt{0};
    std::atomic<long> reads{0};

    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            while (running.load()) {
                StRealTimeReader inside(guard);
                Published* seen = current.load();
                slots[r].store(seen);
                for (int spin = 0; spin < 50; ++spin)
                    if (seen->check != seen->generation * 3 + 1)
                        corrupt.fetch_add(1);
                slots[r].store(nullptr);
                reads.fetch_add(1);
            }
        });
    }

    // Every reader is running before the first change (on a machine with
    // few cores the writer could otherwise finish before any reader ran).
    while (reads.load() < kReaders * 4)
        std::this_thread::yield();

    long stillInside = 0;
    for (int change = 1; change <= kChanges; ++change) {
        Published* old = current.exchange(new Published{static_cast<std::uint64_t>(change),
                                                        static_cast<std::uint64_t>(change) * 3 + 1});
        guard.WaitForReadersToLeave();
        for (auto& slot : slots)
            stillInside += slot.load() == old ? 1 : 0;
        old->check = 0;
        delete old;
    }
    running.store(false);
    for (std::thread& reader : readers)
        reader.join();
    delete current.load();

    EXPECT_EQ(stillInside, 0);
    EXPECT_EQ(corrupt.load(), 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(guard.GetReadersInside(), 0);
}

TEST(CRealTimeGuard, LockCountTurnsTryEnterAwayAndNests)
{
    CRealTimeGuard guard;
    EXPECT_TRUE(guard.TryEnter());
    guard.Leave();
    guard.Lock();
    guard.Lock();
    EXPECT_EQ(guard.GetLocksCount(), 2);
    EXPECT_FALSE(guard.TryEnter());
    EXPECT_EQ(guard.GetReadersInside(), 0);
    guard.Unlock();
    EXPECT_TRUE(guard.IsLocked());
    guard.Unlock();
    guard.Unlock(); // stays at 0
    EXPECT_EQ(guard.GetLocksCount(), 0);
    {
        StRealTimeTryReader reader(guard);
        EXPECT_TRUE(reader.Entered());
        EXPECT_EQ(guard.GetReadersInside(), 1);
    }
    EXPECT_EQ(guard.GetReadersInside(), 0);
}

// A writer inside its own readers (nested, and of two guards) does not wait
// for itself, and still waits for another thread's reader.
TEST(CRealTimeGuard, OwnReadersAreNotWaitedFor)
{
    CRealTimeGuard first;
    CRealTimeGuard second;
    StRealTimeReader outer(first);
    StRealTimeReader other(second);
    StRealTimeReader inner(first);
    first.WaitForReadersToLeave();
    second.WaitForReadersToLeave();
    first.LockAndWaitForReaders();
    EXPECT_TRUE(first.IsLocked());
    first.Unlock();

    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};
    std::thread reader([&] {
        {
            StRealTimeReader inside(first);
            entered.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            left.store(true);
        }
    });
    while (!entered.load())
        std::this_thread::yield();
    first.WaitForReadersToLeave();
    EXPECT_TRUE(left.load());
    reader.join();
}

} // namespace
