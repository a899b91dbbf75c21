// Marker lines and heads over a view bound to a sample: where they stand,
// how they look, and the drag with its autoscroll, undo step and removal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QImage>
#include <QPainter>

#include "CAudioLoop.h"
#include "CAudioMarker.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManager.h"
#include "CXMarkerHeadPane.h"
#include "CXMarkerPane.h"
#include "CXScrollableView.h"
#include "CXWaveformMarkers.h"
#include "EditorTestSupport.h"
#include "KeyModifiers.h"
#include "StatusCodes.h"

namespace {

using namespace edtest;
using namespace edgui;

// Fixture that puts a ruler and a scrollable view in one window, opens a generated sample and
// builds CXWaveformMarkers over them. A test calls Build, then Listen, and from then on the
// sample's messages pass through Binding to the markers, so a command, a drag or an undo moves the
// lines the same way. Build has to come first, because Listen copies the pointer that Build
// creates.
class MarkerDragTest : public EditingTest {
protected:
    // Width of the visible part in pixels. At the default zoom it shows 500 * 100 = 50000 frames,
    // and a mouse x beyond 500 lies outside the view.
    static constexpr int kViewWidth = 500;

    // The defaults give an image of 400000 / 100 = 4000 pixels, eight view widths, which leaves
    // the drag tests room to scroll.
    void Build(double inFramesPerPixel = 100.0, std::uint32_t inFrames = 400000)
    {
        // Kept in a member because the callable given to the markers below reads it at the time of
        // each call.
        mFramesPerPixel = inFramesPerPixel;
        mWindow = std::make_unique<QWidget>();
        mWindow->resize(kViewWidth + 40, 220);
        // The ruler and the view are children of the window, so Qt deletes them with it and the
        // raw pointers own nothing.
        mRuler = new QWidget(mWindow.get());
        mRuler->setGeometry(20, 0, kViewWidth, 20);
        mView = new CXScrollableView(mWindow.get());
        mView->setGeometry(20, 20, kViewWidth, 200);
        mView->SetImageSize(static_cast<std::int64_t>(inFrames / inFramesPerPixel), 200);
        const std::string path = Path("markers.aif");
        WriteFile(path, Noise(inFrames), 1);
        mSample = Open(path);
        ASSERT_NE(mSample, nullptr);
        ASSERT_EQ(mBinding.SetManager(mSample), 0);
        mMarkers = std::make_unique<CXWaveformMarkers>(*mView, mBinding, [this] { return mFramesPerPixel; });
        mMarkers->SetTimeRuler(mRuler);
        ASSERT_EQ(mMarkers->InitMarkers(), 0);
        ASSERT_EQ(mMarkers->InitRegionPanes(), 0);
        // Registered after the setup, so the action counts in the tests cover the test's own
        // steps.
        ASSERT_EQ(mUndo.AddUndoRedoClient(mSample), 0);
        mWindow->show();
    }
    // Order matters: the undo manager lets go of the sample first, then the markers go while the
    // view and the binding they were built over still exist, then the binding leaves the sample.
    // The fixture's own reference is given up last.
    ~MarkerDragTest() override
    {
        mUndo.RemoveAllUndoRedoClients();
        mMarkers.reset();
        mBinding.SetManager(nullptr);
        // Null when the test did not call Build or the file did not open.
        if (mSample != nullptr)
            mSample->Release(nullptr);
    }

    // Binds the markers to the view's messages, as the waveform view does.
    class Binding : public RecordingView {
    public:
        // Null until Listen is called; until then messages are recorded but move no lines.
        CXWaveformMarkers* mMarkers = nullptr;
        // Records before forwarding, so mHeard has the message already when the markers react to
        // it.
        void ListenFromManager(std::int32_t inMessage, const void* inParam) override
        {
            RecordingView::ListenFromManager(inMessage, inParam);
            if (mMarkers != nullptr)
                mMarkers->ListenFromManager(inMessage, inParam);
        }
    };

    // Separate from Build so that following the model is an explicit step of the test.
    void Listen() { mBinding.mMarkers = mMarkers.get(); }

    // Switches the loop markers on and sets the end before the start, so the start is set against
    // the new end. The commands take their values through pointers, hence the addresses of locals
    // and parameters.
    void SetLoop(std::uint32_t inStart, std::uint32_t inEnd)
    {
        std::uint32_t on = 1;
        mSample->DoCommand(kCmdActivateLoopMarkers, &on);
        mSample->DoCommand(kCmdSetLoopEndMarker, &inEnd);
        mSample->DoCommand(kCmdSetLoopStartMarker, &inStart);
        mMarkers->UpdateAllMarkersPosition();
    }

    double mFramesPerPixel = 100.0;
    std::unique_ptr<QWidget> mWindow;
    QWidget* mRuler = nullptr;
    CXScrollableView* mView = nullptr;
    // Declared before mMarkers, so that even without the explicit reset it would be destroyed
    // after them.
    Binding mBinding;
    std::unique_ptr<CXWaveformMarkers> mMarkers;
    CUndoRedoManager mUndo;
    // Holds one reference from Open, which the destructor releases.
    CAudioSample* mSample = nullptr;
};

// Follows one drag in numbers: the start at frame 10000 stands at pixel 100, the autoscroll brings
// the origin to 240, and dropping at x 300 gives (300 + 240) * 100 = 54000.
TEST_F(MarkerDragTest, LoopStartDraggedPastTheEdgeScrollsThenIsOneUndoStep)
{
    Build();
    Listen();
    SetLoop(10000, 300000);
    CXMarkerPane* line = mMarkers->GetLoopStartLine();
    CXMarkerHeadPane* head = mMarkers->GetLoopStartHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(line->GetLineX(), 100);
    EXPECT_EQ(head->GetXPosition(), 96) << "a nine-pixel head stands four pixels left of its line";
    ASSERT_TRUE(mMarkers->MousePress(QPointF(101, 50), 0)) << "a line takes the mouse a pixel away";
    EXPECT_EQ(mMarkers->IsTracking(), 1);

    // 40 pixels past the right edge at 500. The move itself scrolls by that overshoot, and so does
    // every time-out after it.
    mMarkers->MouseMove(QPointF(kViewWidth + 40, 50));
    EXPECT_EQ(mView->GetOriginX(), 40);
    // The time-out handler is called directly, so the number of scroll steps is exact and needs no
    // waiting.
    for (int timeOut = 1; timeOut <= 5; ++timeOut) {
        mMarkers->TrackingTimeOut();
        EXPECT_EQ(mView->GetOriginX(), 40 + 40 * timeOut) << "time-out " << timeOut;
    }
    // 240 by now. It is read before the mouse returns, and the checks below would fail if the move
    // back inside scrolled the view again.
    const std::int64_t scrolled = mView->GetOriginX();
    mMarkers->MouseMove(QPointF(300, 50));
    mMarkers->MouseRelease(QPointF(300, 50));
    EXPECT_EQ(mMarkers->IsTracking(), 0);
    // The position follows the mouse itself: the line was gripped one pixel to its right, yet the
    // drop at 300 is not corrected to 299.
    const auto expected = static_cast<std::uint32_t>((300 + scrolled) * 100);
    EXPECT_EQ(mSample->GetLoopStartMarker()->GetPosition(), expected);
    EXPECT_EQ(line->GetLineX(), 300);
    ASSERT_EQ(mUndo.GetActionCount(), 1u);
    // Actions are counted from 1. The name is a Pascal string: its length is in byte 0 and its
    // characters start at byte 1.
    ConstStringPtr name = mUndo.GetAction(1)->GetUndoString();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Change Loop Point(s)");

    ASSERT_EQ(mUndo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
    EXPECT_EQ(mSample->GetLoopStartMarker()->GetPosition(), 10000u);
    // 100 - 240 = -140. Undo restores the position but leaves the scrolling alone, so the line
    // ends up left of the visible part.
    EXPECT_EQ(line->GetLineX(), 100 - scrolled) << "undo moves the line back";
    EXPECT_EQ(head->GetLineX(), 100 - scrolled) << "and the head with it";
}

TEST_F(MarkerDragTest, PressAndReleaseWithoutMovingLeavesNoStep)
{
    Build();
    Listen();
    SetLoop(10000, 300000);
    // SetLoop has just sent kCmdSetLoopStartMarker itself; without clearing, the last search could
    // find that one instead of one from the gesture.
    mBinding.mHeard.clear();
    ASSERT_TRUE(mMarkers->MousePress(QPointF(100, 50), 0));
    mMarkers->MouseMove(QPointF(100, 80)); // only y: no move
    mMarkers->MouseRelease(QPointF(100, 80));
    const std::vector<std::int32_t> codes = mBinding.Codes();
    // The start and end of the drag are announced even when nothing moves. What must be missing is
    // the command that sets the position, and with it the undo step.
    EXPECT_NE(std::find(codes.begin(), codes.end(), kPlayerCmdStartMarkerDrag), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), kPlayerCmdEndMarkerDragSnap), codes.end());
    EXPECT_EQ(std::find(codes.begin(), codes.end(), kCmdSetLoopStartMarker), codes.end());
    EXPECT_EQ(mUndo.GetActionCount(), 0u);
}

// Whether a generic marker is moved or removed depends on where the mouse is released.
TEST_F(MarkerDragTest, GenericMarkerDroppedOutsideTheWindowIsRemoved)
{
    Build();
    Listen();
    MarkerPositionParams add;
    add.position = 20000;
    ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &add), 0);
    ASSERT_EQ(mMarkers->GetGenericCount(), 1u);
    // 20000 / 100 = 200; the drop at 250 below gives frame 25000 in the same way.
    EXPECT_EQ(mMarkers->GetGenericLine(0)->GetLineX(), 200);

    // Inside: kept, moved.
    ASSERT_TRUE(mMarkers->MousePress(QPointF(200, 50), 0));
    mMarkers->MouseMove(QPointF(250, 50));
    mMarkers->MouseRelease(QPointF(250, 50));
    ASSERT_EQ(mSample->GetNumOfGenericMarkers(), 1u);
    EXPECT_EQ(mSample->GetGenericMarkerAtIndex(1)->GetPosition(), 25000u);

    // Below the window: removed, with its line and head.
    ASSERT_TRUE(mMarkers->MousePress(QPointF(250, 50), 0));
    // y 400 is below the 200-pixel view and the 220-pixel window, while x is unchanged, so the
    // height alone decides. No move comes before it: the release position is enough.
    mMarkers->MouseRelease(QPointF(250, 400));
    EXPECT_EQ(mSample->GetNumOfGenericMarkers(), 0u);
    EXPECT_EQ(mMarkers->GetGenericCount(), 0u);
}

TEST_F(MarkerDragTest, LeftOfTheFirstFrameIsFrameZero)
{
    Build();
    Listen();
    std::uint32_t edit = 5000;
    mSample->DoCommand(kCmdSetEditPosition, &edit);
    // BeginDrag names the marker, so this test does not depend on which line a press would hit.
    // Frame 5000 stands at x 50.
    ASSERT_TRUE(mMarkers->BeginDrag(mSample->GetEditMarker(), QPointF(50, 50), 0));
    mMarkers->MouseMove(QPointF(-30, 50)); // the view cannot scroll left of 0
    mMarkers->MouseRelease(QPointF(-30, 50));
    // x -30 would be frame -3000, which an unsigned position cannot hold; the drop has to stop at
    // 0 instead of wrapping to a huge number.
    EXPECT_EQ(mSample->GetEditMarker()->GetPosition(), 0u);
}

TEST_F(MarkerDragTest, ShiftAddsToTheSelectionAndAPlainClickSelectsAlone)
{
    Build();
    Listen();
    MarkerPositionParams add;
    for (std::uint32_t position : {10000u, 30000u}) {
        add.position = position;
        mSample->DoCommand(kCmdAddGenericMarker, &add);
    }
    CAudioMarker* first = mSample->GetGenericMarkerAtIndex(1);
    CAudioMarker* second = mSample->GetGenericMarkerAtIndex(2);
    // Each gesture is a press and a release on the spot, so the selection changes while the
    // markers stay at pixels 100 and 300.
    mMarkers->BeginDrag(first, QPointF(100, 50), 0);
    mMarkers->MouseRelease(QPointF(100, 50));
    mMarkers->BeginDrag(second, QPointF(300, 50), kModifierShift);
    mMarkers->MouseRelease(QPointF(300, 50));
    EXPECT_TRUE(first->IsSelected() && second->IsSelected());
    // Unlike Shift in the marker table, where a second click deselects, a second press here must
    // not toggle.
    mMarkers->BeginDrag(second, QPointF(300, 50), kModifierShift);
    mMarkers->MouseRelease(QPointF(300, 50));
    EXPECT_TRUE(second->IsSelected()) << "shift on a selected marker changes nothing";
    mMarkers->BeginDrag(first, QPointF(100, 50), 0);
    mMarkers->MouseRelease(QPointF(100, 50));
    EXPECT_TRUE(first->IsSelected());
    EXPECT_FALSE(second->IsSelected());
}

// Checks the arithmetic on items without a view: pixel = frame / zoom - scroll, then the head's
// offset for its alignment.
TEST(MarkerItemTest, PlacementByAlignmentZoomAndLongFiles)
{
    CAudioMarker marker(kMarkerGeneric, 40000, 70000, 2, nullptr, 1, 0, 0);
    struct Case {
        std::int32_t alignment;
        double framesPerPixel;
        std::int64_t scroll;
        std::int64_t headX;
    };
    // Frame 40000 is pixel 400. Alignment 0 centres the nine-pixel head (396), 1 puts its left
    // edge on the line (400) and 2 its right edge (392). A scroll of 150 gives 396 - 150 = 246. A
    // zoom of zero or below counts as pixel 0, which leaves just the offsets -4 and -8.
    for (const Case c : {Case{0, 100.0, 0, 396}, Case{1, 100.0, 0, 400}, Case{2, 100.0, 0, 392},
                         Case{0, 100.0, 150, 246}, Case{0, 0.0, 0, -4}, Case{2, -1.0, 0, -8}}) {
        CXMarkerHeadPane head;
        head.Initialize(&marker, c.alignment);
        head.RefreshImagePosition(c.framesPerPixel, c.scroll);
        EXPECT_EQ(head.GetXPosition(), c.headX) << c.alignment << " " << c.framesPerPixel;
    }
    // Past 2^24 frames at one frame a pixel every frame has its own column.
    CAudioMarker far(kMarkerGeneric, (1u << 24) + 3, 70001, 2, nullptr, 1, 0, 0);
    CXMarkerPane line;
    line.Initialize(&far, 0);
    line.RefreshImagePosition(1.0, (1 << 24) - 100);
    // 2^24 + 3 - (2^24 - 100) = 103. Single precision cannot hold 2^24 + 3 and would round it to
    // 2^24 + 4, giving 104.
    EXPECT_EQ(line.GetLineX(), 103);
    // 70001 does not fit 16 bits, where it would turn into 4465.
    EXPECT_EQ(line.GetMarkerID(), 70001) << "IDs keep all 32 bits";
    // 3 is outside the alignments 0 to 2 used above and is answered with a nonzero status.
    EXPECT_EQ(line.SetAlignment(3), 2397);
}

TEST(MarkerItemTest, HeadsAndLinesLookByType)
{
    CAudioMarker subIndex(kMarkerCDSubIndex, 0, 1, 2, nullptr, 1, 0, 0);
    CXMarkerPane line;
    CXMarkerHeadPane head;
    line.Initialize(&subIndex, 0);
    ASSERT_EQ(head.Initialize(&subIndex, 0), 0);
    EXPECT_EQ(line.GetColor().blue(), 198) << "a sub-index line is blue";
    EXPECT_EQ(head.GetColor().red(), 133) << "its head is brown";
    EXPECT_EQ(head.GetImage().size(), QSize(9, 11));

    // The sixth argument is 0 here and 1 for the other markers; it makes the marker inactive,
    // which hides the head. The same head is initialized again, so the earlier marker's state must
    // not linger.
    CAudioMarker inactive(kMarkerLoopStart, 0, 2, 2, nullptr, 0, 0, 0);
    head.Initialize(&inactive, 0);
    EXPECT_FALSE(head.IsVisible());
    head.Initialize(nullptr, 0);
    EXPECT_FALSE(head.IsVisible());
    EXPECT_EQ(head.GetColor(), QColor(0, 0, 0));
}

TEST(MarkerItemTest, RenamingAMarkerRenewsItsHelpTag)
{
    CAudioMarker marker(kMarkerGeneric, 0, 3, 2, reinterpret_cast<const unsigned char*>("\003One"), 1, 0, 0);
    CXMarkerHeadPane head;
    ASSERT_EQ(head.Initialize(&marker, 0), 0);
    EXPECT_EQ(head.GetHelpText(), "One");
    const QColor before = head.GetColor();
    // The head is not told directly: the rename on the marker has to reach it by itself. The
    // leading \003 is the length byte of a Pascal string.
    marker.SetMarkerName(reinterpret_cast<const unsigned char*>("\003Two"), nullptr);
    EXPECT_EQ(head.GetHelpText(), "Two");
    EXPECT_EQ(head.GetColor(), before);
}

TEST(MarkerItemTest, LinesAndHeadsPaintTheirColours)
{
    CAudioMarker marker(kMarkerPlayback, 1000, 1, 2, nullptr, 1, 0, 0);
    CXMarkerPane line;
    CXMarkerHeadPane head;
    line.Initialize(&marker, 0);
    head.Initialize(&marker, 0);
    // Frame 1000 at 100 frames per pixel is column 10, the column examined below. Column 11 has to
    // stay white, as the line is one pixel wide.
    line.RefreshImagePosition(100.0, 0);
    head.RefreshImagePosition(100.0, 0);
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    line.Draw(painter, 40);
    // The painter must let go of the image before it is filled again and painted a second time.
    painter.end();
    EXPECT_EQ(image.pixel(10, 0), line.GetColor().rgb());
    EXPECT_EQ(image.pixel(10, 39), line.GetColor().rgb());
    EXPECT_EQ(image.pixel(11, 20), QColor(Qt::white).rgb());
    image.fill(Qt::white);
    painter.begin(&image);
    head.Draw(painter, 40);
    painter.end();
    EXPECT_EQ(image.pixel(10, 20), head.GetColor().rgb()) << "the head's line below its image";
    EXPECT_EQ(image.pixel(10, 1), QColor(Qt::white).rgb()) << "nothing above the image";
}

// A trim that leaves the loop outside empties it and hides its heads; the undo
// brings the loop back, and its heads with it, and the redo hides them again.
TEST_F(MarkerDragTest, UndoingAnEditThatEmptiedTheLoopShowsItsHeadsAgain)
{
    Build();
    Listen();
    CAudioLoop loop(200000, 300000, 0);
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetLoop, &loop), 0);
    mMarkers->UpdateAllMarkersPosition();
    ASSERT_TRUE(mSample->IsAudioLoopOn());
    // The same two heads are checked through the trim, undo and redo, so they have to be hidden
    // and shown, not replaced.
    CXMarkerHeadPane* start = mMarkers->GetLoopStartHead();
    CXMarkerHeadPane* end = mMarkers->GetLoopEndHead();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    ASSERT_TRUE(start->IsVisible());

    // The trim keeps frames 10000 to 50000, and the loop from 200000 to 300000 lies wholly outside
    // them.
    ASSERT_TRUE(edgui::RecordTrim(mUndo, *mSample, 10000, 50000));
    ASSERT_FALSE(mSample->IsAudioLoopOn());
    EXPECT_FALSE(start->IsVisible());
    EXPECT_FALSE(end->IsVisible());

    ASSERT_EQ(mUndo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
    ASSERT_TRUE(mSample->IsAudioLoopOn());
    EXPECT_TRUE(start->IsVisible()) << "the loop is on again";
    EXPECT_TRUE(end->IsVisible());
    // 200000 / 100 = 2000, far right of the 500-pixel view: IsVisible tells whether the head is
    // shown at all, not whether it is scrolled into sight.
    EXPECT_EQ(start->GetLineX(), 2000);

    ASSERT_EQ(mUndo.DoUndoRedoCommand(kUndoRedoCmdRedo, nullptr), 0);
    ASSERT_FALSE(mSample->IsAudioLoopOn());
    EXPECT_FALSE(start->IsVisible());
    EXPECT_FALSE(end->IsVisible());
}

} // namespace
