// The editor's frame window over the overview strip, steering a scrolling
// view that records what it is asked: clicks centre it, drags draw a range
// to zoom to, Shift moves the nearer end, Alt or Ctrl drags the view along,
// double and triple clicks zoom to the markers and out; the view does not
// follow playback while the mouse is down.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "CAudioSample.h"
#include "CXAudioSampleFrameWindowView.h"
#include "CXAudioSampleScrollingGUI.h"
#include "KeyModifiers.h"
#include "WaveformTestSupport.h"

namespace {

// Notes each request and does no scrolling or zooming of its own, so a test sees exactly what the
// strip asked for and in which order.
class RecordingScroller : public CXAudioSampleScrollingGUI {
public:
    OSStatus DoZoomFromTo(std::uint32_t inFirst, std::uint32_t inEnd) override
    {
        zooms.emplace_back(inFirst, inEnd);
        return 0;
    }
    void ScrollToByAudioFrame(double inFrame, bool) override { scrolls.push_back(inFrame); }
    OSStatus DoZoomToNearestMarkers(std::uint32_t inFrame) override
    {
        nearest.push_back(inFrame);
        return 0;
    }
    OSStatus DoHFullZoomOut() override
    {
        ++fullZoomOuts;
        return 0;
    }
    // Each pair keeps the first and end frame in the order the strip passed them. Entries pile up
    // across the gestures of a test, which is why later checks read back() or clear the list
    // first.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> zooms;
    std::vector<double> scrolls;
    std::vector<std::uint32_t> nearest;
    int fullZoomOuts = 0;
};

// The using-declaration makes Track callable from the tests, which can then pass a click count
// directly instead of timing real mouse events.
class ClickableFrameWindow : public CXAudioSampleFrameWindowView {
public:
    using CXAudioSampleFrameWindowView::Track;
};

class FrameWindowSteeringTest : public ::testing::Test {
protected:
    FrameWindowSteeringTest()
    {
        // At 100 frames a pixel the 500 px strip spans frames 0 to 50000, and the range from 1000
        // to 10000 covers x 10 to 100. The second argument of ChangeFrameWindow is the range's
        // end, not its length.
        mFrame.resize(500, 12);
        mFrame.SetScrollingGUI(&mScroller);
        mFrame.AudioFramesPerPixChanged(100.0, 500.0, false);
        mFrame.ChangeFrameWindow(1000.0, 10000.0, false);
    }
    // Must stay declared before mFrame: members are destroyed in reverse order, so the scroller
    // outlives the frame window that was given its address.
    RecordingScroller mScroller;
    ClickableFrameWindow mFrame;
};

TEST_F(FrameWindowSteeringTest, ADrawnRangeZoomsAtTheRelease)
{
    ASSERT_EQ(mFrame.StartTracking(QPointF(50, 5), 0), 0);
    EXPECT_EQ(mScroller.GetForceFreeMarker(), 1u) << "no following while the mouse is down";
    ASSERT_EQ(mScroller.scrolls.size(), 1u) << "the click centres the view";
    // The range reaches from x 10 to x 100 with both columns counted, hence 91 px; 50 - 45.5 = 4.5
    // px, which at 100 frames a pixel is frame 450.
    EXPECT_DOUBLE_EQ(mScroller.scrolls[0], 450.0) << "the clicked x less half the range's 91 px";
    // The first point is the mouse's present place, the second the one before. This drag runs
    // leftwards from x 50 to x 20, yet the zoom must still get the smaller frame first: 2000, then
    // 5000.
    mFrame.HotSpotAction(QPointF(20, 5), QPointF(50, 5), true, 0);
    EXPECT_TRUE(mScroller.zooms.empty()) << "no zoom before the release";
    mFrame.EndTracking(1, 1, 0);
    ASSERT_EQ(mScroller.zooms.size(), 1u);
    EXPECT_EQ(mScroller.zooms[0], (std::pair<std::uint32_t, std::uint32_t>{2000, 5000}));
    EXPECT_EQ(mScroller.GetForceFreeMarker(), 0u);

    // Points beyond the control count as its edges.
    mFrame.StartTracking(QPointF(300, 5), 0);
    // x 900 counts as the right edge at 500, so the end becomes 500 * 100 = 50000; in the next
    // drag x -40 counts as 0.
    mFrame.HotSpotAction(QPointF(900, 5), QPointF(300, 5), true, 0);
    mFrame.EndTracking(1, 1, 0);
    EXPECT_EQ(mScroller.zooms.back(), (std::pair<std::uint32_t, std::uint32_t>{30000, 50000}));
    mFrame.StartTracking(QPointF(30, 5), 0);
    mFrame.HotSpotAction(QPointF(-40, 5), QPointF(30, 5), true, 0);
    mFrame.EndTracking(1, 1, 0);
    EXPECT_EQ(mScroller.zooms.back(), (std::pair<std::uint32_t, std::uint32_t>{0, 3000}));
}

TEST_F(FrameWindowSteeringTest, ShiftMovesOnlyTheNearerEnd)
{
    struct Case {
        const char* name;
        double x;
        std::pair<std::uint32_t, std::uint32_t> zoom;
    };
    // The bar's middle lies near x 55, so x 90 picks the end (90 * 100 = 9000) and x 20 the start
    // (20 * 100 = 2000).
    for (const Case& c : {Case{"right half: the end", 90, {1000, 9000}}, Case{"left half: the start", 20, {2000, 10000}}}) {
        SCOPED_TRACE(c.name);
        // Restores the range for each case; the second one expects the end at 10000, although the
        // first has just asked for 9000.
        mFrame.ChangeFrameWindow(1000.0, 10000.0, false);
        mScroller.scrolls.clear();
        ASSERT_EQ(mFrame.StartTracking(QPointF(c.x, 5), kModifierShift), 0);
        EXPECT_TRUE(mScroller.scrolls.empty()) << "Shift does not centre";
        mFrame.EndTracking(1, 1, kModifierShift);
        ASSERT_FALSE(mScroller.zooms.empty());
        EXPECT_EQ(mScroller.zooms.back(), c.zoom);
    }
}

TEST_F(FrameWindowSteeringTest, AltAndCtrlDragsMoveWithoutZoomAndStopAtTheStart)
{
    for (const std::uint32_t modifier : {kModifierAlt, kModifierCtrl}) {
        SCOPED_TRACE(modifier);
        mFrame.ChangeFrameWindow(3000.0, 8000.0, false);
        mScroller.scrolls.clear();
        ASSERT_EQ(mFrame.StartTracking(QPointF(50, 5), modifier), 0);
        EXPECT_FALSE(mFrame.IsDragging());
        // The press has already recorded one scroll. This step adds 10 px * 100 = 1000 frames to
        // the start at 3000; the next goes back 6000 frames, more than there are before the view.
        mFrame.HotSpotAction(QPointF(60, 5), QPointF(50, 5), true, modifier);
        mFrame.HotSpotAction(QPointF(0, 5), QPointF(60, 5), true, modifier);
        mFrame.EndTracking(1, 1, modifier);
        ASSERT_EQ(mScroller.scrolls.size(), 3u);
        EXPECT_DOUBLE_EQ(mScroller.scrolls[1], 4000.0) << "10 px right at 100 frames a pixel";
        EXPECT_DOUBLE_EQ(mScroller.scrolls[2], 0.0) << "60 px left stops at frame 0";
        EXPECT_TRUE(mScroller.zooms.empty());
        EXPECT_EQ(mScroller.GetForceFreeMarker(), 0u);
    }
}

TEST_F(FrameWindowSteeringTest, DoubleAndTripleClicksZoomToMarkersAndOut)
{
    // A scale other than the fixture's: x 10 now stands for frame 10 * 441 = 4410, the frame the
    // double click must hand on.
    mFrame.AudioFramesPerPixChanged(441.0, 500.0, false);
    // The second argument is the click count. The clicks come in the order a real triple click
    // would bring them, one, two, three.
    mFrame.Track(QPointF(10, 5), 1);
    mFrame.EndTracking(1, 1, 0);
    mFrame.Track(QPointF(10, 5), 2);
    ASSERT_EQ(mScroller.nearest.size(), 1u);
    EXPECT_EQ(mScroller.nearest[0], 4410u);
    mFrame.Track(QPointF(10, 5), 3);
    EXPECT_EQ(mScroller.fullZoomOuts, 1);
}

// A file of no frames leaves nothing to show or to zoom to, whatever the
// strip's scale: no click or drag puts the bar beyond the file's end.
TEST(FrameWindowOverAFileTest, AnEmptyFileKeepsTheRangeAtItsStart)
{
    wavetest::Services services;
    const std::string path = services.Path("empty.aif");
    wavetest::WriteFile16(path, 0, 2, [](std::uint64_t, int) { return std::int16_t{0}; });
    CAudioSample* sample = wavetest::Services::Open(path);
    ASSERT_NE(sample, nullptr);
    {
        // The inner scope destroys the frame window and then the scroller before the sample they
        // work on is released below.
        RecordingScroller scroller;
        scroller.resize(400, 100);
        ASSERT_EQ(scroller.Initialize(sample), 0);
        ClickableFrameWindow frame;
        frame.resize(500, 12);
        frame.SetScrollingGUI(&scroller);
        // Taken alone, this scale would put the press at x 300 on frame 30000; the file's length
        // of zero has to win over it.
        frame.AudioFramesPerPixChanged(100.0, 500.0, false);
        struct Case {
            const char* name;
            std::uint32_t modifiers;
            double press;
            double drag;
        };
        for (const Case& c : {Case{"shift-click", kModifierShift, 300, 300}, Case{"drawn range", 0, 100, 300}}) {
            SCOPED_TRACE(c.name);
            scroller.zooms.clear();
            ASSERT_EQ(frame.StartTracking(QPointF(c.press, 5), c.modifiers), 0);
            frame.HotSpotAction(QPointF(c.drag, 5), QPointF(c.press, 5), true, c.modifiers);
            // Checked while the button is still down and again after the release, since either
            // step could move the bar.
            EXPECT_EQ(frame.GetBarEnds(), (std::pair<double, double>{0.0, 0.0}));
            frame.EndTracking(1, 1, c.modifiers);
            EXPECT_TRUE(scroller.zooms.empty()) << "an empty range has nothing to zoom to";
            EXPECT_EQ(frame.GetBarEnds(), (std::pair<double, double>{0.0, 0.0}));
        }
    }
    sample->Release(nullptr);
}

} // namespace
