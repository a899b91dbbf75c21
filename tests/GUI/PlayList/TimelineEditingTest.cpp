// Gestures on the track view as the PlayList sees them: a region's body
// dragged (with and without Ctrl) as one undo step, a fade handle dragged,
// a CD track split off with the split tool and its pause head dragged, and
// a bare click on a marker that changes nothing.

#include <gtest/gtest.h>

#include <QTest>

#include "CPlayListCDTrackPrms.h"
#include "TimelineTestSupport.h"

namespace {
using namespace tltest;

constexpr std::uint32_t kSecond = 44100;

class TimelineEditingTest : public TimelineTest {
protected:
    void AddRegions(int inCount, std::uint32_t inFrames, bool inCDTracks = false)
    {
        const std::string path = Path("tone.aif");
        Write16(path, inFrames, 1, [](std::uint32_t f, int) { return static_cast<std::int16_t>((f % 100) * 100); });
        for (int i = 0; i < inCount; ++i)
            ASSERT_NE(AddFile(path, inCDTracks && i == 0), 0);
    }
    // Drags with the left button in steps of inStep pixels.
    void Drag(QWidget* inWidget, QPoint inFrom, QPoint inTo, Qt::KeyboardModifiers inModifiers = {}, int inSteps = 4)
    {
        QTest::mousePress(inWidget, Qt::LeftButton, inModifiers, inFrom);
        for (int i = 1; i <= inSteps; ++i) {
            const QPoint p = inFrom + (inTo - inFrom) * i / inSteps;
            QMouseEvent move(QEvent::MouseMove, p, inWidget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, inModifiers);
            QApplication::sendEvent(inWidget, &move);
        }
        QTest::mouseRelease(inWidget, Qt::LeftButton, inModifiers, inTo);
    }
    void ClearRecorder()
    {
        mRecorder.messages.clear();
        mRecorder.moved = 0.0;
    }
    Recorder mRecorder;
};

TEST_F(TimelineEditingTest, DraggingABodyMovesItAndTheFollowingRegionsInOneStep)
{
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool thirdMoves;
    };
    for (const Case c : {Case{"plain", {}, true}, Case{"ctrl", Qt::ControlModifier, false}}) {
        SCOPED_TRACE(c.name);
        AddRegions(3, kSecond);
        Build(900, 200, 256);
        mView->SetShowEnvelopes(false);
        ASSERT_EQ(mRecorder.SetManager(mPlayList), 0);
        ClearRecorder();
        const std::uint32_t before[3] = {Offset(1), Offset(2), Offset(3)};
        const std::uint32_t steps = mUndo.GetActionCount();
        // Lane 2 lies in the lower row from x 172.
        Drag(mView, QPoint(250, 150), QPoint(350, 150), c.modifiers);
        EXPECT_EQ(mRecorder.Count(kPLCmdBeginMoveRegion), 1);
        EXPECT_EQ(mRecorder.Count(kPLCmdEndMoveRegion), 1);
        EXPECT_GE(mRecorder.Count(kPLCmdMoveRegionBy), 1);
        EXPECT_EQ(mRecorder.moved, 25600.0);
        // 191 first, 192 last.
        const auto first = std::find(mRecorder.messages.begin(), mRecorder.messages.end(), kPLCmdBeginMoveRegion);
        const auto last = std::find(mRecorder.messages.begin(), mRecorder.messages.end(), kPLCmdEndMoveRegion);
        EXPECT_LT(first, std::find(mRecorder.messages.begin(), mRecorder.messages.end(), kPLCmdMoveRegionBy));
        EXPECT_LT(std::find(mRecorder.messages.rbegin(), mRecorder.messages.rend(), kPLCmdMoveRegionBy).base(), last + 1);
        EXPECT_EQ(Offset(1), before[0]);
        EXPECT_EQ(Offset(2), before[1] + 25600);
        EXPECT_EQ(Offset(3), c.thirdMoves ? before[2] + 25600 : before[2]);
        ASSERT_EQ(mUndo.GetActionCount(), steps + 1);
        EXPECT_EQ(LastUndoName(), "Move Region");
        // The lanes follow the PlayList.
        EXPECT_EQ(mView->GetLane(1)->GetImageX(), static_cast<std::int64_t>(Offset(2) / 256));
        ASSERT_EQ(mUndo.DoUndo(), 0);
        EXPECT_EQ(Offset(1), before[0]);
        EXPECT_EQ(Offset(2), before[1]);
        EXPECT_EQ(Offset(3), before[2]);
        mRecorder.SetManager(nullptr);
        mHost.reset();
        ASSERT_EQ(mPlayList->DoCommand(237, nullptr), 0);
        mUndo.RemoveAllUndoRedoClients();
        mPlayList->DoClearPlayList();
        ASSERT_EQ(mUndo.AddUndoRedoClient(mPlayList), 0);
    }
}

TEST_F(TimelineEditingTest, AClickWithoutMovementOnlySelects)
{
    AddRegions(2, kSecond);
    Build(900, 200, 256);
    mView->SetShowEnvelopes(false);
    const std::uint32_t steps = mUndo.GetActionCount();
    QTest::mouseClick(mView, Qt::LeftButton, {}, QPoint(250, 150));
    EXPECT_TRUE(mPlayList->IsRegionSelected(mPlayList->PlayOrderToRegionID(2)));
    EXPECT_FALSE(mPlayList->IsRegionSelected(mPlayList->PlayOrderToRegionID(1)));
    EXPECT_EQ(Offset(2), kSecond);
    EXPECT_EQ(mUndo.GetActionCount(), steps);
}

TEST_F(TimelineEditingTest, FadeInHandleDraggedTenPixelsSetsAThousandFrames)
{
    AddRegions(2, kSecond);
    Build(900, 200, 100);
    mView->SetShowEnvelopes(true);
    const std::int32_t id = mPlayList->PlayOrderToRegionID(2);
    CXPLTrackWaveformGUI* lane = mView->FindLane(id);
    ASSERT_NE(lane, nullptr);
    QPoint handle;
    ASSERT_TRUE(lane->GetStagePoint(CXPLTrackWaveformGUI::kFadeInEnd, 0, &handle));
    handle.rx() -= static_cast<int>(mView->GetOriginX());
    const std::uint32_t steps = mUndo.GetActionCount();
    Drag(mView, handle, handle + QPoint(10, 0), {}, 2);
    EXPECT_EQ(mPlayList->GetRegionFadeLength(0, id), 1000u);
    EXPECT_EQ(mUndo.GetActionCount(), steps + 1);
    EXPECT_EQ(LastUndoName(), "Set Region FadeIn");
}

// A fade handle dragged past the region's edge, where its fade stops at
// nothing, and back ends with the fade reaching to the mouse.
TEST_F(TimelineEditingTest, AFadeHandleDraggedPastItsLimitAndBackEndsWhereTheMouseIs)
{
    struct Case {
        const char* name;
        int stage;
        std::uint32_t fade; // 0 in, 1 out
        int through;
        int release;
    };
    const Case cases[] = {
        {"fade-in end", CXPLTrackWaveformGUI::kFadeInEnd, 0, -20, 10},
        {"fade-out start", CXPLTrackWaveformGUI::kFadeOutStart, 1, 20, -10},
    };
    AddRegions(2, kSecond);
    Build(900, 200, 100);
    mView->SetShowEnvelopes(true);
    const std::int32_t id = mPlayList->PlayOrderToRegionID(2);
    CXPLTrackWaveformGUI* lane = mView->FindLane(id);
    ASSERT_NE(lane, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPoint handle;
        ASSERT_TRUE(lane->GetStagePoint(c.stage, 0, &handle));
        handle.rx() -= static_cast<int>(mView->GetOriginX());
        const std::uint32_t steps = mUndo.GetActionCount();
        QTest::mousePress(mView, Qt::LeftButton, {}, handle);
        for (const int dx : {c.through, c.release}) {
            const QPoint p = handle + QPoint(dx, 0);
            QMouseEvent move(QEvent::MouseMove, p, mView->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(mView, &move);
        }
        QTest::mouseRelease(mView, Qt::LeftButton, {}, handle + QPoint(c.release, 0));
        EXPECT_EQ(mPlayList->GetRegionFadeLength(c.fade, id), 1000u);
        EXPECT_EQ(mUndo.GetActionCount(), steps + 1);
    }
}

TEST_F(TimelineEditingTest, SplitToolAddsACDTrackAndItsPauseHeadSetsThePause)
{
    AddRegions(1, 3 * kSecond, true);
    Build(1200, 200, 100);
    mView->SetShowEnvelopes(false);
    // The playback line out of the way, without the view following it.
    mView->SetForceFreeMarker(1);
    std::uint32_t away = 3 * kSecond - 100;
    mPlayList->DoCommand(kTransportCmdGoTo, &away);
    ASSERT_EQ(CPlayList::SetMouseRegionClickMode(2), 0);
    const std::uint32_t steps = mUndo.GetActionCount();
    // Region 1 lies in the upper row.
    QTest::mouseClick(mView, Qt::LeftButton, {}, QPoint(1000, 50));
    CPlayList::SetMouseRegionClickMode(0);
    ASSERT_EQ(mPlayList->GetCDTracksCount(), 2u);
    const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByCDIndex(2);
    ASSERT_EQ(track->GetCDTrackStart(), 100000u);
    EXPECT_EQ(mUndo.GetActionCount(), steps + 1);
    // Its line over the lanes and its heads in the ruler stand at frame / fpp.
    const QImage view = mView->grab().toImage();
    EXPECT_TRUE(Near(view.pixelColor(1000, 150), QColor(0x40, 0xC0, 0xFF)));
    EXPECT_GE(mRuler->HeadAt(1001), 0);

    // A bare click on the marker changes nothing and adds no step.
    QTest::mouseClick(mRuler, Qt::LeftButton, {}, QPoint(998, 30));
    QTest::mouseClick(mView, Qt::LeftButton, {}, QPoint(1000, 150));
    EXPECT_EQ(mUndo.GetActionCount(), steps + 1);
    EXPECT_EQ(track->GetCDTrackPause(), 0u);
    EXPECT_EQ(track->GetCDTrackStart(), 100000u);

    // The pause head (left of the line) dragged 2 s to the left.
    Drag(mRuler, QPoint(998, 30), QPoint(998 - 882, 30));
    track = mPlayList->GetCDTrackPrmsByCDIndex(2);
    EXPECT_EQ(track->GetCDTrackPause(), 88200u);
    EXPECT_EQ(track->GetCDTrackStart(), 100000u);
    EXPECT_EQ(mUndo.GetActionCount(), steps + 2);
    EXPECT_EQ(LastUndoName(), "Set CD-Track Pause");
    // The ruler shades the pause band (y 2–14) exactly over it.
    const QImage ruler = mRuler->grab().toImage();
    const QColor plain = ruler.pixelColor(500, 8);
    const int from = 1000 - 882;
    EXPECT_EQ(ruler.pixelColor(from - 1, 8), ruler.pixelColor(from - 20, 8));
    EXPECT_NE(ruler.pixelColor(from, 8), ruler.pixelColor(from - 1, 8));
    EXPECT_EQ(ruler.pixelColor(999, 8), plain);
    EXPECT_NE(ruler.pixelColor(1000, 8), plain);
    EXPECT_NE(ruler.pixelColor(from, 1), plain);
}

// A drag that goes past what the PlayList allows (the timeline's start, a
// region shorter than a frame, audio before the region's first frame) and
// comes back leaves the region where the mouse says, as one undo step.
TEST_F(TimelineEditingTest, ADragPastALimitAndBackEndsWhereTheMouseIs)
{
    struct Case {
        const char* name;
        int press;
        std::vector<int> through;
        int release;
        std::uint32_t offset;
        std::uint32_t length;
    };
    // 256 frames a pixel; the second region lies from x 172 to 344 in the lower row.
    const Case cases[] = {
        {"body past the timeline's start", 250, {150, 60, 20}, 270, kSecond + 20 * 256, kSecond},
        {"end edge past the region's start", 342, {250, 150, 100}, 322, kSecond, kSecond - 20 * 256},
        {"start edge before the audio's start", 178, {150, 100, 20}, 198, kSecond, kSecond - 20 * 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddRegions(2, kSecond);
        Build(900, 200, 256);
        mView->SetShowEnvelopes(false);
        const auto length = [&] {
            return mPlayList->GetRegionPrmsByID(mPlayList->PlayOrderToRegionID(2))->GetTrackLength();
        };
        const std::uint32_t steps = mUndo.GetActionCount();
        QTest::mousePress(mView, Qt::LeftButton, {}, QPoint(c.press, 150));
        std::vector<int> path = c.through;
        path.push_back(c.release);
        for (const int x : path) {
            const QPoint p(x, 150);
            QMouseEvent move(QEvent::MouseMove, p, mView->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(mView, &move);
        }
        QTest::mouseRelease(mView, Qt::LeftButton, {}, QPoint(c.release, 150));
        EXPECT_EQ(Offset(2), c.offset);
        EXPECT_EQ(length(), c.length);
        ASSERT_EQ(mUndo.GetActionCount(), steps + 1);
        ASSERT_EQ(mUndo.DoUndo(), 0);
        EXPECT_EQ(Offset(2), kSecond);
        EXPECT_EQ(length(), kSecond);
        mHost.reset();
        ASSERT_EQ(mPlayList->DoCommand(237, nullptr), 0);
        mUndo.RemoveAllUndoRedoClients();
        mPlayList->DoClearPlayList();
        ASSERT_EQ(mUndo.AddUndoRedoClient(mPlayList), 0);
    }
}

} // namespace

TEST_F(TimelineEditingTest, APauseSetByMovingItsRegionMovesTheLanesAtOnce)
{
    const std::string path = Path("tone.aif");
    Write16(path, kSecond, 1, [](std::uint32_t f, int) { return static_cast<std::int16_t>((f % 100) * 100); });
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(AddFile(path, true), 0);
    Build(900, 200, 256);
    ASSERT_EQ(mPlayList->GetCDTracksCount(), 3u);
    const std::uint32_t before = Offset(2);
    // What the CD-track sheet sends for a pause of two seconds before track
    // 2 with "shift regions" on.
    CPlayList::TrackValueParams pause{mPlayList->CDIndexToCDTrackID(2), 2.0 * kSecond, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetCDTrackPauseMove, &pause), 0);
    ASSERT_EQ(Offset(2), before + 2 * kSecond) << "the region moved";
    for (std::int32_t order = 1; order <= 3; ++order)
        EXPECT_EQ(mView->GetLane(static_cast<std::size_t>(order - 1))->GetImageX(),
                  static_cast<std::int64_t>(Offset(order) / 256))
            << order;
}
