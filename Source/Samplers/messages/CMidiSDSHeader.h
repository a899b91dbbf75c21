#pragma once
// The Sample Dump Standard dump header (21 bytes): F0 7E cc 01, sample
// number (2 bytes), bits per sample, sample period in ns, length in words,
// loop start and loop end words (3 bytes each, low 7 bits first), loop type,
// F7.

#include <cstdint>

#include "CMidiSDSMessage.h"

class CMidiSDSHeader : public CMidiSDSMessage {
public:
    static constexpr std::uint16_t kLength = 21;
    // The largest number of 3 bytes of 7 bits: lengths and loop points.
    static constexpr std::uint32_t kMaxWords = (1u << 21) - 1;
    static constexpr std::uint16_t kMaxSampleNumber = 16383;

    CMidiSDSHeader() { mMessageID = kSDSHeader; }

    void IMidiSDSHeader(std::uint16_t inSampleNumber, std::uint8_t inBits, std::uint32_t inRate,
                        std::uint32_t inLength, std::uint32_t inLoopStart, std::uint32_t inLoopEnd,
                        std::uint8_t inLoopType, std::uint8_t inDeviceID);

    // A received header is whole: 21 bytes ending in F7.
    bool IsComplete() const;
    std::uint16_t GetSampleNumber() const;
    std::uint8_t GetBitPerSample() const { return Bytes()[6]; }
    std::uint32_t GetSamplePeriod() const { return Data2Long(Bytes() + 7); }
    // 1e9 / period truncated; 44099 and 44101 are 44100; a period of 0 gives 4294967295.
    std::uint32_t GetSampleFrequency() const;
    std::uint32_t GetSampleLength() const { return Data2Long(Bytes() + 10); }
    void GetLoop(std::uint32_t* outStart, std::uint32_t* outEnd, std::uint8_t* outType) const;
};
