// The marker list drawer over a sample: the rows it builds (fixed rows,
// generic markers sorted by position, three rows per region), how it follows
// the model's messages, its buttons, the references it holds and the times
// it shows in each display mode.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTest>

#include "AlertPresenter.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "CTimeDisplayerSetter.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManager.h"
#include "CXMarkerManagerGUI.h"
#include "CXMarkerMgrWnd.h"
#include "CXDragMimeData.h"
#include "CollapsableTree.h"
#include "DragRunner.h"
#include "KeyModifiers.h"
#include "Qt/ScriptedModalRunner.h"
#include "EditorTestSupport.h"
#include "ScriptedAlertPresenter.h"
#include "StatusCodes.h"

namespace {

using namespace edtest;
using Table = CXMarkerManagerGUI;

// Fixture for the marker drawer. A test opens a sample, adds markers and regions through model
// commands and calls MakeDrawer; what was added before shows how the rows are first built, what
// comes after shows how the table follows messages. Alerts go to a scripted presenter, and the
// display mode sits in a shared time setter that is created and released with each test.
class MarkerManagerTest : public EditingTest {
protected:
    MarkerManagerTest()
    {
        // The presenter is global, so the previous one is kept and put back at the end.
        mPreviousAlerts = AlertPresenter::SetCurrent(&mAlerts);
        CTimeDisplayerSetter::AssignTimeDisplayerSetter(new CTimeDisplayerSetter());
    }
    // The drawer goes before its parent widget and before the sample, because its rows hold
    // references to the sample's markers and regions. The time setter and the alert presenter stay
    // until all of these are gone.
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
        // From here on each marker or region added through the sample is an undo step, so tests
        // that count steps compare with the count before.
        ASSERT_EQ(mUndo.AddUndoRedoClient(mSample), 0);
    }

    void AddMarker(std::uint32_t inPosition)
    {
        MarkerPositionParams add;
        add.position = inPosition;
        ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &add), 0);
    }

    // The command hands back the new region in the parameter block. The check is an EXPECT because
    // a gtest ASSERT cannot be used in a function that returns a value.
    CAudioRegion* AddRegion(std::uint32_t inStart, std::uint32_t inEnd)
    {
        AudioRegionParams add;
        add.start = inStart;
        add.end = inEnd;
        EXPECT_EQ(mSample->DoCommand(kCmdAddRegion, &add), 0);
        return add.region;
    }

    // Builds the table from what the sample holds at this moment. mTable belongs to the drawer and
    // is invalid once mDrawer is reset.
    void MakeDrawer()
    {
        mParent = std::make_unique<QWidget>();
        mParent->resize(600, 400);
        mDrawer = std::make_unique<CXMarkerMgrWnd>(mParent.get(), kWindowEdgeLeft);
        ASSERT_EQ(mDrawer->Initialize(mSample), 0);
        mTable = mDrawer->GetTable();
        ASSERT_NE(mTable, nullptr);
    }

    // Markers at 300, 100 and 200, regions 1000-2000 and 5000-9000.
    void MakeDrawerWithThreeMarkersAndTwoRegions()
    {
        OpenSample();
        for (std::uint32_t position : {300u, 100u, 200u})
            AddMarker(position);
        AddRegion(1000, 2000);
        AddRegion(5000, 9000);
        MakeDrawer();
    }

    // Counts the rows inside collapsed groups too. As rows are numbered from 1, this is also the
    // number of the last row.
    std::uint32_t Rows() const { return mTable->GetCollapsableTree().CountAllNodes(); }

    // The positions of the generic marker rows, top to bottom.
    std::vector<std::uint32_t> GenericPositions() const
    {
        std::vector<std::uint32_t> positions;
        // The generic rows lie between the fixed rows and the regions header; with no markers the
        // header is itself at kFirstGenericRow and the result is empty.
        for (std::uint32_t row = Table::kFirstGenericRow; row < mTable->GetRegionsHeaderRow(); ++row) {
            const CAudioMarker* marker = mTable->GetAudioMarkerRef(row);
            // A row without a marker yields ~0u, so a gap shows up as a wrong position in the
            // comparison instead of a null access.
            positions.push_back(marker != nullptr ? marker->GetPosition() : ~0u);
        }
        return positions;
    }

    // The regions' IDs in the order of their rows.
    std::vector<std::int16_t> RegionOrder() const
    {
        std::vector<std::int16_t> ids;
        // A region takes three rows, its own, its start and its end, so a step of three visits the
        // region rows alone.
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
    MakeDrawerWithThreeMarkersAndTwoRegions();

    EXPECT_EQ(GenericPositions(), (std::vector<std::uint32_t>{100, 200, 300}));
    // Ten fixed rows, then three markers in rows 11 to 13, which puts the header in row 14.
    ASSERT_EQ(mTable->GetRegionsHeaderRow(), 14u);
    EXPECT_EQ(mTable->GetRowName(14), "Audio Regions");
    ASSERT_EQ(Rows(), 20u) << "six region rows after the header";

    struct Expected {
        std::uint32_t row;
        const char* name;
        std::uint32_t nesting;
    };
    // These rows are labels or values without a marker object. The selection bounds in rows 5 and
    // 6 are among them, although they look like the loop's points in rows 8 and 9.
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
    // Mode 1 shows plain frame numbers, which makes the times below exact.
    CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(1);
    EXPECT_EQ(mTable->GetRowName(15), first);
    EXPECT_EQ(mTable->GetRowTime(15), "1000");
    EXPECT_EQ(mTable->GetRowName(16), first + " Start");
    EXPECT_EQ(mTable->GetRowTime(16), "1000");
    EXPECT_EQ(mTable->GetRowName(17), first + " End");
    EXPECT_EQ(mTable->GetRowTime(17), "2000");
    // Row 18 is the second region's own row and shows its length, 9000 - 5000 = 4000.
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
    // A pixel inside the first row. The tolerance of 1 per channel allows for rounding when the
    // colour is painted.
    const QColor header = image.pixelColor(60, 8);
    EXPECT_NEAR(header.red(), 0x59, 1) << "the \"Main\" header row is teal";
    EXPECT_NEAR(header.green(), 0x9A, 1);
    EXPECT_NEAR(header.blue(), 0x99, 1);
}

TEST_F(MarkerManagerTest, AnEmptyFileListsTheFixedRowsOnly)
{
    OpenSample();
    MakeDrawer();
    // Ten fixed rows and the regions header, which is the last row as long as there are no
    // regions.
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

    // Sent after the drawer was made, so the row has to come from the model's message.
    AddMarker(200); // equal positions: the later one after the earlier
    std::vector<std::uint32_t> expected{100, 200, 200, 300};
    EXPECT_EQ(GenericPositions(), expected);
    // Row 13 is the lower of the two rows at 200. The model's lookup finds the earlier marker, so
    // the lower row must be the new one.
    EXPECT_NE(mTable->GetAudioMarkerRef(13), mSample->GetGenericMarkerAt(200));

    struct Move {
        std::uint32_t to;
        std::vector<std::uint32_t> positions;
    };
    // The moves build on each other: to the top, within the top place without changing row, down
    // among equal positions, and to the very end.
    for (const Move& move : {Move{50, {50, 100, 200, 200}}, Move{60, {60, 100, 200, 200}},
                             Move{200, {100, 200, 200, 200}}, Move{40000, {100, 200, 200, 40000}}}) {
        MarkerPositionParams params;
        params.markerID = at300->GetMarkerID();
        params.position = move.to;
        ASSERT_EQ(mSample->DoCommand(kCmdSetGenericMarkerPosition, &params), 0);
        EXPECT_EQ(GenericPositions(), move.positions) << "moved to " << move.to;
    }
    // The row still shows the same marker object after four moves.
    EXPECT_EQ(mTable->GetAudioMarkerRef(14), at300);

    // Copied first, because the marker may be gone once the command has run.
    std::int32_t id = at300->GetMarkerID();
    ASSERT_EQ(mSample->DoCommand(kCmdRemoveGenericMarker, &id), 0);
    EXPECT_EQ(GenericPositions(), (std::vector<std::uint32_t>{100, 200, 200}));
    EXPECT_EQ(mTable->GetRegionsHeaderRow(), 14u);

    // Removing a row the table does not list: an alert, nothing changes.
    mTable->RemoveGenericMarkerRow(999);
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_NE(mAlerts.GetLast().request.message.find("RemoveGenericMarkerRow() FAILED"), std::string::npos)
        << mAlerts.GetLast().request.message;
    // Eleven rows plus the three remaining markers: the failed removal took nothing.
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
    // Play order counts from 1: order 1 makes the third region the first, and order 3 further down
    // sends it back to the end.
    AudioRegionValueParams order{ids[2], 1};
    ASSERT_EQ(mSample->DoCommand(kCmdSetRegionPlayOrder, &order), 0);
    EXPECT_EQ(RegionOrder(), (std::vector<std::int16_t>{ids[2], ids[0], ids[1]}));
    const std::uint32_t moved = mTable->GetRegionsHeaderRow() + 1;
    EXPECT_FALSE(mTable->IsExpanded(moved));
    // The start row came along under its region and kept its level, though the region is
    // collapsed.
    EXPECT_EQ(mTable->GetNestingLevel(moved + 1), 2u);
    order = {ids[2], 3};
    ASSERT_EQ(mSample->DoCommand(kCmdSetRegionPlayOrder, &order), 0);
    EXPECT_EQ(RegionOrder(), (std::vector<std::int16_t>{ids[0], ids[1], ids[2]}));

    // Region commands take a 16-bit ID, marker commands a 32-bit one; the type behind the pointer
    // has to match.
    std::int16_t id = ids[1];
    ASSERT_EQ(mSample->DoCommand(kCmdRemoveRegion, &id), 0);
    EXPECT_EQ(RegionOrder(), (std::vector<std::int16_t>{ids[0], ids[2]}));
    ASSERT_EQ(mSample->DoCommand(kCmdRemoveAllRegions, nullptr), 0);
    // The header is the last row again, so no start or end rows were left behind.
    EXPECT_EQ(Rows(), mTable->GetRegionsHeaderRow());
}

// Sends the buttons' messages straight to the table and lets the model's answers build the rows.
TEST_F(MarkerManagerTest, ButtonsSendCommandsAndUndoLeavesOneRowEach)
{
    OpenSample(20000);
    MakeDrawer();
    std::uint32_t playback = 700;
    mSample->DoCommand(kCmdUpdatePlaybackPosition, &playback);

    mTable->ListenToMessageFromController(Table::kMsgAddMarker, nullptr);
    // A new marker goes where the playback marker stands, so it is compared with the model's own
    // position.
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
    // 11 fixed rows and one marker, then three rows for each of two regions: 18.
    EXPECT_EQ(Rows(), 12u + 6u);

    // Undo and redo of every step leave exactly one row per marker and region.
    ASSERT_EQ(mUndo.GetActionCount(), 3u);
    for (int step = 0; step < 3; ++step)
        ASSERT_EQ(mUndo.DoCommand(kUndoRedoCmdUndo, nullptr), 0);
    // Undo and redo announce their changes through the same messages as the buttons. A row added
    // twice or not removed would show in these totals.
    EXPECT_EQ(Rows(), 11u);
    for (int step = 0; step < 3; ++step)
        ASSERT_EQ(mUndo.DoCommand(kUndoRedoCmdRedo, nullptr), 0);
    EXPECT_EQ(Rows(), 12u + 6u);
    EXPECT_EQ(GenericPositions().size(), mSample->GetNumOfGenericMarkers());

    // Remove-selected buttons: the model's selected marker and region go.
    MarkerStatusParams pick;
    // Selected in the model, not by a click, since the remove buttons act on what the model has
    // selected.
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
    // The last alert is read only if there is one, as the message is built even when the check
    // passes.
    EXPECT_EQ(mAlerts.GetCount(), 0u) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
}

TEST_F(MarkerManagerTest, TheDrawerGivesBackEveryReference)
{
    OpenSample();
    for (std::uint32_t position : {100u, 200u})
        AddMarker(position);
    AddRegion(10, 20);
    // The order counts: 0 to 3 are the fixed markers, 4 and 5 the generic ones, 6 the region. The
    // indices are used again after the drawer is gone.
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
    // The drawer already shows this marker, so one of its references is the row's. The rest is
    // what must remain once the drawer is gone.
    const std::int32_t addedBefore = added->GetNumOfReferences() - 1;
    mDrawer.reset();
    for (std::size_t i : {0u, 1u, 2u, 3u, 6u})
        EXPECT_EQ(objects[i]->GetNumOfReferences(), before[i]) << i;
    EXPECT_EQ(added->GetNumOfReferences(), addedBefore);
}

// TimeText needs no drawer or sample, so lengths and rates that no test file has can be tried as
// well.
TEST(MarkerManagerTimeTest, TimesInEachDisplayMode)
{
    struct Case {
        std::uint64_t frames;
        double rate;
        std::int16_t mode;
        const char* text;
    };
    // Mode 0 is hours, minutes, seconds and milliseconds, 1 frames, 2 seconds and 3 milliseconds.
    // 132300044 frames at 44100 are 50 minutes and 44 frames, or 0.998 ms, which is rounded to
    // 001. 20010 frames at 20000 are 1.0005 s and 24 at 48000 are 0.5 ms, both rounded up. 2^32 +
    // 5 needs 64 bits, and a rate of 0 falls back to the frame number.
    for (const Case c : {Case{132300044, 44100, 0, "00:50:00:001"}, Case{44100, 44100, 0, "00:00:01:000"},
                         Case{132300044, 44100, 1, "132300044"}, Case{66150, 44100, 2, "+1.500"},
                         Case{66150, 44100, 3, "1500"}, Case{(1ull << 32) + 5, 48000, 1, "4294967301"},
                         Case{1000, 0, 0, "1000"}, Case{20010, 20000, 2, "+1.001"}, Case{24, 48000, 3, "1"}}) {
        EXPECT_EQ(Table::TimeText(c.frames, c.rate, c.mode), c.text) << c.frames << " mode " << c.mode;
    }
}


// ---- Cells, clicks and dialogs ----------------------------------------------------------------------------------------

// Types inText into the one-line dialog and confirms it.
std::function<void(QDialog&)> Typing(const std::string& inText)
{
    // The text is captured by value because the runner calls this later, when the dialog is open
    // and the caller's string may be gone.
    return [inText](QDialog& d) {
        auto* field = d.findChild<QLineEdit*>("txtI_2000");
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromStdString(inText));
        QTest::keyClick(field, Qt::Key_Return);
    };
}

// Clicks the centre of a cell by calling ClickCell directly, without a mouse event. Rows are
// numbered over the whole tree while cells are numbered over the exposed rows, so the row is
// translated first; 0 means that it is hidden in a collapsed group.
void Click(Table* inTable, std::uint32_t inRow, std::uint32_t inCol, int inCount, std::uint32_t inModifiers = 0)
{
    const std::uint32_t exposed = inTable->GetExposedIndex(inRow);
    ASSERT_NE(exposed, 0u) << "row " << inRow << " is on screen";
    QRect cell;
    ASSERT_TRUE(inTable->GetLocalCellRect({exposed, inCol}, cell));
    inTable->ClickCell({exposed, inCol}, TableClick{QPointF(cell.center()), inCount, inModifiers});
}

TEST_F(MarkerManagerTest, APositionTypedInMovesTheMarkerAndUndoPutsItBack)
{
    MakeDrawerWithThreeMarkersAndTwoRegions();
    CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(1);
    ScriptedModalRunner runner;
    runner.mAction = Typing("150");
    // Row 13 holds the marker at 300. The pointer is kept because the new position moves the
    // marker to another row.
    CAudioMarker* marker = mTable->GetAudioMarkerRef(13);
    ASSERT_EQ(marker->GetPosition(), 300u);
    const std::uint32_t steps = mUndo.GetActionCount();
    // A double click in column 3, the time column, opens the dialog, which the runner answers with
    // 150.
    Click(mTable, 13, 3, 2);
    EXPECT_EQ(runner.mRuns, 1);
    EXPECT_EQ(marker->GetPosition(), 150u);
    EXPECT_EQ(GenericPositions(), (std::vector<std::uint32_t>{100, 150, 200}));
    // Compared with the count before, as adding the markers and regions was recorded too.
    EXPECT_EQ(mUndo.GetActionCount(), steps + 1);
    ASSERT_EQ(mUndo.DoCommand(kUndoRedoCmdUndo, nullptr), 0);
    EXPECT_EQ(GenericPositions(), (std::vector<std::uint32_t>{100, 200, 300}));

    // Beyond the end and below zero stay inside the file; Cancel moves nothing.
    struct Case {
        const char* typed;
        bool confirm;
        std::uint32_t position;
    };
    // The cases run in order on the same marker: 99999999 is held to the file's length 44100 and
    // -5 to 0, and the cancelled 77 leaves it on the 0 of the case before.
    for (const Case c : {Case{"99999999", true, 44100}, Case{"-5", true, 0}, Case{"77", false, 0}}) {
        SCOPED_TRACE(c.typed);
        runner.mAction = c.confirm ? Typing(c.typed) : [](QDialog& d) { d.reject(); };
        CAudioMarker* edit = mTable->GetAudioMarkerRef(Table::kRowEdit);
        Click(mTable, Table::kRowEdit, 3, 2);
        EXPECT_EQ(edit->GetPosition(), c.position);
    }
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

TEST_F(MarkerManagerTest, ATimeConfirmedUntouchedLeavesThePositionOnItsFrame)
{
    MakeDrawerWithThreeMarkersAndTwoRegions();
    ScriptedModalRunner runner;
    // Presses the confirming button without touching a field.
    runner.mAction = [](QDialog& d) { d.findChild<QAbstractButton*>("cxDL_1000")->click(); };
    // Frames whose shown time lies before them: 5 frames are 0.000113378 s,
    // 22051 frames 500.02 ms.
    struct Case {
        std::int16_t mode;
        std::uint32_t frame;
    };
    // Reading the shown time back would lose a frame: 22051 is shown as 500 ms, and 0.5 s * 44100
    // is 22050. Untouched fields must therefore leave the position as it is.
    for (const Case c : {Case{2, 5}, Case{3, 22051}, Case{0, 22051}}) {
        SCOPED_TRACE(c.mode);
        CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(c.mode);
        std::uint32_t position = c.frame;
        mSample->DoCommand(kTransportCmdGoTo, &position);
        ASSERT_EQ(mSample->GetPlaybackPosition(), c.frame);
        const int runs = runner.mRuns;
        Click(mTable, Table::kRowPlayback, 3, 2);
        // Makes sure that the dialog did open; otherwise an unchanged position would prove
        // nothing.
        ASSERT_EQ(runner.mRuns, runs + 1);
        EXPECT_EQ(mSample->GetPlaybackPosition(), c.frame);
    }
}

TEST_F(MarkerManagerTest, SecondsTypedGiveTheFrameTheyName)
{
    // Times whose binary doubles times the rate fall just short of a whole
    // frame; each names that frame exactly.
    struct Case {
        int rate;
        const char* typed;
        std::uint32_t frame;
    };
    // 0.35 * 44100 is exactly 15435, but in doubles it can come out just below and be cut to
    // 15434. True fractions are cut, not rounded: 0.999999 s is 44099.96 frames and gives 44099.
    // The files last two seconds, so 5 s ends at 88200, and a negative number too large for a
    // double ends at 0.
    const Case cases[] = {{44100, "0.35", 15435},   {44100, "0.7", 30870},      {44100, "0.000023", 1},
                          {48000, "0.287", 13776},  {48000, "0.567", 27216},    {22050, "0.7", 15435},
                          {96000, "0.574", 55104},  {11025, "1.4", 15435},      {44100, "0.999999", 44099},
                          // Past the end, a number too large for a double among them: the end.
                          {44100, "5", 88200},      {44100, "1e999", 88200},    {44100, "-1e999", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + c.typed);
        // Each case has a sample of its own rate, so the previous drawer, parent and sample are
        // taken down in the same order as in the destructor.
        mDrawer.reset();
        mParent.reset();
        if (mSample != nullptr)
            mSample->Release(nullptr);
        const std::string path = Path("seconds" + std::to_string(c.rate) + ".aif");
        // Two seconds of frames at this rate, for instance 88200 at 44100.
        WriteFile(path, Noise(static_cast<std::uint32_t>(2 * c.rate)), 1, c.rate);
        mSample = Open(path);
        ASSERT_NE(mSample, nullptr);
        // Starts at a frame that none of the cases expects, so a dialog without effect would fail
        // the check.
        AddMarker(1000);
        MakeDrawer();
        CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(2);
        ScriptedModalRunner runner;
        runner.mAction = Typing(c.typed);
        Click(mTable, Table::kFirstGenericRow, 3, 2);
        ASSERT_EQ(runner.mRuns, 1);
        EXPECT_EQ(mTable->GetAudioMarkerRef(Table::kFirstGenericRow)->GetPosition(), c.frame);
    }
}

TEST_F(MarkerManagerTest, MillisecondsTypedInALongFileGiveTheExactFrame)
{
    const std::string path = Path("long.wav");
    // 2^27 frames are a little over 50 minutes at 44100. The file is sparse, so the length costs
    // no real sample data.
    edgui::WriteSparseWave(path, 1u << 27);
    mSample = Open(path);
    ASSERT_NE(mSample, nullptr);
    ASSERT_EQ(mSample->GetNumOfFrames(), 1u << 27);
    ASSERT_EQ(mUndo.AddUndoRedoClient(mSample), 0);
    AddMarker(1000);
    MakeDrawer();
    CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(0);
    ScriptedModalRunner runner;
    // This mode has one field each for hours, minutes, seconds and milliseconds, so the one-field
    // helper Typing does not fit.
    runner.mAction = [](QDialog& d) {
        const std::pair<const char*, const char*> fields[] = {
            {"txtI_1003", "0"}, {"txtI_1005", "50"}, {"txtI_1007", "0"}, {"txtI_1009", "1"}};
        for (const auto& [name, text] : fields) {
            auto* field = d.findChild<QLineEdit*>(name);
            ASSERT_NE(field, nullptr) << name;
            field->setText(text);
        }
        d.findChild<QAbstractButton*>("cxDL_1000")->click();
    };
    Click(mTable, Table::kFirstGenericRow, 3, 2);
    ASSERT_EQ(runner.mRuns, 1);
    // 3000.001 s * 44100 = 132300044.1, cut to 132300044. Single precision has steps of 8 frames
    // at this size and would miss it.
    EXPECT_EQ(mTable->GetAudioMarkerRef(Table::kFirstGenericRow)->GetPosition(), 132300044u);
    EXPECT_EQ(mTable->GetRowTime(Table::kFirstGenericRow), "00:50:00:001");
}

TEST_F(MarkerManagerTest, SingleClicksSelectAndLock)
{
    OpenSample();
    AddMarker(100);
    AddMarker(200);
    CAudioRegion* region = AddRegion(1000, 2000);
    MakeDrawer();
    CAudioMarker* first = mTable->GetAudioMarkerRef(11);
    CAudioMarker* second = mTable->GetAudioMarkerRef(12);
    const std::uint32_t regionRow = mTable->GetRegionsHeaderRow() + 1;

    // The loop-length lock on row 7 and the lock of row 2, which shows none.
    ASSERT_FALSE(mSample->IsLoopLengthLocked());
    // Column 4 is the lock column. Row 7 has no marker, so its click acts on the loop length.
    Click(mTable, Table::kRowLoop, 4, 1);
    EXPECT_TRUE(mSample->IsLoopLengthLocked());
    Click(mTable, Table::kRowPlayback, 4, 1);
    // With no lock to toggle in this row, the click selects the marker instead.
    EXPECT_NE(mSample->GetPlaybackMarker()->IsSelected(), 0);
    EXPECT_EQ(mSample->GetPlaybackMarker()->IsFixed(), 0) << "the model keeps the playback marker free";
    Click(mTable, Table::kRowEdit, 4, 1);
    EXPECT_NE(mSample->GetEditMarker()->IsFixed(), 0);
    // Group headers do nothing in column 4.
    for (std::uint32_t row : {1u, 4u, 5u, 6u, 10u})
        Click(mTable, row, 4, 1);
    // Row 7's lock is still on, so the header clicks did not reach it.
    EXPECT_TRUE(mSample->IsLoopLengthLocked());

    // A plain click selects one marker; Shift adds and removes.
    Click(mTable, 11, 2, 1);
    EXPECT_NE(first->IsSelected(), 0);
    // The playback marker was selected by the lock-column click above, and the plain click has to
    // drop it.
    EXPECT_EQ(mSample->GetPlaybackMarker()->IsSelected(), 0);
    Click(mTable, 12, 2, 1, kModifierShift);
    EXPECT_NE(first->IsSelected(), 0);
    EXPECT_NE(second->IsSelected(), 0);
    Click(mTable, 11, 2, 1, kModifierShift);
    EXPECT_EQ(first->IsSelected(), 0);

    // Region rows decide at the release: a quick click toggles the region.
    auto clickRegion = [&](std::uint32_t inRow, std::uint32_t inCol, std::uint32_t inModifiers = 0) {
        Click(mTable, inRow, inCol, 1, inModifiers);
        EXPECT_TRUE(mTable->IsRegionClickPending());
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(mTable, &release);
        EXPECT_FALSE(mTable->IsRegionClickPending());
    };
    clickRegion(regionRow, 2);
    EXPECT_TRUE(region->IsSelected());
    clickRegion(regionRow, 2);
    EXPECT_FALSE(region->IsSelected());
    // A start row selects the region and its start, and every marker goes.
    clickRegion(regionRow + 1, 2);
    EXPECT_TRUE(region->IsSelected());
    EXPECT_TRUE(region->IsStartSelected());
    EXPECT_EQ(second->IsSelected(), 0);
    clickRegion(regionRow + 2, 2, kModifierShift);
    EXPECT_TRUE(region->IsStartSelected()) << "Shift keeps the start";
    EXPECT_TRUE(region->IsEndSelected());
    // The same row without Shift: the end stays selected and the start is dropped.
    clickRegion(regionRow + 2, 2);
    EXPECT_FALSE(region->IsStartSelected());
    // A plain marker click deselects the region's points.
    Click(mTable, 11, 2, 1);
    EXPECT_FALSE(region->IsEndSelected());
    // Locks of a region's length, start and end.
    clickRegion(regionRow, 4);
    clickRegion(regionRow + 1, 4);
    clickRegion(regionRow + 2, 4);
    EXPECT_TRUE(region->IsLengthFixed());
    EXPECT_TRUE(region->IsStartFixed());
    EXPECT_TRUE(region->IsEndFixed());
    clickRegion(regionRow, 4);
    EXPECT_FALSE(region->IsLengthFixed());

    // Only column 1 holds the disclosure triangle.
    QRect cell;
    mTable->GetLocalCellRect({1, 2}, cell);
    EXPECT_TRUE(mTable->CalcCellFlagRect({1, 2}).isEmpty());
    mTable->GetLocalCellRect({1, 1}, cell);
    // The triangle's area is 16 by 12 pixels, set in by 2 from the cell's top left corner.
    EXPECT_EQ(mTable->CalcCellFlagRect({1, 1}), QRect(cell.left() + 2, cell.top() + 2, 16, 12));
}

TEST_F(MarkerManagerTest, HoldingARegionRowDragsTheRegion)
{
    // Stands in for the system's drag loop, which would block the test. It registers itself when
    // constructed and unregisters when it goes out of scope.
    struct Runner : DragRunner {
        Runner() { DragRunner::Set(this); }
        ~Runner() override { DragRunner::Set(nullptr); }
        Qt::DropAction Run(QDrag& ioDrag) override
        {
            ++runs;
            // The cast gives null for any other kind of drag data, which then counts as not
            // carrying a region.
            const auto* data = dynamic_cast<const CXDragMimeData*>(ioDrag.mimeData());
            carriesRegion = data != nullptr && data->HasFlavor(TypeCode("RgeD"));
            // Reports that nothing accepted the drop, so the region stays where it is.
            return Qt::IgnoreAction;
        }
        int runs = 0;
        bool carriesRegion = false;
    } runner;
    OpenSample();
    CAudioRegion* region = AddRegion(1000, 2000);
    MakeDrawer();
    mParent->show();
    mDrawer->Show();
    Click(mTable, mTable->GetRegionsHeaderRow() + 1, 2, 1);
    // No release is sent, so the click stays pending until the held button turns into a drag. The
    // wait runs the event loop and ends as soon as the drag starts; 30 seconds is just the limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.runs > 0; }, 30000));
    EXPECT_TRUE(runner.carriesRegion);
    EXPECT_TRUE(region->IsSelected()) << "the dragged region is selected";
    EXPECT_FALSE(mTable->IsRegionClickPending());

    // Regions and selections may be dropped on the table; other data may not.
    CXDragMimeData regionData;
    regionData.SetInProcess(TypeCode("RgeD"), mSample);
    CXDragMimeData selectionData;
    // The flavor carries no bytes: acceptance here goes by the kind of data, not its content.
    selectionData.AddFlavor(TypeCode("SSeD"), QByteArray());
    QMimeData text;
    text.setText("x");
    EXPECT_TRUE(mTable->ItemIsAcceptable(&regionData));
    EXPECT_TRUE(mTable->ItemIsAcceptable(&selectionData));
    EXPECT_FALSE(mTable->ItemIsAcceptable(&text));
}

TEST_F(MarkerManagerTest, DoubleClicksOpenOnlyTheirDialogs)
{
    OpenSample();
    AddMarker(100);
    CAudioRegion* region = AddRegion(1000, 2000);
    MakeDrawer();
    CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(1);
    ScriptedModalRunner runner;
    // Any dialog that does open is cancelled and counted in mRuns.
    runner.mAction = [](QDialog& d) { d.reject(); };
    // Fixed markers keep their names; headers without a time open nothing.
    for (const auto& [row, col] : {std::pair{2u, 2u}, {3u, 2u}, {8u, 2u}, {1u, 3u}, {10u, 3u}, {11u, 4u}}) {
        Click(mTable, row, col, 2);
        EXPECT_EQ(runner.mRuns, 0) << row << "," << col;
    }
    // The loop length opens nothing while it is locked or its end is fixed.
    std::uint32_t lock = 1;
    ASSERT_EQ(mSample->DoCommand(kCmdLockLoopMarkers, &lock), 0);
    Click(mTable, Table::kRowLoop, 3, 2);
    EXPECT_EQ(runner.mRuns, 0);
    lock = 0;
    ASSERT_EQ(mSample->DoCommand(kCmdLockLoopMarkers, &lock), 0);

    // The loop length moves the loop end.
    runner.mAction = Typing("2500");
    std::uint32_t loopStart = 500;
    std::uint32_t loopEnd = 20000;
    // The end is set before the start, so the start is set against its new end.
    mSample->DoCommand(kCmdSetLoopEndMarker, &loopEnd);
    mSample->DoCommand(kCmdSetLoopStartMarker, &loopStart);
    Click(mTable, Table::kRowLoop, 3, 2);
    // 500 + 2500 = 3000: the start stays and the typed length sets the end.
    EXPECT_EQ(mSample->GetLoopEndMarker()->GetPosition(), 3000u);

    // Selection bounds: a start after the end empties the selection there.
    CAudioSelection selection;
    selection.SetAudioSelection(2000, 3000, 2);
    SelectionCmdParams select{&selection, 0};
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &select), 0);
    runner.mAction = Typing("4000");
    // 4000 lies past the end at 3000, so both bounds land on 4000. The end typed next, 1500, lies
    // before that start and pulls both down to 1500.
    Click(mTable, Table::kRowSelectionStart, 3, 2);
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 4000u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 4000u);
    runner.mAction = Typing("1500");
    Click(mTable, Table::kRowSelectionEnd, 3, 2);
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 1500u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 1500u);
    runner.mAction = Typing("600");
    Click(mTable, Table::kRowSelection, 3, 2);
    // 1500 + 600 = 2100, counted from the empty selection that the step before left behind.
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 2100u) << "the length sets the end";

    // Region length, start and end.
    const std::uint32_t regionRow = mTable->GetRegionsHeaderRow() + 1;
    runner.mAction = Typing("500");
    Click(mTable, regionRow, 3, 2);
    // The region was not selected before: opening a dialog on its row selects it.
    EXPECT_TRUE(region->IsSelected());
    // 1000 + 500 = 1500. The next two steps start from this region, so the start typed as 800 is
    // still before its end.
    EXPECT_EQ(region->GetRegionEnd(), 1500u);
    runner.mAction = Typing("800");
    Click(mTable, regionRow + 1, 3, 2);
    EXPECT_EQ(region->GetRegionStart(), 800u);
    runner.mAction = Typing("3000");
    Click(mTable, regionRow + 2, 3, 2);
    EXPECT_EQ(region->GetRegionEnd(), 3000u);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

TEST_F(MarkerManagerTest, LongNamesAreCutBetweenCharacters)
{
    OpenSample();
    AddMarker(100);
    CAudioRegion* region = AddRegion(1000, 2000);
    MakeDrawer();
    ScriptedModalRunner runner;
    std::string longName;
    for (int i = 0; i < 150; ++i)
        longName += "\xC3\xA9"; // 300 bytes of two-byte characters
    runner.mAction = Typing(longName);
    Click(mTable, 11, 2, 2);
    const std::string marker = mTable->GetRowName(11);
    // A name holds at most 255 bytes, which would split the 128th two-byte character. The cut goes
    // back to 127 whole characters, 254 bytes.
    EXPECT_EQ(marker, longName.substr(0, 254));
    Click(mTable, mTable->GetRegionsHeaderRow() + 1, 2, 2);
    EXPECT_EQ(region->GetRegionName().GetUTF8(), longName.substr(0, 254));
    runner.mAction = Typing("Intro");
    Click(mTable, 11, 2, 2);
    EXPECT_EQ(mTable->GetRowName(11), "Intro");
    // Takes back just the second rename, so the shortened long name returns.
    ASSERT_EQ(mUndo.DoCommand(kUndoRedoCmdUndo, nullptr), 0);
    EXPECT_EQ(mTable->GetRowName(11), longName.substr(0, 254));
}

TEST_F(MarkerManagerTest, TheDrawerOfAFullScreenEditorOpensBesideItWithItsTitle)
{
    OpenSample();
    MakeDrawer();
    EXPECT_EQ(mDrawer->windowTitle().toStdString(), "Markers");
    EXPECT_FALSE(mDrawer->windowFlags().testFlag(Qt::FramelessWindowHint)) << "a title bar of its own";
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // The editor fills the whole available area, leaving no room on the left where the drawer is
    // meant to open.
    mParent->setGeometry(room);
    mParent->show();
    mDrawer->Show();
    EXPECT_TRUE(room.contains(mDrawer->frameGeometry())) << "inside the available area";
    EXPECT_EQ(mDrawer->frameGeometry().left(), room.left()) << "at the screen's left edge";
    EXPECT_GT(mDrawer->width(), 0);
    // QRect::right() is the last column inside the rectangle, so right + 1 equals the left edge of
    // a window that touches it.
    EXPECT_EQ(mDrawer->frameGeometry().right() + 1, mParent->frameGeometry().left())
        << "the editor gave up the room: the drawer covers none of it";
    EXPECT_TRUE(room.contains(mParent->frameGeometry()));
    // A window with room on its left keeps the drawer outside it.
    mParent->setGeometry(room.adjusted(room.width() / 2, 0, 0, 0));
    // Show is not called again: the open drawer has to follow when its parent is moved to the
    // right half.
    EXPECT_EQ(mDrawer->frameGeometry().right() + 1, mParent->frameGeometry().left());
}

TEST_F(MarkerManagerTest, ASelectionLengthPastTheLastFrameIsRefused)
{
    // 3,000,000,000 frames of 8-bit mono, sparse.
    const std::string path = Path("huge.wav");
    edgui::WriteSparseWave(path, 3000000000u, 8);
    mSample = Open(path);
    ASSERT_NE(mSample, nullptr);
    ASSERT_EQ(mSample->GetNumOfFrames(), 3000000000u);
    MakeDrawer();
    CAudioSelection selection;
    // The start lies above 2^31, so it would also turn negative in a signed 32-bit number.
    selection.SetAudioSelection(2500000000u, 2500000100u, 2);
    SelectionCmdParams select{&selection, 0};
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &select), 0);
    CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(1);
    ScriptedModalRunner runner;
    // The length itself is acceptable, but 2500000000 + 2000000000 = 4500000000 exceeds the
    // largest 32-bit frame 4294967295 and would wrap to 205032704, before the start.
    runner.mAction = Typing("2000000000");
    Click(mTable, Table::kRowSelection, 3, 2);
    EXPECT_EQ(mAlerts.GetCount(), 1u) << "the end would not fit a frame position";
    // The request is refused as a whole: an alert appears and both bounds keep their values.
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 2500000000u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 2500000100u) << "no wrapped end";
}

TEST_F(MarkerManagerTest, AFrameCountPastTheDialogsRangeConfirmedUntouchedMovesNothing)
{
    // The frame dialog holds at most 2^31 - 1; positions beyond it must not be
    // pulled back to that number by an OK that changed nothing.
    const std::string path = Path("huge.wav");
    edgui::WriteSparseWave(path, 3000000000u, 8);
    mSample = Open(path);
    ASSERT_NE(mSample, nullptr);
    // Above 2147483647, the most the dialog can show, as are the selection and the playback
    // position set below.
    AddMarker(2600000000u);
    CAudioSelection selection;
    selection.SetAudioSelection(2700000000u, 2700100000u, 2);
    SelectionCmdParams select{&selection, 0};
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &select), 0);
    std::uint32_t playback = 2700050000u;
    ASSERT_EQ(mSample->DoCommand(kTransportCmdGoTo, &playback), 0);
    // Checked before the drawer exists, so a later difference must come from the dialog.
    ASSERT_EQ(mSample->GetPlaybackPosition(), 2700050000u);
    MakeDrawer();
    CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(1);
    ScriptedModalRunner runner;
    runner.mAction = [](QDialog& d) { d.findChild<QAbstractButton*>("cxDL_1000")->click(); };
    struct Case {
        std::uint32_t row;
        // Called after the click, so it reads the current position and not one stored when the
        // table of cases was made.
        std::function<std::uint32_t()> position;
        std::uint32_t expected;
    };
    // A generic marker, the playback position and a selection bound, each changed by a different
    // model command, have to keep their value.
    const Case cases[] = {
        {Table::kFirstGenericRow, [&] { return mTable->GetAudioMarkerRef(Table::kFirstGenericRow)->GetPosition(); },
         2600000000u},
        {Table::kRowPlayback, [&] { return mSample->GetPlaybackPosition(); }, 2700050000u},
        {Table::kRowSelectionEnd, [&] { return mSample->GetAudioSelectionEnd(); }, 2700100000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const int runs = runner.mRuns;
        Click(mTable, c.row, 3, 2);
        // The dialog must have opened and been confirmed for the unchanged position to mean
        // anything.
        ASSERT_EQ(runner.mRuns, runs + 1);
        EXPECT_EQ(c.position(), c.expected);
    }
}

} // namespace
