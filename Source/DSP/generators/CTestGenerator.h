#pragma once
// A constant full-scale test signal (-1.0 on a mono channel; +1.0 left and
// -1.0 right on stereo) that the audio editor's testing function writes into
// a file. The output is always overwritten.

#include "CWaveformGenerator.h"

class CTestGenerator : public CWaveformGenerator {
public:
    using CWaveformGenerator::Process;

    OSStatus Process(float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames, std::uint8_t inAdd,
                     void* inUserData) override;
};
