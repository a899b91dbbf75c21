#pragma once
// CPlugInCmdsTable: which menu commands stand for plug-ins. The plug-in
// menus add one row per plug-in command when they are built; the effect slot
// panel asks it to tell a plug-in command from any other. Main thread only.

#include <cstdint>
#include <vector>

#include "MacTypes.h"

class CPlugInCmdsTable {
public:
    struct PlugInCmdsTableItem {
        std::int32_t command = 0;
        std::int32_t plugInValue = 0;
    };

    // Menu command bases: a command c stands for the plug-in at 1-based list
    // position c - base + 1.
    static constexpr std::int32_t kLV2EffectsBase = 6000;
    static constexpr std::int32_t kLV2InstrumentsBase = 7000;
    static constexpr std::int32_t kVSTEffectsBase = 8000;
    static constexpr std::int32_t kVSTInstrumentsBase = 9000;

    virtual ~CPlugInCmdsTable();

    virtual void AddItem(const PlugInCmdsTableItem& inItem);
    virtual void ClearTable();
    // True with the value (and the 1-based row when asked for) of the first
    // row of that command; false when there is none or outValue is null.
    virtual bool FetchPlugInIDByCmd(std::int32_t inCommand, std::int32_t* outValue,
                                    std::uint32_t* outRow = nullptr) const;
    // Removes the first row of that command; false when there is none.
    virtual bool RemoveCmd(std::int32_t inCommand);

    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(mItems.size()); }

private:
    std::vector<PlugInCmdsTableItem> mItems;
};

// The program's one table.
extern CPlugInCmdsTable gPlugInCmdsTable;
