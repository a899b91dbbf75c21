#pragma once
// The items of an effect slot's effect menu: which built-in effect each item
// chooses, which entry of the effect-name string list (6003) it shows, and
// where the two plug-in submenus sit. Items count from 1, separators
// included. Shared by the slot panel and its tests; no Qt.

#include <cstdint>

class CXEffectsMenuTable {
public:
    static constexpr std::int16_t kNamesList = 6003;
    static constexpr std::int16_t kEmptyItem = 1;
    static constexpr std::int16_t kFirstBuiltInItem = 3;
    static constexpr std::int16_t kLastBuiltInItem = 23;
    static constexpr std::int16_t kUnitSubmenuItem = 25;
    static constexpr std::int16_t kVSTSubmenuItem = 26;
    static constexpr std::int16_t kItemCount = 26;
    static constexpr std::int16_t kNoProgramNameIndex = 11;

    struct Item {
        std::int16_t nameIndex; // 0 for a separator
        std::int32_t effectID;  // 0 for the empty slot and separators
    };
    // Items 1 to 24 (index 0 is item 1).
    static constexpr Item kItems[24] = {
        {1, 0},  {0, 0},  {2, 6},  {3, 7},  {0, 0},  {6, 11},  {7, 13},  {8, 14},
        {9, 12}, {10, 15}, {0, 0}, {5, 9},  {13, 16}, {0, 0},  {14, 17}, {15, 18},
        {16, 19}, {0, 0}, {4, 8},  {17, 20}, {0, 0},  {18, 37}, {19, 38}, {0, 0}};

    // The built-in effect an item chooses; 0 for separators, the empty item
    // and items past the built-in ones.
    static std::int32_t EffectOfItem(std::int16_t inItem)
    {
        if (inItem < kFirstBuiltInItem || inItem > kLastBuiltInItem)
            return 0;
        return kItems[inItem - 1].effectID;
    }
    // The item of a built-in effect; 0 when the menu has none.
    static std::int16_t ItemOfEffect(std::int32_t inEffectID)
    {
        for (std::int16_t item = kFirstBuiltInItem; item <= kLastBuiltInItem; ++item)
            if (inEffectID != 0 && kItems[item - 1].effectID == inEffectID)
                return item;
        return 0;
    }
};
