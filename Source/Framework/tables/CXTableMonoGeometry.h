#pragma once
// Every cell of the table has the same size: bounds and hit tests are one
// multiplication or division, whatever the number of rows. A zero size hits
// no row or column (0) rather than divide by zero.

#include "CXTableGeometry.h"

class CXTableMonoGeometry : public CXTableGeometry {
public:
    CXTableMonoGeometry(CXTableView* inTable, std::uint16_t inColWidth, std::uint16_t inRowHeight);

    void GetImageCellBounds(const STableCell& inCell, double& outLeft, double& outTop, double& outRight,
                            double& outBottom) const override;
    std::uint32_t GetRowHitBy(double inY) const override { return HitBy(inY, mRowHeight); }
    std::uint32_t GetColHitBy(double inX) const override { return HitBy(inX, mColWidth); }
    void GetTableDimensions(double& outWidth, double& outHeight) const override;
    double GetRowHeight(std::uint32_t) const override { return mRowHeight; }
    // The range is ignored: every row has the height.
    void SetRowHeight(double inHeight, std::uint32_t inFromRow, std::uint32_t inToRow) override;
    double GetColWidth(std::uint32_t) const override { return mColWidth; }
    void SetColWidth(double inWidth, std::uint32_t inFromCol, std::uint32_t inToCol) override;

private:
    static std::uint32_t HitBy(double inPosition, double inSize);

    double mColWidth = 0.0;
    double mRowHeight = 0.0;
};
