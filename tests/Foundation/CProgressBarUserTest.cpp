// Progress reporting: CProgressBarUser, the application-wide display and the
// scripted display standing in for the progress dialog.

#include "CProgressBarUser.h"
#include "CScriptedProgressDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StatusCodes.h"

namespace {

// A display that counts its own destruction.
class TrackedDisplay : public CScriptedProgressDisplay {
public:
    // The flag belongs to the test and must outlive the display, since the destructor writes
    // through this pointer.
    explicit TrackedDisplay(bool* outDestroyed) : mDestroyed(outDestroyed) {}

protected:
    // Being protected, the destructor rules out local objects and a plain delete from a test; a
    // display is made with new and goes with its last reference.
    ~TrackedDisplay() override { *mDestroyed = true; }

private:
    bool* mDestroyed;
};

// A long operation as the program writes them: it processes blocks and asks
// the display after each one whether to go on.
class BlockOperation : public CProgressBarUser {
public:
    explicit BlockOperation(std::int32_t inBlocks) : mBlocks(inBlocks) {}

    // Carries one status through all steps: the first that is not 0 skips the rest and becomes the
    // result. A cancel from the display and an error therefore stop the loop in the same way.
    OSStatus Run()
    {
        OSStatus status = ProgressInitialize(mBlocks, CProgressBarImp::kDefaultInterval, "Processing",
                                             "Blocks to process:", 1, 1);
        if (status == 0)
            status = ProgressStart(0);
        for (std::int32_t block = 0; status == 0 && block < mBlocks; ++block) {
            // Counted before the update, so the block after which the stop is noticed is included
            // in the blocks done.
            ++mBlocksDone;
            status = ProgressUpdate(block + 1);
        }
        // Runs after a cancel or a failed start too, so the display is taken down on every path,
        // and the status from before is what the caller gets.
        ProgressEnd();
        return status;
    }

    std::int32_t GetBlocksDone() const { return mBlocksDone; }

private:
    std::int32_t mBlocks;
    std::int32_t mBlocksDone = 0;
};

// Installs a scripted application-wide display for one test and removes it.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDisplay = new CScriptedProgressDisplay;
        // The application-wide slot takes over the reference from new, so the test does not
        // release it. mDisplay is a plain pointer and is good until TearDown.
        CProgressBarUser::AssignProgressBarImp(mDisplay);
    }
    void TearDown() override { CProgressBarUser::ReleaseProgressBarImp(); }

    CScriptedProgressDisplay* mDisplay = nullptr;
};

} // namespace

TEST(CProgressBarUser, WithoutAnyDisplayEverythingAnswersZero)
{
    // The display is a global, so this holds only if the tests that ran before have released
    // theirs.
    ASSERT_EQ(gProgressBarImp, nullptr);
    BlockOperation operation(5);
    EXPECT_EQ(operation.ProgressInitialize(5, 20, "T", "L", 1, 1), 0);
    EXPECT_EQ(operation.ProgressUpdate(std::int32_t{3}), 0);
    // A float is a fraction of the total, while an integer is a count; the argument type picks the
    // overload.
    EXPECT_EQ(operation.ProgressUpdate(0.5f), 0);
    EXPECT_EQ(operation.Run(), 0);
    EXPECT_EQ(operation.GetBlocksDone(), 5);
}

TEST_F(ProgressTest, CancelReachesTheOperationBetweenBlocks)
{
    mDisplay->PressStopAfterUpdates(3);
    BlockOperation operation(10);
    EXPECT_EQ(operation.Run(), kStatusUserCanceled);
    EXPECT_EQ(operation.GetBlocksDone(), 4) << "three blocks answered 0, the fourth update saw the stop";
    // There is no update 5, and the end entry is present although the operation was cancelled.
    EXPECT_EQ(mDisplay->GetLog(),
              (std::vector<std::string>{"init 10 \"Processing\" \"Blocks to process:\" cancel=1", "start 0",
                                        "update 1", "update 2", "update 3", "update 4", "end"}));
    EXPECT_FALSE(mDisplay->IsVisible());
}

TEST_F(ProgressTest, StopIsIgnoredWhenCancellingIsNotAllowed)
{
    CProgressBarUser user;
    // The fifth argument, 0 here, is what forbids cancelling; the other tests pass 1.
    ASSERT_EQ(user.ProgressInitialize(4, 20, "T", "L", 0, 1), 0);
    mDisplay->PressStop();
    for (std::int32_t i = 1; i <= 4; ++i)
        EXPECT_EQ(user.ProgressUpdate(i), 0);
    // The stop is still recorded by the display; it is just not answered to the operation.
    EXPECT_TRUE(mDisplay->IsCancelRequested());
}

TEST_F(ProgressTest, StartClearsAStopPressedBefore)
{
    CProgressBarUser user;
    ASSERT_EQ(user.ProgressInitialize(4, 20, "T", "L", 1, 1), 0);
    mDisplay->PressStop();
    EXPECT_EQ(user.ProgressUpdate(std::int32_t{1}), kStatusUserCanceled);
    // Starting again forgets the earlier stop, so the same update that was cancelled above now
    // answers 0.
    ASSERT_EQ(user.ProgressStart(1), 0);
    EXPECT_TRUE(mDisplay->IsVisible());
    EXPECT_EQ(user.ProgressUpdate(std::int32_t{1}), 0);
}

TEST_F(ProgressTest, UpdatesShowTheRemainingCountAndTheBar)
{
    CProgressBarUser user;
    ASSERT_EQ(user.ProgressInitialize(100, 20, "T", "L", 1, 1), 0);
    struct Case {
        std::int32_t count;
        std::int64_t remaining;
        std::int32_t bar;
    };
    // A count of 30 leaves 100 - 30 = 70. A count past the total, 120, shows the full 100 as
    // remaining instead of -20, and the bar stays at its end.
    for (const Case& c : {Case{30, 70, 30}, Case{100, 0, 100}, Case{120, 100, 100}}) {
        ASSERT_EQ(user.ProgressUpdate(c.count), 0);
        EXPECT_EQ(mDisplay->GetRemaining(), c.remaining) << c.count;
        EXPECT_EQ(mDisplay->GetBarValue(), c.bar) << c.count;
    }

    ASSERT_EQ(user.ProgressInitialize(7, 20, "T", "L", 1, 1), 0);
    ASSERT_EQ(user.ProgressUpdate(0.5f), 0);
    EXPECT_EQ(mDisplay->GetLastCount(), 3) << "7 × 0.5 truncated";

    // A total of -1 stands for an unknown amount, so no count is shown.
    ASSERT_EQ(user.ProgressInitialize(-1, 20, "T", "L", 1, 1), 0);
    EXPECT_FALSE(mDisplay->IsCountShown());
}

TEST_F(ProgressTest, UnsignedCountsArriveAsSignedOnes)
{
    CProgressBarUser user;
    // The bits are kept and read as signed: 3000000000 - 4294967296 = -1294967296.
    ASSERT_EQ(user.ProgressUpdate(std::uint32_t{3000000000u}), 0);
    EXPECT_EQ(mDisplay->GetLastCount(), static_cast<std::int32_t>(3000000000u));
    EXPECT_LT(mDisplay->GetLastCount(), 0);
    // Called on the display itself this time, to show that its own unsigned overload converts in
    // the same way.
    ASSERT_EQ(mDisplay->ProgressUpdate(std::uint32_t{4294967295u}), 0);
    EXPECT_EQ(mDisplay->GetLastCount(), -1);
}

TEST_F(ProgressTest, DisplayStatusesArriveNarrowedToSixteenBits)
{
    CProgressBarUser user;
    struct Case {
        OSStatus display;
        OSStatus answered;
    };
    // Only the low 16 bits survive, read as signed: 0x12348000 keeps 0x8000, which is -32768,
    // while -128 and 5 fit and pass unchanged. A large error code can thus arrive as a positive
    // number, so callers should test for non-zero, not for negative.
    for (const Case& c : {Case{-128, -128}, Case{kErrNilPointer, 27728}, Case{0x12348000, -32768}, Case{5, 5}}) {
        mDisplay->FailNextUpdate(c.display);
        EXPECT_EQ(user.ProgressUpdate(std::int32_t{1}), c.answered) << c.display;
    }
}

TEST_F(ProgressTest, KeysWithoutTranslationStandForThemselves)
{
    CProgressBarUser user;
    // A key without an entry is shown as it is, so a missing translation still gives a readable
    // title.
    ASSERT_EQ(user.ProgressInitialize(3, 20, "No such key in any table", "Remaining packets:", 1, 1), 0);
    EXPECT_EQ(mDisplay->GetTitle(), "No such key in any table");
    ASSERT_EQ(user.ProgressSetText("Saving “Take 1”", "Blocks to process:"), 0);
    EXPECT_EQ(mDisplay->GetTitle(), "Saving “Take 1”") << "texts are used as they are";
    EXPECT_EQ(mDisplay->GetText(), "Blocks to process:");
}

TEST_F(ProgressTest, AnOwnDisplayTakesPrecedenceAndGoesWithItsUser)
{
    bool ownDestroyed = false;
    auto* own = new TrackedDisplay(&ownDestroyed);
    {
        CProgressBarUser user;
        // The user adds its own reference here, unlike AssignProgressBarImp, which takes over the
        // caller's. That is why the test has to release its reference on the next line.
        user.SetOwnProgressBarImp(own);
        own->Release(nullptr); // the user now holds the only reference
        ASSERT_EQ(user.ProgressUpdate(std::int32_t{2}), 0);
        EXPECT_EQ(own->GetUpdateCount(), 1u);
        // The application-wide display is installed too, but it sees nothing of this update.
        EXPECT_EQ(mDisplay->GetUpdateCount(), 0u);
        EXPECT_FALSE(ownDestroyed);
    }
    EXPECT_TRUE(ownDestroyed);
}

TEST(CProgressBarUser, AssigningAnotherDisplayReleasesTheFirst)
{
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    auto* first = new TrackedDisplay(&firstDestroyed);
    auto* second = new TrackedDisplay(&secondDestroyed);

    CProgressBarUser::AssignProgressBarImp(first);
    // Assigning the installed display again must not release it, or the global would point to a
    // destroyed object.
    CProgressBarUser::AssignProgressBarImp(first); // again: kept, not released
    EXPECT_FALSE(firstDestroyed);
    EXPECT_EQ(gProgressBarImp, first);

    // The slot held the sole reference to the first display, so replacing it destroys that display
    // at once.
    CProgressBarUser::AssignProgressBarImp(second);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_EQ(gProgressBarImp, second);

    CProgressBarUser::ReleaseProgressBarImp();
    EXPECT_TRUE(secondDestroyed);
    EXPECT_EQ(gProgressBarImp, nullptr);
    CProgressBarUser::ReleaseProgressBarImp(); // nothing installed: nothing happens
}

// The application's display is made by its maker when an operation first
// reaches for it, once; a display assigned or a release meanwhile drops it.
TEST(CProgressBarUser, AMadeOnFirstUseDisplayComesOnceAndOnlyWhenAsked)
{
    int made = 0;
    CScriptedProgressDisplay* display = nullptr;
    // The lambda refers to locals of this test, so it must not stay installed after the test ends;
    // the release calls below make sure of that.
    const auto maker = [&] {
        ++made;
        return display = new CScriptedProgressDisplay;
    };
    CProgressBarUser::AssignProgressBarImpMaker(maker);
    EXPECT_EQ(made, 0) << "nothing is made before an operation needs it";
    BlockOperation first(3);
    EXPECT_EQ(first.Run(), 0);
    ASSERT_EQ(made, 1);
    EXPECT_EQ(gProgressBarImp, display);
    BlockOperation second(2);
    EXPECT_EQ(second.Run(), 0);
    EXPECT_EQ(made, 1) << "made once, then kept";
    // Drops the display, to which display still points, so that pointer must not be used from here
    // on.
    CProgressBarUser::ReleaseProgressBarImp();

    // The two rounds cover the two ways to drop a maker that has not run yet: assigning a display
    // and releasing.
    for (const bool assignInstead : {true, false}) {
        SCOPED_TRACE(assignInstead);
        made = 0;
        CProgressBarUser::AssignProgressBarImpMaker(maker);
        auto* assigned = new CScriptedProgressDisplay;
        if (assignInstead)
            CProgressBarUser::AssignProgressBarImp(assigned);
        else {
            // This display was not handed over in this round, so the test gives up the reference
            // itself.
            assigned->Release(nullptr);
            CProgressBarUser::ReleaseProgressBarImp();
        }
        BlockOperation operation(2);
        // The run succeeds in both rounds: with the assigned display in the first, and with none
        // at all in the second.
        EXPECT_EQ(operation.Run(), 0);
        EXPECT_EQ(made, 0);
        EXPECT_EQ(gProgressBarImp, assignInstead ? assigned : nullptr);
        // Gives back the assigned display of the first round; in the second there is nothing left
        // to release.
        CProgressBarUser::ReleaseProgressBarImp();
    }
}
