#pragma once
// The sampler transfer preferences ('ntpD', version 2.54, 1064 bytes): the
// system-exclusive MIDI ports, the Sample Dump handshake, SCSI bus and ID,
// SMDI limits, loop offsets and the MIDI answer wait. A record older than
// 2.54 holds its first 36 bytes; the MIDI wait keeps its running value.
// The group collects its values from, and broadcasts them to, the
// system-exclusive MIDI ports and the sampler transfers.

#include "CAppPreference.h"

class CVELMONetworkPref : public CAppPreference {
public:
    static constexpr std::uint32_t kRecordSize = 1064;
    static constexpr float kVersion = 2.54f;

    CVELMONetworkPref();

    OSStatus CollectData() override;
    OSStatus BroadcastData() override;
    OSStatus CollectDataToBroadcast() override { return 0; }
    OSStatus LoadDataFromFile(CXStream* inFile) override;

protected:
    // The values of the commands 4021 to 4034, stored truncated to their
    // fields; a null value changes nothing.
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    std::uint32_t LayoutBytesFor(float inStoredVersion) const override;
};
