#pragma once
// A broadcaster bound to one MIDI input port (not owned): polls the port's
// input queue on the main thread and tells its ordinary receivers of each
// packet as message 37870.

#include <cstdint>

#include "CController.h"
#include "MidiPackets.h"

class CMIDIInPort;
class CMidiMessage;

class CMIDIController : public CController {
public:
    explicit CMIDIController(CMIDIInPort* inPort);

    virtual void SetMIDIInPort(CMIDIInPort* inPort);
    CMIDIInPort* GetMIDIInPort() const { return mPort; }

    // Every waiting packet is told to the ordinary receivers; answers the
    // last read's answer (0 once the queue is empty).
    virtual std::int32_t MIDIPoll();
    // One packet of the input queue into outPacket: 1, or 0 (length 0 without a port).
    virtual std::int32_t MIDIPoll(MIDIPacket* outPacket);
    // Polls until a packet was told (1) or the ticks have passed (0).
    virtual std::int32_t WaitForMIDIMessage(std::uint32_t inTicks);
    // Polls until a packet of the message's kind arrives: the message takes
    // it, the receivers are told, 1; 0 when the ticks have passed.
    virtual std::int32_t WaitForMIDIMessage(CMidiMessage* ioMessage, std::uint32_t inTicks);
    virtual OSStatus MidiFlush();

protected:
    CMIDIInPort* mPort = nullptr;
};
