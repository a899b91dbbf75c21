#pragma once
// The sampler transfer preferences ('ntpD', version 2.54, 1064 bytes): the
// system-exclusive MIDI ports, the Sample Dump handshake, SCSI bus and ID,
// SMDI limits, loop offsets and the MIDI answer wait. A record older than
// 2.54 holds its first 36 bytes; the MIDI wait keeps its running value.
// The group collects its values from, and broadcasts them to, the
// system-exclusive MIDI ports and the sampler transfers.
//
// The preferences dialog edits two port copies of the group (never the
// ports of running transfers): each dialog starts them again from the
// record, and only a confirmed dialog copies a changed choice into the
// record. A stored device that is gone shows as none and, left alone,
// keeps its stored index.

#include <cstdint>
#include <string>

#include "CAppPreference.h"

class CMIDIPort;
class CMIDIPortChoice;

class CVELMONetworkPref : public CAppPreference {
public:
    static constexpr std::uint32_t kRecordSize = 1064;
    static constexpr float kVersion = 2.54f;
    // Fields of the record.
    static constexpr std::uint32_t kSysExInPort = 0, kSysExOutPort = 4, kHandshake = 8, kScsiID = 9, kScsiBus = 10,
                                   kBusCount = 12, kOpenAfterRx = 16, kFlag4029 = 17, kFlag4028 = 18,
                                   kSMDIMaxSample = 20, kSMDIPacket = 24, kKnownLoops = 28, kUnknownLoops = 29,
                                   kUnknownLoopLength = 32, kMidiWaitTicks = 36;

    CVELMONetworkPref();
    ~CVELMONetworkPref() override;

    OSStatus CollectData() override;
    OSStatus BroadcastData() override;
    // The port copies' changed choices into the record.
    OSStatus CollectDataToBroadcast() override;
    OSStatus LoadDataFromFile(CXStream* inFile) override;

    // The group's port copies, on the current MIDI client (made on first
    // use).
    CMIDIPort* GetMIDIMidiSysexInPort();
    CMIDIPort* GetMIDIMidiSysexOutPort();
    // Chooses the record's devices on the port copies again.
    void ResetPortChoices();

    // The SCSI buses (hosts) of the system under inSysRoot.
    static std::uint32_t CountScsiBuses(const std::string& inSysRoot = "/sys");

protected:
    // The values of the commands 4021 to 4034, stored truncated to their
    // fields; a null value changes nothing.
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    std::uint32_t LayoutBytesFor(float inStoredVersion) const override;

private:
    CMIDIPortChoice* mSysExIn = nullptr;
    CMIDIPortChoice* mSysExOut = nullptr;
};
