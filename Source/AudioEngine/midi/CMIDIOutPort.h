#pragma once
// An output port: sends short messages and system-exclusive messages to its
// destination; nothing is sent while it is not connected.

#include <cstdint>

#include "CMIDIPort.h"
#include "MidiPackets.h"

class CMIDIOutPort : public CMIDIPort {
public:
    CMIDIOutPort();

    OSStatus OpenOrCloseConnection(std::uint8_t inOpen) override;
    bool IsConnected() const { return mConnected != 0; }

    // Sends the packet's bytes (at most 256) as one system-exclusive message.
    virtual OSStatus TxSysExMessage(const MIDIPacket* inPacket);
    virtual OSStatus TxMessage(const MIDIPacket* inPacket) = 0;
    // One byte, sent at once.
    virtual OSStatus TxMessage(std::uint8_t inByte) = 0;

protected:
    std::uint8_t mConnected = 0;
};
