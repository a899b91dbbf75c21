#pragma once
// MIDI packets as the MIDI input and output paths pass them: a time stamp in
// host-clock units (CXAHostTimeBase, nanoseconds here), a length and the data
// bytes. A packet list lays its packets out one behind the other, each taking
// only the bytes its length says, so a packet may hold more than 256 bytes in
// a list; a packet record made by itself (a queue slot, a message) has room
// for 256.

#include <cstddef>
#include <cstdint>
#include <cstring>

using MIDITimeStamp = std::uint64_t;

// The data bytes a packet record holds and the most the input path looks at.
constexpr std::size_t kMIDIPacketMaxData = 256;

#pragma pack(push, 4)
struct MIDIPacket {
    MIDITimeStamp timeStamp;
    std::uint16_t length;
    std::uint8_t data[kMIDIPacketMaxData];
};

struct MIDIPacketList {
    std::uint32_t numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)

// Offset of the data bytes inside a packet.
constexpr std::size_t kMIDIPacketHeaderSize = offsetof(MIDIPacket, data);

// The packet that follows inPacket in its list (4-byte aligned).
inline MIDIPacket* MIDIPacketNext(const MIDIPacket* inPacket)
{
    auto address = reinterpret_cast<std::uintptr_t>(inPacket->data) + inPacket->length;
    address = (address + 3u) & ~static_cast<std::uintptr_t>(3u);
    return reinterpret_cast<MIDIPacket*>(address);
}

// Empties the list and answers its first packet.
inline MIDIPacket* MIDIPacketListInit(MIDIPacketList* ioList)
{
    ioList->numPackets = 0;
    return ioList->packet;
}

// Appends a packet behind inCurrent (the answer of Init or of the last Add)
// when it fits into the list's inListSize bytes; answers the new packet, or
// null when it does not fit.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* ioList, std::size_t inListSize, MIDIPacket* inCurrent,
                              MIDITimeStamp inTime, std::size_t inLength, const std::uint8_t* inData);
