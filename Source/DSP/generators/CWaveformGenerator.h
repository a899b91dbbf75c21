#pragma once
// Base of the algorithms that write a signal instead of transforming one.

#include "CAlgorithmInPlace.h"

class CWaveformGenerator : public CAlgorithmInPlace {
public:
    using CAlgorithmInPlace::Process;

    // Ignores the input and generates into the output.
    OSStatus Process(float* [], float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                     std::uint8_t inAdd, void* inUserData) override
    {
        return Process(outOutput, inChannels, inFrames, inAdd, inUserData);
    }
    virtual OSStatus Process(float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames, std::uint8_t inAdd,
                             void* inUserData);
};
