#pragma once
// A pull source of planar float frames: the sample-rate converter reads its
// input from one, and is one itself, so converters can be chained.

#include <cstdint>

#include "MacTypes.h"

class CSampleGiver {
public:
    virtual ~CSampleGiver() = default;
    // Writes up to inFrames frames from inOffset of each output buffer and
    // reports how many; -39 at the end of the data.
    virtual OSStatus Give(float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                          std::uint32_t* outGiven, std::uint32_t inOffset) = 0;
    // Input frames needed for inFrames more frames of output.
    virtual std::uint32_t GetRequiredFrames(std::uint32_t) { return 0; }
};
