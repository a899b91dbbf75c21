#pragma once
// The four plug-in menus: LV2 effects (6000 + index) and instruments
// (7000 + index), VST effects (8000 + index) and instruments (9000 + index).
// Each menu holds one item per vendor folder (command 1105) with a submenu
// of that folder's plug-ins; submenus are numbered (property "menuID") from
// 21000 up in the order LV2 effects, LV2 instruments, VST effects, VST
// instruments. A kind with no plug-in shows one enabled "None" item with
// command 0. Every plug-in item is recorded in the plug-in command table.

#include <cstdint>
#include <string>

#include <QString>

#include "MacTypes.h"

class CPlugInManager;
class QMenu;

// A text made safe as a menu item's text: '&' stands for itself.
QString CheckMenuName(const std::string& inText);

class PlugInMenus {
public:
    static constexpr std::int32_t kFolderCommand = 1105;
    static constexpr std::int32_t kFirstMenuID = 21000;
    // Parent items of the four menus.
    static constexpr std::int32_t kLV2EffectsItem = 5999, kLV2InstrumentsItem = 5998, kVSTEffectsItem = 2299,
                                  kVSTInstrumentsItem = 2298;

    // Clears the command table, restarts the menu IDs, then builds the LV2
    // and the VST menus with their items disabled (the documents' status
    // enables them). A missing manager or folder tree answers 'nilP' after
    // the error alert; after an LV2 failure the VST menus are not built.
    static OSStatus BuildPlugInMenus(CPlugInManager* inLV2, QMenu* inLV2Effects, QMenu* inLV2Instruments,
                                     CPlugInManager* inVST, QMenu* inVSTEffects, QMenu* inVSTInstruments);
    // One manager's two menus (either may be null) from the bases given.
    static OSStatus BuildMenus(CPlugInManager* inManager, QMenu* inEffects, QMenu* inInstruments, bool inEnabled,
                               std::int32_t inEffectBase, std::int32_t inInstrumentBase);
    static std::int32_t GetCurrentMenuID();
};
