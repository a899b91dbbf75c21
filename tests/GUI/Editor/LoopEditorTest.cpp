// The loop editor: two one-frame-a-pixel halves that show the loop junction
// (the frames before the loop end on the left, the loop start onward on the
// right), nudges that move one loop point each as one undo step per press,
// the layout of the halves and the window's project record.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QTest>

#include "CAudioMarker.h"
#include "CFile.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManager.h"
#include "CXAudioSampleLoopGUI.h"
#include "CXColorCaption.h"
#include "CXPressButton.h"
#include "CXTimeRulerView.h"
#include "CXView.h"
#include "CXWaveLoopView.h"
#include "CXWaveLoopWnd.h"
#include "EditorTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace edtest;
using Loop = CXAudioSampleLoopGUI;

// Tests open a sample with OpenRamp or Bind first, because SetLoop and MakeWindow both work on
// mSample. SetLoop may come before or after MakeWindow, as the halves follow later changes of the
// loop.
class LoopEditorTest : public EditingTest {
protected:
    // The order matters: the undo manager lets go of its clients and the window is destroyed while
    // the sample still exists, and only then is the sample released. mSample is still null if
    // opening failed early.
    ~LoopEditorTest() override
    {
        mUndo.RemoveAllUndoRedoClients();
        mWindow.reset();
        if (mSample != nullptr)
            mSample->Release(nullptr);
    }

    // A mono ramp (every sample above zero) of inFrames frames; with its
    // overview when the halves are to be drawn.
    void OpenRamp(std::uint32_t inFrames, bool inOverview = false)
    {
        std::vector<float> ramp(inFrames);
        // Runs from 0.1 to just under 0.9, so the ramp has no sign change and no silent stretch
        // that could pass for an empty column.
        for (std::uint32_t i = 0; i < inFrames; ++i)
            ramp[i] = 0.1f + 0.8f * static_cast<float>(i) / static_cast<float>(inFrames);
        const std::string path = Path("ramp.aif");
        WriteFile(path, ramp, 1);
        Bind(path, inOverview);
    }

    // Makes the sample an undo client, so that its edits can be counted and undone through mUndo.
    // A failing ASSERT leaves only this helper, not the calling test, which then carries on with
    // whatever was set up so far.
    void Bind(const std::string& inPath, bool inOverview = false)
    {
        if (inOverview) {
            mSample = new CAudioSample();
            const FSRef ref{inPath};
            ASSERT_EQ(mSample->Initialize(ref, 1, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
        } else {
            mSample = Open(inPath);
        }
        ASSERT_NE(mSample, nullptr);
        ASSERT_EQ(mUndo.AddUndoRedoClient(mSample), 0);
    }

    // Both points go through the sample's own commands, as an edit would. Tests that count undo
    // steps therefore take their starting count after this call.
    void SetLoop(std::uint32_t inStart, std::uint32_t inEnd)
    {
        ASSERT_EQ(mSample->DoCommand(kCmdSetLoopEndMarker, &inEnd), 0);
        ASSERT_EQ(mSample->DoCommand(kCmdSetLoopStartMarker, &inStart), 0);
    }

    // The window with halves of inHalf pixels.
    void MakeWindow(int inHalf = 300)
    {
        mWindow = std::make_unique<CXWaveLoopWnd>(nullptr);
        ASSERT_EQ(mWindow->Initialize(mSample), 0);
        mView = mWindow->GetLoopView();
        ASSERT_NE(mView, nullptr);
        // Shown, so that the halves take their new sizes at once.
        mWindow->show();
        // The width is shared by two halves, but the right one loses kRightMargin of its part:
        // with inHalf 300 the left half is 300 px wide and the right one 300 less the margin.
        mView->resize(2 * inHalf, mView->height());
        mEnd = mView->GetLoopEndView();
        mStart = mView->GetLoopStartView();
        ASSERT_NE(mEnd, nullptr);
        ASSERT_NE(mStart, nullptr);
    }

    std::uint32_t LoopStart() const { return mSample->GetLoopStartMarker()->GetPosition(); }
    std::uint32_t LoopEnd() const { return mSample->GetLoopEndMarker()->GetPosition(); }
    std::string LastUndoName() const
    {
        // Actions are numbered from 1, so the count itself is the number of the latest one. With
        // nothing to name, the result is an empty string.
        const CUndoRedoAction* action = mUndo.GetAction(mUndo.GetActionCount());
        if (action == nullptr)
            return {};
        const unsigned char* text = action->GetUndoString();
        // The text is a Pascal string: its first byte holds the length and the characters follow
        // without relying on a closing zero. "Change Loop Point(s)" has 20 characters, so text[0]
        // is 20.
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }

    CUndoRedoManager mUndo;
    CAudioSample* mSample = nullptr;
    // Owned here; mView, mEnd and mStart below are borrowed from this window and must not be used
    // once it is reset.
    std::unique_ptr<CXWaveLoopWnd> mWindow;
    CXWaveLoopView* mView = nullptr;
    // Mind the sides: mEnd is the left half, which shows the frames up to the loop end, and mStart
    // is the right half, which begins at the loop start.
    Loop* mEnd = nullptr;
    Loop* mStart = nullptr;
};

TEST_F(LoopEditorTest, TheHalvesMeetAtTheLoopJunction)
{
    OpenRamp(20000);
    SetLoop(1000, 5000);
    MakeWindow(300);
    ASSERT_EQ(mEnd->width(), 300);
    ASSERT_EQ(mStart->width(), 300 - CXWaveLoopView::kRightMargin);
    EXPECT_EQ(mEnd->GetAudioFramesPerPix(), 1);
    EXPECT_EQ(mStart->GetAudioFramesPerPix(), 1);
    EXPECT_EQ(mEnd->GetImageWidth(), 20000) << "the image is as wide as the file";
    EXPECT_EQ(mStart->GetOriginX(), 1000) << "the right half's first column is the loop start";
    // The loop end is exclusive. With 300 columns the left half starts at 5000 - 300 = 4700, and
    // its last column is 4700 + 299 = 4999.
    EXPECT_EQ(mEnd->GetOriginX() + mEnd->width() - 1, 4999) << "the left half's last column is before the loop end";
    // The argument counts from the half's own left edge, so 0 gives the origin, 4700.
    EXPECT_EQ(mEnd->FrameToImageX(0), 4700.0);

    // Both halves follow every change of the loop, also undo.
    mStart->ListenToMessageFromController(Loop::kMsgStartLater10, nullptr);
    // Start and End in these message names mean the beginning and the end of a button press, not
    // the loop points. Which point moves depends on the half that gets the message: here the right
    // half, so the loop start.
    mStart->ListenToMessageFromController(Loop::kMsgEndLater10, nullptr);
    EXPECT_EQ(mStart->GetOriginX(), 1010);
    EXPECT_EQ(mEnd->GetOriginX(), 4700) << "the other half stays";
    // One undo takes back the whole press, since the pair of messages above forms a single step.
    ASSERT_EQ(mUndo.DoCommand(kUndoRedoCmdUndo, nullptr), 0);
    EXPECT_EQ(mStart->GetOriginX(), 1000);

    // A wider window keeps each loop point at its edge.
    mView->resize(2 * 400, mView->height());
    EXPECT_EQ(mStart->GetOriginX(), 1000);
    // With 400 columns the left half's origin has to drop to 4600 for the loop end to stay at its
    // right edge.
    EXPECT_EQ(mEnd->GetOriginX() + mEnd->width(), 5000);

    // Closing only hides; shown again, nothing moved.
    mWindow->show();
    mWindow->Close();
    EXPECT_FALSE(mWindow->isVisible());
    mWindow->show();
    EXPECT_EQ(mStart->GetOriginX(), 1000);
}

// A short loop near either end of the file (a single cycle at its tail, a
// whole short file) still meets at the junction: the halves scroll past the
// file's ends, which show empty.
TEST_F(LoopEditorTest, ALoopNearEitherEndOfTheFileStillMeetsAtTheJunction)
{
    struct Case {
        const char* name;
        std::uint32_t start;
        std::uint32_t end;
    };
    // For the tail case the right half starts at 19900 and runs beyond frame 20000. For the loop
    // ending at 100 the left half's origin is 100 - 300 = -200, so origins must be able to go
    // negative.
    const Case cases[] = {
        {"a loop at the file's tail", 19900, 19950},
        {"a loop ending near the file's start", 10, 100},
        {"the whole file", 0, 20000},
    };
    // The overview is needed because this test grabs the drawn image further down.
    OpenRamp(20000, true);
    MakeWindow(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLoop(c.start, c.end);
        EXPECT_EQ(mStart->GetOriginX(), c.start) << "the right half's first column is the loop start";
        EXPECT_EQ(mEnd->GetOriginX() + mEnd->width(), c.end) << "the left half's last column is before the loop end";
    }

    // The part of the left half before the file's start holds nothing: no
    // waveform, no axis; the columns of the file show the ramp.
    SetLoop(10, 100);
    const QImage image = mEnd->grab().toImage();
    // A column counts as empty when all its pixels match its top one; a waveform or an axis line
    // crossing it would break that.
    const auto uniform = [&image](int inX) {
        for (int y = 1; y < image.height(); ++y)
            if (image.pixel(inX, y) != image.pixel(inX, 0))
                return false;
        return true;
    };
    EXPECT_TRUE(uniform(0));
    // With the origin at -200, column x shows frame x - 200. In a 300 px image this is column 190,
    // ten before the file begins, while column 250 shows frame 50 and column 299 frame 99.
    EXPECT_TRUE(uniform(image.width() - 110));
    EXPECT_FALSE(uniform(image.width() - 50)) << "frame 50";
    EXPECT_FALSE(uniform(image.width() - 1)) << "the loop's last frame";

    // Its time ruler starts at the file's start, on the ticks' grid.
    const CXTimeRulerView* ruler = mEnd->GetTimeRuler();
    ASSERT_NE(ruler, nullptr);
    const auto ticks = ruler->TicksBetween(0, mEnd->width());
    ASSERT_FALSE(ticks.empty());
    // The loop ends at frame 100 at the right edge, so frame 0 sits 100 columns to its left, at x
    // 200 in a 300 px half. Ticks are counted from there and not from the half's edge.
    const int fileStart = mEnd->width() - 100;
    for (const auto& tick : ticks) {
        EXPECT_GE(tick.x, fileStart) << "a time before the file";
        EXPECT_EQ((tick.x - fileStart) % CXTimeRulerView::kTickSpacing, 0) << "a tick off the grid at x " << tick.x;
    }
}

// The left half's last column is the loop's last frame; the frame after the
// loop is never played there, so no line runs to it.
TEST_F(LoopEditorTest, TheLeftHalfDrawsNothingOfTheFrameAfterTheLoop)
{
    std::vector<float> steps(2000, 0.5f);
    // The step down falls exactly on the loop end: frame 999 is at 0.5, frame 1000 at -0.5. A line
    // joining the two would put ink below the axis in the last column.
    std::fill(steps.begin() + 1000, steps.end(), -0.5f);
    const std::string path = Path("steps.aif");
    WriteFile(path, steps, 1);
    Bind(path, true);
    SetLoop(100, 1000);
    MakeWindow(300);
    ASSERT_EQ(mEnd->GetOriginX() + mEnd->width(), 1000);
    const QImage image = mEnd->grab().toImage();
    const auto inkBelowAxis = [&image](int inX) {
        int inked = 0;
        // Starts two rows below the middle to leave out the axis itself, and takes the column's
        // bottom pixel as the background colour.
        for (int y = image.height() / 2 + 2; y < image.height(); ++y)
            inked += image.pixel(inX, y) != image.pixel(inX, image.height() - 1) ? 1 : 0;
        return inked;
    };
    EXPECT_EQ(inkBelowAxis(image.width() - 1), 0) << "a line to the frame after the loop";
    EXPECT_EQ(inkBelowAxis(image.width() - 2), 0);
}

TEST_F(LoopEditorTest, HalvesAreLaidOutSideBySideWithAFreeStripAtTheRight)
{
    OpenRamp(20000);
    MakeWindow();
    struct Case {
        int width;
        int left;
        int right;
    };
    // The left half gets half the width rounded down, the right half the rest less 17: 401 gives
    // 200 and 401 - 200 - 17 = 184. At 20 the rest would be 10 - 17, which must come out as 0 and
    // not as a negative width.
    for (const Case c : {Case{400, 200, 183}, Case{401, 200, 184}, Case{20, 10, 0}}) {
        SCOPED_TRACE(c.width);
        ASSERT_EQ(mView->AdjustLRContainers(QRect(0, 0, c.width, 200)), 0);
        QWidget* left = CXView::FindHIViewByID(mView, {CXWaveLoopView::kKind, CXWaveLoopView::kLeftID});
        QWidget* right = CXView::FindHIViewByID(mView, {CXWaveLoopView::kKind, CXWaveLoopView::kRightID});
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(left->width(), c.left);
        EXPECT_EQ(right->x(), c.left);
        EXPECT_EQ(right->width(), c.right);
    }
}

// The caption at the window's foot shows its text whole: the descenders of
// "Loop start" stay inside the caption's box.
TEST_F(LoopEditorTest, TheLoopStartCaptionIsNotClipped)
{
    OpenRamp(20000);
    MakeWindow();
    CXColorCaption* caption = nullptr;
    // Captions are told apart by their text, as the window may hold other widgets of the same
    // class.
    for (QWidget* each : mWindow->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<CXColorCaption*>(each); found != nullptr && found->GetDescriptor() == "Loop start")
            caption = found;
    ASSERT_NE(caption, nullptr);
    const QImage image = caption->grab().toImage();
    ASSERT_GT(image.height(), 2);
    // The top right corner serves as the background colour; each pixel that differs from it counts
    // as ink, the soft edges of the letters included.
    const QRgb back = image.pixel(image.width() - 1, 0);
    int inked = 0;
    int atBottom = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != back) {
                ++inked;
                atBottom += y == image.height() - 1 ? 1 : 0;
            }
    EXPECT_GT(inked, 0) << "the caption shows its text";
    EXPECT_EQ(atBottom, 0) << "the text runs into the bottom edge";
}

TEST_F(LoopEditorTest, NudgesMoveTheirOwnLoopPointAsOneUndoStepPerPress)
{
    OpenRamp(20000);
    SetLoop(1000, 5000);
    MakeWindow();
    struct Case {
        const char* name;
        Loop* view;
        std::vector<std::int32_t> messages;
        std::uint32_t start;
        std::uint32_t end;
    };
    // Taken after the loop is set and the window made, so that only the nudges below are counted.
    const std::uint32_t steps = mUndo.GetActionCount();
    // The cases build on each other and must keep their order. The end goes 5000 - 3 = 4997, then
    // 4997 + 10 = 5007; the start goes 1000 - 10 + 1 = 991. The message gives the distance, the
    // half that receives it gives the loop point.
    const Case cases[] = {
        {"end: -1, twice more, release", mEnd, {1102, 1100, 1100, 1104}, 1000, 4997},
        {"end: +10 and release", mEnd, {1109, 1111}, 1000, 5007},
        {"start: -10, +1 on the other button's codes", mStart, {1108, 1110, 1103, 1105}, 991, 5007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::int32_t message : c.messages)
            EXPECT_EQ(c.view->ListenToMessageFromController(message, nullptr), 0);
        EXPECT_EQ(LoopStart(), c.start);
        EXPECT_EQ(LoopEnd(), c.end);
    }
    // The first two cases are one press each, the repeats of 1100 included, and the third is two
    // presses: 1 + 1 + 2 = 4.
    EXPECT_EQ(mUndo.GetActionCount(), steps + 4) << "one step per press";
    EXPECT_EQ(LastUndoName(), "Change Loop Point(s)");

    // Below the start of the file the point stops at 0; a press that moved
    // nothing leaves no step.
    const std::uint32_t before = mUndo.GetActionCount();
    std::uint32_t zero = 0;
    ASSERT_EQ(mSample->DoCommand(kCmdSetLoopStartMarker, &zero), 0);
    // Counted after the command that puts the start at 0, since that command may leave a step of
    // its own.
    const std::uint32_t atZero = mUndo.GetActionCount();
    mStart->ListenToMessageFromController(1108, nullptr);
    mStart->ListenToMessageFromController(1110, nullptr);
    EXPECT_EQ(LoopStart(), 0u);
    EXPECT_EQ(mUndo.GetActionCount(), atZero);
    EXPECT_GE(atZero, before);

    // A half that was not given a sample must answer with a status instead of reaching for loop
    // points.
    Loop unbound;
    EXPECT_EQ(unbound.MoveLoopBy(1), Loop::kStatusNoModel);
    EXPECT_EQ(unbound.SelectLoopMarker(), Loop::kStatusNoModel);
}

TEST_F(LoopEditorTest, ZeroCrossingNudgesFindTheSignChange)
{
    std::vector<float> square(20000, 0.5f);
    // The only sign change lies between frames 2999 and 3000. The end searches back to it from
    // 5000 and the start forward from 1000; the tolerance of one frame accepts either side of the
    // change.
    std::fill(square.begin() + 3000, square.end(), -0.5f);
    const std::string path = Path("square.aif");
    WriteFile(path, square, 1);
    Bind(path);
    SetLoop(1000, 5000);
    MakeWindow();
    mEnd->ListenToMessageFromController(Loop::kMsgStartPrevZero, nullptr);
    mEnd->ListenToMessageFromController(Loop::kMsgEndPrevZero, nullptr);
    EXPECT_NEAR(LoopEnd(), 3000.0, 1.0);
    mStart->ListenToMessageFromController(Loop::kMsgStartNextZero, nullptr);
    mStart->ListenToMessageFromController(Loop::kMsgEndNextZero, nullptr);
    EXPECT_NEAR(LoopStart(), 3000.0, 1.0);
}

TEST_F(LoopEditorTest, HoldingPlusOneRepeatsAndGivesOneStep)
{
    OpenRamp(20000);
    SetLoop(1000, 5000);
    MakeWindow();
    mWindow->show();
    // 1111 is the button's control ID here, not the release message of the same number in the
    // nudge test.
    auto* plus = dynamic_cast<CXPressButton*>(
        CXView::GetXViewRef(CXView::FindHIViewByID(mWindow.get(), {CXPressButton::kKind, 1111})));
    ASSERT_NE(plus, nullptr);
    const std::uint32_t steps = mUndo.GetActionCount();
    QTest::mousePress(plus, Qt::LeftButton, Qt::NoModifier, plus->rect().center());
    // The wait keeps the event loop running, so the held button can repeat. 1003 takes three moves
    // of one frame, more than the press alone would give; the long limit is only reached if the
    // repeat fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LoopStart() >= 1003; }, 30000)) << "the press repeats";
    QTest::mouseRelease(plus, Qt::LeftButton, Qt::NoModifier, plus->rect().center());
    // No exact position is expected, because further repeats may arrive before the release is
    // handled.
    EXPECT_GT(LoopStart(), 1002u);
    EXPECT_EQ(LoopEnd(), 5000u) << "the right half moves only the loop start";
    // However many repeats ran, the hold must count as one press.
    EXPECT_EQ(mUndo.GetActionCount(), steps + 1);
    EXPECT_EQ(LastUndoName(), "Change Loop Point(s)");
}

TEST_F(LoopEditorTest, ANudgeDeepIntoALongFileMovesByExactlyOneFrame)
{
    const std::string path = Path("long.wav");
    edgui::WriteSparseWave(path, 21000000);
    Bind(path);
    // Beyond 16777216 a 32-bit float can't hold every whole number: 20000001 would turn into
    // 20000000. The odd start and the expected end of 20499999 thus show up any step that passes
    // through a float.
    SetLoop(20000001, 20500000);
    MakeWindow();
    mStart->ListenToMessageFromController(1103, nullptr);
    mStart->ListenToMessageFromController(1105, nullptr);
    EXPECT_EQ(LoopStart(), 20000002u);
    mEnd->ListenToMessageFromController(1102, nullptr);
    mEnd->ListenToMessageFromController(1104, nullptr);
    EXPECT_EQ(LoopEnd(), 20499999u);
}

TEST_F(LoopEditorTest, TheProjectRecordRestoresThePlacement)
{
    OpenRamp(20000);
    MakeWindow();
    // Written by hand: 'WvlW', 1.1, top 120, left 80, bottom 520, right 880, visible.
    const auto record = [](std::uint32_t inVersionBits) {
        std::string bytes = "WvlW";
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>(inVersionBits >> shift));
        for (std::int16_t value : {120, 80, 520, 880}) {
            bytes.push_back(static_cast<char>(value >> 8));
            bytes.push_back(static_cast<char>(value));
        }
        // The explicit length is needed because the text begins with zero bytes and would
        // otherwise end up empty.
        bytes += std::string("\0\0\0\1", 4);
        return bytes;
    };
    const auto readBack = [&](const std::string& inBytes, std::uint32_t* outLength) {
        const std::string path = Path("loop.record");
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before it is opened for reading.
        std::ofstream(path, std::ios::binary) << inBytes;
        CFile file(FSRef{path});
        EXPECT_EQ(file.OpenDataFork(3), 0);
        const OSStatus status = mWindow->ReadProjectData(&file, outLength);
        file.CloseDataFork();
        return status;
    };
    std::uint32_t length = 0;
    ASSERT_EQ(readBack(record(0x3F8CCCCD), &length), 0);
    EXPECT_EQ(length, 20u);
    EXPECT_TRUE(mWindow->isVisible());
    // The bounds are edges, not sizes: 880 - 80 = 800 wide and 520 - 120 = 400 high, measured with
    // the window's frame.
    EXPECT_EQ(mWindow->frameGeometry().width(), 800);
    EXPECT_EQ(mWindow->frameGeometry().height(), 400);
    // Kept so that the refused records can be shown to leave the window where it was.
    const QRect placed = mWindow->frameGeometry();

    // Version 1.0 and a foreign code are refused and move nothing.
    EXPECT_EQ(readBack(record(0x3F800000), nullptr), 5925);
    std::string foreign = record(0x3F8CCCCD);
    // Spoils only the first letter of the code; the version stays valid, so the different status
    // comes from the code alone.
    foreign[0] = 'X';
    EXPECT_EQ(readBack(foreign, nullptr), 5923);
    EXPECT_EQ(mWindow->frameGeometry(), placed);
    EXPECT_TRUE(mWindow->isVisible());

    // What the window writes reads back.
    const std::string path = Path("written.record");
    {
        CFile file(FSRef{path});
        // Creates the file empty, so that there is something to open before the window writes to
        // it.
        std::ofstream(path, std::ios::binary).flush();
        ASSERT_EQ(file.OpenDataFork(3), 0);
        std::uint32_t written = 0;
        ASSERT_EQ(mWindow->WriteProjectData(&file, &written), 0);
        // The same length as the record built by hand: 4 + 4 + 8 + 4.
        EXPECT_EQ(written, 20u);
        file.CloseDataFork();
    }
    EXPECT_EQ(mWindow->WriteProjectData(nullptr, nullptr), kStatusBadArgument);
}

} // namespace
