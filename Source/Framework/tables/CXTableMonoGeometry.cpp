/*
 * Derives cell bounds, hits and the total size from one width and one height, with the row and
 * column counts read from the table on demand. Nothing is stored per row, so inserted or removed
 * rows need no work here. A changed size is passed to the table as scroll units and followed by a
 * repaint.
 */
#include "CXTableMonoGeometry.h"

#include <cmath>
#include <limits>

#include "CXTableView.h"

CXTableMonoGeometry::CXTableMonoGeometry(CXTableView* inTable, std::uint16_t inColWidth, std::uint16_t inRowHeight)
    : CXTableGeometry(inTable)
{
    SetColWidth(inColWidth, 0, 0);
    SetRowHeight(inRowHeight, 0, 0);
}

std::uint32_t CXTableMonoGeometry::HitBy(double inPosition, double inSize)
{
    // The negated comparisons also turn NaN away.
    if (!(inSize > 0.0) || !(inPosition >= 0.0))
        return 0;
    // With a size of 20, position 39 gives 2 and position 40 gives 3. The table's row count is not
    // consulted, so the result can lie past the last row.
    const double hit = std::floor(inPosition / inSize) + 1.0;
    // Clamped first, because converting a double beyond the integer's range is undefined.
    return hit >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(hit);
}

void CXTableMonoGeometry::GetImageCellBounds(const STableCell& inCell, double& outLeft, double& outTop,
                                             double& outRight, double& outBottom) const
{
    if (!mTable->IsValidCell(inCell)) {
        outLeft = outTop = outRight = outBottom = 0.0;
        return;
    }
    outRight = static_cast<double>(inCell.col) * mColWidth;
    outLeft = outRight - mColWidth;
    outBottom = static_cast<double>(inCell.row) * mRowHeight;
    outTop = outBottom - mRowHeight;
}

void CXTableMonoGeometry::GetTableDimensions(double& outWidth, double& outHeight) const
{
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    outWidth = static_cast<double>(cols) * mColWidth;
    outHeight = static_cast<double>(rows) * mRowHeight;
}

void CXTableMonoGeometry::SetRowHeight(double inHeight, std::uint32_t, std::uint32_t)
{
    if (inHeight == mRowHeight)
        return;
    mRowHeight = inHeight;
    // Scroll units are whole numbers, so a height of 17.5 scrolls by 17 while the cells keep 17.5.
    mTable->SetScrollUnits(static_cast<std::int32_t>(mColWidth), static_cast<std::int32_t>(inHeight));
    mTable->update();
}

void CXTableMonoGeometry::SetColWidth(double inWidth, std::uint32_t, std::uint32_t)
{
    if (inWidth == mColWidth)
        return;
    mColWidth = inWidth;
    mTable->SetScrollUnits(static_cast<std::int32_t>(inWidth), static_cast<std::int32_t>(mRowHeight));
    mTable->update();
}
