// The marker list drawer over a sample: the rows it builds (fixed rows,
// generic markers sorted by position, three rows per region), how it follows
// the model's messages, its buttons, the references it holds and the times
// it shows in each display mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "AlertPresenter.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "CTimeDisplayerSetter.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManager.h"
#include "CXMarkerManagerGUI.h"
#include "CXMarkerMgrWnd.h"
#include "CollapsableTree.h"
#include "EditorTestSupport.h"
#include "ScriptedAlertPresenter.h"
#include "StatusCodes.h"

namespace {

using namespace edtest;
using Table = CXMarkerManagerGUI;

class MarkerManagerTest : public EditingTest {
protected:
    MarkerManagerTest()
    {
        mPreviousAlerts = AlertPresenter::SetCurrent(&mAlerts);
        CTimeDisplayerSetter::AssignTimeDisplayerSetter(new CTimeDisplayerSetter());
    }
    ~MarkerManagerTest() override
    {
        mUndo.RemoveAllUndoRedoClients();
        mDrawer.reset();
        mParent.reset();
        if (mSample != nullptr)
            mSample->Release(nullptr);
        CTimeDisplayerSetter::ReleaseTimeDisplayerSetter();
        AlertPresenter::SetCurrent(mPreviousAlerts);
    }

    void OpenSample(std::uint32_t inFrames = 44100)
    {
        const std::string path = Path("markers.aif");
        WriteFile(path, Noise(inFrames), 1);
        mSample = Open(path);
        ASSERT_NE(mSample, nullptr);
        ASSERT_EQ(mUndo.AddUndoRedoClient(mSample), 0);
    }

    void AddMarker(std::uint32_t inPosition)
    {
        MarkerPositionParams add;
        add.position = inPosition;
        ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &add), 0);
    }

    CAudioRegion* AddRegion(std::uint32_t inStart, std::uint32_t inEnd)
    {
        AudioRegionParams add;
        add.start = inStart;
        add.end = inEnd;
        EXPECT_EQ(mSample->DoCommand(kCmdAddRegion, &add), 0);
        return add.region;
    }

    void MakeDrawer()
    {
        mParent = std::make_unique<QWidget>();
        mParent->resize(600, 400);
        mDrawer = std::make_unique<CXMarkerMgrWnd>(mParent.get(), kWindowEdgeLeft);
        ASSERT_EQ(mDrawer->Initialize(mSample), 0);
        mTable = mDrawer->GetTable();
        ASSERT_NE(mTable, nullptr);
    }

    std::uint32_t Rows() const { return mTable->GetCollapsableTree().CountAllNodes(); }

    // The positions of the generic marker rows, top to bottom.
    std::vector<std::uint32_t> GenericPositions() const
    {
        std::vector<std::uint32_t> positions;
        for (std::uint32_t row = Table::kFirstGenericRow; row < mTable->GetRegionsHeaderRow(); ++row) {
            const CAudioMarker* marker = mTable->GetAudioMarkerRef(row);
            positions.push_back(marker != nullptr ? marker->GetPosition() : ~0u);
        }
        return positions;
    }

    // The regions' IDs in the order of their rows.
    std::vector<std::int16_t> RegionOrder() const
    {
        std::vector<std::int16_t> ids;
        for (std::uint32_t row = mTable->GetRegionsHeaderRow() + 1; row <= Rows(); row += 3)
            ids.push_back(mTable->GetAudioRegionRef(row)->GetRegionID());
        return ids;
    }

    CUndoRedoManager mUndo;
    ScriptedAlertPresenter mAlerts;
    AlertPresenter* mPreviousAlerts = nullptr;
    CAudioSample* mSample = nullptr;
    std::unique_ptr<QWidget> mParent;
    std::unique_ptr<CXMarkerMgrWnd> mDrawer;
    Table* mTable = nullptr;
};

TEST_F(MarkerManagerTest, RowsOfAFileWithMarkersAndRegions)
{
    OpenSample();
    for (std::uint32_t position : {300u, 100u, 200u})
        AddMarker(position);
    AddRegion(1000, 2000);
    AddRegion(5000, 9000);
    MakeDrawer();

    EXPECT_EQ(GenericPositions(), (std::vector<std::uint32_t>{100, 200, 300}));
    ASSERT_EQ(mTable->GetRegionsHeaderRow(), 14u);
    EXPECT_EQ(mTable->GetRowName(14), "Audio Regions");
    ASSERT_EQ(Rows(), 20u) << "six region rows after the header";

    struct Expected {
        std::uint32_t row;
        const char* name;
        std::uint32_t nesting;
    };
    for (const Expected e : {Expected{1, "Main", 0}, Expected{4, "Selection", 0}, Expected{5, "Selection Start", 1},
                             Expected{6, "Selection End", 1}, Expected{7, "Loop", 0},
                             Expected{10, "Generic Markers", 0}, Expected{14, "Audio Regions", 0}}) {
        EXPECT_EQ(mTable->GetRowName(e.row), e.name) << e.row;
        EXPECT_EQ(mTable->GetNestingLevel(e.row), e.nesting) << e.row;
        EXPECT_EQ(mTable->GetAudioMarkerRef(e.row), nullptr) << e.row;
    }
    EXPECT_EQ(mTable->GetAudioMarkerRef(2), mSample->GetPlaybackMarker());
    EXPECT_EQ(mTable->GetAudioMarkerRef(3), mSample->GetEditMarker());
    EXPECT_EQ(mTable->GetAudioMarkerRef(8), mSample->GetLoopStartMarker());
    EXPECT_EQ(mTable->GetAudioMarkerRef(9), mSample->GetLoopEndMarker());

    // Each region: its own row (length), then its start and end.
    const std::string first = mSample->GetAudioRegionAtIndex(1)->GetRegionName().GetUTF8();
    CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(1);
    EXPECT_EQ(mTable->GetRowName(15), first);
    EXPECT_EQ(mTable->GetRowTime(15), "1000");
    EXPECT_EQ(mTable->GetRowName(16), first + " Start");
    EXPECT_EQ(mTable->GetRowTime(16), "1000");
    EXPECT_EQ(mTable->GetRowName(17), first + " End");
    EXPECT_EQ(mTable->GetRowTime(17), "2000");
    EXPECT_EQ(mTable->GetRowTime(18), "4000");
    EXPECT_EQ(mTable->GetNestingLevel(18), 1u);
    EXPECT_EQ(mTable->GetNestingLevel(19), 2u);
    EXPECT_EQ(mTable->GetAudioRegionRef(14), nullptr) << "the header holds no region";
    EXPECT_EQ(mTable->GetAudioMarkerRef(15), nullptr) << "region rows hold no marker";
    EXPECT_EQ(mTable->GetAudioRegionRef(99), nullptr);

    // The drawer draws what it lists.
    mParent->show();
    mDrawer->Show();
    QImage image(mTable->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    mTable->render(&image);
    const QColor header = image.pixelColor(60, 8);
    EXPECT_NEAR(header.red(), 0x59, 1) << "the \"Main\" header row is teal";
    EXPECT_NEAR(header.green(), 0x9A, 1);
    EXPECT_NEAR(header.blue(), 0x99, 1);
}

TEST_F(MarkerManagerTest, AnEmptyFileListsTheFixedRowsOnly)
{
    OpenSample();
    MakeDrawer();
    EXPECT_EQ(Rows(), 11u);
    EXPECT_EQ(mTable->GetRegionsHeaderRow(), 11u);
    EXPECT_EQ(mTable->GetRowName(11), "Audio Regions");
    // The first marker goes right under "Generic Markers".
    AddMarker(500);
    EXPECT_EQ(GenericPositions(), (std::vector<std::uint32_t>{500}));
    EXPECT_EQ(mTable->GetRegionsHeaderRow(), 12u);
    EXPECT_EQ(mTable->GetNestingLevel(11), 1u);
}

TEST_F(MarkerManagerTest, GenericRowsFollowTheModel)
{
    OpenSample();
    for (std::uint32_t position : {100u, 200u, 300u})
        AddMarker(position);
    MakeDrawer();
    CAudioMarker* at300 = mSample->GetGenericMarkerAt(300);
    ASSERT_NE(at300, nullptr);

    AddMarker(200); // equal positions: the later one after the earlier
    std::vector<std::uint32_t> expected{100, 200, 200, 300};
    EXPECT_EQ(GenericPositions(), expected);
    EXPECT_NE(mTable->GetAudioMarkerRef(13), mSample->GetGenericMarkerAt(200));

    struct Move {
        std::uint32_t to;
        std::vector<std::uint32_t> positions;
    };
    for (const Move& move : {Move{50, {50, 100, 200, 200}}, Move{60, {60, 100, 200, 200}},
                             Move{200, {100, 200, 200, 200}}, Move{40000, {100, 200, 200, 40000}}}) {
        MarkerPositionParams params;
        params.markerID = at300->GetMarkerID();
        params.position = move.to;
        ASSERT_EQ(mSample->DoCommand(kCmdSetGenericMarkerPosition, &params), 0);
        EXPECT_EQ(GenericPositions(), move.positions) << "moved to " << move.to;
    }
    EXPECT_EQ(mTable->GetAudioMarkerRef(14), at300);

    std::int32_t id = at300->GetMarkerID();
    ASSERT_EQ(mSample->DoCommand(kCmdRemoveGenericMarker, &id), 0);
    EXPECT_EQ(GenericPositions(), (std::vector<std::uint32_t>{100, 200, 200}));
    EXPECT_EQ(mTable->GetRegionsHeaderRow(), 14u);

    // Removing a row the table does not list: an alert, nothing changes.
    mTable->RemoveGenericMarkerRow(999);
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_NE(mAlerts.GetLast().request.message.find("RemoveGenericMarkerRow() FAILED"), std::string::npos)
        << mAlerts.GetLast().request.message;
    EXPECT_EQ(Rows(), 14u);

    ASSERT_EQ(mSample->DoCommand(kCmdRemoveAllGenericMarkers, nullptr), 0);
    EXPECT_TRUE(GenericPositions().empty());
    EXPECT_EQ(mTable->GetRegionsHeaderRow(), 11u);
}

TEST_F(MarkerManagerTest, RegionRowsFollowTheModel)
{
    OpenSample();
    std::vector<std::int16_t> ids;
    for (std::uint32_t start : {1000u, 3000u, 5000u})
        ids.push_back(AddRegion(start, start + 1000)->GetRegionID());
    MakeDrawer();
    ASSERT_EQ(RegionOrder(), ids);

    // Play order 1 moves the three rows under the header; a collapsed region stays collapsed.
    mTable->CollapseRow(mTable->GetRegionsHeaderRow() + 7);
    AudioRegionValueParams order{ids[2], 1};
    ASSERT_EQ(mSample->DoCommand(kCmdSetRegionPlayOrder, &order), 0);
    EXPECT_EQ(RegionOrder(), (std::vector<std::int16_t>{ids[2], ids[0], ids[1]}));
    const std::uint32_t moved = mTable->GetRegionsHeaderRow() + 1;
    EXPECT_FALSE(mTable->IsExpanded(moved));
    EXPECT_EQ(mTable->GetNestingLevel(moved + 1), 2u);
    order = {ids[2], 3};
    ASSERT_EQ(mSample->DoCommand(kCmdSetRegionPlayOrder, &order), 0);
    EXPECT_EQ(RegionOrder(), (std::vector<std::int16_t>{ids[0], ids[1], ids[2]}));

    std::int16_t id = ids[1];
    ASSERT_EQ(mSample->DoCommand(kCmdRemoveRegion, &id), 0);
    EXPECT_EQ(RegionOrder(), (std::vector<std::int16_t>{ids[0], ids[2]}));
    ASSERT_EQ(mSample->DoCommand(kCmdRemoveAllRegions, nullptr), 0);
    EXPECT_EQ(Rows(), mTable->GetRegionsHeaderRow());
}

TEST_F(MarkerManagerTest, ButtonsSendCommandsAndUndoLeavesOneRowEach)
{
    OpenSample(20000);
    MakeDrawer();
    std::uint32_t playback = 700;
    mSample->DoCommand(kCmdUpdatePlaybackPosition, &playback);

    mTable->ListenToMessageFromController(Table::kMsgAddMarker, nullptr);
    EXPECT_EQ(GenericPositions(), (std::vector<std::uint32_t>{mSample->GetPlaybackMarker()->GetPosition()}));
    mTable->ListenToMessageFromController(Table::kMsgAddRegion, nullptr);
    ASSERT_EQ(mSample->GetNumOfRegions(), 1u);
    EXPECT_EQ(mSample->GetAudioRegionAtIndex(1)->GetRegionStart(), 0u) << "no selection: the whole file";
    EXPECT_EQ(mSample->GetAudioRegionAtIndex(1)->GetRegionEnd(), 20000u);
    CAudioSelection selection;
    selection.SetAudioSelection(2000, 3000, 2);
    SelectionCmdParams select{&selection, 0};
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &select), 0);
    mTable->ListenToMessageFromController(Table::kMsgAddRegion, nullptr);
    ASSERT_EQ(mSample->GetNumOfRegions(), 2u);
    EXPECT_EQ(mSample->GetAudioRegionAtIndex(2)->GetRegionStart(), 2000u);
    EXPECT_EQ(Rows(), 12u + 6u);

    // Undo and redo of every step leave exactly one row per marker and region.
    ASSERT_EQ(mUndo.GetActionCount(), 3u);
    for (int step = 0; step < 3; ++step)
        ASSERT_EQ(mUndo.DoCommand(kUndoRedoCmdUndo, nullptr), 0);
    EXPECT_EQ(Rows(), 11u);
    for (int step = 0; step < 3; ++step)
        ASSERT_EQ(mUndo.DoCommand(kUndoRedoCmdRedo, nullptr), 0);
    EXPECT_EQ(Rows(), 12u + 6u);
    EXPECT_EQ(GenericPositions().size(), mSample->GetNumOfGenericMarkers());

    // Remove-selected buttons: the model's selected marker and region go.
    MarkerStatusParams pick;
    pick.markerID = mSample->GetGenericMarkerAtIndex(1)->GetMarkerID();
    pick.flag = 1;
    ASSERT_EQ(mSample->DoCommand(kCmdSelectMarker, &pick), 0);
    mTable->ListenToMessageFromController(Table::kMsgRemoveMarkers, nullptr);
    EXPECT_TRUE(GenericPositions().empty());
    std::int16_t region = mSample->GetAudioRegionAtIndex(1)->GetRegionID();
    ASSERT_EQ(mSample->DoCommand(kCmdSelectRegion, &region), 0);
    mTable->ListenToMessageFromController(Table::kMsgRemoveRegion, nullptr);
    EXPECT_EQ(mSample->GetNumOfRegions(), 1u);
    EXPECT_EQ(Rows(), 11u + 3u);
    EXPECT_EQ(mAlerts.GetCount(), 0u) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
}

TEST_F(MarkerManagerTest, TheDrawerGivesBackEveryReference)
{
    OpenSample();
    for (std::uint32_t position : {100u, 200u})
        AddMarker(position);
    AddRegion(10, 20);
    std::vector<CReferenceable*> objects{mSample->GetPlaybackMarker(), mSample->GetEditMarker(),
                                         mSample->GetLoopStartMarker(), mSample->GetLoopEndMarker(),
                                         mSample->GetGenericMarkerAtIndex(1), mSample->GetGenericMarkerAtIndex(2),
                                         mSample->GetAudioRegionAtIndex(1)};
    std::vector<std::int32_t> before;
    for (CReferenceable* object : objects)
        before.push_back(object->GetNumOfReferences());
    MakeDrawer();
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]->GetNumOfReferences(), before[i] + 1) << i;
    // A marker removed from the model lives on while a row shows it, not after.
    ASSERT_EQ(mSample->DoCommand(kCmdRemoveAllGenericMarkers, nullptr), 0);
    AddMarker(300);
    CReferenceable* added = mSample->GetGenericMarkerAtIndex(1);
    const std::int32_t addedBefore = added->GetNumOfReferences() - 1;
    mDrawer.reset();
    for (std::size_t i : {0u, 1u, 2u, 3u, 6u})
        EXPECT_EQ(objects[i]->GetNumOfReferences(), before[i]) << i;
    EXPECT_EQ(added->GetNumOfReferences(), addedBefore);
}

TEST(MarkerManagerTimeTest, TimesInEachDisplayMode)
{
    struct Case {
        std::uint64_t frames;
        double rate;
        std::int16_t mode;
        const char* text;
    };
    for (const Case c : {Case{132300044, 44100, 0, "00:50:00:001"}, Case{44100, 44100, 0, "00:00:01:000"},
                         Case{132300044, 44100, 1, "132300044"}, Case{66150, 44100, 2, "1.500"},
                         Case{66150, 44100, 3, "1500"}, Case{(1ull << 32) + 5, 48000, 1, "4294967301"},
                         Case{1000, 0, 0, "1000"}}) {
        EXPECT_EQ(Table::TimeText(c.frames, c.rate, c.mode), c.text) << c.frames << " mode " << c.mode;
    }
}

} // namespace
