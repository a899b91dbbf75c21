/*
 * Keeps the rows in the order they were added and searches them from the front, so of two rows
 * with the same command the older one answers; RemoveCmd relies on the row number that
 * FetchPlugInIDByCmd reports.
 */
#include "CPlugInCmdsTable.h"

#include "DeveloperLog.h"
#include "StatusCodes.h"

CPlugInCmdsTable gPlugInCmdsTable;

CPlugInCmdsTable::~CPlugInCmdsTable() = default;

void CPlugInCmdsTable::AddItem(const PlugInCmdsTableItem& inItem)
{
    mItems.push_back(inItem);
}

void CPlugInCmdsTable::ClearTable()
{
    mItems.clear();
}

bool CPlugInCmdsTable::FetchPlugInIDByCmd(std::int32_t inCommand, std::int32_t* outValue,
                                          std::uint32_t* outRow) const
{
    if (outValue == nullptr) {
        Log_Message(-2, "outID is nil into CPlugInCmdsTable::FetchPlugInIDByCmd (%d)",
                    static_cast<int>(kStatusGeneralFailure));
        return false;
    }
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        if (mItems[i].command == inCommand) {
            *outValue = mItems[i].plugInValue;
            // Rows count from 1: a match at index 0 gives row 1.
            if (outRow != nullptr)
                *outRow = static_cast<std::uint32_t>(i + 1);
            return true;
        }
    }
    return false;
}

bool CPlugInCmdsTable::RemoveCmd(std::int32_t inCommand)
{
    std::int32_t value = 0;
    std::uint32_t row = 0;
    if (!FetchPlugInIDByCmd(inCommand, &value, &row))
        return false;
    // Row 3 erases index 2; later rows move up by one, so row numbers fetched earlier no longer
    // fit.
    mItems.erase(mItems.begin() + (row - 1));
    return true;
}
