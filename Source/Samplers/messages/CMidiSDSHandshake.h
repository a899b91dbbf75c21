#pragma once
// The Sample Dump Standard handshake messages (6 bytes): F0 7E cc <command>
// pp F7 with the command ACK (7F), NAK (7E), CANCEL (7D) or WAIT (7C) and the
// packet number pp; and the dump request F0 7E cc 03 <sample number> F7.

#include <cstdint>

#include "CMidiSDSMessage.h"

class CMidiSDSHandshake : public CMidiSDSMessage {
public:
    explicit CMidiSDSHandshake(std::uint8_t inCommand) { mMessageID = inCommand; }

    void IMidiSDSHandshake(std::uint8_t inPacketNumber, std::uint8_t inDeviceID);
    void SetPacketNumber(std::uint8_t inNumber) { Bytes()[4] = static_cast<std::uint8_t>(inNumber & 0x7F); }
    std::uint8_t GetPacketNumber() const { return Bytes()[4]; }
    // A dump request for the sample (7 bytes); the message becomes a request.
    void IMidiSDSRqst(std::uint16_t inSampleNumber, std::uint8_t inDeviceID);
};
