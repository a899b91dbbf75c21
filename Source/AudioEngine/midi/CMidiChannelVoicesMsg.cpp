/*
 * Judges by the status nibble: 0x93 gives 9 and passes, 0xF8 gives 15 and fails.
 */
#include "CMidiChannelVoicesMsg.h"

bool CMidiChannelVoicesMsg::IsMidiChannelVoicesMsg(const MIDIPacket* inPacket)
{
    if (inPacket == nullptr)
        return false;
    const unsigned high = inPacket->data[0] >> 4;
    return high >= 0x8u && high <= 0xEu;
}
