#pragma once
// The audio preferences ('aupD', version 1.0, 1908 bytes): the driver kind
// opened at start-up, the devices and the default device channels of new
// input and output managers. Only version 1.0 loads. The device fields keep
// device identities (host API and ALSA card or JACK client); the field of a
// driver file stays zero on this system.

#include <string>

#include "CAppPreference.h"

class CAudioInputManager;
class CAudioOutputManager;

class CVELMOAudioPref : public CAppPreference {
public:
    static constexpr std::uint32_t kRecordSize = 1908;
    static constexpr float kVersion = 1.0f;
    // Fields of the record.
    static constexpr std::uint32_t kDriverKind = 0, kUseDefaultDevices = 360, kInputUID = 361, kOutputUID = 617,
                                   kUIDSize = 256, kUseDefaultInputs = 873, kInputL = 874, kInputR = 876,
                                   kUseDefaultOutputs = 878, kOutputL = 880, kOutputR = 882;
    // Commands of the audio pane.
    static constexpr std::int32_t kCmdOpenDriver = 4100, kCmdSetAudioDevice = 4101, kCmdUseDefaultDevices = 4102,
                                  kCmdUseDefaultInputs = 4103, kCmdUseDefaultOutputs = 4104,
                                  kCmdConfigInputs = 4105, kCmdConfigOutputs = 4106;
    static constexpr OSStatus kStatusNoDriverRouter = 9203;

    // The routing dialogs that pick the default channels: true when the user
    // confirmed. The set-up windows install them.
    using InputRoutingDialog = bool (*)(CAudioInputManager* ioManager);
    using OutputRoutingDialog = bool (*)(CAudioOutputManager* ioManager);
    static void InstallRoutingDialogs(InputRoutingDialog inInputs, OutputRoutingDialog inOutputs);

    CVELMOAudioPref();

    OSStatus CollectData() override;
    OSStatus BroadcastData() override;
    OSStatus CollectDataToBroadcast() override;
    OSStatus LoadDataFromFile(CXStream* inFile) override;

    // The router's current driver kind, -1 without a router.
    std::int32_t GetCurrentAudioDriverManagerID() const;
    std::uint8_t GetCoreAudioUseDefaultIODevFlag() const { return Get8(kUseDefaultDevices); }
    std::string GetInputDeviceUID() const { return GetLengthText(kInputUID, kUIDSize); }
    std::string GetOutputDeviceUID() const { return GetLengthText(kOutputUID, kUIDSize); }

    // The routing dialogs on a temporary manager; confirmed, the channels
    // of sides 0 and 1 become the left and right defaults. 'nilP' without a
    // router or a current driver.
    virtual OSStatus DoConfigAssignedInputs();
    virtual OSStatus DoConfigAssignedOutputs();

protected:
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

private:
    void CollectDevices();
    void CollectChannels();
    OSStatus OpenDriver(std::int32_t inKind);
};
