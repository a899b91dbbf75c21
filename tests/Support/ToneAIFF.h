#pragma once
// A mono 16-bit AIFF of a 1 kHz sine at half scale, inFrames long at
// inRate, which may have a fraction: its 80-bit rate holds it exactly, as
// old Macs wrote 22254.545 Hz (244800/11) and 11127.27 Hz.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "CExtended80.h"

inline void WriteToneAIFF(const std::string& inPath, double inRate, std::uint32_t inFrames)
{
    std::vector<std::uint8_t> bytes;
    const auto put = [&](std::uint64_t inValue, int inBytes) {
        for (int b = inBytes - 1; b >= 0; --b)
            bytes.push_back(static_cast<std::uint8_t>(inValue >> (8 * b)));
    };
    const auto tag = [&](const char* inTag) { bytes.insert(bytes.end(), inTag, inTag + 4); };
    tag("FORM");
    put(4 + 8 + 18 + 8 + 8 + 2 * std::uint64_t{inFrames}, 4);
    tag("AIFF");
    tag("COMM");
    put(18, 4);
    put(1, 2);
    put(inFrames, 4);
    put(16, 2);
    std::uint8_t rate[CExtended80::kSize];
    CExtended80::FromDouble(inRate, rate);
    bytes.insert(bytes.end(), rate, rate + CExtended80::kSize);
    tag("SSND");
    put(8 + 2 * std::uint64_t{inFrames}, 4);
    put(0, 8);
    for (std::uint32_t n = 0; n < inFrames; ++n) {
        const double sample = 0.5 * std::sin(2.0 * M_PI * 1000.0 * n / inRate);
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample * 32767.0))), 2);
    }
    std::ofstream(inPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
