/*
 * Checks how CController passes messages and commands to its CReceivers, and that the two sides
 * stay in step when either one leaves or is destroyed. A controller keeps two lists, numbered 0
 * for ordinary receivers and 1 for IRQ receivers, and each has its own broadcast calls. Scripted
 * receivers write what they are told into one shared journal, so comparing the journal checks who
 * was told and in which order. Their actions change the lists in the middle of a broadcast. The
 * last test runs IRQ broadcasts on a second thread against registration on the main one.
 */
#include "CController.h"
#include "CReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A receiver that logs what it was told into a shared journal and can run an
// action (join, leave, destroy others...) when it is told.
class ScriptedReceiver : public CReceiver {
public:
    // A controller given here registers the receiver in the ordinary list at once. The journal is
    // borrowed and must outlive the receiver.
    ScriptedReceiver(std::string inName, std::vector<std::string>* ioJournal, CController* inController = nullptr)
        : CReceiver(inController), mName(std::move(inName)), mJournal(ioJournal)
    {
    }

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void*) override
    {
        // Logged before the action runs, so the entry is there even when the action destroys this
        // receiver.
        mJournal->push_back(mName + ":" + std::to_string(inMessage));
        // Copies first: the action may destroy this receiver.
        const OSStatus answer = mAnswer;
        // Calling the member directly would destroy the running lambda, along with its captures,
        // when the action deletes the receiver.
        const std::function<void()> action = mOnMessage;
        if (action)
            action();
        return answer;
    }

    // Logs the command whether or not it is taken, which lets a test see that receivers after the
    // taker are told too.
    bool ListenToCommandFromController(const HICommandExtended& inCommand) override
    {
        mJournal->push_back(mName + ":cmd" + std::to_string(inCommand.commandID));
        return mTakesCommands;
    }

    std::string mName;
    std::vector<std::string>* mJournal;
    std::function<void()> mOnMessage;
    // Zero lets BroadcastMessageToReceiversWErr go on to the next receiver; another value stops
    // it.
    OSStatus mAnswer = 0;
    bool mTakesCommands = false;
};

// Receivers are locals of the test bodies, so they are destroyed before the journal and the
// controller they point to.
class ControllerTest : public ::testing::Test {
protected:
    // With inRegister false the receiver starts in neither list, for tests that use only the IRQ
    // list or add it later.
    std::unique_ptr<ScriptedReceiver> Make(const std::string& inName, bool inRegister = true)
    {
        return std::make_unique<ScriptedReceiver>(inName, &mJournal, inRegister ? &mController : nullptr);
    }

    std::vector<std::string> mJournal;
    CController mController;
};

} // namespace

TEST_F(ControllerTest, RegistersOncePerListAndBothSidesKnowIt)
{
    auto a = Make("a");
    // Make has already registered the receiver, so this call and AddListener are repeats. The
    // single journal entry and the count of 1 show that they add nothing, and the null is ignored.
    mController.AddReceiver(a.get());
    mController.AddListener(a.get());
    mController.AddReceiver(nullptr);
    EXPECT_TRUE(mController.HasReceiver(a.get(), 0));
    EXPECT_FALSE(mController.HasReceiver(a.get(), 1));
    EXPECT_EQ(a->GetControllers().GetCount(), 1u);

    mController.BroadcastMessage(5, nullptr);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"a:5"}));
    // The broadcast must give back its lock, or later IRQ broadcasts would be dropped.
    EXPECT_FALSE(mController.IsLocked());

    mController.RemoveReceiver(a.get());
    mController.RemoveReceiver(a.get()); // absent: nothing happens
    EXPECT_FALSE(mController.HasReceiver(a.get(), 0));
    EXPECT_EQ(a->GetControllers().GetCount(), 0u);
}

TEST_F(ControllerTest, NonReceivingReceiverIsSkippedButStaysRegistered)
{
    auto a = Make("a");
    auto b = Make("b");
    // b is now in both lists, so one StopReceiving call can be checked against all four kinds of
    // broadcast.
    mController.AddIRQReceiver(b.get());
    b->StopReceiving();
    HICommandExtended command;
    command.commandID = 9;

    mController.BroadcastMessage(1, nullptr);
    EXPECT_EQ(mController.BroadcastMessageToReceiversWErr(2, nullptr), 0);
    mController.BroadcastCommand(command);
    mController.BroadcastIRQMessageToReceivers(3, nullptr);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"a:1", "a:2", "a:cmd9"}));
    EXPECT_TRUE(mController.HasReceiver(b.get(), 0));

    // Receiving resumes without registering again, because the entry was kept.
    b->StartReceiving();
    mController.BroadcastIRQMessageToReceivers(4, nullptr);
    EXPECT_EQ(mJournal.back(), "b:4");
    // The tests take IRQ registrations back by hand before the receiver goes.
    // DestroyedReceiverLeavesEveryController covers one that is left behind.
    mController.RemoveIRQReceiver(b.get());
}

TEST_F(ControllerTest, ReceiversLeavingOrJoiningDuringABroadcastAreNotSkipped)
{
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    auto late = Make("late", false);
    // b leaves and brings in a new receiver while it is being told.
    b->mOnMessage = [&] {
        // Removing b moves c into its place, so a walk by plain index would step over c. The
        // newcomer joins at the end and is still told in the same broadcast.
        mController.RemoveReceiver(b.get());
        mController.AddReceiver(late.get());
    };
    mController.BroadcastMessage(1, nullptr);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"a:1", "b:1", "c:1", "late:1"}));

    mJournal.clear();
    mController.BroadcastMessage(2, nullptr);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"a:2", "c:2", "late:2"}));
}

TEST_F(ControllerTest, ReceiverRemovedBeforeItsTurnIsNotTold)
{
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    // b leaves after the broadcast has begun but before its turn. A walk over a copy taken at the
    // start would still tell it.
    a->mOnMessage = [&] { mController.RemoveReceiver(b.get()); };
    mController.BroadcastMessage(1, nullptr);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"a:1", "c:1"}));
}

TEST_F(ControllerTest, ReceiverDestroyedDuringABroadcastLeavesSafely)
{
    auto a = Make("a");
    // b and d are raw pointers because the actions below delete them; a unique_ptr would delete
    // them a second time.
    auto* b = new ScriptedReceiver("b", &mJournal, &mController);
    auto c = Make("c");
    auto* d = new ScriptedReceiver("d", &mJournal, &mController);
    b->mOnMessage = [b] { delete b; };        // deletes itself while told
    c->mOnMessage = [d] { delete d; };        // deletes one not yet told
    mController.BroadcastMessage(1, nullptr);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"a:1", "b:1", "c:1"}));
    EXPECT_FALSE(mController.HasReceiver(b, 0));
    EXPECT_FALSE(mController.HasReceiver(d, 0));
}

TEST_F(ControllerTest, WErrStopsAtTheFirstNonZeroAnswer)
{
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    // A non-zero answer ends the broadcast and is returned, so c is not told.
    b->mAnswer = 7;
    EXPECT_EQ(mController.BroadcastMessageToReceiversWErr(3, nullptr), 7);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"a:3", "b:3"}));
}

TEST_F(ControllerTest, CommandIsTakenWhenAnyReceiverTakesItAndAllAreTold)
{
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    HICommandExtended command;
    command.commandID = 4;
    EXPECT_FALSE(mController.BroadcastCommand(command));
    b->mTakesCommands = true;
    // Drops the three entries of the refused command, so that the next comparison sees only the
    // second broadcast.
    mJournal.clear();
    EXPECT_TRUE(mController.BroadcastCommandToReceivers(command));
    // c is told although b has already taken the command: unlike the message broadcast above, this
    // one does not stop early.
    EXPECT_EQ(mJournal, (std::vector<std::string>{"a:cmd4", "b:cmd4", "c:cmd4"}));
}

TEST_F(ControllerTest, StopBroadcastingMutesEveryBroadcast)
{
    auto a = Make("a");
    // Both answers are set to something other than the default, so the 0 and false below show that
    // the receiver was not asked.
    a->mAnswer = 3;
    a->mTakesCommands = true;
    mController.AddIRQReceiver(a.get());

    // Returns true only when it changes the state, hence false the second time.
    EXPECT_TRUE(mController.StopBroadcasting());
    EXPECT_FALSE(mController.StopBroadcasting());
    EXPECT_FALSE(mController.IsBroadcasting());
    mController.BroadcastMessage(1, nullptr);
    EXPECT_EQ(mController.BroadcastMessageToReceiversWErr(1, nullptr), 0);
    EXPECT_FALSE(mController.BroadcastCommand(HICommandExtended{}));
    mController.BroadcastIRQMessageToReceivers(1, nullptr);
    EXPECT_TRUE(mJournal.empty());

    mController.StartBroadcasting();
    mController.BroadcastIRQMessageToReceivers(2, nullptr);
    // Only message 2 arrives: what was sent while muted is dropped, not kept for later.
    EXPECT_EQ(mJournal, (std::vector<std::string>{"a:2"}));
    mController.RemoveIRQReceiver(a.get());
}

TEST_F(ControllerTest, IRQBroadcastIsDroppedWhileLocked)
{
    auto a = Make("a", false);
    mController.AddIRQReceiver(a.get());
    // Message 1 is sent under the lock and lost. After Unlock only message 2 is logged, so nothing
    // is queued.
    mController.Lock();
    mController.BroadcastIRQMessageToReceivers(1, nullptr);
    EXPECT_TRUE(mJournal.empty());
    mController.Unlock();
    mController.BroadcastIRQMessageToReceivers(2, nullptr);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"a:2"}));
    mController.RemoveIRQReceiver(a.get());
}

TEST_F(ControllerTest, IRQReceiverMayLeaveWhileToldWithoutSkippingTheNext)
{
    auto a = Make("a", false);
    auto b = Make("b", false);
    mController.AddIRQReceiver(a.get());
    mController.AddIRQReceiver(b.get());
    // With a at index 0 and b at index 1, removing a moves b to 0. A walk that then went on to
    // index 1 would miss b.
    a->mOnMessage = [&] { mController.RemoveIRQReceiver(a.get()); };
    mController.BroadcastIRQMessageToReceivers(1, nullptr);
    EXPECT_EQ(mJournal, (std::vector<std::string>{"a:1", "b:1"}));
    EXPECT_FALSE(mController.HasReceiver(a.get(), 1));
    mController.RemoveIRQReceiver(b.get());
}

TEST(CControllerLifetime, DestroyedControllerIsForgottenByItsReceivers)
{
    std::vector<std::string> journal;
    ScriptedReceiver receiver("r", &journal);
    {
        CController controller;
        controller.AddReceiver(&receiver);
        controller.AddIRQReceiver(&receiver);
        // One controller counts twice here, once for each list the receiver is in.
        EXPECT_EQ(receiver.GetControllers().GetCount(), 2u);
    }
    // The receiver outlives the controller, so it must hold no pointer to it when its own
    // destructor runs.
    EXPECT_EQ(receiver.GetControllers().GetCount(), 0u);
}

TEST(CControllerLifetime, DestroyedReceiverLeavesEveryController)
{
    std::vector<std::string> journal;
    CController first;
    CController second;
    {
        // Registered with two controllers and in both lists of the second, so its destructor has
        // three entries to take back.
        ScriptedReceiver receiver("r", &journal, &first);
        second.AddReceiver(&receiver);
        second.AddIRQReceiver(&receiver); // left there by mistake
        EXPECT_TRUE(first.HasReceiver(&receiver, 0));
    }
    EXPECT_EQ(journal.size(), 0u);
    // An entry left in a list would make these broadcasts call a destroyed object.
    first.BroadcastMessage(1, nullptr);
    second.BroadcastMessage(1, nullptr);
    second.BroadcastIRQMessageToReceivers(1, nullptr);
    EXPECT_EQ(journal.size(), 0u);
}

// The interrupt-time thread broadcasts while the main thread keeps joining and
// leaving the IRQ list: nobody is told after leaving, and no registration is
// lost.
TEST(CControllerThreads, IRQBroadcastAndRegistrationExcludeEachOther)
{
    // Counts the calls that arrive while the test holds the receiver to be out of the list. The
    // members are atomic because the broadcasting thread writes the counts while the main thread
    // sets the flag and reads them.
    class CountingReceiver : public CReceiver {
    public:
        OSStatus ListenToMessageFromController(std::int32_t, void*) override
        {
            if (!mRegistered.load())
                mToldWhileOut.fetch_add(1);
            mTold.fetch_add(1);
            return 0;
        }
        std::atomic<bool> mRegistered{false};
        std::atomic<int> mToldWhileOut{0};
        std::atomic<int> mTold{0};
    };

    CController controller;
    CountingReceiver steady;
    CountingReceiver flapping;
    steady.mRegistered = true;
    controller.AddIRQReceiver(&steady);

    std::atomic<bool> done{false};
    // Stands in for the interrupt-time caller and broadcasts without a pause until done is set.
    std::thread interrupts([&] {
        while (!done.load())
            controller.BroadcastIRQMessageToReceivers(1, nullptr);
    });
    for (int i = 0; i < 2000; ++i) {
        // The flag goes up before joining and comes down after leaving, so it covers the whole
        // registered time. A call counted outside it means RemoveIRQReceiver returned while the
        // receiver could still be told.
        flapping.mRegistered = true; // may be told from here on
        controller.AddIRQReceiver(&flapping);
        EXPECT_TRUE(controller.HasReceiver(&flapping, 1));
        // Gives the other thread a chance to broadcast while the receiver is registered.
        std::this_thread::yield();
        controller.RemoveIRQReceiver(&flapping);
        flapping.mRegistered = false; // never told from here on
    }
    // Let the steady receiver be told at least once with no registration going on.
    while (steady.mTold.load() == 0)
        std::this_thread::yield();
    done = true;
    // Joined before the totals are read and before the controller and receivers go out of scope.
    interrupts.join();

    EXPECT_EQ(flapping.mToldWhileOut.load(), 0);
    EXPECT_EQ(steady.mToldWhileOut.load(), 0);
    EXPECT_TRUE(controller.HasReceiver(&steady, 1));
    EXPECT_FALSE(controller.IsLocked());
    controller.RemoveIRQReceiver(&steady);
}
