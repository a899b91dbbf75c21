#pragma once
// A height per row and a width per column, in run-length arrays: rows of the
// default height cost nothing per row, and bounds and hit tests walk the
// runs, not the rows. A point on the boundary between two rows belongs to
// the lower one.

#include "CXTableGeometry.h"
#include "TableRunArray.h"

class CXTableMultiGeometry : public CXTableGeometry {
public:
    CXTableMultiGeometry(CXTableView* inTable, double inDefaultColWidth, double inDefaultRowHeight);

    void GetImageCellBounds(const STableCell& inCell, double& outLeft, double& outTop, double& outRight,
                            double& outBottom) const override;
    std::uint32_t GetRowHitBy(double inY) const override { return mRowHeights.HitBy(inY); }
    std::uint32_t GetColHitBy(double inX) const override { return mColWidths.HitBy(inX); }
    void GetTableDimensions(double& outWidth, double& outHeight) const override;
    double GetRowHeight(std::uint32_t inRow) const override;
    // Only when from <= to and both are rows of the table.
    void SetRowHeight(double inHeight, std::uint32_t inFromRow, std::uint32_t inToRow) override;
    double GetColWidth(std::uint32_t inCol) const override;
    void SetColWidth(double inWidth, std::uint32_t inFromCol, std::uint32_t inToCol) override;
    void InsertRows(std::uint32_t inHowMany, std::uint32_t inAfterRow) override;
    void InsertCols(std::uint32_t inHowMany, std::uint32_t inAfterCol) override;
    void RemoveRows(std::uint32_t inHowMany, std::uint32_t inFromRow) override;
    void RemoveCols(std::uint32_t inHowMany, std::uint32_t inFromCol) override;

private:
    TableRunArray mRowHeights;
    TableRunArray mColWidths;
    double mDefaultRowHeight;
    double mDefaultColWidth;
};
