/*
 * Keeps each cell's record as its own byte vector in one flat list and maps cells to places in it.
 * Cell reads and writes ask the table for the cell's index, while row and column changes work out
 * places with IndexOf and pass through InsertItems and RemoveItems. Indices start at 1, and 0
 * means no item. The stride comes from the table at the time of the call, so column changes need a
 * table that already reports its new column count.
 */
#include "CXTableArrayStorage.h"

#include <algorithm>
#include <cstring>

#include "CXTableView.h"

CXTableArrayStorage::CXTableArrayStorage(CXTableView* inTable, std::uint32_t inItemSize)
    : CXTableStorage(inTable), mItemSize(inItemSize)
{
}

CXTableArrayStorage::Item CXTableArrayStorage::MakeItem(const void* inData, std::uint32_t inSize) const
{
    // With an item size of 8, 3 bytes of data fill the first 3 and leave 5 zeros, and 12 bytes are
    // cut to 8. Null data gives an all-zero item.
    const std::uint32_t size = mItemSize != 0 ? mItemSize : inSize;
    Item item(size, 0);
    if (inData != nullptr)
        std::memcpy(item.data(), inData, std::min(size, inSize));
    return item;
}

std::uint32_t CXTableArrayStorage::IndexOf(std::uint32_t inRow, std::uint32_t inCol) const
{
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    // Row 2, column 2 of a 3-column table is 2 + 3 * 1 = 5. Nothing is range-checked here; the row
    // must be at least 1, or the unsigned subtraction wraps.
    return inCol + cols * (inRow - 1);
}

void CXTableArrayStorage::SetCellData(const STableCell& inCell, const void* inData, std::uint32_t inSize)
{
    std::uint32_t index = 0;
    mTable->CellToIndex(inCell, index);
    if (index == 0 || index > mItems.size())
        return;
    mItems[index - 1] = MakeItem(inData, inSize);
}

void CXTableArrayStorage::GetCellData(const STableCell& inCell, void* outBuffer, std::uint32_t& ioSize) const
{
    std::uint32_t index = 0;
    mTable->CellToIndex(inCell, index);
    GetCellDataByIndex(index, outBuffer, ioSize);
}

void CXTableArrayStorage::GetCellDataByIndex(std::uint32_t inIndex, void* outBuffer, std::uint32_t& ioSize) const
{
    if (inIndex == 0 || inIndex > mItems.size()) {
        ioSize = 0;
        return;
    }
    const Item& item = mItems[inIndex - 1];
    // A null buffer asks only for the record's size. Otherwise ioSize brings in the buffer's
    // capacity and returns the number of bytes copied.
    if (outBuffer == nullptr) {
        ioSize = static_cast<std::uint32_t>(item.size());
        return;
    }
    ioSize = std::min(ioSize, static_cast<std::uint32_t>(item.size()));
    std::memcpy(outBuffer, item.data(), ioSize);
}

bool CXTableArrayStorage::FindCellData(STableCell& outCell, const void* inData, std::uint32_t inSize) const
{
    // A size of 0 stands for the fixed item size, so inData must then hold that many bytes. Only
    // records of exactly this size can match, and the lowest index wins.
    const std::uint32_t size = inSize != 0 ? inSize : mItemSize;
    if (inData == nullptr)
        return false;
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        if (mItems[i].size() == size && std::memcmp(mItems[i].data(), inData, size) == 0) {
            mTable->IndexToCell(static_cast<std::uint32_t>(i + 1), outCell);
            return true;
        }
    }
    return false;
}

void CXTableArrayStorage::InsertItems(std::uint32_t inHowMany, std::uint32_t inAtIndex, const void* inData,
                                      std::uint32_t inSize)
{
    // Index 0 is treated as 1.
    const std::size_t at = std::min<std::size_t>(inAtIndex > 0 ? inAtIndex - 1 : 0, mItems.size());
    mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(at), inHowMany, MakeItem(inData, inSize));
}

void CXTableArrayStorage::RemoveItems(std::uint32_t inHowMany, std::uint32_t inAtIndex)
{
    if (inAtIndex == 0 || inAtIndex > mItems.size())
        return;
    const std::size_t first = inAtIndex - 1;
    // The count is cut to the items that remain, so erase never runs past the end.
    const std::size_t count = std::min<std::size_t>(inHowMany, mItems.size() - first);
    mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(first),
                 mItems.begin() + static_cast<std::ptrdiff_t>(first + count));
}

void CXTableArrayStorage::InsertRows(std::uint32_t inHowMany, std::uint32_t inAfterRow, const void* inData,
                                     std::uint32_t inSize)
{
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    if (cols == 0)
        return;
    // After row 2 of a 3-column table the new items start at index 7; after row 0 they start at 1.
    InsertItems(inHowMany * cols, IndexOf(inAfterRow + 1, 1), inData, inSize);
}

void CXTableArrayStorage::InsertCols(std::uint32_t inHowMany, std::uint32_t inAfterCol, const void* inData,
                                     std::uint32_t inSize)
{
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    // Going upwards works because cols already counts the new columns. Adding one after column 1
    // of a 2 by 2 table gives cols = 3: row 1 inserts at 2, row 2 at 2 + 3 = 5, past the item just
    // added.
    for (std::uint32_t row = 1; row <= rows; ++row)
        InsertItems(inHowMany, IndexOf(row, inAfterCol + 1), inData, inSize);
}

void CXTableArrayStorage::RemoveRows(std::uint32_t inHowMany, std::uint32_t inFromRow)
{
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    if (cols == 0)
        return;
    RemoveItems(inHowMany * cols, IndexOf(inFromRow, 1));
}

void CXTableArrayStorage::RemoveCols(std::uint32_t inHowMany, std::uint32_t inFromCol)
{
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    if (cols == 0) {
        mItems.clear();
        return;
    }
    // Here cols is the count after removal, which matches the rows already shortened. Taking
    // column 2 from 2 rows of 3 removes index 2, then 2 + 2 = 4, which is row 2's old second item.
    for (std::uint32_t row = 1; row <= rows; ++row)
        RemoveItems(inHowMany, IndexOf(row, inFromCol));
}

void CXTableArrayStorage::GetStorageSize(std::uint32_t& outRows, std::uint32_t& outCols) const
{
    outRows = static_cast<std::uint32_t>(mItems.size());
    outCols = mItems.empty() ? 0 : 1;
}
