/*
 * Gives each channel a menu button that picks a device channel or "None", and keeps the buttons in
 * step with the bound manager. FinishCreate wraps the window's buttons, UpdateMenuArray fills
 * their menus from the channel names, and a user's choice goes to the manager as a redirect
 * command. Redirect reports coming back change one button, while driver, device and reset reports
 * rebuild all the menus. The position of a menu item stands for the device channel, so the order
 * of the items must match the conversion functions.
 */
#include "CAudioIOManagerGUI.h"

#include <string>

#include <QAbstractButton>
#include <QMenu>
#include <QWidget>

#include "CAppError.h"
#include "CAudioIOManager.h"
#include "CXMenuController.h"
#include "CXView.h"
#include "StatusCodes.h"

namespace {
// Item 1 is "None" and item 2 the separator, so the names start at item 3.
constexpr std::uint16_t kFirstChannelItem = 3;
} // namespace

CAudioIOManagerGUI::CAudioIOManagerGUI(OSType inSignature, std::int32_t inFirstID, const char* inName)
    : mSignature(inSignature), mFirstID(inFirstID), mName(inName)
{
}

CAudioIOManagerGUI::~CAudioIOManagerGUI() = default;

std::uint16_t CAudioIOManagerGUI::ItemOfDeviceChannel(std::int32_t inDeviceChannel)
{
    // Device channel 0 becomes item 3 and 5 becomes item 8; a negative one means no device and
    // becomes item 1.
    return inDeviceChannel < 0 ? 1 : static_cast<std::uint16_t>(inDeviceChannel + kFirstChannelItem);
}

std::int32_t CAudioIOManagerGUI::DeviceChannelOfItem(std::uint16_t inItem)
{
    // The inverse of ItemOfDeviceChannel; items 1 and 2 both give -1.
    return inItem >= kFirstChannelItem ? static_cast<std::int32_t>(inItem - kFirstChannelItem) : -1;
}

CXBevelController* CAudioIOManagerGUI::GetButton(std::uint32_t inChannel) const
{
    return inChannel < kChannels ? mButtons[inChannel].get() : nullptr;
}

OSStatus CAudioIOManagerGUI::FinishCreate(QWidget* inRoot)
{
    for (auto& button : mButtons)
        button.reset();
    OSStatus status = inRoot != nullptr ? kStatusNoErr : kStatusNilPointer;
    for (std::uint32_t channel = 0; channel < kChannels && status == kStatusNoErr; ++channel) {
        // The buttons must have consecutive IDs, starting at mFirstID for channel 0.
        const std::int32_t id = mFirstID + static_cast<std::int32_t>(channel);
        auto* control = qobject_cast<QAbstractButton*>(CXView::FindHIViewByID(inRoot, ControlID{mSignature, id}));
        if (control == nullptr) {
            status = kStatusNilPointer;
            break;
        }
        auto button = std::make_unique<CXBevelController>(control);
        // A menu the button already has is kept, and its items are replaced later by
        // UpdateMenuArray.
        if (button->GetMacMenuH() == nullptr)
            button->SetMacMenuH(new QMenu(control));
        // This ID comes back as the message of a choice, and ListenToMessageFromController
        // subtracts mFirstID from it to find the channel.
        button->SetControlCommandID(static_cast<std::uint32_t>(id));
        button->AddListener(this);
        mButtons[channel] = std::move(button);
    }
    if (status == kStatusNoErr)
        status = UpdateMenuArray();
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug((std::string(mName) + "::FinishCreate() FAILED").c_str(), status);
    return status;
}

OSStatus CAudioIOManagerGUI::SetManagerSelf()
{
    UpdateMenuArray();
    return kStatusNoErr;
}

void CAudioIOManagerGUI::ShowItem(std::uint32_t inChannel, std::uint16_t inItem)
{
    CXBevelController* button = GetButton(inChannel);
    if (button == nullptr)
        return;
    button->SetCurrentMenuItem(inItem);
    ShowChosen(*button, inItem);
}

void CAudioIOManagerGUI::ShowChosen(CXBevelController& ioButton, std::uint16_t inItem)
{
    const std::uint16_t count = ioButton.CountMenuItems();
    // Walks all the items, so the mark of the previous choice goes away as the new one is set.
    for (std::uint16_t item = 1; item <= count; ++item)
        ioButton.SetMenuItemMark(item, item == inItem);
    ioButton.SetDescriptor(ioButton.GetMenuItemText(inItem));
}

OSStatus CAudioIOManagerGUI::UpdateMenuArray()
{
    // FinishCreate and the binding of a manager may come in either order: the first call ends here
    // without an error, and the second finds both and builds the menus.
    if (GetManager() == nullptr || mButtons[0] == nullptr)
        return kStatusNoErr;
    AudioNameList names;
    const OSStatus namesStatus = GetChannelNames(names);
    if (namesStatus != kStatusNoErr) {
        if (NamesRequired()) {
            CAppError::DoErrorDebug((std::string(mName) + "::UpdateMenuArray() FAILED").c_str(), namesStatus);
            return namesStatus;
        }
        // When names are optional, a failed query leaves every channel with "None" alone.
        names.clear();
    }
    for (std::uint32_t channel = 0; channel < kChannels; ++channel) {
        CXBevelController* button = GetButton(channel);
        if (button == nullptr) {
            CAppError::DoErrorDebug((std::string(mName) + "::UpdateMenuArray() FAILED").c_str(), kStatusNilPointer);
            return kStatusNilPointer;
        }
        const auto command = static_cast<std::uint32_t>(mFirstID) + channel;
        button->DeleteAllMenuItems();
        button->AppendMenu("None", command, 0);
        if (!names.empty()) {
            button->AppendMenuSeparator();
            for (const std::string& name : names)
                button->AppendMenu(name, command, 0);
        }
        std::int32_t deviceChannel = -1;
        if (!names.empty() && GetRedirection(channel, deviceChannel) != kStatusNoErr)
            deviceChannel = -1;
        // A redirection past the end of the list has no item to show, so it appears as "None":
        // with two names, only device channels 0 and 1 are kept.
        if (deviceChannel >= static_cast<std::int32_t>(names.size()))
            deviceChannel = -1;
        ShowItem(channel, names.empty() ? 1 : ItemOfDeviceChannel(deviceChannel));
    }
    return kStatusNoErr;
}

OSStatus CAudioIOManagerGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // The subtraction is done in 64 bits, so no message number can overflow it into the channel
    // range.
    const std::int64_t channel = static_cast<std::int64_t>(inMessage) - mFirstID;
    if (channel < 0 || channel >= static_cast<std::int64_t>(kChannels))
        return CManagerGUI::ListenToMessageFromController(inMessage, inParam);
    CXBevelController* button = GetButton(static_cast<std::uint32_t>(channel));
    CManager* manager = GetManager();
    if (button == nullptr || manager == nullptr)
        return kStatusNoErr;
    const std::uint16_t item = button->GetCurrentMenuItem();
    // The record holds the channel first and the device channel second, with -1 for none;
    // ListenFromManager reads redirect reports in the same layout.
    std::int32_t record[2] = {static_cast<std::int32_t>(channel), DeviceChannelOfItem(item)};
    const OSStatus status = manager->DoCommand(GetViewID(), kIOMgrCmdRedirect, record, 1, 0);
    ShowChosen(*button, item);
    return status;
}

void CAudioIOManagerGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kIOMgrCmdRedirect:
        if (inParam != nullptr) {
            const auto* record = static_cast<const std::int32_t*>(inParam);
            if (record[0] >= 0 && static_cast<std::uint32_t>(record[0]) < kChannels)
                ShowItem(static_cast<std::uint32_t>(record[0]), ItemOfDeviceChannel(record[1]));
        }
        return;
    case kIOMgrCmdDriverChanged:
    case kIOMgrCmdDeviceChanged:
    case kIOMgrCmdResetRedirection:
        UpdateMenuArray();
        return;
    default:
        CManagerGUI::ListenFromManager(inMessage, inParam);
    }
}
