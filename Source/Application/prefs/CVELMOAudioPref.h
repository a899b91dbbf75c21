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

    OSStatus CollectData() override { return 0; }
    OSStatus BroadcastData() override { return 0; }
    OSStatus CollectDataToBroadcast() override { return 0; }
    OSStatus LoadDataFromFile(CXStream* inFile) override;

};
