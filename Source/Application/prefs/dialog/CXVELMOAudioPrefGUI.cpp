/*
 * Shows the audio group's device choice and assignment switches and sends the user's actions to
 * the manager as commands. FinishCreate wraps the controls, SetManagerSelf fills them from the
 * group, and ListenToMessageFromController maps each control ID to its command.
 */
#include "CXVELMOAudioPrefGUI.h"

#include "CVELMOAudioPref.h"
#include "CXControlWrapper.h"
#include "StatusCodes.h"

namespace {
constexpr std::int32_t kControlIDs[] = {
    CXVELMOAudioPrefGUI::kDeviceChoice,      CXVELMOAudioPrefGUI::kDeviceSettings,
    CXVELMOAudioPrefGUI::kUseAssignedInputs, CXVELMOAudioPrefGUI::kUseAssignedOutputs,
    CXVELMOAudioPrefGUI::kAssignInputs,      CXVELMOAudioPrefGUI::kAssignOutputs};
} // namespace

CXVELMOAudioPrefGUI::CXVELMOAudioPrefGUI() : CXPrefPaneGUI(kSignature) {}

CVELMOAudioPref* CXVELMOAudioPrefGUI::Group() const
{
    return dynamic_cast<CVELMOAudioPref*>(GetManager());
}

OSStatus CXVELMOAudioPrefGUI::FinishCreate(QWidget* inPane)
{
    return WrapControls(inPane, kControlIDs, "CXVELMOAudioPrefGUI::FinishCreate() FAILED");
}

OSStatus CXVELMOAudioPrefGUI::SetManagerSelf()
{
    CVELMOAudioPref* group = Group();
    if (group == nullptr)
        return kStatusNilPointer;
    // Receiving stops while the values are set, so that showing the record does not send commands
    // back to it.
    StopReceiving();
    // The choice counts from 1: item 1 is the system's default devices, item 2 the devices chosen
    // here.
    ShowValue(kDeviceChoice, group->GetCoreAudioUseDefaultIODevFlag() != 0 ? 1 : 2);
    ShowValue(kUseAssignedInputs, group->Get8(CVELMOAudioPref::kUseDefaultInputs) != 0 ? 1 : 0);
    ShowValue(kUseAssignedOutputs, group->Get8(CVELMOAudioPref::kUseDefaultOutputs) != 0 ? 1 : 0);
    StartReceiving();
    return kStatusNoErr;
}

OSStatus CXVELMOAudioPrefGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CXControlWrapper* control = GetControl(inMessage);
    // Without a control for the message, or without an audio group, the base class answers.
    if (control == nullptr || Group() == nullptr)
        return CXPrefPaneGUI::ListenToMessageFromController(inMessage, inParam);
    std::int32_t value = control->GetValue();
    switch (inMessage) {
    case kDeviceSettings:
        // The three buttons carry no value, so their commands go out with a null parameter.
        return GetManager()->DoCommand(GetViewID(), 4101, nullptr, 1, 1);
    case kAssignInputs:
        return GetManager()->DoCommand(GetViewID(), 4105, nullptr, 1, 0);
    case kAssignOutputs:
        return GetManager()->DoCommand(GetViewID(), 4106, nullptr, 1, 0);
    case kDeviceChoice:
        // Turns the item number back into the flag: item 1 gives 1, item 2 gives 0, the reverse of
        // SetManagerSelf.
        value = value == 1 ? 1 : 0;
        return GetManager()->DoCommand(GetViewID(), 4102, &value, 1, 1);
    case kUseAssignedInputs:
        // The switch's value is already the flag and goes out unchanged.
        return GetManager()->DoCommand(GetViewID(), 4103, &value, 1, 0);
    case kUseAssignedOutputs:
        return GetManager()->DoCommand(GetViewID(), 4104, &value, 1, 0);
    default:
        return kStatusNoErr;
    }
}
