/*
 * Packs float samples into the 120 data bytes of a packet and decodes them again. BytesPerWord
 * decides the word size for both directions, so sender and receiver must use the same bit count.
 * IMidiSDSPacket prepares the packet, then SetDataPacket fills it and seals it with the checksum;
 * on reception IsIntact comes before GetSamples, which checks nothing itself.
 */
#include "CMidiSDSPacket.h"

#include <cstring>

#include "SampleWords.h"

void CMidiSDSPacket::IMidiSDSPacket(std::uint8_t inPacketNumber, std::uint8_t inDeviceID)
{
    BuildStart(kSDSPacket, inDeviceID);
    std::uint8_t* bytes = Bytes();
    bytes[4] = static_cast<std::uint8_t>(inPacketNumber & 0x7F);
    std::memset(bytes + kDataStart, 0, kDataBytes);
    bytes[125] = 0;
    bytes[126] = 0xF7;
    SetLength(kLength);
}

std::uint8_t CMidiSDSPacket::SDSCheckSum(std::uint16_t inFirst, std::uint16_t inCount) const
{
    std::uint8_t sum = 0;
    const std::uint8_t* bytes = Bytes();
    // The 32-bit sum cannot wrap as a 16-bit one could, and the limit of 256 keeps the index
    // inside the packet data.
    for (std::uint32_t i = inFirst; i < static_cast<std::uint32_t>(inFirst) + inCount && i < 256; ++i)
        sum = static_cast<std::uint8_t>(sum ^ bytes[i]);
    return sum;
}

std::uint8_t CMidiSDSPacket::BytesPerWord(std::uint8_t inBits)
{
    if (inBits == 0 || inBits > 28)
        return 0;
    if (inBits < 8)
        return 1;
    // Each byte carries 7 bits, so 14 bits still fit in two bytes and 15 need a third.
    if (inBits < 15)
        return 2;
    if (inBits < 22)
        return 3;
    return 4;
}

std::uint32_t CMidiSDSPacket::WordsPerPacket(std::uint8_t inBits)
{
    const std::uint8_t size = BytesPerWord(inBits);
    return size == 0 ? 0 : kDataBytes / size;
}

OSStatus CMidiSDSPacket::SetDataPacket(const float* inSamples, std::uint32_t inCount, std::uint8_t inBits)
{
    const std::uint8_t size = BytesPerWord(inBits);
    if (size == 0)
        return 10003;
    const std::uint32_t words = kDataBytes / size;
    OSStatus status = 0;
    if (inCount > words) {
        inCount = words;
        status = kTooManySamples;
    }
    std::uint8_t* bytes = Bytes();
    std::memset(bytes + kDataStart, 0, kDataBytes);
    std::uint8_t* word = bytes + kDataStart;
    for (std::uint32_t i = 0; i < inCount; ++i, word += size) {
        const std::uint16_t s = static_cast<std::uint16_t>(SampleWords::FromFloat(inSamples[i]));
        // Flipping the top bit turns two's complement into offset binary: -32768 becomes 0 and 0
        // becomes 0x8000.
        const std::uint16_t u = static_cast<std::uint16_t>(s ^ 0x8000u);
        // The 16 bits are split 7, 7 and 2 from the top, so 0x8001 gives 40 00 20. A shorter word
        // keeps just the leading bytes and loses the low bits.
        const std::uint8_t parts[4] = {static_cast<std::uint8_t>((u >> 9) & 0x7F),
                                       static_cast<std::uint8_t>((u >> 2) & 0x7F),
                                       static_cast<std::uint8_t>((u & 0x03) << 5), 0};
        std::memcpy(word, parts, size);
    }
    // The sum covers byte 4, so the packet number must be set before this call.
    bytes[125] = SDSCheckSum(1, 124);
    bytes[126] = 0xF7;
    SetLength(kLength);
    return status;
}

bool CMidiSDSPacket::IsIntact() const
{
    return Length() == kLength && Bytes()[126] == 0xF7 && (SDSCheckSum(1, 124) & 0x7F) == (Bytes()[125] & 0x7F);
}

double CMidiSDSPacket::SDS2Sample(const std::uint8_t* inWord, std::uint8_t inBits)
{
    std::uint8_t size = BytesPerWord(inBits);
    if (size == 0)
        size = 4;
    // The first byte lands in bits 25 to 31, so 40 00 gives 2147483648, which decodes to 0.0.
    static constexpr int kShifts[4] = {25, 18, 11, 4};
    std::uint32_t v = 0;
    for (std::uint8_t i = 0; i < size; ++i)
        v += static_cast<std::uint32_t>(inWord[i] & 0x7F) << kShifts[i];
    // Offset binary over 2^31: exact for every word size.
    return static_cast<double>(v) / 2147483648.0 - 1.0;
}

void CMidiSDSPacket::GetSamples(float* outSamples, std::uint32_t inCount, std::uint8_t inBits) const
{
    const std::uint8_t size = BytesPerWord(inBits);
    if (size == 0)
        return;
    const std::uint32_t words = kDataBytes / size;
    if (inCount > words)
        inCount = words;
    const std::uint8_t* word = Bytes() + kDataStart;
    for (std::uint32_t i = 0; i < inCount; ++i, word += size)
        outSamples[i] = static_cast<float>(SDS2Sample(word, inBits));
}
