/*
 * Shows a tree as a table in which collapsed branches are hidden. Two row numbers run side by
 * side, both from 1: wide-open rows count every node and index the tree and the storage, while
 * exposed rows count just the visible ones and index the geometry, the cells and mRows. Inserting,
 * removing, collapsing and expanding a row change the tree first; the other structures then
 * follow, so that they stay in step. An exposed index of 0 means the row is hidden, and the
 * display is left alone.
 */
#include "CXHierarchyTable.h"

#include <QPainter>
#include <QPainterPath>

#include "CAppError.h"
#include "CXTableArrayStorage.h"
#include "CXTableGeometry.h"
#include "CollapsableTree.h"
#include "KeyModifiers.h"
#include "StatusCodes.h"

CXHierarchyTable::CXHierarchyTable(QWidget* inParent)
    : CXTableView(inParent), mTree(std::make_unique<CollapsableTree>())
{
}

CXHierarchyTable::~CXHierarchyTable() = default;

void CXHierarchyTable::SetCollapsableTree(std::unique_ptr<CollapsableTree> inTree)
{
    // A missing tree becomes an empty one, because the other methods use mTree without a check.
    if (!inTree)
        inTree = std::make_unique<CollapsableTree>();
    mTree = std::move(inTree);
    // The geometry drops the old number of rows before mRows takes the new one. The storage is not
    // touched here, so the caller has to bring its records in line with the new tree.
    if (GetTableGeometry() != nullptr)
        GetTableGeometry()->RemoveRows(mRows, 1);
    mRows = mTree->CountExposedNodes();
    if (GetTableGeometry() != nullptr)
        GetTableGeometry()->InsertRows(mRows, 0);
    update();
}

void CXHierarchyTable::GetWideOpenTableSize(std::uint32_t& outRows, std::uint32_t& outCols) const
{
    outRows = mTree->CountAllNodes();
    outCols = mCols;
}

std::uint32_t CXHierarchyTable::GetWideOpenIndex(std::uint32_t inExposedIndex) const
{
    return mTree->GetWideOpenIndex(inExposedIndex);
}

std::uint32_t CXHierarchyTable::GetExposedIndex(std::uint32_t inWideOpenIndex) const
{
    return mTree->GetExposedIndex(inWideOpenIndex);
}

std::uint32_t CXHierarchyTable::GetParentIndex(std::uint32_t inRow) const
{
    return mTree->GetParentIndex(inRow);
}

std::uint32_t CXHierarchyTable::GetNestingLevel(std::uint32_t inRow) const
{
    return mTree->GetNestingLevel(inRow);
}

std::uint32_t CXHierarchyTable::CountAllDescendents(std::uint32_t inRow) const
{
    return mTree->CountAllDescendents(inRow);
}

bool CXHierarchyTable::IsCollapsable(std::uint32_t inRow) const
{
    return mTree->IsCollapsable(inRow);
}

bool CXHierarchyTable::IsExpanded(std::uint32_t inRow) const
{
    return mTree->IsExpanded(inRow);
}

namespace {
// The storage's records are wide-open rows, one item per row.
void InsertRecords(CXTableStorage* ioStorage, std::uint32_t inHowMany, std::uint32_t inAtRow, const void* inData,
                   std::uint32_t inSize, std::uint32_t inCols)
{
    // Items are numbered from 1, row after row: with 2 columns, 3 rows put in at row 4 are 6 items
    // from item 7 on. Other kinds of storage get no records.
    if (auto* storage = dynamic_cast<CXTableArrayStorage*>(ioStorage); storage != nullptr && inCols > 0)
        storage->InsertItems(inHowMany * inCols, (inAtRow - 1) * inCols + 1, inData, inSize);
}
} // namespace

void CXHierarchyTable::InsertRows(std::uint32_t inHowMany, std::uint32_t inAfterRow, const void* inData,
                                  std::uint32_t inSize, bool inRefresh)
{
    // inAfterRow is a wide-open row, and the rows added this way are not collapsible.
    InsertSiblingRows(inHowMany, inAfterRow, inData, inSize, false, inRefresh);
}

std::uint32_t CXHierarchyTable::InsertSiblingRows(std::uint32_t inHowMany, std::uint32_t inAfterRow,
                                                  const void* inData, std::uint32_t inSize, bool inCollapsible,
                                                  bool inRefresh)
{
    if (inHowMany == 0)
        return 0;
    const std::uint32_t first = mTree->InsertSiblingNodes(inHowMany, inAfterRow, inCollapsible);
    // Records are stored even for rows that come up hidden, because the storage follows the
    // wide-open numbering.
    InsertRecords(GetTableStorage(), inHowMany, first, inData, inSize, mCols);
    const std::uint32_t exposed = mTree->GetExposedIndex(first);
    if (exposed != 0) {
        mRows += inHowMany;
        // The geometry wants the row to insert after, so new rows that start at exposed row 4 go
        // in after 3.
        if (GetTableGeometry() != nullptr)
            GetTableGeometry()->InsertRows(inHowMany, exposed - 1);
        AdjustImageSize(false);
        if (inRefresh)
            RefreshRowsDownFrom(first);
    }
    return first;
}

std::uint32_t CXHierarchyTable::InsertChildRows(std::uint32_t inHowMany, std::uint32_t inParentRow,
                                                const void* inData, std::uint32_t inSize, bool inCollapsible,
                                                bool inRefresh)
{
    // With nothing to insert, the answer is still the place a first child would have, directly
    // below the parent.
    if (inHowMany == 0)
        return inParentRow + 1;
    // Asked before the insertion, which can give the parent its flag. In that case the repaint has
    // to start at the parent's own row; otherwise the row below is enough.
    const bool wasCollapsible = mTree->IsCollapsable(inParentRow);
    const std::uint32_t first = mTree->InsertChildNodes(inHowMany, inParentRow, inCollapsible);
    InsertRecords(GetTableStorage(), inHowMany, first, inData, inSize, mCols);
    const std::uint32_t parentExposed = mTree->GetExposedIndex(inParentRow);
    if (parentExposed != 0 && mTree->IsExpanded(inParentRow)) {
        mRows += inHowMany;
        if (GetTableGeometry() != nullptr)
            GetTableGeometry()->InsertRows(inHowMany, parentExposed);
        AdjustImageSize(false);
        if (inRefresh)
            RefreshRowsDownFrom(wasCollapsible ? inParentRow + 1 : inParentRow);
    }
    return first;
}

std::uint32_t CXHierarchyTable::AddLastChildRow(std::uint32_t inParentRow, const void* inData, std::uint32_t inSize,
                                                bool inCollapsible, bool inRefresh)
{
    const bool wasCollapsible = mTree->IsCollapsable(inParentRow);
    const std::uint32_t row = mTree->AddLastChildNode(inParentRow, inCollapsible);
    InsertRecords(GetTableStorage(), 1, row, inData, inSize, mCols);
    const std::uint32_t exposed = mTree->GetExposedIndex(row);
    if (exposed != 0) {
        ++mRows;
        if (GetTableGeometry() != nullptr)
            GetTableGeometry()->InsertRows(1, exposed - 1);
        AdjustImageSize(false);
        // When the parent was not collapsible before, the new row is its first child and row - 1
        // is the parent, which needs its flag drawn.
        if (inRefresh)
            RefreshRowsDownFrom(wasCollapsible ? row : row - 1);
    }
    return row;
}

void CXHierarchyTable::RemoveRows(std::uint32_t inHowMany, std::uint32_t inFromRow, bool inRefresh)
{
    // Takes one row per call, together with everything below it in the tree; other counts and rows
    // outside the tree are ignored.
    if (inHowMany != 1 || inFromRow == 0 || inFromRow > mTree->CountAllNodes())
        return;
    // Looked up now, because the node is gone after RemoveNode.
    const std::uint32_t exposedIndex = mTree->GetExposedIndex(inFromRow);
    std::uint32_t total = 0;
    std::uint32_t exposed = 0;
    // A visible collapsed row with 3 descendants gives total 4 and exposed 1: 4 records leave the
    // storage, 1 row leaves the display.
    mTree->RemoveNode(inFromRow, total, exposed);
    if (auto* storage = dynamic_cast<CXTableArrayStorage*>(GetTableStorage()); storage != nullptr && mCols > 0)
        storage->RemoveItems(total * mCols, (inFromRow - 1) * mCols + 1);
    if (exposed == 0)
        return;
    // The repaint is asked for while mRows still has the old count, so that the rows left empty at
    // the bottom are covered too.
    if (inRefresh)
        RefreshCellRange({exposedIndex, 1}, {mRows, mCols});
    mRows -= exposed;
    if (GetTableGeometry() != nullptr)
        GetTableGeometry()->RemoveRows(exposed, exposedIndex);
    AdjustImageSize(false);
}

void CXHierarchyTable::RemoveAllRows(bool inRefresh)
{
    if (mRows == 0)
        return;
    if (GetTableGeometry() != nullptr)
        GetTableGeometry()->RemoveRows(mRows, 1);
    mRows = 0;
    // The storage is emptied by its own item count, since mRows leaves out the hidden rows.
    if (auto* storage = dynamic_cast<CXTableArrayStorage*>(GetTableStorage()))
        storage->RemoveItems(storage->GetItemCount(), 1);
    mTree = std::make_unique<CollapsableTree>();
    if (inRefresh)
        update();
}

void CXHierarchyTable::CollapseRow(std::uint32_t inRow)
{
    // The tree answers with the number of rows that vanish from view, and 0 means there is nothing
    // to recount.
    if (const std::uint32_t hidden = mTree->CollapseNode(inRow); hidden != 0)
        ConcealRowsBelow(hidden, inRow);
}

void CXHierarchyTable::DeepCollapseRow(std::uint32_t inRow)
{
    if (const std::uint32_t hidden = mTree->DeepCollapseNode(inRow); hidden != 0)
        ConcealRowsBelow(hidden, inRow);
}

void CXHierarchyTable::ExpandRow(std::uint32_t inRow)
{
    if (const std::uint32_t shown = mTree->ExpandNode(inRow); shown != 0)
        RevealRowsBelow(shown, inRow);
}

void CXHierarchyTable::DeepExpandRow(std::uint32_t inRow)
{
    if (const std::uint32_t shown = mTree->DeepExpandNode(inRow); shown != 0)
        RevealRowsBelow(shown, inRow);
}

void CXHierarchyTable::ConcealRowsBelow(std::uint32_t inHowMany, std::uint32_t inRow)
{
    // Done with the old mRows, which still reaches the rows about to go.
    RefreshRowsBelow(inRow);
    // The limit keeps the unsigned count from wrapping below 0.
    mRows -= std::min(inHowMany, mRows);
    if (GetTableGeometry() != nullptr)
        GetTableGeometry()->RemoveRows(inHowMany, mTree->GetExposedIndex(inRow) + 1);
    AdjustImageSize(false);
}

void CXHierarchyTable::RevealRowsBelow(std::uint32_t inHowMany, std::uint32_t inRow)
{
    mRows += inHowMany;
    if (GetTableGeometry() != nullptr)
        GetTableGeometry()->InsertRows(inHowMany, mTree->GetExposedIndex(inRow));
    AdjustImageSize(false);
    // Done last, so that the range reaches the enlarged mRows.
    RefreshRowsBelow(inRow);
}

void CXHierarchyTable::RevealRow(std::uint32_t inRow)
{
    if (mTree->GetExposedIndex(inRow) != 0 || inRow == 0 || inRow > mTree->CountAllNodes())
        return;
    std::uint32_t top = inRow;
    // Goes from the nearest parent outwards. Inner parents may open while still hidden, and the
    // row appears once the last collapsed ancestor is open.
    for (std::uint32_t parent = mTree->GetParentIndex(inRow); parent != 0; parent = mTree->GetParentIndex(parent)) {
        ExpandRow(parent);
        top = parent;
    }
    RefreshRowsDownFrom(top);
}

void CXHierarchyTable::RefreshRowsDownFrom(std::uint32_t inRow)
{
    // Row 0 stands for the whole table; a hidden row asks for nothing.
    const std::uint32_t exposed = inRow == 0 ? 1 : mTree->GetExposedIndex(inRow);
    if (exposed != 0)
        RefreshCellRange({exposed, 1}, {mRows, mCols});
}

void CXHierarchyTable::RefreshRowsBelow(std::uint32_t inRow)
{
    const std::uint32_t exposed = inRow == 0 ? 0 : mTree->GetExposedIndex(inRow);
    if (inRow == 0 || exposed != 0)
        RefreshCellRange({exposed + 1, 1}, {mRows, mCols});
}

QRect CXHierarchyTable::CalcCellFlagRect(const STableCell& inCell) const
{
    QRect cell;
    GetLocalCellRect(inCell, cell);
    return QRect(cell.left() + mFlagRect.left(), cell.top() + mFlagRect.top(), mFlagRect.width(),
                 mFlagRect.height());
}

void CXHierarchyTable::DrawDropFlag(QPainter& ioPainter, const STableCell& inCell, std::uint32_t inRow)
{
    if (!mTree->IsCollapsable(inRow))
        return;
    const QRectF box = CalcCellFlagRect(inCell);
    const QPointF centre = box.center();
    // A box of 12 by 12 gives half = 5: the open triangle is 10 wide and 6 high, with 1 pixel left
    // free at each side.
    const double half = std::min(box.width(), box.height()) / 2.0 - 1.0;
    QPainterPath triangle;
    if (mTree->IsExpanded(inRow)) { // pointing down
        triangle.moveTo(centre.x() - half, centre.y() - half / 2.0);
        triangle.lineTo(centre.x() + half, centre.y() - half / 2.0);
        triangle.lineTo(centre.x(), centre.y() + half / 2.0 + 1.0);
    } else { // pointing right, to the children it hides
        triangle.moveTo(centre.x() - half / 2.0, centre.y() - half);
        triangle.lineTo(centre.x() + half / 2.0 + 1.0, centre.y());
        triangle.lineTo(centre.x() - half / 2.0, centre.y() + half);
    }
    triangle.closeSubpath();
    ioPainter.save();
    ioPainter.setRenderHint(QPainter::Antialiasing, true);
    ioPainter.fillPath(triangle, QColor(64, 64, 64));
    ioPainter.restore();
}

std::int16_t CXHierarchyTable::Track(const TableClick& inClick)
{
    const std::int16_t part = HitTest(inClick.point);
    STableCell cell;
    if (!GetCellHitBy(static_cast<double>(FrameToImageX(inClick.point.x())),
                      static_cast<double>(FrameToImageY(inClick.point.y())), cell)) {
        UnselectAllCells();
        return part;
    }
    // A click lands on an exposed row, while the tree calls want the wide-open one.
    const std::uint32_t row = mTree->GetWideOpenIndex(cell.row);
    // The flag is tested before the selection, so a click that opens or closes a branch does not
    // go through ClickSelect.
    if (mTree->IsCollapsable(row) && QRectF(CalcCellFlagRect(cell)).contains(inClick.point)) {
        const bool deep = (inClick.modifiers & (kModifierAlt | kModifierShift)) != 0;
        if (mTree->IsExpanded(row))
            deep ? DeepCollapseRow(row) : CollapseRow(row);
        else
            deep ? DeepExpandRow(row) : ExpandRow(row);
        return part;
    }
    if (ClickSelect(cell, inClick)) {
        if (const OSStatus status = ClickCell(cell, inClick); status != kStatusNoErr)
            DoErrorDebug("CXHierarchyTable::Track failed", status);
    }
    return part;
}
