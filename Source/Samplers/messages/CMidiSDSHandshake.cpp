/*
 * Fills the packet with a six-byte handshake, whose command byte comes from the message ID, or
 * with a seven-byte dump request.
 */
#include "CMidiSDSHandshake.h"

void CMidiSDSHandshake::IMidiSDSHandshake(std::uint8_t inPacketNumber, std::uint8_t inDeviceID)
{
    BuildStart(static_cast<std::uint8_t>(mMessageID), inDeviceID);
    Bytes()[4] = static_cast<std::uint8_t>(inPacketNumber & 0x7F);
    Bytes()[5] = 0xF7;
    SetLength(6);
}

void CMidiSDSHandshake::IMidiSDSRqst(std::uint16_t inSampleNumber, std::uint8_t inDeviceID)
{
    // CompareType matches on the message ID, so it must change along with the command byte.
    mMessageID = kSDSRequest;
    BuildStart(kSDSRequest, inDeviceID);
    Bytes()[4] = static_cast<std::uint8_t>(inSampleNumber & 0x7F);
    Bytes()[5] = static_cast<std::uint8_t>((inSampleNumber >> 7) & 0x7F);
    Bytes()[6] = 0xF7;
    SetLength(7);
}
