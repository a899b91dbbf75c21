/*
 * Supplies the default answers for equal-length processing: the longer Process reports the input
 * frame count and forwards to the shorter one, and the other defaults refuse.
 */
#include "CAlgorithmInPlace.h"

OSStatus CAlgorithmInPlace::Process(float** inInput, float** outOutput, std::uint16_t inChannels,
                                    std::uint32_t inFrames, std::uint16_t, std::uint32_t* outFrames,
                                    std::uint8_t inAdd, void* inUserData)
{
    if (outFrames != nullptr)
        *outFrames = inFrames;
    // A virtual call, so an algorithm that overrides only the shorter form is reached from here
    // too.
    return Process(inInput, outOutput, inChannels, inFrames, inAdd, inUserData);
}

OSStatus CAlgorithmInPlace::Process(float**, float**, std::uint16_t, std::uint32_t, std::uint8_t, void*)
{
    return kStatusUnsupported;
}

OSStatus CAlgorithmInPlace::ProcessInPlace(float*, std::uint32_t, void*)
{
    return kStatusUnsupported;
}

OSStatus CAlgorithmInPlace::GetAudioBufferOut(float**, std::uint16_t, std::uint32_t, std::uint32_t, std::uint32_t*)
{
    return kStatusUnsupported;
}
