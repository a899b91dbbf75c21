// Selection by mouse in the scrolling waveform: drags choose the channel by
// the pointer's height, Shift extends, double and triple clicks select
// between stops and the whole file, a click without a selection moves the
// playback position, a drag past the edge scrolls on every time-out, and
// every gesture is bracketed by 182 and 183.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "CAudioMarker.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CManagerGUI.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXEditorMarkerLayer.h"
#include "CXWaveformMarkers.h"
#include "CXWaveformGUI.h"
#include "Ticks.h"
#include "WaveformCommands.h"
#include "WaveformTestSupport.h"

namespace {

using namespace wavetest;

// At 64 frames a pixel the file is 3125 pixels wide, far more than the 400 pixel view, so there is
// room to scroll.
constexpr std::uint32_t kFrames = 200000;

// A clock that moves only when a test adds to it. It takes effect while Ticks is installed as the
// source of TickClock.
std::uint32_t sTicks = 1000;
std::uint32_t Ticks()
{
    return sTicks;
}

// A second view of the sample that records what the model tells its views.
class Listener : public CManagerGUI {
public:
    // Messages are kept in order of arrival, so a test can check both how many came and which was
    // last.
    std::vector<std::int32_t> heard;
    void ListenFromManager(std::int32_t inMessage, const void*) override { heard.push_back(inMessage); }
    int Count(std::int32_t inMessage) const
    {
        return static_cast<int>(std::count(heard.begin(), heard.end(), inMessage));
    }
};

// Opens a two-channel noise file and attaches a 400 by 200 view and a listener to the same sample.
// Tests drive the view with mouse events and read the result from the sample, so they check what
// reached the model and not only what the view holds.
class WaveformSelection : public ::testing::Test {
protected:
    WaveformSelection()
    {
        const std::string path = mServices.Path("noise.aif");
        // Values run from -10000 to 10000 and jump about. The left channel starts -10000, -2081,
        // 5838, -6244, so its sign changes every few frames and the snapping test finds crossings
        // close by.
        WriteFile16(path, kFrames, 2, [](std::uint64_t inFrame, int inChannel) {
            return static_cast<std::int16_t>(((inFrame * 7919 + static_cast<std::uint64_t>(inChannel) * 31) % 20001) - 10000);
        });
        mSample = Services::Open(path);
        // The flag is static and outlives a test. With it off, the ends of a drag fall exactly on
        // the frames under the mouse.
        CAudioFilePlayer::SetAutoZeroPositionFlag(0);
        mView = std::make_unique<CXAudioSampleScrollingGUI>();
        mView->resize(400, 200);
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_EQ(mView->Initialize(mSample), 0);
        EXPECT_EQ(mListener.SetManager(mSample), 0);
    }
    ~WaveformSelection() override
    {
        // The listener and the view let go of the sample before it is released, as both were
        // attached to it.
        mListener.SetManager(nullptr);
        mView.reset();
        mSample->Release(nullptr);
    }

    // Sets a selection through the model without any mouse event. The selection and params are
    // locals, valid only during the call. A failed ASSERT leaves this helper but not the test that
    // called it.
    void Select(std::uint32_t inStart, std::uint32_t inEnd, std::uint16_t inChannel = kChannelBoth)
    {
        CAudioSelection selection(inChannel, inStart, inEnd);
        SelectionCmdParams params{&selection, 1};
        ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &params), 0);
    }
    // Zoom and scroll so that local x 0 shows frame inFirst.
    void Show(std::int32_t inFramesPerPixel, std::uint32_t inFirst)
    {
        // The zoom comes first because the origin is counted in pixels: frame 12800 is pixel 200
        // at 64 frames a pixel, but pixel 12800 at one.
        ASSERT_EQ(mView->SetAudioFramesPerPix(inFramesPerPixel, true), 0);
        mView->ScrollToByAudioFrame(inFirst, false);
    }

    // Declared first and so destroyed last, after the destructor has released the sample that was
    // opened from its file.
    Services mServices;
    CAudioSample* mSample = nullptr;
    std::unique_ptr<CXAudioSampleScrollingGUI> mView;
    Listener mListener;
};

TEST_F(WaveformSelection, ADragInTheBottomBandSelectsTheRightChannel)
{
    Show(64, 0);
    const std::uint32_t f = 64;
    // A height of 195 out of 200 lies in the bottom band. At 64 frames a pixel the drag runs from
    // frame 6400 to frame 19200.
    QTest::mousePress(mView.get(), Qt::LeftButton, {}, QPoint(100, 195));
    EXPECT_TRUE(mView->IsTracking());
    QTest::mouseMove(mView.get(), QPoint(200, 195));
    QTest::mouseMove(mView.get(), QPoint(300, 195));
    QTest::mouseRelease(mView.get(), Qt::LeftButton, {}, QPoint(300, 195));
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 100 * f);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 300 * f);
    EXPECT_EQ(mSample->GetAudioSelectionChannel(), kChannelRight);
    EXPECT_FALSE(mView->IsTracking());
    // Stops the test here if nothing was heard, since back() on an empty vector is undefined.
    ASSERT_FALSE(mListener.heard.empty());
    EXPECT_EQ(mListener.Count(kViewCmdGestureBegins), 1);
    EXPECT_EQ(mListener.heard.back(), kViewCmdGestureEnds);
    // The playback position lay outside the new selection: it moves to its start.
    EXPECT_EQ(mSample->GetPlaybackPosition(), 100 * f);
}

TEST_F(WaveformSelection, DraggingLeftGivesTheSmallerFrameAsStartAndTheChannelFollowsTheHeight)
{
    Show(64, 0);
    QTest::mousePress(mView.get(), Qt::LeftButton, {}, QPoint(300, 100));
    // The channel is chosen anew on each move: height 5 gives the left one, and going back to 100
    // gives both. The press at pixel 300 stays the fixed end, so the result is 12800 to 19200.
    QTest::mouseMove(mView.get(), QPoint(250, 5));
    EXPECT_EQ(mSample->GetAudioSelectionChannel(), kChannelLeft);
    QTest::mouseMove(mView.get(), QPoint(200, 100));
    EXPECT_EQ(mSample->GetAudioSelectionChannel(), kChannelBoth);
    QTest::mouseRelease(mView.get(), Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 200u * 64u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 300u * 64u);
}

// The columns drawn as selected after a drag are those of the frames under
// the mouse: the column of the end frame, which is not selected, is not.
TEST_F(WaveformSelection, ADragDrawsTheColumnsOfTheSelectedFramesOnly)
{
    struct Case {
        const char* name;
        std::int32_t framesPerPixel;
        std::uint32_t first; // the frame at local x 0
        int press;
        int release;
    };
    // In the first case frame 1100 alone is selected, so the loop over inner columns has nothing
    // to visit and only the columns on either side are checked. The third case drags leftwards and
    // must give 1270 to 1320.
    const Case cases[] = {
        {"one frame at one frame a pixel", 1, 1000, 100, 101},
        {"one frame a pixel", 1, 1000, 150, 250},
        {"right to left", 1, 1000, 320, 270},
        {"64 frames a pixel", 64, 0, 120, 200},
        {"from the file's start", 8, 0, 0, 30},
    };
    const QColor selected = Colour(mView->GetSelectionBackColor());
    const QColor back = Colour(mView->GetBackPlaneColor());
    for (const Case& c : cases) {
        Show(c.framesPerPixel, c.first); // each press lies outside the selection before
        QTest::mousePress(mView.get(), Qt::LeftButton, {}, QPoint(c.press, 100));
        QTest::mouseMove(mView.get(), QPoint(c.release, 100));
        QTest::mouseRelease(mView.get(), Qt::LeftButton, {}, QPoint(c.release, 100));
        const int left = std::min(c.press, c.release);
        const int right = std::max(c.press, c.release);
        // Maps a local x to its frame: with 1000 at the left edge and one frame a pixel, x 150 is
        // frame 1150.
        const auto frame = [&](int inX) { return c.first + static_cast<std::uint32_t>(inX * c.framesPerPixel); };
        ASSERT_EQ(mSample->GetAudioSelectionStart(), frame(left)) << c.name;
        ASSERT_EQ(mSample->GetAudioSelectionEnd(), frame(right)) << c.name;
        // Row 2 lies above the waveform; the start column holds the playback line.
        const QImage image = mView->grab().toImage();
        // A selection that starts at x 0 has no column to its left in the image.
        if (left > 0) {
            EXPECT_TRUE(IsColour(image, left - 1, 2, back)) << c.name;
        }
        for (int x = left + 1; x < right; ++x)
            EXPECT_TRUE(IsColour(image, x, 2, selected)) << c.name << " at " << x;
        EXPECT_TRUE(IsColour(image, right, 2, back)) << c.name << ": the column of the end frame";
    }
}

TEST_F(WaveformSelection, ShiftClickInsideASelectionMovesTheNearerEnd)
{
    struct Case {
        std::uint32_t click;
        std::uint32_t start;
        std::uint32_t end;
    };
    // The middle of 1000 to 5000 is 3000, and a click exactly there moves the start. Frame 2000 is
    // nearer the start, 4000 nearer the end.
    const Case cases[] = {{2000, 2000, 5000}, {3000, 3000, 5000}, {4000, 1000, 4000}};
    int n = 0;
    for (const Case& c : cases) {
        // Set again for each case, because the previous Shift click has changed the selection.
        Select(1000, 5000);
        // Puts the clicked frame under x 200: for 2000 the view starts at 1800.
        Show(1, c.click - 200);
        QTest::mouseClick(mView.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 60 + 40 * n++)); // apart: no double click
        EXPECT_EQ(mSample->GetAudioSelectionStart(), c.start) << c.click;
        EXPECT_EQ(mSample->GetAudioSelectionEnd(), c.end) << c.click;
    }
}

TEST_F(WaveformSelection, AClickWithoutSelectionMovesThePlaybackPosition)
{
    Show(64, 0);
    QTest::mouseClick(mView.get(), Qt::LeftButton, {}, QPoint(50, 100));
    EXPECT_FALSE(mSample->IsThereAudioSelection());
    EXPECT_EQ(mSample->GetPlaybackPosition(), 50u * 64u);
    // Exactly one go-to is heard for the whole click, not one for the press and another for the
    // release.
    EXPECT_EQ(mListener.Count(kTransportCmdGoTo), 1);
}

TEST_F(WaveformSelection, AClickInsideASelectionRemovesItAndLeavesThePosition)
{
    Select(1000, 5000);
    // Read after Select, so that a move caused by selecting is not blamed on the click. The click
    // at x 200 falls on frame 1200, inside the selection.
    const std::uint32_t before = mSample->GetPlaybackPosition();
    Show(1, 1000);
    QTest::mouseClick(mView.get(), Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_FALSE(mSample->IsThereAudioSelection());
    EXPECT_EQ(mSample->GetPlaybackPosition(), before);
}

TEST_F(WaveformSelection, ADoubleClickSelectsBetweenTheNearestMarkers)
{
    for (std::uint32_t position : {10000u, 20000u}) {
        MarkerPositionParams params;
        params.position = position;
        ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &params), 0);
    }
    Show(64, 0);
    // The markers lie at about pixels 156 and 312. Pixel 234 is frame 14976, between them, so they
    // and not the ends of the file bound the selection.
    QTest::mouseDClick(mView.get(), Qt::LeftButton, {}, QPoint(234, 100));
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 10000u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 20000u);
    EXPECT_FALSE(mView->IsTracking());
}

TEST_F(WaveformSelection, ATripleClickInTheUpperBandSelectsTheWholeLeftChannel)
{
    Show(64, 0);
    QTest::mouseDClick(mView.get(), Qt::LeftButton, {}, QPoint(120, 5));
    // Sent at the same point straight after the double click, so that it counts as the third
    // click. Height 5 is in the upper band, which limits the selection to the left channel.
    QTest::mouseClick(mView.get(), Qt::LeftButton, {}, QPoint(120, 5));
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 0u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), kFrames);
    EXPECT_EQ(mSample->GetAudioSelectionChannel(), kChannelLeft);
}

TEST_F(WaveformSelection, ADragPastTheRightEdgeScrollsByTheOvershootOnEveryTimeOut)
{
    Show(64, 0);
    QTest::mousePress(mView.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(mView.get(), QPoint(440, 100));
    // The pointer is 40 pixels beyond the 400 pixel width, and the move itself already scrolls by
    // that much, before a time-out.
    EXPECT_EQ(mView->GetOriginX(), 40);
    // QTRY_VERIFY runs the event loop while it waits, which lets the view's timer fire. Reaching
    // 160 takes three further steps of 40.
    QTRY_VERIFY(mView->GetOriginX() >= 160);
    EXPECT_EQ(mView->GetOriginX() % 40, 0);
    QTest::mouseRelease(mView.get(), Qt::LeftButton, {}, QPoint(440, 100));
    // The number of time-outs is not fixed, so the expected end is worked out from the final
    // origin: at 160 it is (160 + 440) * 64 = 38400. The start stays at frame 6400 although that
    // frame has scrolled away from the press point.
    const std::int64_t origin = mView->GetOriginX();
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 100u * 64u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), static_cast<std::uint32_t>((origin + 440) * 64));
    EXPECT_FALSE(mView->IsTracking());
}

TEST_F(WaveformSelection, PressingHeldOnTheSelectionAndReleasedWithoutMovingChangesNothing)
{
    Select(6400, 19200);
    Show(64, 0);
    // With the test's own clock the length of the hold does not depend on real time. The source is
    // shared, so it is set back to nullptr after the release.
    TickClock::SetSource(&Ticks);
    // Counted after Select, so that only selection messages caused by the gesture can make a
    // difference.
    const int before = mListener.Count(kPlayerCmdSetSelection);
    QTest::mousePress(mView.get(), Qt::LeftButton, {}, QPoint(200, 100));
    // One tick beyond the limit makes the press a hold. A short click at this place, inside the
    // selection, would remove it.
    sTicks += CXAudioSampleWaveformGUI::kHoldToDragTicks + 1;
    QTest::mouseRelease(mView.get(), Qt::LeftButton, {}, QPoint(200, 100));
    TickClock::SetSource(nullptr);
    EXPECT_EQ(mListener.Count(kPlayerCmdSetSelection), before);
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 6400u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 19200u);
    EXPECT_FALSE(mView->IsTracking());
    EXPECT_EQ(mListener.heard.back(), kViewCmdGestureEnds);
}

TEST_F(WaveformSelection, WithSnappingOnBothEndsMoveToTheNextZeroCrossings)
{
    CAudioFilePlayer::SetAutoZeroPositionFlag(1);
    CAudioFilePlayer::SetAutoZeroLookingForward(1);
    Show(64, 0);
    QTest::mousePress(mView.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(mView.get(), QPoint(300, 100));
    QTest::mouseRelease(mView.get(), Qt::LeftButton, {}, QPoint(300, 100));
    CAudioFilePlayer::SetAutoZeroPositionFlag(0);
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // The expected ends come from the model's own search, started at the unsnapped frames 6400 and
    // 19200. Both searches must succeed, or the comparison would use the initial zeros.
    ASSERT_TRUE(mSample->GetNextZeroCrossing(100 * 64, &start, -1));
    ASSERT_TRUE(mSample->GetNextZeroCrossing(300 * 64, &end, -1));
    EXPECT_EQ(mSample->GetAudioSelectionStart(), start);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), end);
}

TEST_F(WaveformSelection, MarkerLinesAreDrawnAndRemovedByTheirFullID)
{
    MarkerPositionParams params;
    params.position = 64 * 150;
    ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &params), 0);
    // The command hands the new marker back in params, and its ID is needed below.
    ASSERT_NE(params.marker, nullptr);
    const std::int32_t id = params.marker->GetMarkerID();
    Show(64, 0);
    const int item = mView->MarkerItemAt(150.0);
    // A negative index means that no line is there, so it must be ruled out before the cast to an
    // unsigned index.
    ASSERT_GE(item, 0);
    EXPECT_EQ(mView->GetMarkerItems()[static_cast<std::size_t>(item)].markerID, id);
    const QColor line = CXAudioSampleWaveformGUI::MarkerLineColor(kMarkerGeneric);
    EXPECT_EQ(mView->grab().toImage().pixelColor(150, 100).rgb(), line.rgb());

    // An ID that only shares the low 16 bits names another marker.
    std::int32_t other = id + 0x10000;
    // Calls the view directly, so the sample keeps its marker and only the view's list of lines is
    // put to the test. With an ID of 5, the other would be 65541.
    mView->ListenFromManager(kCmdRemoveGenericMarker, &other);
    EXPECT_GE(mView->MarkerItemAt(150.0), 0);
    std::int32_t same = id;
    mView->ListenFromManager(kCmdRemoveGenericMarker, &same);
    EXPECT_LT(mView->MarkerItemAt(150.0), 0);
}

// The first press on a marker line takes the marker; the second and the
// third select as they do on the waveform: between the stops, then the
// whole file.
TEST_F(WaveformSelection, DoubleAndTripleClicksOnAMarkerLineSelectAsOnTheWaveform)
{
    for (const std::uint32_t pixel : {100u, 300u}) {
        MarkerPositionParams params;
        params.position = 64 * pixel;
        ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &params), 0);
    }
    // Works on the fixture's view. As a local it is destroyed before that view is.
    CXEditorMarkerLayer layer(*mView, nullptr);
    ASSERT_EQ(layer.Initialize(mSample), 0);
    Show(64, 0);
    const QPointF line(300.0, 100.0);
    // Makes sure the events land on a marker line; otherwise the test would only repeat the plain
    // waveform case.
    ASSERT_NE(layer.GetMarkers().LineAt(line), nullptr);
    const auto send = [&](QEvent::Type inType) {
        // Qt leaves the released button out of the held buttons, so a release carries none.
        const Qt::MouseButtons held = inType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(inType, line, mView->mapToGlobal(line), Qt::LeftButton, held, {});
        QApplication::sendEvent(mView.get(), &event);
    };
    // A triple click as the window system gives it.
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    // Qt sends this event in place of the second press, not in addition to it.
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    // The click is exactly on the marker at 19200, yet that marker does not bound the selection:
    // it runs from the stop at 6400 to the end of the file.
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 64u * 100u) << "double click: from the stop before";
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), kFrames);
    // The third press arrives as an ordinary press, so it can be told from a first one only by the
    // double click before it.
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 0u) << "triple click: the whole file";
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), kFrames);
    EXPECT_FALSE(layer.GetMarkers().IsDragging());
}

TEST_F(WaveformSelection, ZoomButtonsReachTheModelAsCommands)
{
    // The mode is static and shared by later views, so the test sets it to 2 again at its end.
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(0);
    Show(64, 0);
    // The button's message has to come back as a zoom command that the second listener hears as
    // well. One step in halves the scale from 64 to 32 frames a pixel.
    EXPECT_EQ(mView->ListenToMessageFromController(1103, nullptr), 0);
    EXPECT_EQ(mListener.Count(kViewCmdHZoomIn), 1);
    EXPECT_EQ(mView->GetAudioFramesPerPix(), 32);
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(2);
}

} // namespace
