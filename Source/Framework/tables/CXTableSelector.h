#pragma once
// A table's own selection, when a table keeps one: the table forwards its
// selection operations and its structural changes to it. Tables without a
// selector keep their selection in their own terms.

#include <cstdint>

#include "STableCell.h"

class CXTableSelector {
public:
    virtual ~CXTableSelector() = default;
    virtual bool CellIsSelected(const STableCell& inCell) const = 0;
    virtual STableCell GetFirstSelectedCell() const = 0;
    virtual void SelectCell(const STableCell& inCell) = 0;
    virtual void SelectAllCells() = 0;
    virtual void UnselectCell(const STableCell& inCell) = 0;
    virtual void UnselectAllCells() = 0;
    virtual void InsertRows(std::uint32_t inHowMany, std::uint32_t inAfterRow) = 0;
    virtual void InsertCols(std::uint32_t inHowMany, std::uint32_t inAfterCol) = 0;
    virtual void RemoveRows(std::uint32_t inHowMany, std::uint32_t inFromRow) = 0;
    virtual void RemoveCols(std::uint32_t inHowMany, std::uint32_t inFromCol) = 0;
};
