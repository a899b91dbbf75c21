#pragma once
// The MIDI port selector: a menu button of the port's devices ("None", a
// separator, then the devices in the port's order), an optional text with
// the chosen device's name and an optional channel field. Choices go to the
// port at once (10348 device, 10349 channel); the port's messages update
// the selector. Item 1 means no device, item k >= 3 device k - 3.
//
// The controls are found under the window's root: the menu button
// ('omsG', menu ID), the name text ('TxCT', name ID) and the channel field
// ('eCMc' n with its arrows n + 1 and n + 2). IDs of 0 or less leave the
// optional controls out.

#include <cstdint>
#include <memory>
#include <string>

#include "CManagerGUI.h"

class CMIDIPort;
class CXBevelController;
class CXMidiChannelEditCntrl;
class CXTextControl;
class QObject;
class QWidget;

class CXMIDIPortGUI : public CManagerGUI {
public:
    static constexpr OSType kKind = TypeCode("omsG");
    static constexpr std::int32_t kMenuMessage = 1100;
    static constexpr std::int32_t kChannelMessage = 1101;

    CXMIDIPortGUI();
    ~CXMIDIPortGUI() override;

    // 'nilP' without a menu ID or without the menu button.
    OSStatus FinishCreate(QWidget* inRoot, std::int32_t inMenuID, std::int32_t inNameID = 0,
                          std::int32_t inChannelID = 0);
    // The field (not owned) becomes the channel field; null answers -10245.
    OSStatus SetMidiChannelCntrlGUI(CXMidiChannelEditCntrl* inField);
    void SetMidiPortType(std::int16_t inType) { mPortType = inType; }
    std::int16_t GetMidiPortType() const { return mPortType; }

    OSStatus DoSelectDevice(std::int32_t inIndex);
    OSStatus DoUpdateMenuList();
    OSStatus DoUpdateMIDIPortName();
    OSStatus DoSetMIDIChannel(std::int32_t inChannel);

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    CXBevelController* GetMenu() const { return mMenu.get(); }
    CXTextControl* GetNameText() const { return mNameText; }
    CXMidiChannelEditCntrl* GetChannelField() const { return mChannelField; }
    // The text of the no-device item.
    static std::string NoDeviceText();

protected:
    OSStatus SetManagerSelf() override;

private:
    CMIDIPort* Port() const;

    OSStatus SendToPort(std::int32_t inCommand, std::int32_t inValue);

    std::unique_ptr<CXBevelController> mMenu;
    CXTextControl* mNameText = nullptr;
    CXMidiChannelEditCntrl* mChannelField = nullptr;
    std::int16_t mPortType = 0;
    // The context of the menu's connection: it ends with the selector.
    std::unique_ptr<QObject> mMenuContext;
};
