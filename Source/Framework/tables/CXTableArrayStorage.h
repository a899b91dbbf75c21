#pragma once
// The records of a table in one array in row-major order: item n holds the
// record of the cell whose index is n. With an item size the records all
// have that size (shorter data is padded with zeros, longer cut); with 0
// each record keeps its own size. Rows inserted or removed through the
// storage move whole rows of items.

#include <cstdint>
#include <vector>

#include "CXTableStorage.h"

class CXTableArrayStorage : public CXTableStorage {
public:
    CXTableArrayStorage(CXTableView* inTable, std::uint32_t inItemSize);

    void SetCellData(const STableCell& inCell, const void* inData, std::uint32_t inSize) override;
    void GetCellData(const STableCell& inCell, void* outBuffer, std::uint32_t& ioSize) const override;
    void GetCellDataByIndex(std::uint32_t inIndex, void* outBuffer, std::uint32_t& ioSize) const;
    bool FindCellData(STableCell& outCell, const void* inData, std::uint32_t inSize) const override;
    void InsertRows(std::uint32_t inHowMany, std::uint32_t inAfterRow, const void* inData,
                    std::uint32_t inSize) override;
    void InsertCols(std::uint32_t inHowMany, std::uint32_t inAfterCol, const void* inData,
                    std::uint32_t inSize) override;
    void RemoveRows(std::uint32_t inHowMany, std::uint32_t inFromRow) override;
    void RemoveCols(std::uint32_t inHowMany, std::uint32_t inFromCol) override;
    void GetStorageSize(std::uint32_t& outRows, std::uint32_t& outCols) const override;

    // Items at a 1-based index (beyond the end: appended) and their removal,
    // for tables whose storage rows are not the table's rows.
    void InsertItems(std::uint32_t inHowMany, std::uint32_t inAtIndex, const void* inData, std::uint32_t inSize);
    void RemoveItems(std::uint32_t inHowMany, std::uint32_t inAtIndex);
    std::uint32_t GetItemCount() const { return static_cast<std::uint32_t>(mItems.size()); }

private:
    using Item = std::vector<std::uint8_t>;
    Item MakeItem(const void* inData, std::uint32_t inSize) const;
    std::uint32_t IndexOf(std::uint32_t inRow, std::uint32_t inCol) const;

    std::uint32_t mItemSize;
    std::vector<Item> mItems;
};
