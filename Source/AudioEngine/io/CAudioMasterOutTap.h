#pragma once
// CAudioMasterOutTap: what the audio driver asks of the object it hands the
// master output to. The driver holds one reference on it (RetainTap and
// ReleaseTap name the driver as holder) and, on every output cycle while the
// tap is switched on, hands it the device's output buffers through
// FillAudioBuffToWrite. The recorders of the editing model implement it; the
// engine's own CAudioGeneratorTap is the least generator that does.
//
// FillAudioBuffToWrite runs on the audio I/O thread: it must not allocate,
// lock, throw or do I/O.

#include <cstdint>

#include "MacTypes.h"

class CAudioMasterOutTap {
public:
    virtual ~CAudioMasterOutTap() = default;

    // Takes one block of output; *outWritten (when given) receives the frames
    // taken.
    virtual OSStatus FillAudioBuffToWrite(float* const* inBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                          std::uint32_t* outWritten, float inSampleRate) = 0;
    // Whether the driver feeds the tap in this cycle.
    virtual bool IsMasterOutTapOn() const = 0;
    virtual void RetainTap(void* inHolder) = 0;
    // The release of the last holder may delete the tap.
    virtual void ReleaseTap(void* inHolder) = 0;
};
