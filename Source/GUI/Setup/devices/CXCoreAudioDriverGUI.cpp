/*
 * Shows a CoreAudio driver's devices and their settings in menus, check boxes and texts, and sends
 * the user's choices back as driver commands. FinishCreate wraps the controls and must run before
 * a manager is set; SetManagerSelf then fills the device menus, which leads on to the settings and
 * the channel info of the chosen device. Driver notifications only raise flags, and DoTimePoll
 * turns them into a rebuild on the next tick. While the menus are filled the view stops receiving,
 * so its own changes don't come back as choices.
 */
#include "CXCoreAudioDriverGUI.h"

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <QComboBox>
#include <QMenu>
#include <QWidget>

#include "AudioNameList.h"
#include "CAppError.h"
#include "CAudioDriver.h"
#include "CAudioHardware.h"
#include "CCoreAudioDevice.h"
#include "CCoreAudioDriver.h"
#include "CXControlWrapper.h"
#include "CXMenuController.h"
#include "CXStaticTextWrapper.h"
#include "CXView.h"
#include "StatusCodes.h"

namespace {

// Each of these has to exist as a combo box, or FinishCreate fails. The ID is also the message the
// control sends, so HandleMessage switches on the same values.
constexpr std::int32_t kMenuIDs[] = {
    CXCoreAudioDriverGUI::kSettingsDeviceMenu, CXCoreAudioDriverGUI::kInputDeviceMenu,
    CXCoreAudioDriverGUI::kOutputDeviceMenu,   CXCoreAudioDriverGUI::kInputStreamMenu,
    CXCoreAudioDriverGUI::kInputFormatMenu,    CXCoreAudioDriverGUI::kInputBufferMenu,
    CXCoreAudioDriverGUI::kInputSourceMenu,    CXCoreAudioDriverGUI::kInputClockMenu,
    CXCoreAudioDriverGUI::kOutputStreamMenu,   CXCoreAudioDriverGUI::kOutputFormatMenu,
    CXCoreAudioDriverGUI::kOutputBufferMenu,   CXCoreAudioDriverGUI::kOutputSourceMenu,
    CXCoreAudioDriverGUI::kOutputClockMenu};
constexpr std::int32_t kCheckBoxIDs[] = {CXCoreAudioDriverGUI::kSyncCheckBox, CXCoreAudioDriverGUI::kPlayThruCheckBox};
constexpr std::int32_t kTextIDs[] = {CXCoreAudioDriverGUI::kInputFormatText,  CXCoreAudioDriverGUI::kInputChannelsText,
                                     CXCoreAudioDriverGUI::kInputRateText,    CXCoreAudioDriverGUI::kOutputFormatText,
                                     CXCoreAudioDriverGUI::kOutputChannelsText, CXCoreAudioDriverGUI::kOutputRateText};

// The controls of one direction's stream part.
struct StreamControls {
    // Gathers the IDs so that UpdateChannelInfo can serve input and output with one body.
    std::int32_t stream, format, formatText, channelsText, rateText;
};
constexpr StreamControls kInputControls{CXCoreAudioDriverGUI::kInputStreamMenu, CXCoreAudioDriverGUI::kInputFormatMenu,
                                        CXCoreAudioDriverGUI::kInputFormatText, CXCoreAudioDriverGUI::kInputChannelsText,
                                        CXCoreAudioDriverGUI::kInputRateText};
constexpr StreamControls kOutputControls{
    CXCoreAudioDriverGUI::kOutputStreamMenu, CXCoreAudioDriverGUI::kOutputFormatMenu,
    CXCoreAudioDriverGUI::kOutputFormatText, CXCoreAudioDriverGUI::kOutputChannelsText,
    CXCoreAudioDriverGUI::kOutputRateText};

// The menu and its control enabled or disabled together (the box follows
// the menu's state each time the menu changes).
void SetMenuEnabled(CXPopupMenuController& ioMenu, bool inEnabled)
{
    if (QMenu* menu = ioMenu.GetMacMenuH())
        menu->setEnabled(inEnabled);
    if (inEnabled)
        ioMenu.Enable();
    else
        ioMenu.Disable();
}

// Empties the menu and fills it with the names; with none it holds the
// placeholder alone and is disabled.
void FillMenu(CXPopupMenuController& ioMenu, const AudioNameList& inNames, const char* inPlaceholder)
{
    ioMenu.DeleteAllMenuItems();
    {
        // The batch ends with its block, before an item is selected, so that the box already holds
        // the items by then.
        const CXMenuController::Batch batch(ioMenu);
        for (const std::string& name : inNames)
            ioMenu.AppendMenu(name, true);
    }
    if (inNames.empty()) {
        ioMenu.AppendMenu(inPlaceholder, true);
        ioMenu.SetCurrentMenuItem(1);
    }
    // With real names no item is chosen here; the caller selects one afterwards.
    SetMenuEnabled(ioMenu, !inNames.empty());
}

// Shows an empty box when the current value is not among the items. The signals are blocked
// because Qt would otherwise report the change of index.
void SelectNoItem(CXPopupMenuController& ioMenu)
{
    if (auto* box = qobject_cast<QComboBox*>(ioMenu.GetControlRef())) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(-1);
    }
}

} // namespace

CXCoreAudioDriverGUI::CXCoreAudioDriverGUI() = default;

CXCoreAudioDriverGUI::~CXCoreAudioDriverGUI() = default;

CCoreAudioDriver* CXCoreAudioDriverGUI::Driver() const
{
    // Null without a manager and also for a manager of another type.
    return dynamic_cast<CCoreAudioDriver*>(GetManager());
}

CXPopupMenuController* CXCoreAudioDriverGUI::GetMenu(std::int32_t inID) const
{
    // Null for an unknown ID, and for any ID until FinishCreate has succeeded.
    const auto found = mMenus.find(inID);
    return found != mMenus.end() ? found->second.get() : nullptr;
}

CXControlWrapper* CXCoreAudioDriverGUI::GetCheckBox(std::int32_t inID) const
{
    const auto found = mCheckBoxes.find(inID);
    return found != mCheckBoxes.end() ? found->second.get() : nullptr;
}

CXStaticTextWrapper* CXCoreAudioDriverGUI::GetText(std::int32_t inID) const
{
    const auto found = mTexts.find(inID);
    return found != mTexts.end() ? found->second.get() : nullptr;
}

OSStatus CXCoreAudioDriverGUI::FinishCreate(QWidget* inContainer)
{
    if (inContainer == nullptr)
        return kStatusNilPointer;
    // The controls found in one pass over the window.
    std::vector<std::int32_t> ids(std::begin(kMenuIDs), std::end(kMenuIDs));
    ids.insert(ids.end(), std::begin(kCheckBoxIDs), std::end(kCheckBoxIDs));
    ids.insert(ids.end(), std::begin(kTextIDs), std::end(kTextIDs));
    const std::map<std::int32_t, QWidget*> controls = CXView::FindHIViewsByID(inContainer, kControlSignature, ids);
    auto find = [&controls](std::int32_t inID) -> QWidget* {
        const auto found = controls.find(inID);
        return found != controls.end() ? found->second : nullptr;
    };
    // Wraps the control of each ID; false when one is missing or of the
    // wrong kind.
    auto wrapAll = [&find](const auto& inIDs, auto& outWrappers, auto inWrap) {
        for (std::int32_t id : inIDs) {
            auto wrapper = inWrap(find(id));
            if (!wrapper)
                return false;
            outWrappers[id] = std::move(wrapper);
        }
        return true;
    };
    // The wrappers are collected in local maps and moved to the members only when all were found,
    // so a failure leaves the view as it was.
    std::map<std::int32_t, std::unique_ptr<CXPopupMenuController>> menus;
    std::map<std::int32_t, std::unique_ptr<CXControlWrapper>> checkBoxes;
    std::map<std::int32_t, std::unique_ptr<CXStaticTextWrapper>> texts;
    const bool found =
        wrapAll(kMenuIDs, menus,
                [](QWidget* inControl) {
                    // qobject_cast passes a null control through as null, so a missing control and
                    // one of another class fail in the same way.
                    auto* box = qobject_cast<QComboBox*>(inControl);
                    return box != nullptr ? std::make_unique<CXPopupMenuController>(box) : nullptr;
                }) &&
        wrapAll(kCheckBoxIDs, checkBoxes,
                [](QWidget* inControl) {
                    return inControl != nullptr ? std::make_unique<CXControlWrapper>(inControl) : nullptr;
                }) &&
        wrapAll(kTextIDs, texts, [](QWidget* inControl) {
            return inControl != nullptr ? std::make_unique<CXStaticTextWrapper>(inControl) : nullptr;
        });
    if (!found) {
        CAppError::DoErrorDebug("CXCoreAudioDriverGUI::FinishCreate() FAILED", kStatusNilPointer);
        return kStatusNilPointer;
    }
    mMenus = std::move(menus);
    mCheckBoxes = std::move(checkBoxes);
    mTexts = std::move(texts);
    for (auto& [id, menu] : mMenus) {
        // The command ID equals the map key, which is how ListenToMessageFromController recognises
        // its own controls.
        menu->SetControlCommandID(static_cast<std::uint32_t>(id));
        menu->AddListener(this);
    }
    for (auto& [id, box] : mCheckBoxes) {
        box->SetControlCommandID(static_cast<std::uint32_t>(id));
        box->AddListener(this);
    }
    return kStatusNoErr;
}

OSStatus CXCoreAudioDriverGUI::SetManagerSelf()
{
    // Detaching the driver also comes through here and leaves the menus as they are.
    if (Driver() == nullptr)
        return kStatusNoErr;
    const OSStatus status = DoBuildDeviceMenus();
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug("CXCoreAudioDriverGUI::SetManagerSelf FAILED", status);
    return status;
}

// ---- Notifications and the tick ---------------------------------------------------------------------------------

void CXCoreAudioDriverGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // Only a flag is raised here and the menus are left alone, so the notification may arrive on
    // another thread or in the middle of a rebuild. Several of them between two ticks lead to one
    // refresh.
    if (inMessage == kAudioDriverCmdUpdateDriverList) {
        mDeviceListChanged.store(true);
        return;
    }
    if (inMessage == kCoreAudioDriverCmdPropertyNotification) {
        const auto* record = static_cast<const CCoreAudioDriver::CoreAudioDriverCmd*>(inParam);
        // The property's selector is read through the record's value pointer, so both pointers
        // have to be set.
        if (record == nullptr || record->value == nullptr)
            return;
        // Only properties that show up in the settings part lead to a refresh; other ones are
        // dropped and not passed to CManagerGUI.
        switch (*record->value) {
        case kAudioDevicePropertyNominalSampleRate:
        case kAudioDevicePropertyBufferFrameSize:
        case kAudioDevicePropertyStreamFormat:
        case kAudioDevicePropertyPlayThru:
            mSettingsChanged.store(true);
            break;
        default:
            break;
        }
        return;
    }
    CManagerGUI::ListenFromManager(inMessage, inParam);
}

void CXCoreAudioDriverGUI::DoTimePoll(EventRecord*)
{
    if (Driver() == nullptr)
        return;
    // The driver's own tick waits while the dialog is open: hot-plug is
    // looked for here, and comes back as 2814.
    CAudioHardware::Poll();
    // Each flag is taken before the refresh: a notification that arrives
    // while the menus are rebuilt raises it again for the next tick.
    const bool listChanged = mDeviceListChanged.exchange(false);
    const bool settingsChanged = mSettingsChanged.exchange(false);
    // Rebuilding the device menus ends in DoUpdateDeviceSettings, so a raised settings flag needs
    // no second refresh.
    if (listChanged)
        DoBuildDeviceMenus();
    else if (settingsChanged)
        DoUpdateDeviceSettings();
}

// ---- Control messages ------------------------------------------------------------------------------------------------

OSStatus CXCoreAudioDriverGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    const bool ours = mMenus.count(inMessage) != 0 || mCheckBoxes.count(inMessage) != 0;
    if (!ours)
        return CManagerGUI::ListenToMessageFromController(inMessage, inParam);
    // Without a driver the message counts as handled, so HandleMessage and the methods it calls
    // can use Driver() without a check.
    if (Driver() == nullptr)
        return kStatusNoErr;
    const OSStatus status = HandleMessage(inMessage, inParam);
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug("CXCoreAudioDriverGUI::ListenToMessage FAILED", status);
    return status;
}

OSStatus CXCoreAudioDriverGUI::HandleMessage(std::int32_t inMessage, const void* inParam)
{
    // The parameter points to the control's new value: an item number from 1 for a menu, or the
    // state of a check box. A null pointer reads as 0.
    const std::int32_t value = inParam != nullptr ? *static_cast<const std::int32_t*>(inParam) : 0;
    switch (inMessage) {
    case kSettingsDeviceMenu:
        // This menu only picks the device whose settings are shown and changed; no command goes to
        // the driver.
        return DoUpdateDeviceSettings();
    case kInputDeviceMenu:
        return ChooseDevice(value, true);
    case kOutputDeviceMenu:
        return ChooseDevice(value, false);
    case kSyncCheckBox: {
        // The command takes a pointer to an unsigned flag, so the value is copied to a local that
        // lives through the call.
        std::uint32_t flag = static_cast<std::uint32_t>(value);
        return Driver()->DoCommand(kCoreAudioDriverCmdSetSyncIOChoice, &flag);
    }
    case kInputFormatMenu:
        // Items count from 1 and the driver's format index from 0, so item 3 is sent as 2. The
        // stream goes out as its item number, and direction 1 means input, 0 output.
        return SendDeviceCommand(kCoreAudioDriverCmdSetPhysicalFormat, StreamOf(kInputStreamMenu), 1,
                                 static_cast<std::uint32_t>(value - 1));
    case kOutputFormatMenu:
        return SendDeviceCommand(kCoreAudioDriverCmdSetPhysicalFormat, StreamOf(kOutputStreamMenu), 0,
                                 static_cast<std::uint32_t>(value - 1));
    case kInputBufferMenu:
        return SetBufferSize(value, true);
    case kOutputBufferMenu:
        return SetBufferSize(value, false);
    case kInputSourceMenu:
        return SendDeviceCommand(kCoreAudioDriverCmdSetSource, StreamOf(kInputStreamMenu), 1,
                                 static_cast<std::uint32_t>(value - 1));
    case kOutputSourceMenu:
        return SendDeviceCommand(kCoreAudioDriverCmdSetSource, StreamOf(kOutputStreamMenu), 0,
                                 static_cast<std::uint32_t>(value - 1));
    case kInputClockMenu:
        // A clock belongs to the whole device, so the channel is 0 and not a stream number.
        return SendDeviceCommand(kCoreAudioDriverCmdSetClock, 0, 1, static_cast<std::uint32_t>(value - 1));
    case kOutputClockMenu:
        return SendDeviceCommand(kCoreAudioDriverCmdSetClock, 0, 0, static_cast<std::uint32_t>(value - 1));
    case kInputStreamMenu:
        // Choosing a stream changes only what is shown: the formats and texts are read again for
        // it.
        return DoUpdateInputChannelInfo();
    case kOutputStreamMenu:
        return DoUpdateOutputChannelInfo();
    case kPlayThruCheckBox: {
        const std::uint32_t stream = StreamOf(kInputStreamMenu);
        // Play-through takes the stream from 0, unlike the format and source commands: stream item
        // 1 is sent as 0, and so is a missing selection.
        return SendDeviceCommand(kCoreAudioDriverCmdSetPlayThru, stream > 0 ? stream - 1 : 0, 1,
                                 static_cast<std::uint32_t>(value));
    }
    default:
        return kStatusNoErr;
    }
}

std::uint32_t CXCoreAudioDriverGUI::StreamOf(std::int32_t inStreamMenu) const
{
    // A device without streams answers 1 after a refresh, because the "None" placeholder is then
    // the selected item.
    CXPopupMenuController* menu = GetMenu(inStreamMenu);
    return menu != nullptr ? menu->GetCurrentMenuItem() : 0;
}

OSStatus CXCoreAudioDriverGUI::GetSettingsDevice(AudioDeviceID& outDevice) const
{
    CXPopupMenuController* menu = GetMenu(kSettingsDeviceMenu);
    if (menu == nullptr || Driver() == nullptr)
        return kStatusNilPointer;
    // The item number is used directly as the driver's device index, which also counts from 1. The
    // settings menu therefore has to keep the driver's order.
    return Driver()->GetAudioDeviceIDAt(menu->GetCurrentMenuItem(), &outDevice);
}

OSStatus CXCoreAudioDriverGUI::ChooseDevice(std::int32_t inItem, bool inInput)
{
    if (inItem < 1)
        return kStatusAssertion;
    // The input and output menus leave out devices without channels in that direction, so an item
    // number is no driver index. If the first device has only outputs and the second has inputs,
    // the second is item 1 here and mInputDevices[0].
    const std::vector<AudioDeviceID>& table = inInput ? mInputDevices : mOutputDevices;
    // This also turns away the "None" placeholder, which is item 1 over an empty table.
    if (static_cast<std::size_t>(inItem) > table.size())
        return kStatusAssertion;
    AudioDeviceID device = table[static_cast<std::size_t>(inItem - 1)];
    const OSStatus status = Driver()->DoCommand(
        inInput ? kCoreAudioDriverCmdSetInputDevice : kCoreAudioDriverCmdSetOutputDevice, &device);
    // The driver may have chosen the same-named device for the other
    // direction.
    std::uint32_t other = 0;
    // Asked even when the command failed, so the other menu shows what the driver now uses.
    const OSStatus found =
        inInput ? Driver()->GetCurrentOutputDeviceIndex(&other) : Driver()->GetCurrentInputDeviceIndex(&other);
    CXPopupMenuController* otherMenu = GetMenu(inInput ? kOutputDeviceMenu : kInputDeviceMenu);
    if (found == kStatusNoErr && other >= 1 && otherMenu != nullptr) {
        // Selecting an item from code must not be handled as a choice by the user, which would
        // send a second device command.
        StopReceiving();
        otherMenu->SetCurrentMenuItem(static_cast<std::uint16_t>(other));
        StartReceiving();
    }
    // The answer is that of the device command; a failed lookup for the other menu is not
    // reported.
    return status;
}

OSStatus CXCoreAudioDriverGUI::SendDeviceCommand(std::int32_t inCommand, std::uint32_t inChannel,
                                                 std::uint8_t inDirection, std::uint32_t inValue)
{
    AudioDeviceID device = 0;
    // The target is the device of the settings menu, not the one chosen for input or output.
    const OSStatus status = GetSettingsDevice(device);
    if (status != kStatusNoErr)
        return status;
    std::uint32_t value = inValue;
    // The record points to the local value, which is valid only until DoCommand returns.
    CCoreAudioDriver::CoreAudioDriverCmd record{device, inChannel, inDirection, &value};
    return Driver()->DoCommand(inCommand, &record);
}

OSStatus CXCoreAudioDriverGUI::SetBufferSize(std::int32_t inItem, bool inInputFirst)
{
    // Item 3 gives kBufferSizes[2]; an item outside 1 to 8 falls back to the last size.
    const std::uint32_t frames = inItem >= 1 && inItem <= 8 ? kBufferSizes[inItem - 1] : kBufferSizes[7];
    const std::uint8_t first = inInputFirst ? 1 : 0;
    // Both directions get the same size, the one whose menu was used first. If it is refused the
    // other is left alone; if only the second is refused, the first keeps the new size and the
    // error is returned.
    OSStatus status = SendDeviceCommand(kCoreAudioDriverCmdSetBufferFrameSize, 0, first, frames);
    if (status == kStatusNoErr)
        status = SendDeviceCommand(kCoreAudioDriverCmdSetBufferFrameSize, 0, static_cast<std::uint8_t>(1 - first),
                                   frames);
    return status;
}

// ---- Building the menus ----------------------------------------------------------------------------------------------

OSStatus CXCoreAudioDriverGUI::DoBuildDeviceMenus()
{
    CCoreAudioDriver* driver = Driver();
    if (driver == nullptr)
        return kStatusNoErr;
    CXPopupMenuController* settings = GetMenu(kSettingsDeviceMenu);
    CXPopupMenuController* input = GetMenu(kInputDeviceMenu);
    CXPopupMenuController* output = GetMenu(kOutputDeviceMenu);
    // Checked before StopReceiving, since returning after it would leave the view deaf to its
    // controls.
    if (settings == nullptr || input == nullptr || output == nullptr) {
        CAppError::DoErrorDebug("CXCoreAudioDriverGUI::DoBuildDeviceMenus() FAILED", kStatusNilPointer);
        return kStatusNilPointer;
    }
    StopReceiving();
    // The tables are emptied together with the menus, as item n of a menu has to match entry n - 1
    // of its table.
    mInputDevices.clear();
    mOutputDevices.clear();
    settings->DeleteAllMenuItems();
    input->DeleteAllMenuItems();
    output->DeleteAllMenuItems();

    AudioNameList names;
    driver->GetDeviceList(names, true);
    std::string currentInput;
    std::string currentOutput;
    driver->GetCurrentInputDeviceName(currentInput, true);
    driver->GetCurrentOutputDeviceName(currentOutput, true);
    if (names.empty())
        settings->AppendMenu("None", true);
    std::uint16_t settingsItem = 0;
    std::uint16_t inputItem = 0;
    std::uint16_t outputItem = 0;
    {
        // The boxes follow the three menus once, when all the devices are in.
        const CXMenuController::Batch settingsBatch(*settings), inputBatch(*input), outputBatch(*output);
        // The driver counts its devices from 1 and the name list from 0, so device i has the name
        // at i - 1.
        for (std::uint32_t i = 1; i <= names.size(); ++i) {
            const std::string& name = names[i - 1];
            AudioDeviceID device = 0;
            if (driver->GetAudioDeviceIDAt(i, &device) != kStatusNoErr)
                continue;
            settings->AppendMenu(name, true);
            // The settings start on the current output device. The comparison is by name, so of
            // two devices with the same name the last one is selected.
            if (name == currentOutput)
                settingsItem = static_cast<std::uint16_t>(i);
            if (driver->GetHasInputChannels(device)) {
                // The ID and the name are added as a pair, so the size of the table after
                // push_back is the item number of the line just added.
                mInputDevices.push_back(device);
                input->AppendMenu(name, true);
                if (name == currentInput)
                    inputItem = static_cast<std::uint16_t>(mInputDevices.size());
            }
            if (driver->GetHasOutputChannels(device)) {
                mOutputDevices.push_back(device);
                output->AppendMenu(name, true);
                if (name == currentOutput)
                    outputItem = static_cast<std::uint16_t>(mOutputDevices.size());
            }
        }
    }
    // Selected after the batches have ended, when the boxes have their items. Without a match the
    // first item is taken, which may be "None".
    settings->SetCurrentMenuItem(settingsItem != 0 ? settingsItem : 1);
    // A direction without devices shows "None" and is disabled. If there are devices but the
    // current one is not among them, the box stays empty instead of naming a wrong device.
    for (auto [menu, count, item] : {std::tuple{input, mInputDevices.size(), inputItem},
                                     std::tuple{output, mOutputDevices.size(), outputItem}}) {
        if (count == 0)
            menu->AppendMenu("None", true);
        SetMenuEnabled(*menu, count != 0);
        if (item != 0)
            menu->SetCurrentMenuItem(item);
        else if (count != 0)
            SelectNoItem(*menu);
    }
    // Set while the view is not receiving, so that showing the flag doesn't send it back to the
    // driver.
    if (CXControlWrapper* sync = GetCheckBox(kSyncCheckBox))
        sync->SetValue(driver->GetSyncIODeviceChoiceFlag() ? 1 : 0);
    // Ends this pause before the next method starts its own, so the pairs of StopReceiving and
    // StartReceiving are not nested.
    StartReceiving();
    return DoUpdateDeviceSettings();
}

OSStatus CXCoreAudioDriverGUI::UpdateSourceMenu(AudioDeviceID inDevice, std::int32_t inMenu, bool inClock,
                                                std::uint8_t inDirection)
{
    CXPopupMenuController* menu = GetMenu(inMenu);
    if (menu == nullptr)
        return kStatusNilPointer;
    // Used without a check, so callers must have made sure there is a driver, as
    // DoUpdateDeviceSettings does.
    CCoreAudioDriver* driver = Driver();
    std::uint32_t index = 0;
    AudioNameList names;
    if (inClock) {
        driver->GetCurrentClockIndex(inDevice, &index, inDirection);
        driver->GetClocksList(inDevice, names, inDirection);
    } else {
        driver->GetCurrentSourceIndex(inDevice, &index, inDirection);
        driver->GetSourcesList(inDevice, names, inDirection);
    }
    const char* placeholder = inClock ? "Internal" : "Unavailable";
    // A device without selectable sources lists the placeholder alone.
    if (names.size() == 1 && names.front() == placeholder)
        names.clear();
    FillMenu(*menu, names, placeholder);
    // The driver's index counts from 0, so index 2 selects item 3, the reverse of the step in
    // HandleMessage. With the placeholder alone it is item 1.
    menu->SetCurrentMenuItem(static_cast<std::uint16_t>(names.empty() ? 1 : index + 1));
    return kStatusNoErr;
}

OSStatus CXCoreAudioDriverGUI::UpdateBufferMenu(AudioDeviceID inDevice, std::int32_t inMenu, std::uint8_t inDirection)
{
    CXPopupMenuController* menu = GetMenu(inMenu);
    if (menu == nullptr)
        return kStatusNilPointer;
    CCoreAudioDriver* driver = Driver();
    menu->DeleteAllMenuItems();
    std::uint32_t current = 0;
    // If the call leaves current at 0 or gives a size outside the table, no item matches and the
    // box is shown empty.
    driver->GetAudioBufferFrameSize(inDevice, &current, inDirection);
    bool anyEnabled = false;
    std::uint16_t selected = 0;
    {
        const CXMenuController::Batch batch(*menu);
        for (std::uint16_t i = 0; i < 8; ++i) {
            const std::uint32_t frames = kBufferSizes[i];
            menu->AppendMenu(std::to_string(frames), true);
            const std::uint16_t item = static_cast<std::uint16_t>(i + 1);
            // A size the device can't use is disabled and not left out, so item n stays
            // kBufferSizes[n - 1], which SetBufferSize relies on.
            if (driver->CanAudioBufferFrameSize(inDevice, frames, inDirection)) {
                menu->EnableMenuItem(item);
                anyEnabled = true;
            } else {
                menu->DisableMenuItem(item);
            }
            // The current size is selected even if its item has been disabled.
            if (frames == current)
                selected = item;
        }
    }
    SetMenuEnabled(*menu, anyEnabled);
    if (selected != 0)
        menu->SetCurrentMenuItem(selected);
    else
        SelectNoItem(*menu);
    return kStatusNoErr;
}

OSStatus CXCoreAudioDriverGUI::DoUpdateDeviceSettings()
{
    CCoreAudioDriver* driver = Driver();
    AudioDeviceID device = 0;
    OSStatus status = GetMenu(kSettingsDeviceMenu) != nullptr && driver != nullptr ? GetSettingsDevice(device)
                                                                                   : kStatusNilPointer;
    if (status != kStatusNoErr) {
        CAppError::DoErrorDebug("CXCoreAudioDriverGUI::DoUpdateDeviceSettings FAILED", status);
        return status;
    }
    StopReceiving();
    // Direction 1 is input and 0 output, as in the driver commands.
    for (auto [id, direction] : {std::pair{kInputStreamMenu, std::uint8_t{1}}, std::pair{kOutputStreamMenu, std::uint8_t{0}}}) {
        CXPopupMenuController* menu = GetMenu(id);
        if (menu == nullptr)
            continue;
        AudioNameList streams;
        driver->GetStreamsList(device, streams, direction);
        FillMenu(*menu, streams, "None");
        // Each refresh goes back to the first stream, or to "None", and the channel info read at
        // the end is for that one.
        menu->SetCurrentMenuItem(1);
    }
    for (auto [id, clock, direction] :
         {std::tuple{kInputSourceMenu, false, std::uint8_t{1}}, std::tuple{kInputClockMenu, true, std::uint8_t{1}},
          std::tuple{kOutputSourceMenu, false, std::uint8_t{0}}, std::tuple{kOutputClockMenu, true, std::uint8_t{0}}})
        UpdateSourceMenu(device, id, clock, direction);
    if (CXControlWrapper* thru = GetCheckBox(kPlayThruCheckBox)) {
        // A device that can't play through has the box cleared as well as disabled, so no tick
        // mark is left from the device shown before.
        if (!driver->GetHasPlayThru(device)) {
            thru->SetValue(0);
            thru->Disable();
        } else {
            thru->Enable();
            thru->SetValue(driver->GetIsPlayingThru(device) ? 1 : 0);
        }
    }
    UpdateBufferMenu(device, kOutputBufferMenu, 0);
    UpdateBufferMenu(device, kInputBufferMenu, 1);
    // UpdateChannelInfo pauses and resumes receiving by itself, so this pause has to end first.
    StartReceiving();
    status = DoUpdateInputChannelInfo();
    // The output part is updated even when the input part failed; if both fail, the input's status
    // is returned.
    const OSStatus outputStatus = DoUpdateOutputChannelInfo();
    return status != kStatusNoErr ? status : outputStatus;
}

OSStatus CXCoreAudioDriverGUI::DoUpdateInputChannelInfo()
{
    return UpdateChannelInfo(1);
}

OSStatus CXCoreAudioDriverGUI::DoUpdateOutputChannelInfo()
{
    return UpdateChannelInfo(0);
}

OSStatus CXCoreAudioDriverGUI::UpdateChannelInfo(std::uint8_t inDirection)
{
    const StreamControls& ids = inDirection != 0 ? kInputControls : kOutputControls;
    CCoreAudioDriver* driver = Driver();
    CXPopupMenuController* streamMenu = GetMenu(ids.stream);
    CXPopupMenuController* formatMenu = GetMenu(ids.format);
    CXStaticTextWrapper* formatText = GetText(ids.formatText);
    CXStaticTextWrapper* channelsText = GetText(ids.channelsText);
    CXStaticTextWrapper* rateText = GetText(ids.rateText);
    AudioDeviceID device = 0;
    // All five controls have to exist before the device is asked for, so the code below can use
    // them without checks.
    OSStatus status = driver != nullptr && streamMenu != nullptr && formatMenu != nullptr && formatText != nullptr &&
                              channelsText != nullptr && rateText != nullptr
                          ? GetSettingsDevice(device)
                          : kStatusNilPointer;
    if (status != kStatusNoErr) {
        CAppError::DoErrorDebug("CXCoreAudioDriverGUI::DoUpdateDeviceSettings() FAILED", status);
        return status;
    }
    StopReceiving();
    const auto stream = static_cast<std::int16_t>(streamMenu->GetCurrentMenuItem());
    AudioStreamBasicDescription actual{};
    AudioStreamBasicDescription physical{};
    // The rate and channel count come from the actual format, the bits and format name from the
    // physical one, which is also the kind the format menu sets.
    if (driver->GetStreamFormats(device, stream, inDirection, &actual, &physical) == kStatusNoErr) {
        // The cast drops a fraction of a hertz: 44100.0 is shown as "44100 Hz".
        rateText->SetDescriptor(std::to_string(static_cast<std::int64_t>(actual.mSampleRate)) + " Hz");
        channelsText->SetDescriptor(std::to_string(actual.mChannelsPerFrame));
        std::string formatName;
        CCoreAudioDevice::StreamFormatToText(physical.mFormatID, formatName);
        formatText->SetDescriptor(std::to_string(physical.mBitsPerChannel) + "-Bits " + formatName);
        AudioNameList formats;
        driver->GetStreamFormatsList(device, stream, inDirection, false, formats);
        FillMenu(*formatMenu, formats, "None");
        std::uint32_t index = 0;
        driver->GetCurrentFormatID(device, stream, inDirection, false, &index);
        // This index counts from 1, with 0 for none, so it is the item number as it stands, unlike
        // the source and clock indexes.
        if (!formats.empty() && index >= 1)
            formatMenu->SetCurrentMenuItem(static_cast<std::uint16_t>(index));
    } else {
        // No readable format is a normal state, as for a direction without streams: the texts show
        // a dash, the menu is disabled with "None", and the method still answers kStatusNoErr.
        for (CXStaticTextWrapper* text : {rateText, channelsText, formatText})
            text->SetDescriptor(" - ");
        FillMenu(*formatMenu, {}, "None");
    }
    StartReceiving();
    return kStatusNoErr;
}
