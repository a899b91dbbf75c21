#pragma once
// The output bus selector of one audio generator: a menu of the busses (the
// main bus, then a separator and the aux busses) on the window's control
// 'aubS' 7100; choosing an item sends the generator to that bus, and a
// generator that changes bus shows the new one. The window builds it and
// keeps it current but does not show it (7100 to 7102 are hidden).
// Main thread only.

#include <cstdint>
#include <memory>

#include "CAudioGeneratorGUI.h"

class CXBevelController;
class QWidget;

constexpr std::int32_t kMsgOutAudioBusMenu = 7100;

class CXAudioBusSetterGUI : public CAudioGeneratorGUI {
public:
    CXAudioBusSetterGUI();
    ~CXAudioBusSetterGUI() override;

    virtual OSStatus FinishCreate(QWidget* inPlaceholder);
    // Selects the generator's bus in the menu and shows its name as title.
    virtual OSStatus DoUpdateOutAudioBusCntrl();
    // Sends the generator to the bus of the chosen item.
    virtual OSStatus DoOutAudioBusCntrl();

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    // Item 1 is bus 0; item 2 is the separator; item n + 2 is aux bus n.
    static std::int32_t MenuItemToBusID(std::uint16_t inItem) { return inItem <= 1 ? 0 : inItem - 2; }
    static std::uint16_t BusIDToMenuItem(std::int32_t inBus)
    {
        return inBus <= 0 ? 1 : static_cast<std::uint16_t>(inBus + 2);
    }

    CXBevelController* GetBusPopup() const { return mBusPopup.get(); }

protected:
    OSStatus SetManagerSelf() override;

private:
    std::unique_ptr<CXBevelController> mBusPopup;
};
