#pragma once
// The routing selector of an input or output manager: one bevel button with
// a menu per manager channel (left and right), listing "None", a separator
// and the current device's channels by name. Item n >= 3 stands for device
// channel n - 3; items 1 and 2 for none (-1). A choice is sent to the
// manager as command 3502 {channel, device channel}; the manager tells its
// other views, so every selector of one manager stays in step. The selector
// is no view itself: it finds its buttons in the window it is given, so the
// same selector serves dialogs and other windows.

#include <array>
#include <cstdint>
#include <memory>

#include "AudioNameList.h"
#include "CManagerGUI.h"

class CXBevelController;
class QWidget;

class CAudioIOManagerGUI : public CManagerGUI {
public:
    static constexpr std::uint32_t kChannels = 2;

    ~CAudioIOManagerGUI() override;

    // Finds the buttons under inRoot, gives each its menu and listens to it;
    // 'nilP' when one is missing. Runs the menu update.
    OSStatus FinishCreate(QWidget* inRoot);
    // Rebuilds every menu from the manager's device channel names and
    // selects each button's item from the manager's redirection.
    OSStatus UpdateMenuArray();

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    CXBevelController* GetButton(std::uint32_t inChannel) const;
    // The menu item that shows a device channel, and back.
    static std::uint16_t ItemOfDeviceChannel(std::int32_t inDeviceChannel);
    static std::int32_t DeviceChannelOfItem(std::uint16_t inItem);

protected:
    // inSignature and inFirstID name the button of channel 0 (channel 1 has
    // the next ID); inFailure prefixes the debug reports.
    CAudioIOManagerGUI(OSType inSignature, std::int32_t inFirstID, const char* inName);

    OSStatus SetManagerSelf() override;
    // The device channel names of the manager's current device.
    virtual OSStatus GetChannelNames(AudioNameList& outNames) = 0;
    virtual OSStatus GetRedirection(std::uint32_t inChannel, std::int32_t& outDeviceChannel) const = 0;
    // Whether a failure to get the names fails the update (else: no names).
    virtual bool NamesRequired() const = 0;

private:
    void ShowItem(std::uint32_t inChannel, std::uint16_t inItem);
    // The title and the check mark in the menu follow the chosen item.
    static void ShowChosen(CXBevelController& ioButton, std::uint16_t inItem);

    OSType mSignature;
    std::int32_t mFirstID;
    const char* mName;
    std::array<std::unique_ptr<CXBevelController>, kChannels> mButtons;
};
