/*
 * Edits the plug-in preferences: use of VST, the plug-in database, the search places, the block
 * length, one number and a MIDI input port. FinishCreate has to run first to wrap the standard
 * controls and to make the number field and the port selector. SetManagerSelf copies the group's
 * record into them with receiving off, and ListenToMessageFromController sends a change back
 * through Send. The port goes another way: its selector works directly on the copy that the group
 * hands out.
 */
#include "CXVELMOPlugInsPrefGUI.h"

#include "CAppError.h"
#include "CVELMOPlugInsPref.h"
#include "CXAlert.h"
#include "CXControlWrapper.h"
#include "CXEditNumCntrl.h"
#include "CXLittleArrows.h"
#include "CXMIDIPortGUI.h"
#include "CMIDIPort.h"
#include "CXTextControl.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

namespace {
// Slot i is item i + 1 of the block menu. Both conversions below use a literal 4, which has to
// change with the length of this table.
constexpr std::uint32_t kBlockLengths[] = {512, 1024, 2048, 4096};
constexpr std::int32_t kControlIDs[] = {CXVELMOPlugInsPrefGUI::kUseVST,        CXVELMOPlugInsPrefGUI::kUseDatabase,
                                        CXVELMOPlugInsPrefGUI::kResetDatabase, CXVELMOPlugInsPrefGUI::kSearchSystem,
                                        CXVELMOPlugInsPrefGUI::kSearchUser,    CXVELMOPlugInsPrefGUI::kBlockMenu};
} // namespace

CXVELMOPlugInsPrefGUI::CXVELMOPlugInsPrefGUI() : CXPrefPaneGUI(kSignature) {}

CXVELMOPlugInsPrefGUI::~CXVELMOPlugInsPrefGUI() = default;

CVELMOPlugInsPref* CXVELMOPlugInsPrefGUI::Group() const
{
    return dynamic_cast<CVELMOPlugInsPref*>(GetManager());
}

// 1024 is in slot 1 and gives item 2. A length that is not listed shows as item 3, which is 2048.
std::int32_t CXVELMOPlugInsPrefGUI::ItemOfBlockLength(std::uint32_t inFrames)
{
    for (std::int32_t i = 0; i < 4; ++i)
        if (kBlockLengths[i] == inFrames)
            return i + 1;
    return 3;
}

// Item 4 gives 4096. An item outside 1 to 4 gives 512, so the caller always has a length to send.
std::uint32_t CXVELMOPlugInsPrefGUI::BlockLengthOfItem(std::int32_t inItem)
{
    return inItem >= 1 && inItem <= 4 ? kBlockLengths[inItem - 1] : 512;
}

OSStatus CXVELMOPlugInsPrefGUI::FinishCreate(QWidget* inPane)
{
    if (const OSStatus status = WrapControls(inPane, kControlIDs, "CXVELMOPlugInsPrefGUI::FinishCreate() FAILED");
        status != kStatusNoErr)
        return status;
    QWidget* place = CXView::FindHIViewByID(inPane, {CXTextControl::kKind, kNumberField});
    // The text control in the pane is only a placeholder that gives the number field its place;
    // without it there is nothing to build on and the pane fails.
    mNumber = place != nullptr ? CXViewCreator::Create<CXEditNumCntrl>(place) : nullptr;
    if (mNumber == nullptr)
        return kStatusNilPointer;
    mNumber->SetMinMax(1, 999);
    // The arrows share the number field's ID and differ only in their signature. They are
    // optional: without them the field still works by typing.
    if (auto* arrows = dynamic_cast<CXLittleArrows*>(CXView::FindHIViewByID(inPane, {TypeCode("larr"), kNumberField})))
        mNumber->SetLittleArrowsControl(arrows);
    // Changes arrive under this ID, which ListenToMessageFromController tests before it looks for
    // a wrapped control.
    mNumber->SetValueMessage(kNumberField);
    mNumber->AddListener(this);
    mPort = std::make_unique<CXMIDIPortGUI>();
    return mPort->FinishCreate(inPane, kMidiInPort);
}

OSStatus CXVELMOPlugInsPrefGUI::SetManagerSelf()
{
    CVELMOPlugInsPref* group = Group();
    if (group == nullptr)
        return kStatusNilPointer;
    StopReceiving();
    ShowValue(kBlockMenu, ItemOfBlockLength(group->Get32(kBlockOffset)));
    ShowValue(kSearchSystem, group->Get8(kSearchSystemOffset) != 0 ? 1 : 0);
    ShowValue(kSearchUser, group->Get8(kSearchUserOffset) != 0 ? 1 : 0);
    // The two 16-bit settings are read as signed and count as on only above 0. A stored 0xFFFF is
    // -1 and shows as off, where a test for non-zero would show it as on.
    ShowValue(kUseDatabase, static_cast<std::int16_t>(group->Get16(kDatabaseOffset)) > 0 ? 1 : 0);
    ShowValue(kUseVST, static_cast<std::int16_t>(group->Get16(kUseVSTOffset)) > 0 ? 1 : 0);
    ShowNumber(mNumber, static_cast<std::int32_t>(group->Get32(kNumberOffset)));
    // Each dialog starts the port copy again from the record.
    group->ResetPortChoices();
    // Must follow ResetPortChoices, so that the selector starts from the record and not from
    // choices left by an earlier dialog.
    if (mPort)
        mPort->SetManager(group->GetMidiInPort());
    StartReceiving();
    return kStatusNoErr;
}

// Wraps a single 32-bit value for the group, with the view ID as sender. The manager is not tested
// here, so the Group() check in ListenToMessageFromController has to come first.
OSStatus CXVELMOPlugInsPrefGUI::Send(std::int32_t inCommand, std::int32_t inValue)
{
    std::int32_t value = inValue;
    return GetManager()->DoCommand(GetViewID(), inCommand, &value, 1, 0);
}

OSStatus CXVELMOPlugInsPrefGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (Group() == nullptr)
        return CXPrefPaneGUI::ListenToMessageFromController(inMessage, inParam);
    // The number field is not in kControlIDs, so it is handled before the GetControl lookup.
    if (inMessage == kNumberField && mNumber != nullptr)
        return Send(4030, mNumber->GetValue());
    CXControlWrapper* control = GetControl(inMessage);
    if (control == nullptr)
        return inMessage == 1101 ? kStatusNoErr : CXPrefPaneGUI::ListenToMessageFromController(inMessage, inParam);
    switch (inMessage) {
    case kUseVST:
        return Send(4032, control->GetValue());
    case kUseDatabase:
        return Send(4028, control->GetValue());
    case kSearchSystem:
        return Send(4024, control->GetValue());
    case kSearchUser:
        return Send(4025, control->GetValue());
    case kBlockMenu:
        // Sends the length in frames and not the item, since SetManagerSelf looks the stored value
        // up as a length.
        return Send(4023, static_cast<std::int32_t>(BlockLengthOfItem(control->GetValue())));
    case kResetDatabase:
        // Only an answer of 1 counts as consent. The button sends a request without a value, and
        // any other answer leaves the group untouched.
        if (DoWarningConfirmByID("Plugins", "Do you wish to rebuild the VST plug-in database at next application startup?",
                                 0, nullptr, kAlertDefaultText, kAlertDefaultText, nullptr) == 1)
            GetManager()->DoCommand(GetViewID(), 4029, nullptr, 1, 0);
        return kStatusNoErr;
    default:
        return kStatusNoErr;
    }
}
