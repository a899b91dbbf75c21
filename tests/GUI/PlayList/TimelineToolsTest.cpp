// The lane tools by click mode and keys (cut, trim at the edges, gain
// handle), the lanes following play-order changes and undo, and the ruler's
// pause band over pauses narrower than a pixel.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include <QPainter>
#include <QStyleHints>
#include <QTest>

#include "CPlayListCDTrackPrms.h"
#include "CXAudioSampleFrameWindowView.h"
#include "KeyModifiers.h"
#include "TimelineTestSupport.h"

namespace {
using namespace tltest;

constexpr std::uint32_t kSecond = 44100;

class TimelineToolsTest : public TimelineTest {
protected:
    // The first region with a CD track of its own.
    void AddRegions(int inCount)
    {
        const std::string path = Path("tone.aif");
        Write16(path, kSecond, 1, [](std::uint32_t f, int) { return static_cast<std::int16_t>((f % 100) * 50); });
        for (int i = 0; i < inCount; ++i)
            ASSERT_NE(AddFile(path, i == 0), 0);
    }
    void Drag(QPoint inFrom, QPoint inTo, Qt::KeyboardModifiers inModifiers = {})
    {
        QTest::mousePress(mView, Qt::LeftButton, inModifiers, inFrom);
        QMouseEvent move(QEvent::MouseMove, inTo, mView->mapToGlobal(inTo), Qt::NoButton, Qt::LeftButton, inModifiers);
        QApplication::sendEvent(mView, &move);
        QTest::mouseRelease(mView, Qt::LeftButton, inModifiers, inTo);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }
};

TEST_F(TimelineToolsTest, ClickModesAndKeysChooseTheTool)
{
    struct Case {
        const char* name;
        std::int32_t mode;
        Qt::KeyboardModifiers keys;
        std::uint32_t regions, cdTracks; // after a click at frame 20,000 of region 1 (the
                                         // PlayList gives a cut-off part a CD track of its own)
    };
    const Case cases[] = {
        {"mode 0 plain: select only", 0, {}, 2, 1},
        {"mode 0 with Control (Meta): cut", 0, Qt::MetaModifier, 3, 2},
        {"mode 1 plain: cut", 1, {}, 3, 2},
        {"mode 1 with Control: select only", 1, Qt::MetaModifier, 2, 1},
        {"mode 2: split a CD track", 2, {}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddRegions(2);
        Build(900, 200, 100);
        mView->SetShowEnvelopes(false);
        mView->SetForceFreeMarker(1);
        ASSERT_EQ(CPlayList::SetMouseRegionClickMode(c.mode), 0);
        const std::uint32_t steps = mUndo.GetActionCount();
        QTest::mouseClick(mView, Qt::LeftButton, c.keys, QPoint(200, 50));
        CPlayList::SetMouseRegionClickMode(0);
        EXPECT_EQ(mPlayList->GetRegionsCount(), c.regions);
        EXPECT_EQ(mPlayList->GetCDTracksCount(), c.cdTracks);
        EXPECT_EQ(mView->GetLaneCount(), mPlayList->GetRegionsCount());
        const bool edited = c.regions != 2 || c.cdTracks != 1;
        EXPECT_EQ(mUndo.GetActionCount(), steps + (edited ? 1u : 0u));
        if (c.regions == 3) {
            EXPECT_EQ(mPlayList->GetRegionLength(1), 20000u);
        }
        mHost.reset();
        mUndo.RemoveAllUndoRedoClients();
        mPlayList->DoClearPlayList();
        ASSERT_EQ(mUndo.AddUndoRedoClient(mPlayList), 0);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }
}

TEST_F(TimelineToolsTest, EdgesTrimAndTheGainHandleSetsTheGain)
{
    AddRegions(2);
    Build(900, 200, 100);
    mView->SetForceFreeMarker(1);
    mView->SetShowEnvelopes(false);
    const std::int32_t second = mPlayList->PlayOrderToRegionID(2);
    // Region 2: x 441–882 in the lower row; its right edge pulled 20 px in.
    Drag(QPoint(878, 150), QPoint(858, 150));
    EXPECT_EQ(mPlayList->GetRegionLength(2), kSecond - 2000);
    EXPECT_EQ(LastUndoName(), "Trim Region End");
    // Its left edge 10 px in: the start moves into the file.
    Drag(QPoint(445, 150), QPoint(455, 150));
    EXPECT_EQ(mPlayList->GetRegionLength(2), kSecond - 3000);
    EXPECT_EQ(LastUndoName(), "Trim Region Start");
    // The gain handle 60 px up: +6 dB.
    mView->SetShowEnvelopes(true);
    CXPLTrackWaveformGUI* lane = mView->FindLane(second);
    QPoint handle;
    ASSERT_TRUE(lane->GetStagePoint(CXPLTrackWaveformGUI::kGain, 0, &handle));
    handle.rx() -= static_cast<int>(mView->GetOriginX());
    const std::uint32_t steps = mUndo.GetActionCount();
    Drag(handle, handle - QPoint(0, 60));
    EXPECT_NEAR(mPlayList->GetRegionGain(second), 1.995, 0.01);
    EXPECT_EQ(mUndo.GetActionCount(), steps + 1);
    EXPECT_EQ(LastUndoName(), "Set Region Gain");
    // Down by any amount never gives a negative gain.
    ASSERT_TRUE(lane->GetStagePoint(CXPLTrackWaveformGUI::kGain, 0, &handle));
    handle.rx() -= static_cast<int>(mView->GetOriginX());
    Drag(handle, handle + QPoint(0, 2000));
    EXPECT_GE(mPlayList->GetRegionGain(second), 0.0f);
}

TEST_F(TimelineToolsTest, LanesFollowPlayOrderAndUndo)
{
    AddRegions(3);
    Build(900, 200, 100);
    const std::int32_t a = mPlayList->PlayOrderToRegionID(1);
    const std::int32_t b = mPlayList->PlayOrderToRegionID(2);
    const std::int32_t c = mPlayList->PlayOrderToRegionID(3);
    const auto rowOf = [&](std::size_t inIndex) { return mView->GetLane(inIndex)->GetTop() == 0 ? 0 : 1; };
    EXPECT_EQ(rowOf(0), 0);
    EXPECT_EQ(rowOf(1), 1);
    EXPECT_EQ(rowOf(2), 0);
    CPlayList::TrackValueParams order{c, 1.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetRegionPlayOrder, &order), 0);
    ASSERT_EQ(mView->GetLaneCount(), 3u);
    EXPECT_EQ(mView->GetLane(0)->GetPlayListRegionID(true), c);
    EXPECT_EQ(mView->GetLane(1)->GetPlayListRegionID(true), a);
    EXPECT_EQ(mView->GetLane(2)->GetPlayListRegionID(true), b);
    EXPECT_EQ(rowOf(0), 0);
    EXPECT_EQ(rowOf(1), 1);
    // A deletion and its undo: the lanes follow the regions each time.
    std::int32_t gone = a;
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdDeleteRegion, &gone), 0);
    EXPECT_EQ(mView->GetLaneCount(), 2u);
    EXPECT_EQ(mView->FindLane(a), nullptr);
    ASSERT_EQ(mUndo.DoUndo(), 0);
    ASSERT_EQ(mView->GetLaneCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::int32_t id = mPlayList->PlayOrderToRegionID(static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(mView->GetLane(i)->GetPlayListRegionID(true), id);
        EXPECT_EQ(mView->GetLane(i)->GetImageX(), static_cast<std::int64_t>(Offset(static_cast<std::int32_t>(i + 1)) / 100));
    }
}

TEST_F(TimelineToolsTest, PauseBandGoesOnPastBoundariesSharingAPixel)
{
    AddRegions(3);
    Build(441, 100, 1024);
    mView->SetForceFreeMarker(1);
    // Three CD tracks with pauses: a tiny one (under a pixel) first, then a
    // wide one later; the walk must not stop at the tiny one.
    for (const std::uint32_t at : {30000u, 90000u}) {
        std::uint32_t frame = at;
        ASSERT_EQ(mPlayList->DoCommand(kPLCmdSplitCDTrack, &frame), 0);
    }
    ASSERT_EQ(mPlayList->GetCDTracksCount(), 3u);
    mPlayList->DoSetCDTrackPause(mPlayList->CDIndexToCDTrackID(2), 100, false);
    mPlayList->DoSetCDTrackPause(mPlayList->CDIndexToCDTrackID(3), 20480, false);
    ASSERT_EQ(mPlayList->GetCDTrackPrmsByCDIndex(3)->GetCDTrackPause(), 20480u);
    QImage image(441, 36, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        mRuler->DrawBackPlane(painter, QRect(0, 0, 441, 36));
    }
    const QColor plain = image.pixelColor(5, 8);
    // Track 3's pause: frames 69,520 to 90,000, x 67 to 87.
    EXPECT_NE(image.pixelColor(75, 8), plain);
    EXPECT_EQ(image.pixelColor(75, 16), plain);
    EXPECT_EQ(image.pixelColor(60, 8), plain);
    EXPECT_EQ(image.pixelColor(95, 8), plain);
}

} // namespace

namespace {
using namespace tltest;

class TimelineMarkerTest : public TimelineTest {
protected:
    void SetUpRegions()
    {
        const std::string path = Path("five.aif");
        Write16(path, 5 * 44100, 1, [](std::uint32_t f, int) { return static_cast<std::int16_t>(f % 3000); });
        ASSERT_NE(AddFile(path, true), 0);
        ASSERT_NE(AddFile(path, false), 0);
    }

    // The PlayList's regions in a 400-pixel track view beside an overview
    // strip and its frame window, each linked to the frame window.
    CXAudioSampleFrameWindowView* BuildWithOverview()
    {
        SetUpRegions();
        Build(400, 100, 100);
        mView->SetForceFreeMarker(1);
        auto* overview = new CXPLWaveformOverviewGUI(mHost.get());
        auto* frame = new CXAudioSampleFrameWindowView(mHost.get());
        overview->setGeometry(0, 0, 441, 40);
        frame->setGeometry(0, 40, 441, 12);
        mOverview = overview;
        EXPECT_EQ(overview->Initialize(mPlayList), 0);
        // Either order of linking leaves the frame window scrolling the track view.
        EXPECT_EQ(mView->SetFrameWindowView(frame), 0);
        EXPECT_EQ(overview->SetFrameWindowView(frame), 0);
        return frame;
    }

    CXPLWaveformOverviewGUI* mOverview = nullptr;
};

TEST_F(TimelineMarkerTest, MarkerDraggedPastTheRightEdgeScrollsInViewCoordinates)
{
    SetUpRegions();
    Build(400, 100, 100);
    mView->SetForceFreeMarker(1);
    ASSERT_EQ(mView->GetOriginX(), 0);
    double x = 430.0;
    EXPECT_TRUE(mView->ScrollByMoveMarker(&x));
    EXPECT_EQ(mView->GetOriginX(), 30);
    EXPECT_EQ(x, 370.0);
    // Past the left edge: back by as much, the marker as far inside.
    x = -10.0;
    EXPECT_TRUE(mView->ScrollByMoveMarker(&x));
    EXPECT_EQ(mView->GetOriginX(), 20);
    EXPECT_EQ(x, 10.0);
    // Inside the view nothing moves.
    x = 200.0;
    EXPECT_FALSE(mView->ScrollByMoveMarker(&x));
    EXPECT_EQ(mView->GetOriginX(), 20);
}

TEST_F(TimelineMarkerTest, DoubleClicksSetTheCycleOnTheRegionOrTheCDTrack)
{
    SetUpRegions();
    Build(600, 100, 1024);
    mView->SetForceFreeMarker(1);
    mView->SetShowEnvelopes(false);
    // Region 2 (frames 220,500 to 441,000) lies in the lower row from x 215.
    const QPoint inside(300, 80);
    QTest::mouseDClick(mView, Qt::LeftButton, {}, inside);
    std::uint32_t s = 0;
    std::uint32_t e = 0;
    EXPECT_NE(mPlayList->GetCycle(&s, &e), 0);
    EXPECT_EQ(s, mPlayList->GetRegionStart(2));
    EXPECT_EQ(e, mPlayList->GetRegionEnd(2));
    EXPECT_TRUE(mPlayList->IsRegionSelected(mPlayList->PlayOrderToRegionID(2)));
    // A ruler double click inside the only CD track takes it as the range.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseDClick(mRuler, Qt::LeftButton, {}, QPoint(100, 30));
    mPlayList->GetCycle(&s, &e);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, mPlayList->GetTotalLength());
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 100u * 1024u);
}

TEST_F(TimelineMarkerTest, OverviewFitsTheWholePlayListAndKeepsItsVerticalZoom)
{
    SetUpRegions();
    QWidget host;
    auto* overview = new CXPLWaveformOverviewGUI(&host);
    overview->resize(441, 60);
    host.show();
    ASSERT_EQ(overview->Initialize(mPlayList), 0);
    // 441,000 frames in 441 pixels: 1000, raised to 1024.
    EXPECT_EQ(overview->GetAudioFramesPerPix(), 1024);
    EXPECT_FALSE(overview->StartTimeRulerDrag());
    ASSERT_EQ(mPlayList->DoCommand(CXPLWaveformScrollingGUI::kCmdVZoomIn, nullptr), 0);
    EXPECT_EQ(overview->GetVZoomFactor(), 1.0f);
    // A wider strip rescales at once.
    overview->resize(882, 60);
    QApplication::processEvents();
    EXPECT_EQ(overview->GetAudioFramesPerPix(), 512);
    EXPECT_EQ(overview->GetLane(1)->GetAudioFramesPerPix(), 512);
}


TEST_F(TimelineMarkerTest, CDStartLineDragMovesTheStartAndHeadDoubleClickSetsAutoPause)
{
    SetUpRegions();
    Build(900, 100, 1024);
    mView->SetForceFreeMarker(1);
    mView->SetShowEnvelopes(false);
    std::uint32_t split = 102400; // x 100
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSplitCDTrack, &split), 0);
    const std::int32_t id = mPlayList->CDIndexToCDTrackID(2);
    const std::uint32_t steps = mUndo.GetActionCount();
    // The start line dragged 50 px right, in two moves.
    QTest::mousePress(mView, Qt::LeftButton, {}, QPoint(100, 40));
    for (const int x : {120, 150}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 40), mView->mapToGlobal(QPointF(x, 40)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(mView, &move);
    }
    QTest::mouseRelease(mView, Qt::LeftButton, {}, QPoint(150, 40));
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByID(id)->GetCDTrackStart(), 150u * 1024u);
    EXPECT_EQ(mUndo.GetActionCount(), steps + 1);
    EXPECT_EQ(LastUndoName(), "Set CD-Track Start");
    EXPECT_TRUE(mPlayList->GetCDTrackPrmsByID(id)->IsItemSelected());
    // Dragged to x 1: the frame under it (the first track's start plus this
    // track's pause of 0 is the only limit).
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mousePress(mView, Qt::LeftButton, {}, QPoint(150, 40));
    QMouseEvent away(QEvent::MouseMove, QPointF(1, 40), mView->mapToGlobal(QPointF(1, 40)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(mView, &away);
    QTest::mouseRelease(mView, Qt::LeftButton, {}, QPoint(1, 40));
    const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByID(id);
    EXPECT_EQ(track->GetCDTrackStart(), 1024u);
    EXPECT_EQ(mUndo.GetActionCount(), steps + 2);
    // A double click on the track's pause head asks for the AUTO pause.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    mPlayList->DoSetCDTrackPauseAutoMode(id, false, false);
    const int x = static_cast<int>(std::floor(mView->FrameToViewX(track->GetCDTrackFrom())));
    const bool allowed = mPlayList->DoSetCDTrackPauseAutoMode(id, true, true) == 0;
    QTest::mouseDClick(mRuler, Qt::LeftButton, {}, QPoint(x - 1, 30));
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByID(id)->GetPauseAutoModeOn() != 0, allowed);
}


// Each marker of the timeline dragged with the mouse, by its line in the
// track view and by its head in the ruler: the playback marker moves the
// position, a CD track's start and pause move as one undo step each.
TEST_F(TimelineMarkerTest, EveryMarkerFollowsTheMouseByLineAndByHead)
{
    SetUpRegions();
    Build(900, 100, 1024);
    mView->SetForceFreeMarker(1);
    mView->SetShowEnvelopes(false);
    std::uint32_t split = 204800; // x 200
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSplitCDTrack, &split), 0);
    const std::int32_t id = mPlayList->CDIndexToCDTrackID(2);
    ASSERT_EQ(mPlayList->DoSetCDTrackPause(id, 40u * 1024u, false), 0);
    std::uint32_t playback = 300u * 1024u;
    ASSERT_EQ(mPlayList->DoCommand(kTransportCmdGoTo, &playback), 0);
    mView->update();

    auto frameOf = [&](std::uint32_t inType) -> std::uint32_t {
        const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByID(id);
        switch (inType) {
        case kMarkerPlayback:
            return mPlayList->GetCurrentRelativePosition();
        case kMarkerCDIndex:
            return track->GetCDTrackStart();
        default:
            return track->GetCDTrackFrom();
        }
    };
    struct Case {
        const char* name;
        std::uint32_t type;
        bool byHead;
        int by;
        bool undoable;
    };
    const Case cases[] = {
        {"the playback marker by its line", kMarkerPlayback, false, 40, false},
        {"the playback marker by its head", kMarkerPlayback, true, -30, false},
        {"the CD start by its line", kMarkerCDIndex, false, 30, true},
        {"the CD start by its head", kMarkerCDIndex, true, -20, true},
        {"the CD pause by its line", kMarkerCDPause, false, -15, true},
        {"the CD pause by its head", kMarkerCDPause, true, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        const std::uint32_t before = frameOf(c.type);
        const std::uint32_t steps = mUndo.GetActionCount();
        const int lineX = static_cast<int>(std::floor(mView->FrameToViewX(before)));
        QWidget* target = mView;
        QPoint from(lineX, 40);
        if (c.byHead) {
            // The head's pixel nearest the line.
            int headX = -1;
            for (int d = 0; d <= 12 && headX < 0; ++d)
                for (const int x : {lineX + d, lineX - d})
                    if (const int head = mRuler->HeadAt(x);
                        headX < 0 && head >= 0 && mView->GetMarkers()[static_cast<std::size_t>(head)].type == c.type)
                        headX = x;
            ASSERT_GE(headX, 0) << "no head near x " << lineX;
            target = mRuler;
            from = QPoint(headX, 10);
        }
        const QPoint to = from + QPoint(c.by, 0);
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        for (const QPoint& point : {from + (to - from) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(point), target->mapToGlobal(QPointF(point)), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(target, &move);
        }
        QTest::mouseRelease(target, Qt::LeftButton, {}, to);
        const double moved = static_cast<double>(frameOf(c.type)) - static_cast<double>(before);
        EXPECT_NEAR(moved, c.by * 1024.0, 1024.0) << before << " to " << frameOf(c.type);
        EXPECT_EQ(mUndo.GetActionCount(), steps + (c.undoable ? 1u : 0u));
    }
}

TEST_F(TimelineMarkerTest, FrameWindowShowsWhatTheScrollingViewShows)
{
    CXAudioSampleFrameWindowView* frame = BuildWithOverview();
    EXPECT_EQ(frame->GetScrollingGUI(), mView);
    EXPECT_EQ(frame->GetFramesPerPixel(), mOverview->GetAudioFramesPerPix());
    mView->ScrollTo(std::int64_t{1000}, std::int64_t{0}, true);
    EXPECT_EQ(frame->GetFrameStart(), 100000.0);
    EXPECT_EQ(frame->GetFrameEnd(), 140000.0);
}

// Zooming at the start of the PlayList does not scroll the view; the frame
// window follows the new scale all the same.
TEST_F(TimelineMarkerTest, FrameWindowFollowsAZoomThatDoesNotScroll)
{
    SetUpRegions();
    Build(400, 100, 100);
    mView->SetForceFreeMarker(1);
    auto* frame = new CXAudioSampleFrameWindowView(mHost.get());
    frame->setGeometry(0, 100, 441, 12);
    ASSERT_EQ(mView->SetFrameWindowView(frame), 0);
    struct Case {
        const char* name;
        OSStatus (*zoom)(CXPLWaveformScrollingGUI&);
    };
    const Case cases[] = {
        {"zoom out", [](CXPLWaveformScrollingGUI& inView) { return inView.DoHZoomOut(2); }},
        {"zoom in", [](CXPLWaveformScrollingGUI& inView) { return inView.DoHZoomIn(2, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t before = mView->GetAudioFramesPerPix();
        ASSERT_EQ(c.zoom(*mView), 0);
        ASSERT_NE(mView->GetAudioFramesPerPix(), before);
        ASSERT_EQ(mView->GetOriginX(), 0);
        EXPECT_EQ(frame->GetFrameStart(), 0.0);
        EXPECT_EQ(frame->GetFrameEnd(), 400.0 * mView->GetAudioFramesPerPix());
    }
}

// The strip's scale is rounded up, so the strip reaches past the PlayList's
// end: a range drawn or Shift-clicked there stops at the end.
TEST_F(TimelineMarkerTest, AFrameWindowRangeStopsAtThePlayListsEnd)
{
    CXAudioSampleFrameWindowView* frame = BuildWithOverview();
    const double end = mPlayList->GetTotalLength();
    ASSERT_LT(end, 441.0 * frame->GetFramesPerPixel()) << "the strip reaches past the end";
    struct Case {
        const char* name;
        std::uint32_t modifiers;
        double press;
    };
    for (const Case& c : {Case{"drawn range", 0, 300.0}, Case{"shift-click", kModifierShift, 440.0}}) {
        SCOPED_TRACE(c.name);
        frame->ChangeFrameWindow(0.0, 40000.0, false);
        ASSERT_EQ(frame->StartTracking(QPointF(c.press, 5), c.modifiers), 0);
        frame->HotSpotAction(QPointF(441, 5), QPointF(c.press, 5), true, c.modifiers);
        EXPECT_EQ(frame->GetFrameEnd(), end);
        EXPECT_DOUBLE_EQ(frame->GetBarEnds().second, end / frame->GetFramesPerPixel());
        frame->EndTracking(1, 1, c.modifiers);
    }

    // A range drawn wholly past the end has nothing to zoom to: after the
    // release the bar shows the view's range again.
    ASSERT_EQ(frame->StartTracking(QPointF(435, 5), 0), 0);
    const std::pair<double, double> shown{frame->GetFrameStart(), frame->GetFrameEnd()};
    ASSERT_LT(shown.first, shown.second);
    frame->HotSpotAction(QPointF(441, 5), QPointF(435, 5), true, 0);
    EXPECT_EQ(frame->GetFrameStart(), end);
    frame->EndTracking(1, 1, 0);
    EXPECT_EQ((std::pair<double, double>{frame->GetFrameStart(), frame->GetFrameEnd()}), shown);
}

} // namespace
