/*
 * Fills the sampler transfer pane from the network group and sends each edit back as a numbered
 * command. FinishCreate makes the number fields, the two SCSI popups and the two MIDI port
 * selectors. SetManagerSelf then loads them with receiving off, rebuilds both SCSI menus and hands
 * fresh port copies to the selectors. ListenToMessageFromController translates what a control
 * shows into what the group stores: seconds into ticks, a menu item into a bus, place or packet
 * length. The target menu and mTargetIDs are built together and must stay in step, because an item
 * is turned into its SCSI ID by position.
 */
#include "CXVELMONetworkPrefGUI.h"

#include <cmath>
#include <iterator>

#include "CAppError.h"
#include "CMIDIPort.h"
#include "CSCSIMessage.h"
#include "CVELMONetworkPref.h"
#include "CXControlWrapper.h"
#include "CXEditNumCntrl.h"
#include "CXMIDIPortGUI.h"
#include "CXMenuController.h"
#include "SheetControls.h"
#include "StatusCodes.h"

namespace {

using Pane = CXVELMONetworkPrefGUI;
using Group = CVELMONetworkPref;

// Slot i is item i + 1 of the packet menu, so the order here must be the order of the menu's
// items.
constexpr std::uint32_t kPacketLengths[] = {512, 1024, 2048, 4096, 8192, 16384};
constexpr std::int32_t kControlIDs[] = {Pane::kHandshake, Pane::kOpenAfterRx,   Pane::kFlags4209,
                                        Pane::kKnownLoops, Pane::kUnknownLoops, Pane::kPacketMenu};
constexpr const char* kFailure = "CXVELMONetworkPrefGUI::FinishCreate() FAILED";
// The waiting time is stored in ticks but edited in whole seconds; SetManagerSelf divides by this
// and ListenToMessageFromController multiplies.
constexpr std::int32_t kTicksPerSecond = 60;

// A check box, its command and its 8-bit flag.
struct Flag {
    std::int32_t control;
    std::int32_t command;
    std::uint32_t offset;
};
// The box of the last row is shown from this one flag, although a click on it sends command 4028
// as well as 4029.
constexpr Flag kFlags[] = {
    {Pane::kHandshake, 4023, Group::kHandshake},      {Pane::kOpenAfterRx, 4027, Group::kOpenAfterRx},
    {Pane::kKnownLoops, 4031, Group::kKnownLoops},    {Pane::kUnknownLoops, 4032, Group::kUnknownLoops},
    {Pane::kFlags4209, 4029, Group::kFlag4029},
};

// A number field, its range and its command.
struct Number {
    std::int32_t control;
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t command;
};
// FinishCreate assigns the wait and sample fields by their IDs and puts any other row into
// mLoopLength, so a further row needs its own branch there and in GetNumberField.
constexpr Number kNumbers[] = {
    {Pane::kLoopLength, -1024, 1024, 4033},
    {Pane::kMidiWait, 1, 120, 4034},
    {Pane::kMaxSample, 1, 4096, 4030},
};

// Makes a fixed-width field of an INQUIRY answer fit for a menu. Bytes outside printable ASCII
// become spaces, then spaces at both ends are cut while inner ones stay. "AB C" followed by four
// zero bytes becomes "AB C": first is 0, the last non-space is at 3, so the length is 3 - 0 + 1 =
// 4.
std::string Trimmed(const std::uint8_t* inBytes, std::size_t inCount)
{
    std::string text;
    for (std::size_t i = 0; i < inCount; ++i)
        text += inBytes[i] >= 0x20 && inBytes[i] < 0x7F ? static_cast<char>(inBytes[i]) : ' ';
    const std::size_t first = text.find_first_not_of(' ');
    // A field of nothing but blanks has no first character, and substr would throw with that
    // position.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

CXVELMONetworkPrefGUI::CXVELMONetworkPrefGUI() : CXPrefPaneGUI(kSignature) {}

CXVELMONetworkPrefGUI::~CXVELMONetworkPrefGUI() = default;

CVELMONetworkPref* CXVELMONetworkPrefGUI::Group() const
{
    return dynamic_cast<CVELMONetworkPref*>(GetManager());
}

CXMIDIPortGUI* CXVELMONetworkPrefGUI::GetPortSelector(std::int32_t inID) const
{
    return inID == kSysExOutPort ? mOutPort.get() : inID == kSysExInPort ? mInPort.get() : nullptr;
}

CXEditNumCntrl* CXVELMONetworkPrefGUI::GetNumberField(std::int32_t inID) const
{
    switch (inID) {
    case kMidiWait:
        return mMidiWait;
    case kMaxSample:
        return mMaxSample;
    case kLoopLength:
        return mLoopLength;
    default:
        return nullptr;
    }
}

// 8192 is in slot 4 and gives item 5. A stored length such as 1000 is not listed and shows as item
// 4, which is 4096; the record itself is not changed by showing it.
std::int32_t CXVELMONetworkPrefGUI::ItemOfPacketLength(std::uint32_t inBytes)
{
    for (std::size_t i = 0; i < std::size(kPacketLengths); ++i)
        if (kPacketLengths[i] == inBytes)
            return static_cast<std::int32_t>(i) + 1;
    return 4;
}

// The 0 for an unlisted item is no packet length, so the caller can take it as the sign to send
// nothing.
std::uint32_t CXVELMONetworkPrefGUI::PacketLengthOfItem(std::int32_t inItem)
{
    return inItem >= 1 && inItem <= static_cast<std::int32_t>(std::size(kPacketLengths)) ? kPacketLengths[inItem - 1]
                                                                                          : 0;
}

OSStatus CXVELMONetworkPrefGUI::FinishCreate(QWidget* inPane)
{
    if (const OSStatus status = WrapControls(inPane, kControlIDs, kFailure); status != kStatusNoErr)
        return status;
    OSStatus status = kStatusNoErr;
    // A missing field does not stop the loop. The status remembers it, and the error is reported
    // once at the end.
    for (const Number& number : kNumbers) {
        CXEditNumCntrl* field =
            SheetControls::MakeNumField(inPane, number.control, number.minimum, number.maximum, number.minimum, this);
        if (field == nullptr)
            status = kStatusNilPointer;
        else if (number.control == kMidiWait)
            mMidiWait = field;
        else if (number.control == kMaxSample)
            mMaxSample = field;
        else
            mLoopLength = field;
    }
    mBusMenu = SheetControls::WrapPopup(inPane, kSignature, kBusMenu);
    mTargetMenu = SheetControls::WrapPopup(inPane, kSignature, kTargetMenu);
    if (!mBusMenu || !mTargetMenu)
        status = kStatusNilPointer;
    for (const auto& [menu, id] : {std::pair{mBusMenu.get(), kBusMenu}, std::pair{mTargetMenu.get(), kTargetMenu}})
        if (menu != nullptr) {
            // The popup's command ID is its own control ID, so its choice arrives in
            // ListenToMessageFromController as kBusMenu or kTargetMenu.
            menu->SetControlCommandID(static_cast<std::uint32_t>(id));
            menu->AddListener(this);
        }
    mOutPort = std::make_unique<CXMIDIPortGUI>();
    mInPort = std::make_unique<CXMIDIPortGUI>();
    // The selectors look for their controls only if everything before succeeded, and the input
    // port is skipped once the output port has failed.
    if (status == kStatusNoErr && (mOutPort->FinishCreate(inPane, kSysExOutPort) != kStatusNoErr ||
                                   mInPort->FinishCreate(inPane, kSysExInPort) != kStatusNoErr))
        status = kStatusNilPointer;
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug(kFailure, status);
    return status;
}

OSStatus CXVELMONetworkPrefGUI::SetManagerSelf()
{
    CVELMONetworkPref* group = Group();
    if (group == nullptr)
        return kStatusNilPointer;
    // Filling the fields and menus must not look like edits by the user, which would send commands
    // to the group.
    StopReceiving();
    for (const Flag& flag : kFlags)
        ShowValue(flag.control, group->Get8(flag.offset) != 0 ? 1 : 0);
    // Rounds to the nearest second: 90 ticks are 1.5 and show as 2. An integer division would cut
    // 119 ticks down to 1 second.
    ShowNumber(mMidiWait, static_cast<std::int32_t>(std::lround(group->Get32(Group::kMidiWaitTicks) /
                                                                static_cast<double>(kTicksPerSecond))));
    ShowNumber(mMaxSample, static_cast<std::int32_t>(group->Get32(Group::kSMDIMaxSample)));
    ShowNumber(mLoopLength, static_cast<std::int32_t>(group->Get32(Group::kUnknownLoopLength)));
    ShowValue(kPacketMenu, ItemOfPacketLength(group->Get32(Group::kSMDIPacket)));
    if (mBusMenu) {
        // The items must exist before one is selected, and this call deletes the old ones. Bus 0
        // is item 1, hence the + 1 below.
        InitSCSIBusCntrl(static_cast<std::uint16_t>(group->Get32(Group::kBusCount) & 0xFFFF));
        mBusMenu->SetCurrentMenuItem(static_cast<std::uint16_t>(group->Get8(Group::kScsiBus) + 1));
    }
    if (mTargetMenu)
        InitSCSITargetCntrl(group->Get8(Group::kScsiID));
    // Each dialog starts the port copies again from the record.
    group->ResetPortChoices();
    // Fetched only after ResetPortChoices, so that the selectors edit the renewed copies.
    if (mOutPort)
        mOutPort->SetManager(group->GetMIDIMidiSysexOutPort());
    if (mInPort)
        mInPort->SetManager(group->GetMIDIMidiSysexInPort());
    StartReceiving();
    return kStatusNoErr;
}

OSStatus CXVELMONetworkPrefGUI::InitSCSIBusCntrl(std::uint16_t inCount)
{
    if (!mBusMenu)
        return kStatusMissingObject;
    mBusMenu->DeleteAllMenuItems();
    for (std::uint16_t bus = 0; bus < inCount; ++bus)
        mBusMenu->AppendMenu(std::to_string(bus), true);
    // With a single bus there is nothing to choose; the menu still shows it.
    if (inCount <= 1)
        mBusMenu->Disable();
    else
        mBusMenu->Enable();
    return kStatusNoErr;
}

// Tries the places 0 to kMaxScsiID in turn and keeps those that answer, so the result is sorted by
// place but may have gaps.
std::vector<CXVELMONetworkPrefGUI::Target> CXVELMONetworkPrefGUI::FindTargets()
{
    std::vector<Target> targets;
    // The counter is 8 bits wide, so kMaxScsiID must stay below 255 or the loop would never end.
    for (std::uint8_t id = 0; id <= kMaxScsiID; ++id) {
        // Addressed as the transfers address the sampler.
        SCSIInterface address;
        address.scsiID = id;
        address.useTaskDeviceInterface = 1;
        CSCSIMessage message(&address);
        // A standard INQUIRY answer has 36 bytes, with the vendor in 8 to 15 and the product in 16
        // to 31. Zeroed first, so that a short answer leaves blanks in the name.
        std::uint8_t answer[36] = {};
        if (message.Inquiry(sizeof answer, answer) != kStatusNoErr)
            continue;
        targets.push_back({id, Trimmed(answer + 8, 8) + " " + Trimmed(answer + 16, 16)});
    }
    return targets;
}

// Item 1 is the "None" entry and item n + 2 belongs to mTargetIDs[n]. If places 0 and 3 answer,
// mTargetIDs is {0, 3}; a stored 3 is met when the size is 2 and selects item 3.
OSStatus CXVELMONetworkPrefGUI::InitSCSITargetCntrl(std::int32_t inShownID)
{
    if (!mTargetMenu)
        return kStatusMissingObject;
    mTargetMenu->DeleteAllMenuItems();
    mTargetMenu->AppendMenu(CXMIDIPortGUI::NoDeviceText(), true);
    // Cleared along with the menu items; old IDs left in front would shift every item to a wrong
    // target.
    mTargetIDs.clear();
    std::uint16_t shown = 1;
    for (const Target& target : FindTargets()) {
        mTargetIDs.push_back(target.id);
        mTargetMenu->AppendMenu(std::to_string(target.id) + " - " + target.name, true);
        if (target.id == inShownID)
            shown = static_cast<std::uint16_t>(mTargetIDs.size() + 1);
    }
    mTargetMenu->SetCurrentMenuItem(shown);
    return kStatusNoErr;
}

// Passes the value by address from a local copy, with this pane's view ID as the sender. Callers
// must have checked Group() first, as the manager is used without a test.
OSStatus CXVELMONetworkPrefGUI::Send(std::int32_t inCommand, std::int32_t inValue)
{
    std::int32_t value = inValue;
    return GetManager()->DoCommand(GetViewID(), inCommand, &value, 1, 0);
}

OSStatus CXVELMONetworkPrefGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (Group() == nullptr)
        return CXPrefPaneGUI::ListenToMessageFromController(inMessage, inParam);
    for (const Number& number : kNumbers) {
        if (number.control != inMessage)
            continue;
        CXEditNumCntrl* field = GetNumberField(inMessage);
        if (field == nullptr)
            return kStatusNoErr;
        const std::int32_t value = field->GetValue();
        // The wait field's 1 to 120 seconds become 60 to 7200 ticks; the other two numbers are
        // stored as shown.
        return Send(number.command, inMessage == kMidiWait ? value * kTicksPerSecond : value);
    }
    if (inMessage == kBusMenu && mBusMenu) {
        // Undoes the + 1 of SetManagerSelf. Item 0, meaning no selection, becomes -1 and sends
        // nothing.
        const std::int32_t bus = mBusMenu->GetCurrentMenuItem() - 1;
        if (bus < 0)
            return kStatusNoErr;
        return Send(4025, bus);
    }
    if (inMessage == kTargetMenu && mTargetMenu) {
        const std::int32_t item = mTargetMenu->GetCurrentMenuItem();
        // Item 2 is the first real target. The upper test keeps an item without an ID from reading
        // past the end of the list.
        if (item < 2 || item - 2 >= static_cast<std::int32_t>(mTargetIDs.size()))
            return kStatusNoErr; // "None" keeps the stored target
        return Send(4024, mTargetIDs[static_cast<std::size_t>(item - 2)]);
    }
    if (inMessage == kPacketMenu) {
        CXControlWrapper* menu = GetControl(kPacketMenu);
        const std::uint32_t length = menu != nullptr ? PacketLengthOfItem(menu->GetValue()) : 0;
        return length != 0 ? Send(4026, static_cast<std::int32_t>(length)) : kStatusNoErr;
    }
    for (const Flag& flag : kFlags) {
        if (flag.control != inMessage)
            continue;
        CXControlWrapper* control = GetControl(inMessage);
        if (control == nullptr)
            return kStatusNoErr;
        const OSStatus status = Send(flag.command, control->GetValue());
        // The same box also sets the record's second flag.
        return inMessage == kFlags4209 ? Send(4028, control->GetValue()) : status;
    }
    return CXPrefPaneGUI::ListenToMessageFromController(inMessage, inParam);
}
