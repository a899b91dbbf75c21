#pragma once

// A 16-bit stereo 44.1 kHz WAVE file of noise with the given number of data
// bytes, written in large pieces: the benchmarks' long files.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

inline void WriteNoiseWave(const std::string& inPath, std::uint64_t inDataBytes)
{
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    const auto put = [&](std::uint32_t inValue, int inBytes) {
        for (int i = 0; i < inBytes; ++i)
            out.put(static_cast<char>((inValue >> (8 * i)) & 0xFF));
    };
    out.write("RIFF", 4);
    put(static_cast<std::uint32_t>(inDataBytes + 36), 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(44100, 4);
    put(44100 * 4, 4);
    put(4, 2);
    put(16, 2);
    out.write("data", 4);
    put(static_cast<std::uint32_t>(inDataBytes), 4);
    std::vector<char> block(1 << 22);
    std::uint32_t state = 1;
    for (char& byte : block) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    for (std::uint64_t written = 0; written < inDataBytes; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), inDataBytes - written)));
}
