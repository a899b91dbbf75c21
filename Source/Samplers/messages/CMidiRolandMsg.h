#pragma once
// Roland's exclusive messages: F0 41 dev mdl <command> ... The model ID
// decides the address size: 3 bytes for models 0x18 and 0x10, 4 otherwise.
// Commands with address and size (0x11 request, 0x40 want to send, 0x41
// request data) carry a checksum; data sets (0x12, 0x42) carry their address
// and then the data that SetSamplesPacket or SetDataPacket fills; the short
// handshakes (0x43 ACK, 0x45 end of data, 0x4E error, 0x4F rejection) end
// after the command. A plain message (ID 0) serves for receiving.

#include <cstdint>

#include "CMidiSystemCommonMsg.h"

constexpr std::uint8_t kRolRQ1 = 0x11;
constexpr std::uint8_t kRolDT1 = 0x12;
constexpr std::uint8_t kRolWSD = 0x40;
constexpr std::uint8_t kRolRQD = 0x41;
constexpr std::uint8_t kRolDAT = 0x42;
constexpr std::uint8_t kRolACK = 0x43;
constexpr std::uint8_t kRolEOD = 0x45;
constexpr std::uint8_t kRolERR = 0x4E;
constexpr std::uint8_t kRolRJC = 0x4F;

class CMidiRolandMsg : public CMidiSystemCommonMsg {
public:
    // The message of a command (its ID), or the receiving message (0).
    explicit CMidiRolandMsg(std::uint8_t inModelID = 0x18, std::uint8_t inCommand = 0);

    std::uint8_t GetModelID() const { return mModelID; }
    void SetModelID(std::uint8_t inModelID) { mModelID = inModelID; }
    // 3 for models 0x18 and 0x10, else 4.
    std::uint8_t AddressBytes() const { return AddressBytes(mModelID); }
    static std::uint8_t AddressBytes(std::uint8_t inModelID) { return inModelID == 0x18 || inModelID == 0x10 ? 3 : 4; }

    // Builds the message (address and size already in 7-bit groups).
    void BuildRolandMidiMessage(std::uint8_t inDeviceID, std::int16_t inCommand, std::uint32_t inAddress,
                                std::uint32_t inSize);
    bool IsMidiRolandSysEx(const MIDIPacket* inPacket = nullptr) const;
    // Byte 4 of a Roland exclusive message, else 0.
    std::uint8_t GetMidiRolandMsgType(const MIDIPacket* inPacket = nullptr) const;
    bool CompareType(const MIDIPacket* inPacket) const override;
    using CMidiSystemCommonMsg::CompareType;
    // The 7-bit value that makes the sum of the bytes a multiple of 128.
    std::uint8_t RolandCheckSum(std::uint16_t inFirst, std::uint16_t inCount) const;

    // Data sets: the address rewritten, up to 64 samples packed two bytes
    // each (trunc(x * 32768), limited to the 16-bit range), checksum, F7.
    // Returns the samples packed.
    std::uint32_t SetSamplesPacket(std::uint32_t inAddress, const float* inSamples, std::uint32_t inCount);
    // The address rewritten, up to 64 bytes as two nibbles each, checksum, F7.
    void SetDataPacket(std::uint32_t inAddress, const std::uint8_t* inBytes, std::uint32_t inCount);
    // The data bytes of a received data set (after the address, before the
    // checksum): their first byte and count (0 when the message is no data
    // set or is malformed).
    std::uint32_t GetDataBytes(const std::uint8_t** outFirst) const;
    // True for a received data set that arrived whole: an even count of
    // data bytes, no more than 128, and a checksum that makes the sum from
    // the address to the checksum a multiple of 128.
    bool IsIntactDataSet() const;

    // Decodes the nibble pairs of a received data set into outBytes, never
    // past inCapacity bytes; answers the bytes written.
    std::uint32_t UnNibblelizeData(std::uint8_t* outBytes, std::uint32_t inCapacity) const;
    // Decodes the sample pairs of a received data set into outSamples, never
    // past inCapacity samples; answers the samples written.
    std::uint32_t UnpacketSamples(float* outSamples, std::uint32_t inCapacity) const;

    static std::uint16_t Nibblelize(std::uint8_t inByte);
    static std::uint8_t UnNibblelize(const std::uint8_t* inBytes);
    static std::uint16_t PacketSample(std::int16_t inSample);
    static std::uint16_t UnpacketSample(const std::uint8_t* inBytes);

private:
    void PutAddress(std::uint32_t inAddress);

    std::uint8_t mModelID;
};
