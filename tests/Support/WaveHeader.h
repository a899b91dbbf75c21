#pragma once
// The 44-byte header of a plain 16-bit PCM WAVE file whose sample data
// (inDataBytes of them) follow it.

#include <cstdint>
#include <string>

inline std::string WaveHeader16(std::uint16_t inChannels, std::uint32_t inRate, std::uint32_t inDataBytes)
{
    std::string bytes;
    const auto le = [&bytes](std::uint32_t inValue, int inCount) {
        for (int i = 0; i < inCount; ++i)
            bytes.push_back(static_cast<char>((inValue >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    le(36 + inDataBytes, 4);
    bytes += "WAVEfmt ";
    le(16, 4);
    le(1, 2);
    le(inChannels, 2);
    le(inRate, 4);
    le(inRate * inChannels * 2, 4);
    le(inChannels * 2u, 2);
    le(16, 2);
    bytes += "data";
    le(inDataBytes, 4);
    return bytes;
}
