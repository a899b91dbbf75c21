/*
 * Writes one packet behind the last one in a caller's buffer once its final data byte is known to
 * fit; a refused packet leaves the list unchanged.
 */
#include "MidiPackets.h"

MIDIPacket* MIDIPacketListAdd(MIDIPacketList* ioList, std::size_t inListSize, MIDIPacket* inCurrent,
                              MIDITimeStamp inTime, std::size_t inLength, const std::uint8_t* inData)
{
    if (ioList == nullptr || inCurrent == nullptr || inLength > 0xFFFFu || (inLength > 0 && inData == nullptr))
        return nullptr;
    MIDIPacket* packet = ioList->numPackets == 0 ? ioList->packet : MIDIPacketNext(inCurrent);
    const auto start = reinterpret_cast<std::uintptr_t>(ioList);
    // Padding after the data is not counted: the first packet's data start at offset 14 of the
    // list, so 3 bytes need a list of 17.
    const auto end = reinterpret_cast<std::uintptr_t>(packet->data) + inLength;
    if (end - start > inListSize)
        return nullptr;
    std::memcpy(reinterpret_cast<std::uint8_t*>(packet), &inTime, sizeof inTime);
    const auto length = static_cast<std::uint16_t>(inLength);
    std::memcpy(reinterpret_cast<std::uint8_t*>(packet) + sizeof inTime, &length, sizeof length);
    if (inLength > 0)
        std::memcpy(packet->data, inData, inLength);
    ++ioList->numPackets;
    return packet;
}
