/*
 * Recognises dump messages by their first bytes and writes the four-byte start that the subclasses
 * build on.
 */
#include "CMidiSDSMessage.h"

bool CMidiSDSMessage::IsMidiSampleDumpStandard(const MIDIPacket* inPacket) const
{
    const MIDIPacket* packet = inPacket != nullptr ? inPacket : const_cast<CMidiSDSMessage*>(this)->GetMidiDataPacket();
    return packet->length >= 2 && packet->data[0] == 0xF0 && packet->data[1] == 0x7E;
}

std::uint8_t CMidiSDSMessage::GetMidiSDSMsgType(const MIDIPacket* inPacket) const
{
    const MIDIPacket* packet = inPacket != nullptr ? inPacket : const_cast<CMidiSDSMessage*>(this)->GetMidiDataPacket();
    // Byte 3 exists only from length 4 on; 0 is none of the command constants.
    if (!IsMidiSampleDumpStandard(packet) || packet->length < 4)
        return 0;
    return packet->data[3];
}

bool CMidiSDSMessage::CompareType(const MIDIPacket* inPacket) const
{
    // Null is refused here because GetMidiSDSMsgType would take it as the owned packet and compare
    // the message with itself.
    return inPacket != nullptr && GetMidiSDSMsgType(inPacket) == static_cast<std::uint8_t>(mMessageID);
}

void CMidiSDSMessage::BuildStart(std::uint8_t inCommand, std::uint8_t inDeviceID)
{
    mDeviceID = inDeviceID;
    std::uint8_t* bytes = Bytes();
    bytes[0] = 0xF0;
    bytes[1] = 0x7E;
    bytes[2] = static_cast<std::uint8_t>(inDeviceID & 0x7F);
    bytes[3] = inCommand;
}
