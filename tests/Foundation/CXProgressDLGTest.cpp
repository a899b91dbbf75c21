// The progress dialog's behaviour over a scripted window and a driven clock:
// when it draws, what the count and bar show, how a press of the stop button
// reaches the operation, and when the window shows and hides.

#include "CXProgressDLG.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "CProgressBarUser.h"
#include "LException.h"
#include "ScriptedProgressWindow.h"
#include "StatusCodes.h"

namespace {

// Counted in the same ticks as the fixture's mNow. An update is due only when more than this many
// ticks have passed, so 20 is too early and 21 is enough.
constexpr std::int32_t kInterval = 20;

// Holds a dialog whose clock reads mNow, so time moves only when a test changes it. The dialog
// owns the window, and mWindow is a plain pointer for looking inside it, valid only until TearDown
// releases the dialog.
class ProgressDLGTest : public ::testing::Test {
protected:
    void SetUp() override { MakeDialog(std::make_unique<ScriptedProgressWindow>()); }
    void TearDown() override { mDialog->Release(nullptr); }

    void MakeDialog(std::unique_ptr<ScriptedProgressWindow> inWindow)
    {
        // The raw pointer must be taken before the move below, which leaves inWindow empty.
        mWindow = inWindow.get();
        mDialog = new CXProgressDLG(std::move(inWindow), [this] { return mNow; });
    }
    // Time moves on far enough for the next update to be due.
    void PassInterval() { mNow += kInterval + 1; }
    // Makes an update that is sure to be due and returns its status, which is 0 to go on or the
    // cancel status to stop.
    OSStatus DueUpdate(std::int32_t inCount)
    {
        PassInterval();
        return mDialog->ProgressUpdate(inCount);
    }
    std::string CountText() const { return mWindow->GetControlText(ProgressWindow::kCountTextID); }

    std::uint32_t mNow = 1000;
    ScriptedProgressWindow* mWindow = nullptr;
    CXProgressDLG* mDialog = nullptr;
};

TEST_F(ProgressDLGTest, StopPressedBetweenDueUpdatesIsAnsweredOnlyByTheNextDueUpdate)
{
    mDialog->ProgressInitializeByText(100, kInterval, "Title", "Blocks", 1, 1);
    mDialog->ProgressStart(0);
    ASSERT_EQ(0, DueUpdate(10));

    // The press only queues an event. It reaches the dialog when a due update pumps events, which
    // is why the early update below still answers 0.
    mWindow->PressStop();
    mNow += kInterval; // exactly the interval: not due yet
    EXPECT_EQ(0, mDialog->ProgressUpdate(20));
    EXPECT_EQ(1u, mWindow->GetPendingEventCount()) << "an update that is not due pumps no event";
    EXPECT_EQ("90", CountText()) << "an update that is not due draws nothing";

    EXPECT_EQ(kStatusUserCanceled, DueUpdate(30));
    EXPECT_EQ(kStatusUserCanceled, DueUpdate(40)) << "the cancel stays until the next start";
    // Starting again clears the recorded cancel, so the same dialog can serve the next operation.
    mDialog->ProgressStart(0);
    EXPECT_EQ(0, DueUpdate(50));
}

TEST_F(ProgressDLGTest, StopIsRecordedButNeverAnsweredWhenCancellingIsNotAllowed)
{
    mDialog->ProgressInitializeByText(100, kInterval, "Title", "Blocks", 0, 1);
    mDialog->ProgressStart(0);
    EXPECT_FALSE(mWindow->IsControlActive(ProgressWindow::kCancelHintID));
    // The command counts as handled and the request is recorded even with cancelling off. Only the
    // answer of the updates is held back.
    EXPECT_TRUE(mDialog->HandleCommand(ProgressWindow::kStopCommand));
    EXPECT_TRUE(mDialog->IsCancelRequested());
    EXPECT_EQ(0, DueUpdate(10));
    EXPECT_EQ(0, DueUpdate(20));
}

TEST_F(ProgressDLGTest, OtherCommandsAreLeftToTheWindow)
{
    EXPECT_FALSE(mDialog->HandleCommand(TypeCode("ok  ")));
    EXPECT_FALSE(mDialog->IsCancelRequested());
}

TEST_F(ProgressDLGTest, CountShowsRemainingStepsAndBarTheStepsDone)
{
    // The count shows total minus done and the bar shows done, held within 0 and the total. For 30
    // of 100 they read 70 and 30.
    struct Case {
        std::int32_t total;
        std::int32_t count;
        const char* countText;
        std::int32_t bar;
    } const cases[] = {
        {100, 30, "70", 30},
        {100, 100, "0", 100},
        {100, 120, "100", 100}, // beyond the total: the total, not 0
        {100, -5, "100", 0},    // an unsigned count beyond the signed range
        {0, 0, "0", 0},
    };
    for (const Case& test : cases) {
        mDialog->ProgressInitializeByText(test.total, kInterval, "T", "L", 0, 1);
        EXPECT_EQ(0, DueUpdate(test.count));
        EXPECT_EQ(test.countText, CountText()) << test.total << " / " << test.count;
        EXPECT_EQ(test.bar, mWindow->GetBarValue()) << test.total << " / " << test.count;
        EXPECT_EQ(test.total, mWindow->GetBarMaximum());
    }
}

TEST_F(ProgressDLGTest, FractionIsTruncatedTowardZero)
{
    mDialog->ProgressInitializeByText(7, kInterval, "T", "L", 0, 1);
    PassInterval();
    // The float argument selects the overload that takes a fraction. Half of 7 is 3.5, cut to 3
    // for the bar, which leaves 7 - 3 = 4 for the count.
    EXPECT_EQ(0, mDialog->ProgressUpdate(0.5f));
    EXPECT_EQ(3, mWindow->GetBarValue());
    EXPECT_EQ("4", CountText());
}

TEST_F(ProgressDLGTest, InitializeSetsTextsAndResetsTheCounters)
{
    mDialog->ProgressInitializeByText(50, kInterval, "Old", "Old label", 0, 1);
    // Draws a nonzero state first; without it the bar would already stand at 0 and the reset below
    // would prove nothing.
    DueUpdate(20);
    mDialog->ProgressInitializeByText(8, kInterval, "Normalize", "Samples to process:", 1, 1);
    EXPECT_EQ("Normalize", mWindow->GetControlText(ProgressWindow::kTitleTextID));
    EXPECT_EQ("Samples to process:", mWindow->GetControlText(ProgressWindow::kLabelTextID));
    EXPECT_EQ("8", CountText());
    EXPECT_EQ(0, mWindow->GetBarValue());
    EXPECT_TRUE(mWindow->IsControlActive(ProgressWindow::kCancelHintID));
    EXPECT_EQ(1, mDialog->GetCancelAllowed());
}

TEST_F(ProgressDLGTest, NegativeTotalHidesTheCount)
{
    // Only a negative total hides the count. A total of 0 brings it back, as a real amount with
    // nothing left to do.
    mDialog->ProgressSetNTotData(-1);
    EXPECT_FALSE(mWindow->IsControlVisible(ProgressWindow::kCountTextID));
    mDialog->ProgressSetNTotData(0);
    EXPECT_TRUE(mWindow->IsControlVisible(ProgressWindow::kCountTextID));
}

TEST_F(ProgressDLGTest, StartWithoutShowLetsTheFirstDueUpdateShowTheDialog)
{
    mDialog->ProgressInitializeByText(10, kInterval, "T", "L", 0, 1);
    mDialog->ProgressStart(0);
    EXPECT_FALSE(mWindow->IsVisible());
    // Exactly 20 ticks after the start, one short of a due update, so the dialog stays hidden.
    mNow += kInterval;
    mDialog->ProgressUpdate(1);
    EXPECT_FALSE(mWindow->IsVisible()) << "an operation shorter than the interval shows nothing";

    PassInterval();
    mDialog->ProgressUpdate(2);
    EXPECT_TRUE(mWindow->IsVisible());
    EXPECT_TRUE(mWindow->IsActive());
    EXPECT_TRUE(mWindow->IsAppModal());
    // The window active before the dialog is remembered when the dialog shows, so that ProgressEnd
    // can reactivate it.
    EXPECT_TRUE(mWindow->HasRememberedWindow());
}

TEST_F(ProgressDLGTest, StartWithShowShowsAtOnceAndEndHidesAndReactivatesThePreviousWindow)
{
    mDialog->ProgressStart(1);
    EXPECT_TRUE(mWindow->IsVisible());
    EXPECT_TRUE(mWindow->IsActive());
    EXPECT_TRUE(mWindow->IsAppModal());

    mDialog->ProgressEnd();
    EXPECT_FALSE(mWindow->IsVisible());
    EXPECT_FALSE(mWindow->IsActive());
    EXPECT_FALSE(mWindow->IsAppModal());
    EXPECT_EQ(1u, mWindow->GetReactivateCount());

    mDialog->ProgressEnd();
    EXPECT_EQ(1u, mWindow->GetReactivateCount()) << "ending a hidden dialog does nothing";
}

TEST(ProgressDLGWindowTest, WindowWithoutItsControlsStillAnswersZero)
{
    // The empty set gives the window none of the controls the dialog looks up.
    auto window = std::make_unique<ScriptedProgressWindow>(std::set<std::int32_t>{});
    ScriptedProgressWindow* view = window.get();
    std::uint32_t now = 0;
    auto* dialog = new CXProgressDLG(std::move(window), [&now] { return now; });

    // Creation reports the missing controls, but the progress calls below must still answer 0: a
    // nonzero status would make an operation stop because of its display.
    EXPECT_EQ(kErrNilPointer, dialog->FinishCreateSelf());
    EXPECT_EQ(0, dialog->ProgressInitializeByText(10, kInterval, "T", "L", 1, 1));
    EXPECT_EQ(0, dialog->ProgressStart(1));
    now += kInterval + 1;
    EXPECT_EQ(0, dialog->ProgressUpdate(5));
    EXPECT_EQ(0, dialog->ProgressEnd());
    EXPECT_EQ("", view->GetControlText(ProgressWindow::kCountTextID));
    dialog->Release(nullptr);
}

// A long operation as the program writes them: a block at a time, asking the
// display after each block whether to go on.
class BlockOperation : public CProgressBarUser {
public:
    // Any nonzero status ends the loop, whether it comes from setup or from an update. The block
    // is counted before the display is asked, so the block at which a cancel arrives is included
    // in mBlocksDone. ProgressEnd runs on every path, and its own result is dropped so that the
    // caller gets the status that ended the work.
    OSStatus Run(std::int32_t inBlocks, const std::function<void(std::int32_t)>& inAfterBlock)
    {
        OSStatus status = ProgressInitialize(inBlocks, kInterval, "Processing", "Blocks to process:", 1, 1);
        if (status == 0)
            status = ProgressStart(0);
        for (std::int32_t block = 1; status == 0 && block <= inBlocks; ++block) {
            ++mBlocksDone;
            inAfterBlock(block);
            status = ProgressUpdate(block);
        }
        ProgressEnd();
        return status;
    }
    std::int32_t mBlocksDone = 0;
};

TEST_F(ProgressDLGTest, LongOperationStopsBetweenBlocksWhenStopIsPressed)
{
    BlockOperation operation;
    // From here the operation's progress calls reach the fixture's dialog, so the press and the
    // clock below act on the same window.
    operation.SetOwnProgressBarImp(mDialog);

    const OSStatus status = operation.Run(100, [this](std::int32_t inBlock) {
        mNow += 7; // each block takes 7 ticks: every third update is due
        if (inBlock == 40)
            mWindow->PressStop();
    });

    EXPECT_EQ(kStatusUserCanceled, status);
    // Block 40 ends at tick 280 after the start; updates are due after 21
    // ticks, so the next due update after the press is the one of block 42.
    EXPECT_EQ(42, operation.mBlocksDone);
    // ProgressStart(0) left the window hidden and the first due update, at block 3, showed it. It
    // is hidden now because Run calls ProgressEnd after a cancel too.
    EXPECT_FALSE(mWindow->IsVisible());
    // The operation lets go of the dialog here, and the fixture releases it in TearDown.
    operation.SetOwnProgressBarImp(nullptr);
}

} // namespace
