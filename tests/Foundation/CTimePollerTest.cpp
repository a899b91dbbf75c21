/*
 * Counts the periodic ticks that receivers get from the application's timer. The fixture installs
 * a run loop as main timer host and then initializes a headless application, which creates the
 * poller and its timer. RunFor advances a manual clock; the timer fires and the poller calls
 * DoTimePoll on its registered receivers, so exact counts can be expected without waiting. Poller
 * and timer host are shared by the whole process, so a test has to leave both cleared for the next
 * one. The real-clock test checks bounds instead of exact counts.
 */
#include "CHeadlessApplication.h"
#include "CManualLoopClock.h"
#include "CRunLoop.h"
#include "CTimePoller.h"
#include "CTimePollerDoTaskDeactivator.h"
#include "StatusCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Counts its ticks and the deepest nesting of DoTimePoll; runs an action on
// each tick when given one.
class TickCounter : public CTimePollReceiver {
public:
    void DoTimePoll(EventRecord* inEvent) override
    {
        ++mTicks;
        mLastEvent = *inEvent;
        // A call that arrives while an earlier one is still running raises the depth to 2, and
        // mMaxDepth keeps that after both have returned.
        ++mDepth;
        mMaxDepth = std::max(mMaxDepth, mDepth);
        // Runs a copy, so an action that replaces or clears mOnTick does not destroy the function
        // being executed.
        const std::function<void()> action = mOnTick;
        if (action)
            action();
        --mDepth;
    }

    int mTicks = 0;
    int mDepth = 0;
    int mMaxDepth = 0;
    EventRecord mLastEvent;
    std::function<void()> mOnTick;
};

// A headless application with its timer on a run loop driven by a manual clock.
class TimePollerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host must be set before InitApplication, which puts the poller's timer on it.
        // Without a host no timer runs and ticks come only on request.
        CTimerHost::SetMainTimerHost(&mLoop);
        ASSERT_EQ(mApplication.InitApplication(), kStatusNoErr);
        ASSERT_NE(CTimePoller::GetTimePoller(), nullptr);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the poller goes while its loop is still the host, then the host
        // pointer is cleared before the loop is destroyed.
        mApplication.Uninitialize();
        CTimerHost::SetMainTimerHost(nullptr);
    }

    CTimePoller& Poller() { return *CTimePoller::GetTimePoller(); }

    // The clock is declared before the loop because members are initialized in this order and the
    // loop is built from it.
    std::shared_ptr<CManualLoopClock> mClock = std::make_shared<CManualLoopClock>();
    CRunLoop mLoop{mClock};
    CHeadlessApplication mApplication;
};

} // namespace

TEST_F(TimePollerTest, TicksEveryReceiverThirtyTimesASecond)
{
    TickCounter first;
    TickCounter second;
    EXPECT_EQ(CTimePoller::AddReceiverToTimePoller(&first), kStatusNoErr);
    EXPECT_EQ(CXApplication::ProcessCommandByApp(kCmdRegisterTimePollReceiver, &second), kStatusNoErr);
    // By command a null receiver is answered with no error, while the direct call with null gives
    // kStatusMissingObject.
    EXPECT_EQ(CXApplication::ProcessCommandByApp(kCmdRegisterTimePollReceiver, nullptr), kStatusNoErr);

    mLoop.RunFor(1s);
    // At once, then every 1/30 s up to and including the 30th interval.
    EXPECT_EQ(first.mTicks, 31);
    EXPECT_EQ(second.mTicks, 31);
    EXPECT_EQ(first.mLastEvent.what, kNullEvent);
    EXPECT_EQ(first.mLastEvent.message, 12000u);
    EXPECT_EQ(first.mLastEvent.modifiers, 0);

    EXPECT_EQ(CTimePoller::RemoveReceiverToTimePoller(&first), kStatusNoErr);
    // The tick at the start belongs to the first run only, so this second adds 30 and the count
    // goes from 31 to 61.
    mLoop.RunFor(1s);
    EXPECT_EQ(first.mTicks, 31);
    EXPECT_EQ(second.mTicks, 61);
}

TEST_F(TimePollerTest, NoTicksWhileTheCounterIsOff)
{
    TickCounter receiver;
    CTimePoller::AddReceiverToTimePoller(&receiver);

    Poller().TurnDoTaskOnOff(0); // InitApplication turned it on once
    EXPECT_FALSE(Poller().IsDoTaskON());
    // If the count could fall to -1, the two switches on and one off below would end at 0 and the
    // poller would still be off. Ending at 1 shows that it stopped at 0.
    Poller().TurnDoTaskOnOff(0); // at 0: stays 0
    mLoop.RunFor(500ms);
    EXPECT_EQ(receiver.mTicks, 0);

    Poller().TurnDoTaskOnOff(1);
    Poller().TurnDoTaskOnOff(1);
    Poller().TurnDoTaskOnOff(0);
    EXPECT_TRUE(Poller().IsDoTaskON());
    mLoop.RunFor(100ms);
    EXPECT_GT(receiver.mTicks, 0);
}

TEST_F(TimePollerTest, DeactivatorsSwitchTicksOffForTheirScopeAndNest)
{
    {
        CTimePollerDoTaskDeactivator outer;
        EXPECT_FALSE(Poller().IsDoTaskON());
        {
            CTimePollerDoTaskDeactivator inner; // made while off: restores nothing
            EXPECT_FALSE(Poller().IsDoTaskON());
        }
        EXPECT_FALSE(Poller().IsDoTaskON());
    }
    EXPECT_TRUE(Poller().IsDoTaskON());

    TickCounter receiver;
    CTimePoller::AddReceiverToTimePoller(&receiver);
    {
        CTimePollerDoTaskDeactivator deactivator;
        mLoop.RunFor(200ms);
    }
    EXPECT_EQ(receiver.mTicks, 0);
}

TEST_F(TimePollerTest, NeverTicksReentrantly)
{
    TickCounter modal;
    TickCounter other;
    CTimePoller::AddReceiverToTimePoller(&modal);
    CTimePoller::AddReceiverToTimePoller(&other);
    // A receiver that serves the timer itself and runs a modal loop on the
    // same event loop while it is being told.
    modal.mOnTick = [&] {
        // Both ways into a nested tick are tried: a direct request, which is answered without
        // telling anyone, and a loop that lets about three intervals pass.
        EXPECT_EQ(CTimePoller::DevoteTimeToTimePollers(), kStatusNoErr);
        mLoop.RunFor(100ms);
    };
    mLoop.RunFor(1s);
    EXPECT_GT(modal.mTicks, 0);
    EXPECT_EQ(modal.mMaxDepth, 1);
    EXPECT_EQ(other.mMaxDepth, 1);
    // Equal counts show that the refused nested ticks neither skipped the second receiver nor told
    // it twice.
    EXPECT_EQ(other.mTicks, modal.mTicks);
}

TEST_F(TimePollerTest, ReceiverLeavingDuringATickDoesNotStopTheOthers)
{
    TickCounter leaving;
    TickCounter after;
    CTimePoller::AddReceiverToTimePoller(&leaving);
    CTimePoller::AddReceiverToTimePoller(&after);
    // The receiver leaves while the poller is going through its list, so the walk must survive a
    // removal at its current place.
    leaving.mOnTick = [&] { CTimePoller::RemoveReceiverToTimePoller(&leaving); };
    mLoop.RunFor(100ms);
    EXPECT_EQ(leaving.mTicks, 1);
    // 100 ms hold the tick at once and three intervals of 1/30 s, which makes 4.
    EXPECT_EQ(after.mTicks, 4);
}

TEST_F(TimePollerTest, DestroyedReceiverLeavesTheTimer)
{
    TickCounter survivor;
    CTimePoller::AddReceiverToTimePoller(&survivor);
    {
        TickCounter shortLived;
        CTimePoller::AddReceiverToTimePoller(&shortLived);
        mLoop.RunFor(50ms);
    }
    // The short-lived receiver is gone here without an explicit removal; if the poller still
    // listed it, this run would call a destroyed object.
    mLoop.RunFor(50ms);
    EXPECT_EQ(survivor.mTicks, 4);
}

TEST_F(TimePollerTest, DisposingRemovesTheTimerFromTheLoop)
{
    EXPECT_EQ(mLoop.GetTimerCount(), 1u);
    // The old instance must take its timer off the loop, or the count below would be 2.
    EXPECT_EQ(CTimePoller::CreateTimePollerStaticInstance(), kStatusNoErr); // replaces the instance
    EXPECT_EQ(mLoop.GetTimerCount(), 1u);
    CTimePoller::DisposeTimePollerStaticInstance();
    EXPECT_EQ(mLoop.GetTimerCount(), 0u);
    EXPECT_EQ(CTimePoller::GetTimePoller(), nullptr);
}

TEST(CTimePollerWithoutInstance, RegistrationAnswersMissingObject)
{
    ASSERT_EQ(CTimePoller::GetTimePoller(), nullptr);
    TickCounter receiver;
    EXPECT_EQ(CTimePoller::AddReceiverToTimePoller(&receiver), kStatusMissingObject);
    EXPECT_EQ(CTimePoller::RemoveReceiverToTimePoller(&receiver), kStatusMissingObject);
    EXPECT_EQ(kStatusMissingObject, -10245);
    // A refused registration leaves no link behind in the receiver.
    EXPECT_EQ(receiver.GetControllers().GetCount(), 0u);

    CHeadlessApplication application;
    EXPECT_EQ(CXApplication::ProcessCommandByApp(kCmdTimePollerTick, nullptr), kStatusNoErr); // taken, nobody told
    EXPECT_EQ(CXApplication::ProcessCommandByApp(1, nullptr), kStatusCommandNotTaken);

    // There is no counter to switch here, so constructor and destructor both have to manage
    // without an instance.
    CTimePollerDoTaskDeactivator harmless;
}

TEST(CTimePollerWithoutInstance, NullReceiverIsRefused)
{
    CHeadlessApplication application;
    ASSERT_EQ(application.InitApplication(), kStatusNoErr); // no main loop: ticks only when posted
    EXPECT_EQ(CTimePoller::AddReceiverToTimePoller(nullptr), kStatusMissingObject);
    TickCounter receiver;
    CTimePoller::AddReceiverToTimePoller(&receiver);
    EXPECT_EQ(CTimePoller::DevoteTimeToTimePollers(), kStatusNoErr);
    EXPECT_EQ(receiver.mTicks, 1);
    application.Uninitialize();
    EXPECT_EQ(CTimePoller::GetTimePoller(), nullptr);
}

// On the real monotonic clock: ticks arrive, and the timer's grid allows no
// more than one per 1/30 s however the machine is loaded.
TEST(CTimePollerRealClock, TicksArriveOnTheRealLoop)
{
    CRunLoop loop;
    CTimerHost::SetMainTimerHost(&loop);
    CHeadlessApplication application;
    ASSERT_EQ(application.InitApplication(), kStatusNoErr);
    TickCounter receiver;
    CTimePoller::AddReceiverToTimePoller(&receiver);

    const auto start = std::chrono::steady_clock::now();
    // The 60 s are only an upper limit for a loaded machine; the loop returns as soon as the third
    // tick is in.
    EXPECT_TRUE(loop.RunUntil([&] { return receiver.mTicks >= 3; }, 60s));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // One for the tick at once, one per full interval, and one spare because the timer was started
    // shortly before the time was taken. After 70 ms the limit is 1 + 2 + 1 = 4.
    EXPECT_LE(receiver.mTicks, 1 + elapsed / kTimePollerInterval + 1);

    application.Uninitialize();
    CTimerHost::SetMainTimerHost(nullptr);
}
