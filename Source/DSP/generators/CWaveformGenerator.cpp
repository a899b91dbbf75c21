/*
 * Answers kStatusUnsupported for generators that do not override the output-only Process.
 */
#include "CWaveformGenerator.h"

OSStatus CWaveformGenerator::Process(float**, std::uint16_t, std::uint32_t, std::uint8_t, void*)
{
    return kStatusUnsupported;
}
