#pragma once
// The sizes of a table's rows and columns in image coordinates (row 1 starts
// at y = 0, column 1 at x = 0): cell rectangles, hit tests and the table's
// total size. The table view owns its geometry and keeps it in step with its
// rows and columns. Positions are doubles, so tables far taller than 2^24
// points keep exact rows.

#include <cstdint>

#include "STableCell.h"

class CXTableView;

class CXTableGeometry {
public:
    explicit CXTableGeometry(CXTableView* inTable) : mTable(inTable) {}
    virtual ~CXTableGeometry() = default;
    CXTableGeometry(const CXTableGeometry&) = delete;
    CXTableGeometry& operator=(const CXTableGeometry&) = delete;

    // All four 0 for an invalid cell.
    virtual void GetImageCellBounds(const STableCell& inCell, double& outLeft, double& outTop, double& outRight,
                                    double& outBottom) const = 0;
    virtual std::uint32_t GetRowHitBy(double inY) const = 0;
    virtual std::uint32_t GetColHitBy(double inX) const = 0;
    virtual void GetTableDimensions(double& outWidth, double& outHeight) const = 0;
    virtual double GetRowHeight(std::uint32_t inRow) const = 0;
    virtual void SetRowHeight(double inHeight, std::uint32_t inFromRow, std::uint32_t inToRow) = 0;
    virtual double GetColWidth(std::uint32_t inCol) const = 0;
    virtual void SetColWidth(double inWidth, std::uint32_t inFromCol, std::uint32_t inToCol) = 0;
    virtual void InsertRows(std::uint32_t /*inHowMany*/, std::uint32_t /*inAfterRow*/) {}
    virtual void InsertCols(std::uint32_t /*inHowMany*/, std::uint32_t /*inAfterCol*/) {}
    virtual void RemoveRows(std::uint32_t /*inHowMany*/, std::uint32_t /*inFromRow*/) {}
    virtual void RemoveCols(std::uint32_t /*inHowMany*/, std::uint32_t /*inFromCol*/) {}

protected:
    CXTableView* mTable;
};
