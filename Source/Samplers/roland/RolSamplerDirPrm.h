#pragma once
// One entry of a Roland S-5xx sample directory: 256 bytes, of which the
// sampler exchanges the first 128 (name, rate, base note, wave memory area,
// first segment, segment count, start, end and loop points, loop mode).

#include <cstdint>

struct RolSamplerDirPrm {
    std::uint8_t bytes[256] = {};
};

constexpr std::uint16_t kRolandDirectoryEntries = 32;
