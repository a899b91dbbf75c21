#pragma once
// The base of the MIDI messages: an object that owns one packet record (room
// for 256 data bytes). A protocol builds its message into the packet and sends
// it, or an input port copies a received packet into it, after which the
// message tells whether the packet is of its kind (CompareType).

#include <cstdint>
#include <memory>

#include "MidiPackets.h"

class CMidiMessage {
public:
    // Throws -108 when the packet cannot be made.
    CMidiMessage();
    CMidiMessage(const CMidiMessage&) = delete;
    CMidiMessage& operator=(const CMidiMessage&) = delete;
    virtual ~CMidiMessage();

    virtual MIDIPacket* GetMidiDataPacket() { return mPacket.get(); }
    // The owned packet is a system-common message (F0 to F7).
    virtual bool IsMidiSystemCommonMsg() const { return IsMidiSystemCommonMsg(mPacket.get()); }
    // True when the packet is a message of this class's kind.
    virtual bool CompareType(const MIDIPacket* inPacket) const = 0;
    virtual bool CompareType() const { return CompareType(mPacket.get()); }
    virtual std::int16_t GetMidiMessageID() const { return mMessageID; }
    // Copies time stamp, length and data (at most 256 bytes); null changes nothing.
    virtual void AssignMidiDataPacket(const MIDIPacket* inPacket);

    // Not null, length not 0, first byte F0 to F7.
    static bool IsMidiSystemCommonMsg(const MIDIPacket* inPacket);

protected:
    std::int16_t mMessageID = 0;

private:
    std::unique_ptr<MIDIPacket> mPacket;
};
