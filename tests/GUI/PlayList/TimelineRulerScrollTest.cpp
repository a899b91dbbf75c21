// The PlayList ruler's cycle range by clicks, Shift-clicks and drags; the
// scrolling view's wheel and zoom commands; following the playback marker.

#include <gtest/gtest.h>

#include <QPainter>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include "../../AudioEngine/EngineTestDoubles.h"
#include "../../AudioEngine/NullAudioTestSupport.h"
#include "CAudioOutputManager.h"
#include "CTimePoller.h"
#include "CXAudioSampleScrollingGUI.h"
#include "TimelineTestSupport.h"

namespace {
using namespace tltest;

constexpr std::uint32_t kSecond = 44100;

class TimelineRulerScrollTest : public TimelineTest {
protected:
    void AddSeconds(std::uint32_t inSeconds)
    {
        const std::string path = Path("long.aif");
        Write16(path, inSeconds * kSecond, 1, [](std::uint32_t f, int) { return static_cast<std::int16_t>(f % 1000); });
        ASSERT_NE(AddFile(path), 0);
    }
    void Cycle(std::uint32_t* outStart, std::uint32_t* outEnd) const { mPlayList->GetCycle(outStart, outEnd); }
    void Wheel(int inDelta, Qt::KeyboardModifiers inModifiers = {})
    {
        const QPointF at(100, 50);
        QWheelEvent event(at, mView->mapToGlobal(at), QPoint(), QPoint(0, inDelta), Qt::NoButton, inModifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(mView, &event);
        EXPECT_TRUE(event.isAccepted());
    }
};

TEST_F(TimelineRulerScrollTest, ClicksAndShiftClicksSetTheCycleRange)
{
    AddSeconds(1);
    Build(441, 100, 100);
    struct Case {
        const char* name;
        std::uint32_t start, end, position; // before (end ≤ start: no range)
        std::uint32_t frame;
        bool shift;
        std::uint32_t wantStart, wantEnd, wantPosition;
    };
    const Case cases[] = {
        {"plain", 1000, 5000, 0, 44000, false, 44000, 44000, 44000},
        {"shift inside, nearer the end", 1000, 5000, 0, 4000, true, 1000, 4000, 1000},
        {"shift inside, nearer the start", 1000, 5000, 0, 2000, true, 2000, 5000, 2000},
        {"shift at the middle", 1000, 5000, 0, 3000, true, 3000, 5000, 3000},
        {"shift before", 1000, 5000, 0, 500, true, 500, 5000, 1000},
        {"shift after", 1000, 5000, 0, 9000, true, 1000, 9000, 1000},
        {"shift without a range", 0, 0, 3000, 1000, true, 1000, 3000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position first: a cycle range holds the position inside it.
        ASSERT_EQ(mPlayList->SetCycleMode(0, 0, 0), 0);
        std::uint32_t p = c.position;
        mPlayList->DoCommand(kTransportCmdGoTo, &p);
        ASSERT_EQ(mPlayList->SetCycleMode(c.end > c.start ? 3 : 0, c.start, c.end), 0);
        ASSERT_EQ(mRuler->DoSingleClick(c.frame, c.shift), 0);
        ASSERT_EQ(mRuler->EndClick(), 0);
        std::uint32_t s = 0;
        std::uint32_t e = 0;
        EXPECT_EQ(mPlayList->GetCycle(&s, &e), 3);
        EXPECT_EQ(s, c.wantStart);
        EXPECT_EQ(e, c.wantEnd);
        EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), c.wantPosition);
    }
}

TEST_F(TimelineRulerScrollTest, DragsInTheRulerSetTheRangeFromTheAnchor)
{
    AddSeconds(1);
    Build(441, 100, 100);
    struct Case {
        const char* name;
        std::uint32_t start, end, position;
        int fromX, toX;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t wantStart, wantEnd, wantPosition;
    };
    const Case cases[] = {
        {"press and drag right", 0, 0, 0, 10, 80, {}, 1000, 8000, 1000},
        {"shift drag keeps an inside position", 1000, 5000, 4000, 60, 80, Qt::ShiftModifier, 1000, 8000, 4000},
        {"shift drag brings an outside position", 1000, 5000, 9000, 60, 80, Qt::ShiftModifier, 1000, 8000, 1000},
        {"shift drag left goes to the anchor", 1000, 5000, 2000, 5, 3, Qt::ShiftModifier, 300, 5000, 5000},
        {"past the left edge", 0, 0, 0, 10, -40, {}, 0, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position first: a cycle range holds the position inside it.
        ASSERT_EQ(mPlayList->SetCycleMode(0, 0, 0), 0);
        std::uint32_t p = c.position;
        mPlayList->DoCommand(kTransportCmdGoTo, &p);
        ASSERT_EQ(mPlayList->SetCycleMode(c.end > c.start ? 3 : 0, c.start, c.end), 0);
        QTest::mousePress(mRuler, Qt::LeftButton, c.modifiers, QPoint(c.fromX, 30));
        QMouseEvent move(QEvent::MouseMove, QPointF(c.toX, 30), mRuler->mapToGlobal(QPointF(c.toX, 30)), Qt::NoButton,
                         Qt::LeftButton, c.modifiers);
        QApplication::sendEvent(mRuler, &move);
        QTest::mouseRelease(mRuler, Qt::LeftButton, c.modifiers, QPoint(std::max(c.toX, 0), 30));
        std::uint32_t s = 0;
        std::uint32_t e = 0;
        mPlayList->GetCycle(&s, &e);
        EXPECT_EQ(s, c.wantStart);
        EXPECT_EQ(e, c.wantEnd);
        EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), c.wantPosition);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }
}

TEST_F(TimelineRulerScrollTest, CycleBarCoversTheRangeOnly)
{
    AddSeconds(1);
    Build(441, 100, 100);
    ASSERT_EQ(mPlayList->SetCycleMode(3, 10000, 20000), 0);
    QImage ruler(441, 36, QImage::Format_RGB32);
    {
        QPainter painter(&ruler);
        mRuler->DrawBackPlane(painter, QRect(0, 0, 441, 36));
    }
    const QColor bar = ruler.pixelColor(150, CXPLTimeRulerView::kCycleTop + 2);
    EXPECT_NE(ruler.pixelColor(99, CXPLTimeRulerView::kCycleTop + 2), bar);
    EXPECT_EQ(ruler.pixelColor(100, CXPLTimeRulerView::kCycleTop + 2), bar);
    EXPECT_EQ(ruler.pixelColor(199, CXPLTimeRulerView::kCycleTop + 2), bar);
    EXPECT_NE(ruler.pixelColor(200, CXPLTimeRulerView::kCycleTop + 2), bar);
}

TEST_F(TimelineRulerScrollTest, WheelNotchZoomsOneStepKeepingTheLeftEdgeFrame)
{
    AddSeconds(20);
    Build(400, 100, 128);
    mView->ScrollTo(std::int64_t{200}, std::int64_t{0}, true);
    const double left = mView->ImageToSampleFrame(static_cast<double>(mView->GetOriginX()));
    const std::int32_t before = mView->GetAudioFramesPerPix();
    Wheel(120);
    EXPECT_EQ(mView->GetAudioFramesPerPix(), before / 2);
    EXPECT_NEAR(mView->ImageToSampleFrame(static_cast<double>(mView->GetOriginX())), left, mView->GetAudioFramesPerPix());
    // Two half notches make one step.
    Wheel(60);
    EXPECT_EQ(mView->GetAudioFramesPerPix(), before / 2);
    Wheel(60);
    EXPECT_EQ(mView->GetAudioFramesPerPix(), before / 4);
    Wheel(-120);
    EXPECT_EQ(mView->GetAudioFramesPerPix(), before / 2);
    // Ctrl zooms vertically, on the view and its lanes.
    Wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(mView->GetVZoomFactor(), 2.0f);
    EXPECT_EQ(mView->GetLane(0)->GetVZoomFactor(), 2.0f);
}

TEST_F(TimelineRulerScrollTest, ZoomCommandsKeepTheVisibleCentreFrame)
{
    AddSeconds(20);
    Build(400, 100, 128);
    mView->SetForceFreeMarker(1);
    mView->ScrollTo(std::int64_t{300}, std::int64_t{0}, true);
    const std::uint32_t centre = mView->GetVisibleCentreFrame();
    for (const std::int32_t command : {CXPLWaveformScrollingGUI::kCmdZoomIn, CXPLWaveformScrollingGUI::kCmdZoomOut}) {
        ASSERT_EQ(mPlayList->DoCommand(command, nullptr), 0);
        EXPECT_NEAR(static_cast<double>(mView->GetVisibleCentreFrame()), centre, 2.0 * mView->GetAudioFramesPerPix())
            << command;
    }
}

TEST_F(TimelineRulerScrollTest, FollowingThePlaybackMarker)
{
    AddSeconds(20);
    Build(400, 100, 100); // 40,000 frames visible
    const std::uint32_t savedMode = CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode();
    struct Step {
        std::uint32_t frame;
        std::int64_t wantOrigin;
    };
    // Page mode while stopped centres a marker that leaves the view; with
    // the marker within 1 % of the right edge it stays while inside.
    ASSERT_EQ(CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(2), 0);
    for (const Step s : {Step{10000, 0}, Step{39000, 0}, Step{50000, 300}})
    {
        mView->UpdatePlaybackPosition(s.frame);
        EXPECT_EQ(mView->GetOriginX(), s.wantOrigin) << s.frame;
    }
    // Playing, page mode scrolls only with the marker within 1 % (4 px) of
    // the right edge, then puts it 1 % from the left edge.
    mView->ScrollTo(std::int64_t{0}, std::int64_t{0}, true);
    mView->UpdatePlaybackPosition(0);
    ASSERT_EQ(mPlayList->SetPlayingState(1), 0);
    for (const Step s : {Step{39000, 0}, Step{39600, 0}, Step{39700, 393}, Step{60000, 393}, Step{78900, 393},
                         Step{79000, 786}})
    {
        mView->UpdatePlaybackPosition(s.frame);
        EXPECT_EQ(mView->GetOriginX(), s.wantOrigin) << s.frame;
    }
    mPlayList->SetPlayingState(0);
    // Mode 1 holds the marker at the middle once it passes it.
    mView->ScrollTo(std::int64_t{0}, std::int64_t{0}, true);
    mView->UpdatePlaybackPosition(0);
    ASSERT_EQ(CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(1), 0);
    for (const Step s : {Step{10000, 0}, Step{30000, 100}, Step{60000, 400}})
    {
        mView->UpdatePlaybackPosition(s.frame);
        EXPECT_EQ(mView->GetOriginX(), s.wantOrigin) << s.frame;
    }
    // Mode 0 never scrolls; neither does a forced-free marker.
    ASSERT_EQ(CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(0), 0);
    mView->UpdatePlaybackPosition(300000);
    EXPECT_EQ(mView->GetOriginX(), 400);
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(savedMode);
}

// The PlayList really plays through a synchronous Null device: each device
// cycle advances the playback position and each tick of the time poller
// publishes it to the view. Cycles of 128 frames move the marker 1.28 px per
// tick, so the scroll rules are seen pixel by pixel from the real position.
class TimelineFollowPlayingTest : public TimelineRulerScrollTest {
protected:
    static constexpr std::uint32_t kCycle = 128;

    TimelineFollowPlayingTest() : mAudio({StereoNullDevice(kCycle, 44100.0)}) {}
    ~TimelineFollowPlayingTest() override
    {
        if (CTimePoller::GetTimePoller() != nullptr)
            CTimePoller::RemoveReceiverToTimePoller(mPlayList);
        CTimePoller::DisposeTimePollerStaticInstance();
        mPlayList->SetAudioManager(nullptr, 0);
    }

    void StartPlaying()
    {
        ASSERT_EQ(mAudio.Open(), 0);
        ASSERT_EQ(mOutput.SignToAudioDriverRouter(), 0);
        ASSERT_EQ(mOutput.DoCommand(kIOMgrCmdDriverChanged, mAudio.Driver()), 0);
        mOutput.SetAudioManager(mMaster.mix);
        ASSERT_EQ(mPlayList->SetAudioManager(mMaster.mix, 0), 0);
        ASSERT_EQ(CTimePoller::CreateTimePollerStaticInstance(), 0);
        ASSERT_EQ(CTimePoller::AddReceiverToTimePoller(mPlayList), 0);
        std::uint32_t start = 0;
        ASSERT_EQ(mPlayList->DoCommand(kTransportCmdGoTo, &start), 0);
        ASSERT_EQ(mPlayList->DoCommand(kTransportCmdPlay, nullptr), 0);
        Tick();
        ASSERT_NE(mPlayList->GetPlayingState(), 0);
    }

    // One device cycle, then one tick; the position the tick published.
    std::uint32_t CycleAndTick()
    {
        WaitForReads();
        EXPECT_EQ(mAudio.Device().RunCycles(1, nullptr, nullptr), 1u);
        Tick();
        return mPlayList->GetCurrentRelativePosition();
    }

    static void Tick()
    {
        EventRecord tick{};
        CTimePoller::GetTimePoller()->SpendTime(tick);
    }

    // The marker's x in the view for a frame, at the current origin.
    double MarkerX(std::uint32_t inFrame) const
    {
        return std::trunc(static_cast<double>(inFrame) / mView->GetAudioFramesPerPix()) -
               static_cast<double>(mView->GetOriginX());
    }

    NullAudioSetup mAudio;
    MixHolder mMaster{8192};
    CAudioOutputManager mOutput;
};

TEST_F(TimelineFollowPlayingTest, PageModeScrollsOnlyAtTheRightEdgeThenPutsTheMarkerNearTheLeft)
{
    AddSeconds(20);
    Build(400, 100, 100); // 40,000 frames visible; 1 % of the width is 4 px
    const std::uint32_t savedMode = CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode();
    ASSERT_EQ(CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(2), 0);
    StartPlaying();
    ASSERT_EQ(mView->GetOriginX(), 0);
    const double width = 400.0;
    const double margin = width * 0.01;
    double lastX = MarkerX(mPlayList->GetCurrentRelativePosition());
    std::uint32_t previous = mPlayList->GetCurrentRelativePosition();
    int scrolls = 0;
    // Three pages and a bit: 130,000 frames.
    while (previous < 130000) {
        const std::int64_t originBefore = mView->GetOriginX();
        const std::uint32_t position = CycleAndTick();
        ASSERT_GT(position, previous) << "the device cycles advance the playback position";
        ASSERT_EQ(position - previous, kCycle);
        previous = position;
        const double beforeX = std::trunc(static_cast<double>(position) / 100.0) - static_cast<double>(originBefore);
        if (mView->GetOriginX() == originBefore) {
            // No scroll while the marker is short of the last 1 % of the view.
            ASSERT_LE(beforeX, width - margin) << "frame " << position;
        } else {
            // The scroll came with the marker within 1 % of the right edge
            // and put it 1 % from the left edge.
            ++scrolls;
            ASSERT_GT(beforeX, width - margin) << "frame " << position;
            ASSERT_LE(beforeX, width) << "frame " << position;
            ASSERT_EQ(MarkerX(position), margin) << "frame " << position;
        }
        lastX = MarkerX(position);
        ASSERT_GE(lastX, 0.0);
        ASSERT_LE(lastX, width);
    }
    EXPECT_EQ(scrolls, 3);
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(savedMode);
}

TEST_F(TimelineFollowPlayingTest, CentreModeHoldsTheMarkerAtTheMiddle)
{
    AddSeconds(20);
    Build(400, 100, 100);
    const std::uint32_t savedMode = CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode();
    ASSERT_EQ(CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(1), 0);
    StartPlaying();
    std::uint32_t position = mPlayList->GetCurrentRelativePosition();
    bool held = false;
    while (position < 100000) {
        position = CycleAndTick();
        const double pixel = std::trunc(static_cast<double>(position) / 100.0);
        if (pixel <= 200.0) {
            // Still in the first half: the view stays at the start.
            ASSERT_EQ(mView->GetOriginX(), 0) << "frame " << position;
        } else {
            held = true;
            ASSERT_EQ(MarkerX(position), 200.0) << "frame " << position;
        }
    }
    EXPECT_TRUE(held);
    EXPECT_EQ(mView->GetOriginX(), 1000 - 200);
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(savedMode);
}

} // namespace
