#pragma once
// A channel-voice message (status 0x80 to 0xEF): note off and on, key
// pressure, controller, program change, channel pressure, pitch bend.

#include "CMidiMessage.h"

class CMidiChannelVoicesMsg : public CMidiMessage {
public:
    bool CompareType(const MIDIPacket* inPacket) const override { return IsMidiChannelVoicesMsg(inPacket); }

    // Not null and the high four bits of the first byte 0x8 to 0xE; the
    // length is not looked at.
    static bool IsMidiChannelVoicesMsg(const MIDIPacket* inPacket);
};
