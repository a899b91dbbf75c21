#pragma once
// CUtilities: colours, the application's name and signature, and the sample
// buffers of the audio code (aligned buffers and planar buffer arrays, one
// float buffer per channel).

#include <cstddef>
#include <cstdint>

#include "MacTypes.h"
#include "RGBColor.h"

// The application's signature, the creator of its files.
constexpr OSType kAppSignature = TypeCode("QrM+");

class CUtilities {
public:
    static void SetRGBColor(RGBColor& outColor, std::uint16_t inRed, std::uint16_t inGreen, std::uint16_t inBlue);

    // "Velmora"; answers 0.
    static OSStatus GetApplicationName(StringPtr outName);

    // The running process's signature.
    static OSType GetProcessSignature();

    // A sample buffer aligned for vector loads (64 bytes); null when the
    // memory cannot be had. Freeing null does nothing.
    static void* AlignedMalloc(std::size_t inBytes);
    static void AlignedFree(void* inBlock);

    // One zero-filled buffer of inFrames floats per channel and the array that
    // holds them, into ioArray (which should be null: an array already there
    // is reported and replaced). 0 channels or frames: 'asrt'; a failed
    // allocation: 'nilP'; both in their short form, with ioArray left null.
    static OSStatus AllocateBufferArray(float**& ioArray, std::uint16_t inChannels, std::uint32_t inFrames);

    // Frees every buffer and the array; the pointer becomes null. A null
    // array does nothing.
    static void DisposeBufferArray(float**& ioArray, std::uint16_t inChannels);
};
