/*
 * Checks a run loop that fires timers and can be nested, stopped or run until a condition holds.
 * Most tests drive it by a manual clock, so the firing times they expect are exact and no real
 * time has to pass. Timers are added first and fire only while the loop runs; the run then answers
 * whether it reached its end or was stopped. Other tests tie a timer task to a loop and destroy
 * either one first. The last uses the loop's default clock and a second thread.
 */
#include "CManualLoopClock.h"
#include "CRunLoop.h"
#include "LTimerTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class ManualRunLoopTest : public ::testing::Test {
protected:
    // Must stay declared before mLoop, whose initializer uses it: members are built in order of
    // declaration.
    std::shared_ptr<CManualLoopClock> mClock = std::make_shared<CManualLoopClock>();
    CRunLoop mLoop{mClock};

    // Milliseconds since the clock's origin.
    std::int64_t NowMs() const { return std::chrono::duration_cast<std::chrono::milliseconds>(mClock->Now()).count(); }
};

// A task that records the clock time of every firing.
class RecordingTask : public LTimerTask {
public:
    explicit RecordingTask(const CLoopClock& inClock) : mClock(inClock) {}
    void DoTask() override { mFirings.push_back(mClock.Now()); }
    // A reference, so the clock has to outlive the task.
    const CLoopClock& mClock;
    std::vector<LoopTime> mFirings;
};

} // namespace

TEST_F(ManualRunLoopTest, PeriodicTimerFiresOnItsGrid)
{
    std::vector<std::int64_t> firings;
    mLoop.AddTimer(10ms, 30ms, [&] { firings.push_back(NowMs()); });
    // The end of the run is included: 10 + 3 * 30 = 100 still fires.
    EXPECT_TRUE(mLoop.RunFor(100ms));
    EXPECT_EQ(firings, (std::vector<std::int64_t>{10, 40, 70, 100}));
    EXPECT_EQ(NowMs(), 100);
}

TEST_F(ManualRunLoopTest, BusyLoopSkipsMissedFiringsInsteadOfBursting)
{
    std::vector<std::int64_t> firings;
    mLoop.AddTimer(0ms, 10ms, [&] {
        firings.push_back(NowMs());
        if (firings.size() == 1)
            mClock->Advance(35ms); // the first firing holds the loop up
    });
    // The late firing at 35 does not shift the grid: the next is at 40, not 45.
    mLoop.RunFor(60ms);
    // The firings due at 10, 20 and 30 ms collapse into one late firing.
    EXPECT_EQ(firings, (std::vector<std::int64_t>{0, 35, 40, 50, 60}));
}

TEST_F(ManualRunLoopTest, OneShotAndRemovedTimersStopFiring)
{
    int once = 0;
    int selfRemoving = 0;
    CTimerHost::TimerID selfID = 0;
    mLoop.AddTimer(5ms, 0ms, [&] { ++once; });
    // The callback reads selfID by reference. That works even with no delay, because timers fire
    // in RunFor, after the assignment.
    selfID = mLoop.AddTimer(0ms, 10ms, [&] {
        if (++selfRemoving == 3)
            mLoop.RemoveTimer(selfID);
    });
    mLoop.RemoveTimer(9999); // unknown: ignored
    mLoop.RunFor(100ms);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(selfRemoving, 3);
    EXPECT_EQ(mLoop.GetTimerCount(), 0u);
}

TEST_F(ManualRunLoopTest, StopEndsOnlyTheInnermostRun)
{
    int outerFirings = 0;
    bool innerStopped = false;
    mLoop.AddTimer(10ms, 10ms, [&] {
        if (++outerFirings == 2) {
            // A modal loop inside a callback: the timer keeps firing in it.
            mLoop.AddTimer(15ms, 0ms, [&] { mLoop.Stop(); });
            innerStopped = !mLoop.RunFor(1s);
        }
    });
    // The second firing, at 20, starts the inner run, which the 15 ms timer stops at 35. The
    // firing at 30 happens inside it, and the outer run goes on from 40 to 100, making ten.
    EXPECT_TRUE(mLoop.RunFor(100ms));
    EXPECT_TRUE(innerStopped);
    EXPECT_EQ(NowMs(), 100);
    EXPECT_EQ(outerFirings, 10);

    mLoop.Stop(); // not running: no effect on the next run
    EXPECT_TRUE(mLoop.RunFor(10ms));
}

TEST_F(ManualRunLoopTest, RunUntilAnswersWhetherTheConditionWasMet)
{
    int firings = 0;
    mLoop.AddTimer(0ms, 10ms, [&] { ++firings; });
    // Firings at 0, 10 and 20 meet the condition, so the run ends at 20; the next one gives up 50
    // ms later, at 70.
    EXPECT_TRUE(mLoop.RunUntil([&] { return firings == 3; }, 1s));
    EXPECT_EQ(NowMs(), 20);
    EXPECT_FALSE(mLoop.RunUntil([] { return false; }, 50ms));
    EXPECT_EQ(NowMs(), 70);
}

TEST_F(ManualRunLoopTest, TimerTaskFiresUntilRemovedOrDestroyed)
{
    auto task = std::make_unique<RecordingTask>(*mClock);
    EXPECT_FALSE(task->Install(0ms, 10ms, nullptr));
    EXPECT_TRUE(task->Install(0ms, 10ms, &mLoop));
    mLoop.RunFor(25ms);
    EXPECT_EQ(task->mFirings.size(), 3u);
    task->Remove();
    mLoop.RunFor(25ms);
    EXPECT_EQ(task->mFirings.size(), 3u);

    task->Install(0ms, 10ms, &mLoop);
    // Destroying the task must take its timer off the loop, or the run below would call into a
    // dead object.
    task.reset();
    EXPECT_EQ(mLoop.GetTimerCount(), 0u);
    mLoop.RunFor(25ms);
}

TEST(CRunLoopLifetime, TaskOutlivingItsLoopIsSafe)
{
    CManualLoopClock clock;
    auto loop = std::make_unique<CRunLoop>();
    CTimerHost::SetMainTimerHost(loop.get());
    RecordingTask task(clock);
    EXPECT_TRUE(task.Install(0ms, 10ms)); // on the main loop
    // The loop goes first here, so Remove has to cope with a host that no longer exists.
    loop.reset();
    EXPECT_EQ(CTimerHost::GetMainTimerHost(), nullptr);
    task.Remove();
    EXPECT_FALSE(task.IsInstalled());
}

TEST(CRunLoopRealClock, TicksFireAndStopComesFromAnotherThread)
{
    CRunLoop loop;
    std::atomic<int> firings{0};
    loop.AddTimer(0ms, 10ms, [&] { ++firings; });
    EXPECT_TRUE(loop.RunUntil([&] { return firings.load() >= 3; }, 60s));

    std::thread stopper([&] {
        // Stop has no effect on a loop that is not running, so the thread waits for the run to
        // begin; otherwise RunFor would last its full 60 seconds.
        while (!loop.IsRunning())
            std::this_thread::yield();
        loop.Stop();
    });
    EXPECT_FALSE(loop.RunFor(60s));
    stopper.join();
}
