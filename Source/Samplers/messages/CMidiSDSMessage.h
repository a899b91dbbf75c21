#pragma once
// The base of the MIDI Sample Dump Standard messages (universal
// non-real-time exclusive: F0 7E cc <command> ...). The message ID of a
// subclass is its command byte.

#include <cstdint>

#include "CMidiSystemCommonMsg.h"

// Command bytes of the Sample Dump Standard.
constexpr std::uint8_t kSDSHeader = 0x01;
constexpr std::uint8_t kSDSPacket = 0x02;
constexpr std::uint8_t kSDSRequest = 0x03;
constexpr std::uint8_t kSDSWait = 0x7C;
constexpr std::uint8_t kSDSCancel = 0x7D;
constexpr std::uint8_t kSDSNak = 0x7E;
constexpr std::uint8_t kSDSAck = 0x7F;

class CMidiSDSMessage : public CMidiSystemCommonMsg {
public:
    // Length not 0 and bytes 0 and 1 F0 7E (null: the owned packet).
    bool IsMidiSampleDumpStandard(const MIDIPacket* inPacket = nullptr) const;
    // Byte 3 of a Sample Dump Standard message, else 0.
    std::uint8_t GetMidiSDSMsgType(const MIDIPacket* inPacket = nullptr) const;
    bool CompareType(const MIDIPacket* inPacket) const override;
    using CMidiSystemCommonMsg::CompareType;

protected:
    // Writes F0 7E cc <command> and sets the device ID.
    void BuildStart(std::uint8_t inCommand, std::uint8_t inDeviceID);
};
