/*
 * Refuses both processing and buffer draining, leaving output buffers and frame counts untouched,
 * for algorithms that do not override them.
 */
#include "CAlgorithmNotInPlace.h"

OSStatus CAlgorithmNotInPlace::Process(float**, std::uint16_t, std::uint32_t, float**, std::uint32_t, std::uint32_t*,
                                       std::uint8_t, void*)
{
    return kStatusUnsupported;
}

OSStatus CAlgorithmNotInPlace::GetAudioBufferOut(float**, std::uint16_t, std::uint32_t, std::uint32_t,
                                                 std::uint32_t*)
{
    return kStatusUnsupported;
}
