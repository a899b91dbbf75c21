#pragma once
// The audio preferences pane: the choice between the system's default
// devices and the devices chosen here (sent to the driver at once), the
// device settings dialog, the routing dialogs of the default assigned
// inputs and outputs (their result goes into the audio group's record) and
// whether new inputs and outputs take those assignments.

#include <cstdint>

#include "CXPrefPaneGUI.h"

class CVELMOAudioPref;

class CXVELMOAudioPrefGUI : public CXPrefPaneGUI {
public:
    static constexpr OSType kSignature = TypeCode("aupG");
    static constexpr std::int32_t kPaneID = 6005;
    static constexpr std::int32_t kDeviceChoice = 2200, kDeviceSettings = 2100, kAssignInputs = 2101,
                                  kAssignOutputs = 2102, kUseAssignedInputs = 3002, kUseAssignedOutputs = 3003;

    CXVELMOAudioPrefGUI();

    OSStatus FinishCreate(QWidget* inPane);
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;

private:
    CVELMOAudioPref* Group() const;
};
