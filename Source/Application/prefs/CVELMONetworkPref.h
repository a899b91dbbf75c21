#pragma once
// The sampler transfer preferences ('ntpD', version 2.54, 1064 bytes): the
// system-exclusive MIDI ports, the Sample Dump handshake, SCSI bus and ID,
// SMDI limits, loop offsets and the MIDI answer wait. A record older than
// 2.54 holds its first 36 bytes; the MIDI wait keeps its running value.

#include "CAppPreference.h"

class CVELMONetworkPref : public CAppPreference {
public:
    static constexpr std::uint32_t kRecordSize = 1064;
    static constexpr float kVersion = 2.54f;

    CVELMONetworkPref();

    OSStatus CollectData() override { return 0; }
    OSStatus BroadcastData() override { return 0; }
    OSStatus CollectDataToBroadcast() override { return 0; }
    OSStatus LoadDataFromFile(CXStream* inFile) override;

protected:
    std::uint32_t LayoutBytesFor(float inStoredVersion) const override;
};
