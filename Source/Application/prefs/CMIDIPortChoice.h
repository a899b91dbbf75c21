#pragma once
// A MIDI port that only holds a choice of device: it lists the devices of
// its type through the client and remembers the endpoint chosen, but opens
// no connection and receives nothing. The preference groups edit such
// copies in the preferences dialog, so that a choice reaches the ports in
// use only when the dialog is confirmed.

#include <cstdint>

#include "CMIDIPort.h"

class CMIDIPortChoice : public CMIDIPort {
public:
    explicit CMIDIPortChoice(std::int16_t inPortType) : CMIDIPort(inPortType) {}

    OSStatus AddPort() override { return 0; }
    OSStatus MIDIPortUpdate(const MidiEndpoint* inEndpoint) override { return UpdateEndpoint(inEndpoint, mEndpoint); }

    // Follows inClient (when it is not the one held) and chooses the device
    // of index inDevice, or none when there is no such device. Answers the
    // device chosen (-1: none).
    std::int32_t Choose(CMIDIClient* inClient, std::uint32_t inDevice);

private:
    MidiEndpoint mEndpoint;
};
