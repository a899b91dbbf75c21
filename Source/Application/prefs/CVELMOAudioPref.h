#pragma once
// The audio preferences ('aupD', version 1.0, 1908 bytes): the driver kind
// opened at start-up, the devices and the default device channels of new
// input and output managers. Only version 1.0 loads.

#include "CAppPreference.h"

class CVELMOAudioPref : public CAppPreference {
public:
    static constexpr std::uint32_t kRecordSize = 1908;
    static constexpr float kVersion = 1.0f;

    CVELMOAudioPref();

    // Record fields.
    static constexpr std::uint32_t kUseDefaultDevices = 360;
    static constexpr std::uint32_t kUseAssignedInputs = 873, kAssignedInputL = 874, kAssignedInputR = 876;
    static constexpr std::uint32_t kUseAssignedOutputs = 878, kAssignedOutputL = 880, kAssignedOutputR = 882;

    // The device choice and the default assignments in force.
    OSStatus CollectData() override;
    // The default assignments into the input and output managers.
    OSStatus BroadcastData() override;
    // The device choice as the driver has it now.
    OSStatus CollectDataToBroadcast() override;
    OSStatus LoadDataFromFile(CXStream* inFile) override;

    std::uint8_t GetCoreAudioUseDefaultIODevFlag() const { return Get8(kUseDefaultDevices); }

    // The routing dialogs on temporary managers; after OK the channels of
    // left and right go into the record.
    OSStatus DoConfigAssignedInputs();
    OSStatus DoConfigAssignedOutputs();

protected:
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

private:
    OSStatus DoConfigAssigned(bool inInputs, std::uint32_t inLeft, std::uint32_t inRight);

};
