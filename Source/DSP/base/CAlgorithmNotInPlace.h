#pragma once
// Interface of the algorithms whose output length differs from their input:
// the linear resampler, the time stretcher and the sample-rate converter.

#include "CDSP.h"

class CAlgorithmNotInPlace : public CDSP {
public:
    // Turns inInputFrames of input into at most inOutCapacity frames of output
    // and reports how many were produced; inAdd non-zero adds to the output.
    virtual OSStatus Process(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames, float** outOutput,
                             std::uint32_t inOutCapacity, std::uint32_t* outFrames, std::uint8_t inAdd,
                             void* inUserData);
    virtual void ClearHistory() {}
    virtual std::uint32_t GetIOLatency() { return 0; }
    virtual std::uint32_t GetNumOfFramesOnBufferOut() { return 0; }
    virtual OSStatus GetAudioBufferOut(float** outOutput, std::uint16_t inChannels, std::uint32_t inFramesWanted,
                                       std::uint32_t inPosition, std::uint32_t* outFrames);
};
