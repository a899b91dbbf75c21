#pragma once
// The editor preferences pane: the time, level and playback-marker display
// modes of new editor windows. Each menu has one table of its items' modes,
// read one way to show the stored mode and the other way to send the chosen
// one, so that a mode always comes back as the item it was chosen with.

#include <cstdint>
#include <span>

#include "CXPrefPaneGUI.h"

class CVELMOEditorPref;

class CXVELMOEditorPrefGUI : public CXPrefPaneGUI {
public:
    static constexpr OSType kSignature = TypeCode("edpG");
    static constexpr std::int32_t kPaneID = 6002;
    static constexpr std::int32_t kTimeMenu = 2001, kLevelMenu = 2101, kPlaybackMarkerMenu = 2201;

    CXVELMOEditorPrefGUI();

    OSStatus FinishCreate(QWidget* inPane);
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    // The mode of a menu's item and the item of a mode (0 when the table
    // holds neither).
    static std::int16_t ModeOfItem(std::int32_t inMenu, std::int32_t inItem);
    static std::int32_t ItemOfMode(std::int32_t inMenu, std::int16_t inMode);

protected:
    OSStatus SetManagerSelf() override;

private:
    CVELMOEditorPref* Group() const;
};
