#pragma once
// Interface of the algorithms whose output is as long as their input: the gain
// stage, filters, delay line, reverbs, dither, frequency shifter and the test
// generators. The answers here are those of an algorithm that offers nothing
// (2394); each algorithm overrides what it supports.

#include "CDSP.h"

class CAlgorithmInPlace : public CDSP {
public:
    // Sets the out frame count when given, then runs the six-argument form;
    // the second channel count is not used.
    virtual OSStatus Process(float** inInput, float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                             std::uint16_t inOutChannels, std::uint32_t* outFrames, std::uint8_t inAdd,
                             void* inUserData);
    // Processes from input to output buffers; inAdd non-zero adds to the output.
    virtual OSStatus Process(float** inInput, float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                             std::uint8_t inAdd, void* inUserData);
    virtual OSStatus ProcessInPlace(float* ioSamples, std::uint32_t inFrames, void* inUserData);
    virtual void ClearHistory() {}
    virtual std::uint32_t GetIOLatency() { return 0; }
    virtual std::uint32_t GetNumOfFramesOnBufferOut() { return 0; }
    virtual OSStatus GetAudioBufferOut(float** outOutput, std::uint16_t inChannels, std::uint32_t inFramesWanted,
                                       std::uint32_t inPosition, std::uint32_t* outFrames);
};
