#pragma once
// A system real-time message: one byte F8 to FF (clock, start, continue,
// stop, active sensing, reset).

#include "CMidiMessage.h"

class CMidiSystemRealTimeMsg : public CMidiMessage {
public:
    bool CompareType(const MIDIPacket* inPacket) const override { return IsMidiSystemRealTimeMsg(inPacket); }

    // Not null, length not 0, first byte F8 or above.
    static bool IsMidiSystemRealTimeMsg(const MIDIPacket* inPacket);
};
