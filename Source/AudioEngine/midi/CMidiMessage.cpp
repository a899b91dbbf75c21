/*
 * Owns one packet for the life of the message and tests first bytes for the system-common range.
 */
#include "CMidiMessage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "LException.h"
#include "StatusCodes.h"

CMidiMessage::CMidiMessage()
{
    mPacket.reset(new (std::nothrow) MIDIPacket{});
    if (!mPacket)
        throw LException(kStatusMemFull);
}

CMidiMessage::~CMidiMessage() = default;

void CMidiMessage::AssignMidiDataPacket(const MIDIPacket* inPacket)
{
    if (inPacket == nullptr)
        return;
    // The length field can name more than the data holds; 300 becomes 256 both for the copy and in
    // the stored length.
    const std::uint16_t length = std::min<std::uint16_t>(inPacket->length, kMIDIPacketMaxData);
    mPacket->timeStamp = inPacket->timeStamp;
    mPacket->length = length;
    std::memcpy(mPacket->data, inPacket->data, length);
}

bool CMidiMessage::IsMidiSystemCommonMsg(const MIDIPacket* inPacket)
{
    return inPacket != nullptr && inPacket->length != 0 && inPacket->data[0] >= 0xF0u && inPacket->data[0] <= 0xF7u;
}
