/*
 * Keeps row heights and column widths in two run arrays and answers bounds and size questions by
 * summing them. The arrays must hold as many entries as the table has rows and columns, so each
 * structural change of the table has to reach the insert and remove methods here. Size changes are
 * bracketed by refreshes of the cells they move.
 */
#include "CXTableMultiGeometry.h"

#include "CXTableView.h"

CXTableMultiGeometry::CXTableMultiGeometry(CXTableView* inTable, double inDefaultColWidth, double inDefaultRowHeight)
    : CXTableGeometry(inTable), mDefaultRowHeight(inDefaultRowHeight), mDefaultColWidth(inDefaultColWidth)
{
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    // A table that already has rows and columns gets default sizes for them, so the arrays match
    // its counts from the start.
    mRowHeights.Insert(rows, 1, mDefaultRowHeight);
    mColWidths.Insert(cols, 1, mDefaultColWidth);
    // The scroll units follow the default sizes; later size changes in this class leave them
    // alone.
    mTable->SetScrollUnits(static_cast<std::int32_t>(inDefaultColWidth), static_cast<std::int32_t>(inDefaultRowHeight));
}

void CXTableMultiGeometry::GetImageCellBounds(const STableCell& inCell, double& outLeft, double& outTop,
                                              double& outRight, double& outBottom) const
{
    if (!mTable->IsValidCell(inCell)) {
        outLeft = outTop = outRight = outBottom = 0.0;
        return;
    }
    // With heights 20, 30 and 20, row 3 has its top at 50 and its bottom at 70.
    outTop = mRowHeights.SumBefore(inCell.row);
    outBottom = outTop + mRowHeights.Get(inCell.row);
    outLeft = mColWidths.SumBefore(inCell.col);
    outRight = outLeft + mColWidths.Get(inCell.col);
}

void CXTableMultiGeometry::GetTableDimensions(double& outWidth, double& outHeight) const
{
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    // The sum before the column one past the last is the full width; an empty table asks for the
    // sum before column 1.
    outWidth = mColWidths.SumBefore(cols + 1);
    outHeight = mRowHeights.SumBefore(rows + 1);
}

double CXTableMultiGeometry::GetRowHeight(std::uint32_t inRow) const
{
    // The validity check keeps rows outside the table from reaching the run array.
    return mTable->IsValidRow(inRow) ? mRowHeights.Get(inRow) : 0.0;
}

double CXTableMultiGeometry::GetColWidth(std::uint32_t inCol) const
{
    return mTable->IsValidCol(inCol) ? mColWidths.Get(inCol) : 0.0;
}

void CXTableMultiGeometry::SetRowHeight(double inHeight, std::uint32_t inFromRow, std::uint32_t inToRow)
{
    if (inToRow < inFromRow || !mTable->IsValidRow(inFromRow) || !mTable->IsValidRow(inToRow))
        return;
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    // Resizing a row shifts all rows below it, so the range runs to the table's last cell. It is
    // refreshed once with the old heights and again after the change with the new ones.
    mTable->RefreshCellRange({inFromRow, 1}, {rows, cols});
    mRowHeights.Assign(inFromRow, inToRow, inHeight);
    mTable->RefreshCellRange({inFromRow, 1}, {rows, cols});
}

void CXTableMultiGeometry::SetColWidth(double inWidth, std::uint32_t inFromCol, std::uint32_t inToCol)
{
    if (inToCol < inFromCol || !mTable->IsValidCol(inFromCol) || !mTable->IsValidCol(inToCol))
        return;
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    // Columns to the right of the change move too, hence the refresh up to the last column on both
    // sides of the assignment.
    mTable->RefreshCellRange({1, inFromCol}, {rows, cols});
    mColWidths.Assign(inFromCol, inToCol, inWidth);
    mTable->RefreshCellRange({1, inFromCol}, {rows, cols});
}

void CXTableMultiGeometry::InsertRows(std::uint32_t inHowMany, std::uint32_t inAfterRow)
{
    // The run array takes the position of the first new entry, so inserting after row 0 puts the
    // rows at 1. New rows get the default height, whatever their neighbours have.
    mRowHeights.Insert(inHowMany, inAfterRow + 1, mDefaultRowHeight);
}

void CXTableMultiGeometry::InsertCols(std::uint32_t inHowMany, std::uint32_t inAfterCol)
{
    mColWidths.Insert(inHowMany, inAfterCol + 1, mDefaultColWidth);
}

void CXTableMultiGeometry::RemoveRows(std::uint32_t inHowMany, std::uint32_t inFromRow)
{
    // The range is passed on unchecked, and the remaining rows keep their own heights.
    mRowHeights.Remove(inHowMany, inFromRow);
}

void CXTableMultiGeometry::RemoveCols(std::uint32_t inHowMany, std::uint32_t inFromCol)
{
    mColWidths.Remove(inHowMany, inFromCol);
}
