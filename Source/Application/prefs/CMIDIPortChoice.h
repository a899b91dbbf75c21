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

    // A new copy (one reference, the caller's) on the current MIDI client,
    // with the stored device chosen.
    static CMIDIPortChoice* Make(std::int16_t inPortType, std::uint32_t inStoredDevice);

    // Follows the current MIDI client and chooses the stored device of
    // index inDevice again, or none when there is no such device.
    void Reset(std::uint32_t inStoredDevice);
    // True, with the device chosen since the last reset (-1: none), when the
    // user chose another than the one the reset chose; a stored device that
    // is gone, left alone, is no change. The choice counts once.
    bool TakeChange(std::int32_t& outDevice);

private:
    std::int32_t Chosen();

    MidiEndpoint mEndpoint;
    std::int32_t mReset = -1; // the device the last reset chose
};
