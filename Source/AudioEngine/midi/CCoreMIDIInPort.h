#pragma once
// The input port over our MIDI backend: an input port of the client's backend
// whose read procedure (CoreMIDIReadHook) runs on the MIDI input thread and
// parses each packet list (CMIDIInPort::ReadPacketList).

#include "CMIDIInPort.h"
#include "MidiEndpoint.h"

class CCoreMIDIInPort : public CMIDIInPort {
public:
    CCoreMIDIInPort() = default;
    // Disconnects the source and disposes of the backend port; returns once
    // the MIDI input thread can no longer reach this port.
    ~CCoreMIDIInPort() override;

    // The base's, then AddPort, then the device of that index when present
    // (otherwise none).
    OSStatus Initialize(CMIDIClient* inClient, std::uint32_t inInputQueueSize, std::uint32_t inSysExQueueSize,
                        std::uint32_t inDeviceIndex) override;
    OSStatus AddPort() override;
    OSStatus OpenOrCloseConnection(std::uint8_t inOpen) override;
    OSStatus MIDIPortUpdate(const MidiEndpoint* inEndpoint) override;
    // The note-offs of the notes held then are lost: hands them over now.
    void ConnectionCut() override;

    const MidiEndpoint& GetSource() const { return mSource; }

    // The read procedure handed to the backend; inRefCon is the port.
    static void CoreMIDIReadHook(const MIDIPacketList* inList, void* inRefCon);

protected:
    void DisposeBackendPort() override;

private:
    MidiEndpoint mSource;
    bool mSourceConnected = false;
};
