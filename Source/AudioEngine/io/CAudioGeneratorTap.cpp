/*
 * Accepts a master-output block, keeps nothing and reports zero frames written with success.
 */
#include "CAudioGeneratorTap.h"

OSStatus CAudioGeneratorTap::FillAudioBuffToWrite(float* const*, std::uint16_t, std::uint32_t,
                                                  std::uint32_t* outWritten, float)
{
    if (outWritten != nullptr)
        *outWritten = 0;
    return 0;
}
