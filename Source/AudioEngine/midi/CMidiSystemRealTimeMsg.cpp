/*
 * Tells real-time packets by a single lower bound, 0xF8.
 */
#include "CMidiSystemRealTimeMsg.h"

bool CMidiSystemRealTimeMsg::IsMidiSystemRealTimeMsg(const MIDIPacket* inPacket)
{
    return inPacket != nullptr && inPacket->length != 0 && inPacket->data[0] >= 0xF8u;
}
