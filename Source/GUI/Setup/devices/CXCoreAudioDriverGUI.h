#pragma once
// The audio device settings view: the controls of the device settings dialog
// bound to the Core Audio driver. It lists the devices in three menus (the
// device whose settings are shown, the current input device and the current
// output device), shows the chosen device's streams, physical formats,
// buffer sizes, data and clock sources and play-through, and sends every
// choice to the driver at once as a driver command.
//
// The driver tells its views of device changes on the thread that notices
// them (2814 device list, 2822 device property); the view only raises an
// atomic flag there. The main thread's tick takes each flag with
// exchange(false) before it refreshes, so a change that arrives during a
// refresh raises the flag again and is shown on the next tick.
//
// The controls live under the container widget ('acdG' 1000 in the dialog)
// with the signature 'cauD'; each menu and check box broadcasts its ID.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "AudioHardwareTypes.h"
#include "CManagerGUI.h"

class CCoreAudioDriver;
class CXControlWrapper;
class CXPopupMenuController;
class CXStaticTextWrapper;
class QWidget;

class CXCoreAudioDriverGUI : public CManagerGUI {
public:
    static constexpr OSType kKind = TypeCode("acdG");
    static constexpr std::int32_t kViewID = 1000;
    static constexpr OSType kControlSignature = TypeCode("cauD");

    // Menus.
    static constexpr std::int32_t kSettingsDeviceMenu = 3000;
    static constexpr std::int32_t kInputDeviceMenu = 2001;
    static constexpr std::int32_t kOutputDeviceMenu = 2101;
    static constexpr std::int32_t kInputStreamMenu = 3009;
    static constexpr std::int32_t kInputFormatMenu = 3001;
    static constexpr std::int32_t kInputBufferMenu = 3002;
    static constexpr std::int32_t kInputSourceMenu = 3007;
    static constexpr std::int32_t kInputClockMenu = 3008;
    static constexpr std::int32_t kOutputStreamMenu = 3109;
    static constexpr std::int32_t kOutputFormatMenu = 3101;
    static constexpr std::int32_t kOutputBufferMenu = 3102;
    static constexpr std::int32_t kOutputSourceMenu = 3107;
    static constexpr std::int32_t kOutputClockMenu = 3108;
    // Check boxes.
    static constexpr std::int32_t kSyncCheckBox = 2200;
    static constexpr std::int32_t kPlayThruCheckBox = 3200;
    // Texts.
    static constexpr std::int32_t kInputFormatText = 3004;
    static constexpr std::int32_t kInputChannelsText = 3005;
    static constexpr std::int32_t kInputRateText = 3006;
    static constexpr std::int32_t kOutputFormatText = 3104;
    static constexpr std::int32_t kOutputChannelsText = 3105;
    static constexpr std::int32_t kOutputRateText = 3106;

    static constexpr std::uint32_t kBufferSizes[8] = {32, 64, 128, 256, 512, 1024, 2048, 4096};

    CXCoreAudioDriverGUI();
    ~CXCoreAudioDriverGUI() override;

    // Finds and wraps the 21 controls under inContainer ('nilP' when one is
    // missing) and listens to the menus and check boxes.
    OSStatus FinishCreate(QWidget* inContainer);

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    void DoTimePoll(EventRecord* inEvent) override;

    OSStatus DoBuildDeviceMenus();
    OSStatus DoUpdateDeviceSettings();
    OSStatus DoUpdateInputChannelInfo();
    OSStatus DoUpdateOutputChannelInfo();

    CXPopupMenuController* GetMenu(std::int32_t inID) const;
    CXControlWrapper* GetCheckBox(std::int32_t inID) const;
    CXStaticTextWrapper* GetText(std::int32_t inID) const;
    bool IsDeviceListChangePending() const { return mDeviceListChanged.load(); }
    bool IsSettingsChangePending() const { return mSettingsChanged.load(); }

protected:
    OSStatus SetManagerSelf() override;

private:
    CCoreAudioDriver* Driver() const;
    OSStatus GetSettingsDevice(AudioDeviceID& outDevice) const;
    OSStatus HandleMessage(std::int32_t inMessage, const void* inParam);
    OSStatus ChooseDevice(std::int32_t inItem, bool inInput);
    OSStatus SendDeviceCommand(std::int32_t inCommand, std::uint32_t inChannel, std::uint8_t inDirection,
                               std::uint32_t inValue);
    OSStatus SetBufferSize(std::int32_t inItem, bool inInputFirst);
    OSStatus UpdateSourceMenu(AudioDeviceID inDevice, std::int32_t inMenu, bool inClock, std::uint8_t inDirection);
    OSStatus UpdateBufferMenu(AudioDeviceID inDevice, std::int32_t inMenu, std::uint8_t inDirection);
    OSStatus UpdateChannelInfo(std::uint8_t inDirection);
    std::uint32_t StreamOf(std::int32_t inStreamMenu) const;

    std::map<std::int32_t, std::unique_ptr<CXPopupMenuController>> mMenus;
    std::map<std::int32_t, std::unique_ptr<CXControlWrapper>> mCheckBoxes;
    std::map<std::int32_t, std::unique_ptr<CXStaticTextWrapper>> mTexts;
    std::vector<AudioDeviceID> mInputDevices;
    std::vector<AudioDeviceID> mOutputDevices;
    std::atomic<bool> mDeviceListChanged{false};
    std::atomic<bool> mSettingsChanged{false};
};
