// Tables: the run-length sizes, the array storage, both geometries, the
// table's structure and clicks, a long table in a scroller, and the
// hierarchy table's tree.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include "CXHierarchyTable.h"
#include "CXScrollerView.h"
#include "CXTableArrayStorage.h"
#include "CXTableMonoGeometry.h"
#include "CXTableMultiGeometry.h"
#include "CXTableView.h"
#include "CollapsableTree.h"
#include "StatusCodes.h"
#include "TableRunArray.h"

namespace {

// A table that records its clicks and draws nothing.
class RecordingTable : public CXTableView {
public:
    struct Click {
        STableCell cell;
        int count;
    };
    std::vector<Click> mClicks;
    int mUnselects = 0;

    // Geometry and storage go in before the first column, since a column needs both a width and
    // room for its records. Columns are 100 wide and rows 16 high. An item size of 0 means records
    // of variable length; 4 holds one std::int32_t.
    explicit RecordingTable(bool inMono, std::uint32_t inCols = 1, std::uint32_t inItemSize = 4)
    {
        if (inMono)
            SetTableGeometry(new CXTableMonoGeometry(this, 100, 16));
        else
            SetTableGeometry(new CXTableMultiGeometry(this, 100, 16));
        SetTableStorage(new CXTableArrayStorage(this, inItemSize));
        InsertCols(inCols, 0, nullptr, 0, false);
    }
    OSStatus ClickCell(const STableCell& inCell, const TableClick& inClick) override
    {
        mClicks.push_back({inCell, inClick.clickCount});
        return 0;
    }
    void UnselectAllCells() override { ++mUnselects; }
};

std::int32_t RowValue(const CXTableView& inTable, std::uint32_t inRow)
{
    // -1 is what comes back when GetCellData writes nothing, so the tests that use this helper
    // store only positive values.
    std::int32_t value = -1;
    std::uint32_t size = sizeof value;
    inTable.GetCellData({inRow, 1}, &value, size);
    return value;
}

void SendWheel(QWidget& ioWidget, QPoint inAngle, QPoint inPixels = {})
{
    QWheelEvent event(QPointF(10, 10), ioWidget.mapToGlobal(QPointF(10, 10)), inPixels, inAngle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&ioWidget, &event);
}

} // namespace

TEST(TableRunArrayTest, RunsSplitMergeSumAndHit)
{
    TableRunArray sizes;
    sizes.Insert(100000, 1, 16.0);
    EXPECT_EQ(sizes.GetCount(), 100000u);
    EXPECT_DOUBLE_EQ(sizes.SumBefore(100001), 1600000.0);
    // Splits the single run: items 1 and 2 keep 16, 3 and 4 get 30, and the rest follow with 16.
    // Item 3 therefore starts at 32, item 4 at 62 and item 5 at 92.
    sizes.Assign(3, 4, 30.0);
    EXPECT_DOUBLE_EQ(sizes.Get(2), 16.0);
    EXPECT_DOUBLE_EQ(sizes.Get(4), 30.0);
    EXPECT_DOUBLE_EQ(sizes.SumBefore(5), 16.0 * 2 + 60.0);
    // Boundaries belong to the lower item.
    EXPECT_EQ(sizes.HitBy(0.0), 1u);
    EXPECT_EQ(sizes.HitBy(31.9), 2u);
    // An item covers its start but not its end: 31.9 is still in item 2, and 32.0 is already in
    // item 3.
    EXPECT_EQ(sizes.HitBy(32.0), 3u);
    EXPECT_EQ(sizes.HitBy(62.0), 4u);
    EXPECT_EQ(sizes.HitBy(92.0), 5u);
    // Beyond the last item the answer is the count plus one, not the last item.
    EXPECT_EQ(sizes.HitBy(1e12), 100001u);
    sizes.Assign(3, 4, 16.0);
    // The arguments are a count and a first item. From item 11 on exactly 99990 items are left, so
    // ten of 16 points remain.
    sizes.Remove(99990, 11);
    EXPECT_EQ(sizes.GetCount(), 10u);
    EXPECT_DOUBLE_EQ(sizes.SumBefore(11), 160.0);
    sizes.Remove(5, 9); // past the end: cut
    EXPECT_EQ(sizes.GetCount(), 8u);
}

TEST(TableStorageTest, FixedAndVariableRecords)
{
    RecordingTable fixed(true, 2, 4);
    const std::int32_t zero = 0;
    fixed.InsertRows(3, 0, &zero, sizeof zero, false);
    const std::int32_t seven = 7;
    // Cells are numbered row by row, so with two columns {2, 2} is the fourth record and {3, 1}
    // the fifth. The search below has to return the earlier one.
    fixed.SetCellData({2, 2}, &seven, sizeof seven);
    fixed.SetCellData({3, 1}, &seven, sizeof seven);
    STableCell found;
    ASSERT_TRUE(fixed.FindCellData(found, &seven, sizeof seven));
    EXPECT_EQ(found, (STableCell{2, 2})) << "the lower index wins";
    // A column inserted in the middle moves every row's later cells.
    fixed.InsertCols(1, 1, &zero, sizeof zero, false);
    std::int32_t value = 0;
    std::uint32_t size = sizeof value;
    // The new column 2 has pushed the 7 from {2, 2} to {2, 3}; removing column 2 further down
    // brings it back.
    fixed.GetCellData({2, 3}, &value, size);
    EXPECT_EQ(value, 7);
    fixed.RemoveCols(1, 2, false);
    size = sizeof value;
    fixed.GetCellData({2, 2}, &value, size);
    EXPECT_EQ(value, 7);

    RecordingTable variable(false, 1, 0);
    variable.InsertRows(2, 0, "ab", 2, false);
    variable.SetCellData({2, 1}, "hello", 5);
    std::uint32_t wanted = 0;
    // A null buffer asks only for the record's length, which comes back in wanted whatever wanted
    // held before, here 0 and then the other record's 2.
    variable.GetCellData({1, 1}, nullptr, wanted);
    EXPECT_EQ(wanted, 2u);
    variable.GetCellData({2, 1}, nullptr, wanted);
    EXPECT_EQ(wanted, 5u);
    char buffer[3] = {};
    std::uint32_t small = sizeof buffer;
    // A buffer that is too small gets the first bytes only, here 3 of 5, and no terminating zero.
    // The string below is therefore built with an explicit length.
    variable.GetCellData({2, 1}, buffer, small);
    EXPECT_EQ(small, 3u);
    EXPECT_EQ(std::string(buffer, 3), "hel");
}

TEST(TableViewTest, StructureClampsAndWalks)
{
    RecordingTable table(true);
    for (std::int32_t i = 1; i <= 3; ++i)
        table.InsertRows(1, 99, &i, sizeof i, false); // appended
    EXPECT_EQ(RowValue(table, 3), 3);
    table.RemoveRows(1, 4, false);
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    table.GetTableSize(rows, cols);
    EXPECT_EQ(rows, 3u) << "a start beyond the count removes nothing";
    // The start is raised to 1 and the five rows asked for are cut to the three there are. A start
    // beyond the end, as above, is not moved back.
    table.RemoveRows(5, 0, false);
    table.GetTableSize(rows, cols);
    EXPECT_EQ(rows, 0u) << "row 0 is row 1 and the range is cut";
    EXPECT_EQ(table.GetImageHeight(), 0);

    RecordingTable grid(true, 3);
    grid.InsertRows(2, 0, nullptr, 0, false);
    // The walk begins at a default cell, goes through 2 * 3 = 6 cells and ends by putting the cell
    // back to {0, 0}. From there GetPreviousCell goes to the last cell, while from {1, 1} it finds
    // none.
    STableCell cell;
    int visited = 0;
    while (grid.GetNextCell(cell))
        ++visited;
    EXPECT_EQ(visited, 6);
    EXPECT_EQ(cell, (STableCell{0, 0}));
    EXPECT_TRUE(grid.GetPreviousCell(cell));
    EXPECT_EQ(cell, (STableCell{2, 3}));
    cell = {1, 1};
    EXPECT_FALSE(grid.GetPreviousCell(cell));
    std::uint32_t index = 0;
    grid.CellToIndex({2, 1}, index);
    EXPECT_EQ(index, 4u);
    grid.IndexToCell(6, cell);
    EXPECT_EQ(cell, (STableCell{2, 3}));

    RecordingTable none(true, 0);
    none.InsertRows(2, 0, nullptr, 0, false);
    // Without columns no cell has an index. The variable still holds 4 from the grid above, so the
    // 0 shows that it was written.
    none.CellToIndex({1, 1}, index);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(none.SetBackColor(nullptr), kStatusBadArgument);
}

TEST(TableGeometryTest, HitTestsAndSizes)
{
    RecordingTable multi(false, 2);
    multi.InsertRows(4, 0, nullptr, 0, false);
    // Rows 2 and 3 grow to 30, so the rows start at 0, 16, 46 and 76 and the last ends at 92. A
    // range reaching beyond the count is dropped whole, not cut as in RemoveRows.
    multi.SetRowHeight(30, 2, 3);
    multi.SetRowHeight(99, 3, 2); // reversed: nothing
    multi.SetRowHeight(99, 1, 9); // beyond the count: nothing
    EXPECT_DOUBLE_EQ(multi.GetRowHeight(1), 16.0);
    EXPECT_DOUBLE_EQ(multi.GetRowHeight(0), 0.0);
    EXPECT_EQ(multi.GetImageHeight(), 16 + 30 + 30 + 16);
    EXPECT_EQ(multi.GetImageWidth(), 200);

    struct Case {
        double x, y;
        STableCell cell;
        bool inside;
    };
    // A miss still fills in the cell: one past the last row or column, as row 5 at y = 92, or 0
    // before the first, as row 0 at y = -1. Callers must go by the result and not by the cell
    // alone.
    const Case multiCases[] = {
        {0, 0, {1, 1}, true},      {150, 16, {2, 2}, true}, {5, 46, {3, 1}, true},
        {5, 92, {5, 1}, false},    {5, -1, {0, 1}, false},  {200, 5, {1, 3}, false},
    };
    for (const Case& c : multiCases) {
        STableCell hit;
        EXPECT_EQ(multi.GetCellHitBy(c.x, c.y, hit), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(hit, c.cell) << c.x << "," << c.y;
    }

    RecordingTable mono(true);
    mono.InsertRows(3, 0, nullptr, 0, false);
    const Case monoCases[] = {{0, 0, {1, 1}, true}, {0, 16, {2, 1}, true}, {99, 47.9, {3, 1}, true}};
    for (const Case& c : monoCases) {
        STableCell hit;
        EXPECT_EQ(mono.GetCellHitBy(c.x, c.y, hit), c.inside);
        EXPECT_EQ(hit, c.cell);
    }
    // A zero size hits nothing and never divides by zero.
    mono.SetRowHeight(0, 1, 1);
    // This geometry has one height for all rows, so setting row 1 to 0 flattens the whole table.
    // Finding the row at 10.0 must then not divide by that height.
    EXPECT_EQ(mono.GetTableGeometry()->GetRowHitBy(10.0), 0u);
    EXPECT_EQ(mono.GetImageHeight(), 0);
}

TEST(TableViewTest, LongMonoTableInAScroller)
{
    QWidget window;
    window.resize(300, 216);
    auto* bar = new QScrollBar(Qt::Vertical, &window);
    bar->setGeometry(280, 0, 16, 200);
    auto* scroller = new CXScrollerView(&window);
    scroller->setGeometry(0, 0, 264, 200);
    scroller->SetScrollBars(nullptr, bar);
    auto* table = new RecordingTable(true);
    // The height divided by 16 is the number of rows so far, so each row goes in after the last
    // and row i holds the value i. That lets the clicks below check storage and geometry together.
    for (std::int32_t i = 1; i <= 10000; ++i)
        table->InsertRows(1, table->GetImageHeight() / 16, &i, sizeof i, false);
    ASSERT_EQ(scroller->InstallView(table), kStatusNoErr);
    window.show();

    EXPECT_EQ(table->GetImageHeight(), 160000);
    EXPECT_EQ(bar->maximum(), 160000 - table->height());
    EXPECT_EQ(bar->pageStep(), table->height());

    // A click at y = 16k + 8 reaches row k + 1, scrolled or not.
    for (const std::int64_t origin : {std::int64_t{0}, std::int64_t{16 * 5000}}) {
        table->ScrollTo(std::int64_t{0}, origin, false);
        EXPECT_EQ(bar->value(), origin) << "the bar follows the content";
        table->mClicks.clear();
        // With k = 3 the click is at y = 56. Scrolled by 80000 that is 80056 in the image, and
        // 80056 / 16 = 5003.5 lies in row 5004, as rows count from 1.
        for (const int k : {0, 3, 11}) {
            QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, QPoint(30, 16 * k + 8));
            ASSERT_EQ(table->mClicks.size(), 1u);
            EXPECT_EQ(table->mClicks[0].cell.row, origin / 16 + k + 1);
            EXPECT_EQ(RowValue(*table, table->mClicks[0].cell.row), origin / 16 + k + 1);
            table->mClicks.clear();
        }
    }
    // One notch scrolls 20 points; a trackpad's pixels scroll as they are.
    table->ScrollTo(std::int64_t{0}, std::int64_t{1000}, false);
    // An angle of 120 is one notch, so 240 the other way takes off 40. When pixels are given they
    // win: -7 moves the origin by 7, and the angle that comes with it is ignored.
    SendWheel(*table, QPoint(0, -120));
    EXPECT_EQ(table->GetOriginY(), 1020);
    SendWheel(*table, QPoint(0, 240));
    EXPECT_EQ(table->GetOriginY(), 980);
    SendWheel(*table, QPoint(0, -120), QPoint(0, -7));
    EXPECT_EQ(table->GetOriginY(), 987);
    EXPECT_EQ(bar->value(), 987);

    // A click below the last row unselects and clicks nothing.
    auto* few = new RecordingTable(true);
    few->InsertRows(2, 0, nullptr, 0, false);
    few->setParent(&window);
    few->setGeometry(0, 0, 200, 100);
    few->show();
    QTest::mouseClick(few, Qt::LeftButton, Qt::NoModifier, QPoint(10, 50));
    EXPECT_TRUE(few->mClicks.empty());
    EXPECT_EQ(few->mUnselects, 1);
    // mouseDClick also sends the first click of the pair, so only the last record is checked.
    QTest::mouseDClick(few, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    ASSERT_FALSE(few->mClicks.empty());
    EXPECT_EQ(few->mClicks.back().count, 2);
    EXPECT_EQ(few->mClicks.back().cell.row, 2u);
}

TEST(ScrollerViewTest, BarsFollowAndDriveTheContent)
{
    QWidget window;
    auto* horizontal = new QScrollBar(Qt::Horizontal, &window);
    auto* vertical = new QScrollBar(Qt::Vertical, &window);
    auto* scroller = new CXScrollerView(&window);
    scroller->setGeometry(0, 0, 400, 300);
    scroller->SetScrollBars(horizontal, vertical);
    auto* content = new CXScrollableView;
    content->ResizeImageTo(1000, 300, false);
    scroller->InstallView(content);
    EXPECT_EQ(horizontal->maximum(), 600);
    EXPECT_EQ(horizontal->pageStep(), 400);
    EXPECT_EQ(vertical->maximum(), 0);

    horizontal->setValue(598);
    content->ScrollTo(std::int64_t{598}, std::int64_t{0}, false);
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(content->GetOriginX(), 600) << "the arrow steps by the 2 left";
    EXPECT_EQ(horizontal->value(), 600);
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(content->GetOriginX(), 600);
    content->ScrollTo(std::int64_t{0}, std::int64_t{0}, false);
    // A page is the 400 visible points less one, so one point of the old view stays in sight.
    horizontal->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(content->GetOriginX(), 399);
    horizontal->setSliderPosition(250); // the thumb dragged
    EXPECT_EQ(content->GetOriginX(), 250);

    // A second content takes the place of the first.
    auto* second = new CXScrollableView;
    second->ResizeImageTo(100, 100, false);
    // InstallView lets go of the first content without deleting it, so the test has to delete it
    // at the end.
    scroller->InstallView(second);
    EXPECT_NE(content->parentWidget(), scroller);
    EXPECT_EQ(horizontal->maximum(), 0);
    delete content;
}

TEST(ScrollerViewTest, HugeImagesScrollFivePointsAnArrowAndScaleBeyondInt)
{
    QWidget window;
    auto* vertical = new QScrollBar(Qt::Vertical, &window);
    auto* scroller = new CXScrollerView(&window);
    scroller->setGeometry(0, 0, 300, 200);
    scroller->SetScrollBars(nullptr, vertical);
    auto* content = new CXScrollableView;
    const std::int64_t tall = std::int64_t{1} << 28;
    content->ResizeImageTo(300, tall, false);
    scroller->InstallView(content);
    // Stopping 1000 short of the end leaves 800 points below the visible 200, room for every arrow
    // step at its full 5 points.
    content->ScrollTo(std::int64_t{0}, tall - 1000, false);
    EXPECT_EQ(vertical->value(), tall - 1000);
    for (int i = 1; i <= 3; ++i) {
        vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(content->GetOriginY(), tall - 1000 + 5 * i);
    }
    vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(content->GetOriginY(), tall - 1000 + 10);

    // Beyond int the bar counts in units of 2 points.
    const std::int64_t huge = (std::int64_t{1} << 31) + 1000;
    // The image is now taller than the largest int, the type a QScrollBar counts in. With two
    // points to a unit, the bar's 5 units an arrow step become 10 points of content.
    content->ResizeImageTo(300, huge, false);
    EXPECT_EQ(scroller->GetScrollFactorY(), 2);
    content->ScrollTo(std::int64_t{0}, huge - 2000, false);
    EXPECT_EQ(vertical->value(), (huge - 2000) / 2);
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(content->GetOriginY(), huge - 2000 + 10);
}

TEST(HierarchyTableTest, TreeTableAndStorageStayInStep)
{
    QWidget window;
    auto* table = new CXHierarchyTable(&window);
    table->SetTableGeometry(new CXTableMonoGeometry(table, 200, 16));
    table->SetTableStorage(new CXTableArrayStorage(table, 4));
    table->InsertCols(1, 0, nullptr, 0, false);
    table->setGeometry(0, 0, 200, 300);
    auto add = [&](std::uint32_t inParent, std::int32_t inValue, bool inCollapsible) {
        return table->AddLastChildRow(inParent, &inValue, sizeof inValue, inCollapsible, true);
    };
    // 1 a { 2 b { 3 c, 4 d }, 5 e, 6 f }, 7 g
    std::int32_t value = 1;
    const std::uint32_t a = table->InsertSiblingRows(1, 0, &value, sizeof value, true, true);
    const std::uint32_t b = add(a, 2, true);
    add(b, 3, false);
    add(b, 4, false);
    add(a, 5, false);
    add(a, 6, false);
    value = 7;
    // The new sibling goes after the whole subtree of a, as row 7, and not directly below a.
    table->InsertSiblingRows(1, a, &value, sizeof value, false, true);
    auto storageCount = [&] { return static_cast<CXTableArrayStorage*>(table->GetTableStorage())->GetItemCount(); };
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 7u);
    table->CollapseRow(b);
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 5u);
    EXPECT_EQ(table->GetImageHeight(), 5 * 16);
    // Rows 3 and 4 are hidden, so the third row on show is row 5 in the count that ignores
    // collapsing.
    EXPECT_EQ(table->GetWideOpenIndex(3), 5u);

    // A child added under the collapsed row changes the storage only;
    // expanding the row shows it.
    add(b, 44, false);
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 5u);
    EXPECT_EQ(storageCount(), 8u);
    table->ExpandRow(b);
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 8u);
    std::int32_t shown = 0;
    std::uint32_t size = sizeof shown;
    // Cells are addressed by the index that ignores collapsing, so the position of a row on show
    // goes through GetWideOpenIndex first.
    table->GetCellData({table->GetWideOpenIndex(5), 1}, &shown, size);
    EXPECT_EQ(shown, 44) << "the last child of b, in wide-open order";
    EXPECT_EQ(table->GetParentIndex(5), b);
    EXPECT_EQ(table->GetNestingLevel(5), 2u);
}

TEST(HierarchyTableTest, RemoveRowsTakesTheSubtreeSixRecordsFourRows)
{
    QWidget window;
    auto* table = new CXHierarchyTable(&window);
    table->SetTableGeometry(new CXTableMonoGeometry(table, 200, 16));
    table->SetTableStorage(new CXTableArrayStorage(table, 4));
    table->InsertCols(1, 0, nullptr, 0, false);
    // r { x { h1, h2 } collapsed, y, z }, s
    const std::uint32_t r = table->InsertSiblingRows(1, 0, nullptr, 0, true, false);
    const std::uint32_t x = table->AddLastChildRow(r, nullptr, 0, true, false);
    table->AddLastChildRow(x, nullptr, 0, false, false);
    table->AddLastChildRow(x, nullptr, 0, false, false);
    table->AddLastChildRow(r, nullptr, 0, false, false);
    table->AddLastChildRow(r, nullptr, 0, false, false);
    table->InsertSiblingRows(1, r, nullptr, 0, false, false);
    // Collapsing hides h1 and h2 but keeps their records, hence seven records and five rows.
    // Removing r must take six records but only four rows, leaving s in both counts.
    table->CollapseRow(x);
    auto* storage = static_cast<CXTableArrayStorage*>(table->GetTableStorage());
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    table->GetTableSize(rows, cols);
    ASSERT_EQ(rows, 5u);
    ASSERT_EQ(storage->GetItemCount(), 7u);
    table->RemoveRows(1, r, true);
    table->GetTableSize(rows, cols);
    EXPECT_EQ(storage->GetItemCount(), 1u) << "six records removed";
    EXPECT_EQ(rows, 1u) << "four table rows removed";
    EXPECT_EQ(table->GetImageHeight(), 16);
}

TEST(HierarchyTableTest, TriangleClicksCollapseAndExpand)
{
    QWidget window;
    window.resize(300, 300);
    auto* table = new CXHierarchyTable(&window);
    table->SetTableGeometry(new CXTableMonoGeometry(table, 200, 16));
    table->SetTableStorage(new CXTableArrayStorage(table, 4));
    table->InsertCols(1, 0, nullptr, 0, false);
    table->setGeometry(0, 0, 200, 300);
    const std::uint32_t r = table->InsertSiblingRows(1, 0, nullptr, 0, true, false);
    const std::uint32_t x = table->AddLastChildRow(r, nullptr, 0, true, false);
    table->AddLastChildRow(x, nullptr, 0, false, false);
    window.show();
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    // Shift-click on r's triangle collapses the whole subtree.
    QTest::mouseClick(table, Qt::LeftButton, Qt::ShiftModifier, QPoint(8, 8));
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 1u);
    EXPECT_FALSE(table->IsExpanded(x));
    // A plain click expands only r.
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    table->GetTableSize(rows, cols);
    // x is still collapsed from the Shift-click, so its child stays hidden, and r and x are the
    // two rows.
    EXPECT_EQ(rows, 2u);
    // RevealRow expands every ancestor.
    table->DeepCollapseRow(r);
    // 3 is the index of x's child with everything expanded. It is hidden at this point, so both r
    // and x have to open.
    table->RevealRow(3);
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 3u);
    // RemoveAllRows on an empty table does nothing; on a full one starts over.
    table->RemoveAllRows(true);
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 0u);
    // Emptying the table must clear the tree as well, or the tree would keep nodes whose records
    // are gone.
    EXPECT_EQ(table->GetCollapsableTree().CountAllNodes(), 0u);
}
