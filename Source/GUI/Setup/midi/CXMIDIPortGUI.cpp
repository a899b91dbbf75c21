/*
 * Links a device menu, an optional name text and an optional channel field to the CMIDIPort set as
 * manager. A choice in a control arrives in ListenToMessageFromController and goes to the port as
 * a command through SendToPort. In the other direction, ListenFromManager takes the port's
 * messages and updates the controls. FinishCreate has to come before the port is bound, or there
 * are no controls to fill. The port counts devices and channels from 0, while the menu and the
 * field count from 1, so each crossing converts.
 */
#include "CXMIDIPortGUI.h"

#include <QAbstractButton>
#include <QMenu>

#include "CAppError.h"
#include "CMIDIPort.h"
#include "CResourceUtilities.h"
#include "CXMenuController.h"
#include "CXMidiChannelEditCntrl.h"
#include "CXTextControl.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "MidiStatus.h"
#include "StatusCodes.h"

namespace {
constexpr std::int16_t kNoDeviceList = 6005;
// Menu items count from 1: item 1 is the no-device entry and item 2 the separator, so device 0 is
// item 3 and device 2 is item 5. DoUpdateMenuList must keep that layout, since selecting and
// reading back both rely on this offset.
constexpr std::uint16_t kFirstDeviceItem = 3;
} // namespace

CXMIDIPortGUI::CXMIDIPortGUI() = default;

CXMIDIPortGUI::~CXMIDIPortGUI() = default;

std::string CXMIDIPortGUI::NoDeviceText()
{
    // "None" unless the string list gives its own text.
    Str255 text = {0};
    if (CResourceUtilities::GetStringByID(kNoDeviceList, 1, text) != kStatusNoErr || text[0] == 0)
        return "None";
    // A Str255 keeps its length in the first byte and its characters after it, so the text starts
    // at text + 1 and needs no terminator.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

CMIDIPort* CXMIDIPortGUI::Port() const
{
    // The result is null both when no manager is set and when the manager is not a CMIDIPort, so
    // callers must test it.
    return dynamic_cast<CMIDIPort*>(GetManager());
}

OSStatus CXMIDIPortGUI::FinishCreate(QWidget* inRoot, std::int32_t inMenuID, std::int32_t inNameID,
                                     std::int32_t inChannelID)
{
    // Only the menu is required; a name or channel ID of 0 leaves that control out.
    if (inMenuID == 0 || inRoot == nullptr)
        return kStatusNilPointer;
    auto* button = qobject_cast<QAbstractButton*>(CXView::FindHIViewByID(inRoot, ControlID{kKind, inMenuID}));
    if (button == nullptr)
        return kStatusNilPointer;
    mMenu = std::make_unique<CXBevelController>(button);
    // A menu already attached to the button is reused. A new one is a child of the button, so Qt
    // deletes it along with the button.
    if (mMenu->GetMacMenuH() == nullptr)
        mMenu->SetMacMenuH(new QMenu(button));
    mMenu->SetControlCommandID(kMenuMessage);
    mMenu->AddListener(this);
    // Devices come and go while a window shows the selector: the menu lists
    // the ones there are now each time it opens, so that an item chosen is
    // the device of that name.
    mMenuContext = std::make_unique<QObject>();
    // The context object ends this connection when the selector is destroyed. The menu may live
    // longer than the selector, and without the context the lambda would then run on a dead
    // pointer.
    QObject::connect(mMenu->GetMacMenuH(), &QMenu::aboutToShow, mMenuContext.get(), [this] { DoUpdateMenuList(); });
    if (inNameID > 0)
        mNameText = CXViewCreator::FindOrCreate<CXTextControl>(inRoot, inNameID);
    if (inChannelID > 0) {
        if (auto* field = CXViewCreator::FindOrCreate<CXMidiChannelEditCntrl>(inRoot, inChannelID)) {
            // The arrows take the two IDs after the field's: field 4001 has up at 4002 and down at
            // 4003. Unless both are found, the field works without arrows.
            QWidget* up = CXView::FindHIViewByID(inRoot, ControlID{CXMidiChannelEditCntrl::kKind, inChannelID + 1});
            QWidget* down = CXView::FindHIViewByID(inRoot, ControlID{CXMidiChannelEditCntrl::kKind, inChannelID + 2});
            if (up != nullptr && down != nullptr)
                field->SetUpDwArrowsControl(up, down, field->parentWidget());
            SetMidiChannelCntrlGUI(field);
        }
    }
    return kStatusNoErr;
}

OSStatus CXMIDIPortGUI::SetMidiChannelCntrlGUI(CXMidiChannelEditCntrl* inField)
{
    // A null field is stored too, so later channel updates return kStatusMissingObject without
    // touching a control.
    mChannelField = inField;
    if (inField == nullptr)
        return kStatusMissingObject;
    inField->SetValueMessage(kChannelMessage);
    inField->AddListener(this);
    return kStatusNoErr;
}

OSStatus CXMIDIPortGUI::SetManagerSelf()
{
    // The port's type decides which channel is shown, input or output. With no port the channel is
    // left alone, and the menu is still rebuilt with just its no-device entry.
    if (CMIDIPort* port = Port()) {
        mPortType = port->MIDIPortGetType();
        if (mChannelField != nullptr)
            DoSetMIDIChannel(mPortType == kMIDIPortTypeIn ? port->GetMidiInputChannel() : port->GetMidiOutputChannel());
    }
    DoUpdateMenuList();
    return kStatusNoErr;
}

OSStatus CXMIDIPortGUI::DoUpdateMenuList()
{
    if (!mMenu)
        return kStatusNoErr;
    // The list is rebuilt from scratch, because this runs at every opening and would otherwise
    // append the devices again.
    mMenu->DeleteAllMenuItems();
    mMenu->AppendMenu(NoDeviceText(), kMenuMessage, 0);
    CMIDIPort* port = Port();
    const std::uint32_t count = port != nullptr ? port->MIDIPortGetNumOfDevices() : 0;
    if (count > 0) {
        mMenu->AppendMenuSeparator();
        for (std::uint32_t i = 0; i < count; ++i) {
            Str255 name = {0};
            port->MIDIPortGetDeviceName(name, i);
            mMenu->AppendMenu(std::string(reinterpret_cast<const char*>(name + 1), name[0]), kMenuMessage, 0);
        }
    }
    // The index is checked against the current count: with 2 devices, a stored index of 5 becomes
    // -1 and selects item 1.
    const std::int32_t selected = port != nullptr && count > 0 ? port->MIDIPortGetSelectedDevice() : -1;
    // A stored device that is gone shows "None".
    return DoSelectDevice(selected >= 0 && static_cast<std::uint32_t>(selected) < count ? selected : -1);
}

OSStatus CXMIDIPortGUI::DoSelectDevice(std::int32_t inIndex)
{
    if (!mMenu)
        return kStatusMissingObject;
    mMenu->SetCurrentMenuItem(inIndex < 0 ? 1 : static_cast<std::uint16_t>(inIndex + kFirstDeviceItem));
    // The button's caption is taken from the selected item, so it must be set after the selection
    // changes.
    mMenu->SetDescriptor(mMenu->GetMenuItemText(mMenu->GetCurrentMenuItem()));
    DoUpdateMIDIPortName();
    return kStatusNoErr;
}

OSStatus CXMIDIPortGUI::DoUpdateMIDIPortName()
{
    if (mNameText == nullptr || !mMenu)
        return kStatusMissingObject;
    mNameText->SetDescriptor(mMenu->GetMenuItemText(mMenu->GetCurrentMenuItem()));
    return kStatusNoErr;
}

OSStatus CXMIDIPortGUI::DoSetMIDIChannel(std::int32_t inChannel)
{
    if (mChannelField == nullptr)
        return kStatusMissingObject;
    // Broadcasting is off while the field is set, so that a value coming from the port is not sent
    // back to it as a new command. It resumes only if it was on before. Channel 0 is displayed as
    // 1.
    const bool wasBroadcasting = mChannelField->StopBroadcasting();
    mChannelField->SetMidiChannelCode(static_cast<std::uint16_t>(inChannel + 1));
    if (wasBroadcasting)
        mChannelField->StartBroadcasting();
    return kStatusNoErr;
}

OSStatus CXMIDIPortGUI::SendToPort(std::int32_t inCommand, std::int32_t inValue)
{
    // With no port bound, a choice is dropped and still counts as success.
    CMIDIPort* port = Port();
    if (port == nullptr)
        return kStatusNoErr;
    std::int32_t value = inValue;
    return port->DoCommand(GetViewID(), inCommand, &value, 1, 1);
}

OSStatus CXMIDIPortGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kMenuMessage: {
        const std::uint16_t item = mMenu ? mMenu->GetCurrentMenuItem() : 0;
        // Item 5 sends device 2; the no-device entry, or a missing menu, sends -1.
        return SendToPort(kMIDIPortCmdSelectDevice, item >= kFirstDeviceItem ? item - kFirstDeviceItem : -1);
    }
    case kChannelMessage:
        if (mChannelField == nullptr)
            return kStatusNoErr;
        // The field's 1 is the port's channel 0, the reverse of DoSetMIDIChannel.
        return SendToPort(kMIDIPortCmdSetInputChannel, mChannelField->GetValue() - 1);
    default:
        return CManagerGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

void CXMIDIPortGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kMIDIPortCmdSelectDevice: {
        CMIDIPort* port = Port();
        // The selection is read back from the port, not from inParam, so the menu shows what the
        // port now holds.
        DoSelectDevice(port != nullptr ? port->MIDIPortGetSelectedDevice() : -1);
        DoUpdateMIDIPortName();
        return;
    }
    case kMIDIPortCmdSetInputChannel:
    case kMIDIPortCmdSetOutputChannel:
    case kMIDIPortCmdSetChannel:
        // Only the low 16 bits carry the channel, read as signed: 0x0002000A gives 10 and the
        // field shows 11.
        if (inParam != nullptr)
            DoSetMIDIChannel(static_cast<std::int16_t>(*static_cast<const std::int32_t*>(inParam) & 0xFFFF));
        return;
    default:
        return;
    }
}
