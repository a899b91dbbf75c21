#pragma once
// The Sample Dump Standard data packet (127 bytes): F0 7E cc 02, running
// packet number (0 to 127), 120 data bytes, checksum (XOR of bytes 1 to 124),
// F7. Sample words are left-justified, offset binary, 7 bits per byte; their
// size and count follow from the bits per sample (WordsPerPacket).

#include <cstdint>

#include "CMidiSDSMessage.h"
#include "MacTypes.h"

class CMidiSDSPacket : public CMidiSDSMessage {
public:
    static constexpr std::uint16_t kLength = 127;
    static constexpr std::uint16_t kDataBytes = 120;
    static constexpr std::uint16_t kDataStart = 5;
    // Status: more samples than a packet holds were given.
    static constexpr OSStatus kTooManySamples = 12019;

    CMidiSDSPacket() { mMessageID = kSDSPacket; }

    // Bytes 0 to 4, zero data, F7; length 127.
    void IMidiSDSPacket(std::uint8_t inPacketNumber, std::uint8_t inDeviceID);
    void SetRunningPacket(std::uint8_t inNumber) { Bytes()[4] = static_cast<std::uint8_t>(inNumber & 0x7F); }
    std::uint8_t GetRunningPacket() const { return Bytes()[4]; }
    void IncRunningPacket() { Bytes()[4] = static_cast<std::uint8_t>((Bytes()[4] + 1) & 0x7F); }
    // XOR of inCount bytes from inFirst, 8 bits.
    std::uint8_t SDSCheckSum(std::uint16_t inFirst, std::uint16_t inCount) const;
    // Packs the samples (their 16-bit words, see SampleWords), zeroes the
    // rest of the packet, writes checksum and F7. More samples than fit:
    // the packet is filled and 12019 returned.
    OSStatus SetDataPacket(const float* inSamples, std::uint32_t inCount, std::uint8_t inBits);
    // A received packet is whole: 127 bytes, F7 at the end, checksum right.
    bool IsIntact() const;
    // Decodes inCount words (at most a packet's) into samples.
    void GetSamples(float* outSamples, std::uint32_t inCount, std::uint8_t inBits) const;

    // Bytes per word for the bits (1 to 4), 0 above 28 bits or for 0 bits.
    static std::uint8_t BytesPerWord(std::uint8_t inBits);
    // Words per packet: 120 / bytes per word, 0 when the bits are refused.
    static std::uint32_t WordsPerPacket(std::uint8_t inBits);
    // One word as a sample in -1 .. 1 (the word's bytes, offset binary).
    static double SDS2Sample(const std::uint8_t* inWord, std::uint8_t inBits);
};
