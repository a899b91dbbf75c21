#pragma once
// The output port over our MIDI backend. Every message, a system-exclusive
// one included, is copied by the backend before the send returns, so no
// buffer of the port is ever in flight.

#include "CMIDIOutPort.h"
#include "MidiEndpoint.h"

class CCoreMIDIOutPort : public CMIDIOutPort {
public:
    CCoreMIDIOutPort() = default;
    ~CCoreMIDIOutPort() override;

    OSStatus Initialize(CMIDIClient* inClient, std::uint32_t inInputQueueSize, std::uint32_t inSysExQueueSize,
                        std::uint32_t inDeviceIndex) override;
    OSStatus AddPort() override;
    OSStatus MIDIPortUpdate(const MidiEndpoint* inEndpoint) override;

    OSStatus TxMessage(const MIDIPacket* inPacket) override;
    OSStatus TxMessage(std::uint8_t inByte) override;
    // 'nilP' for null, 'asrt' for more than 256 bytes (nothing sent).
    OSStatus TxSysExMessage(const MIDIPacket* inPacket) override;

    const MidiEndpoint& GetDestination() const { return mDestination; }

protected:
    void DisposeBackendPort() override;

private:
    OSStatus Send(const std::uint8_t* inData, std::size_t inLength, MIDITimeStamp inTime);

    MidiEndpoint mDestination;
};
