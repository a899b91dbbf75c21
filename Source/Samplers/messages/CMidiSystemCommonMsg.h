#pragma once
// The base of the system-exclusive messages of the sampler protocols: a
// message that carries a device ID in its byte 2, and the 7-bit regrouping of
// numbers that those protocols send (low or high group first, per protocol).

#include <cstdint>

#include "CMidiMessage.h"

class CMidiSystemCommonMsg : public CMidiMessage {
public:
    std::uint8_t GetDeviceID() const { return mDeviceID; }
    void SetDeviceID(std::uint8_t inDeviceID) { mDeviceID = inDeviceID; }
    bool CompareType(const MIDIPacket*) const override { return false; }
    using CMidiMessage::CompareType;

    // b0 + b1 * 128 + b2 * 16384 (7 bits of each).
    static std::uint32_t Data2Long(const std::uint8_t* inBytes);
    // The low 28 bits as four 7-bit groups, most significant group in the
    // most significant byte.
    static std::uint32_t SetLData(std::uint32_t inValue);
    // The low 14 bits as two 7-bit groups.
    static std::uint16_t SetSData(std::uint16_t inValue);

    // The packet's data bytes and its length (0 to 256).
    std::uint8_t* Bytes() { return GetMidiDataPacket()->data; }
    const std::uint8_t* Bytes() const { return const_cast<CMidiSystemCommonMsg*>(this)->GetMidiDataPacket()->data; }
    std::uint16_t Length() const { return const_cast<CMidiSystemCommonMsg*>(this)->GetMidiDataPacket()->length; }
    void SetLength(std::uint16_t inLength) { GetMidiDataPacket()->length = inLength; }

protected:
    std::uint8_t mDeviceID = 0;
};
