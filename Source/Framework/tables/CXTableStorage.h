#pragma once
// Where a table keeps one data record per cell. The table view owns its
// storage and keeps it in step with its rows and columns; the storage reads
// the table's counts and cell numbering.

#include <cstdint>

#include "STableCell.h"

class CXTableView;

class CXTableStorage {
public:
    explicit CXTableStorage(CXTableView* inTable) : mTable(inTable) {}
    virtual ~CXTableStorage() = default;
    CXTableStorage(const CXTableStorage&) = delete;
    CXTableStorage& operator=(const CXTableStorage&) = delete;

    virtual void SetCellData(const STableCell& inCell, const void* inData, std::uint32_t inSize) = 0;
    // With a null buffer ioSize becomes the record's size; otherwise at most
    // ioSize bytes are copied and ioSize becomes the number copied (0 for a
    // cell without record).
    virtual void GetCellData(const STableCell& inCell, void* outBuffer, std::uint32_t& ioSize) const = 0;
    // The first cell (row by row) whose record equals the bytes.
    virtual bool FindCellData(STableCell& outCell, const void* inData, std::uint32_t inSize) const = 0;
    virtual void InsertRows(std::uint32_t inHowMany, std::uint32_t inAfterRow, const void* inData,
                            std::uint32_t inSize) = 0;
    virtual void InsertCols(std::uint32_t inHowMany, std::uint32_t inAfterCol, const void* inData,
                            std::uint32_t inSize) = 0;
    virtual void RemoveRows(std::uint32_t inHowMany, std::uint32_t inFromRow) = 0;
    virtual void RemoveCols(std::uint32_t inHowMany, std::uint32_t inFromCol) = 0;
    virtual void GetStorageSize(std::uint32_t& outRows, std::uint32_t& outCols) const = 0;

protected:
    CXTableView* mTable;
};
