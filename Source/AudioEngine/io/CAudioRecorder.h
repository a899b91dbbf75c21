#pragma once
// CAudioRecorder: the base of the recorders (the master-output recorder and
// the input recorders). This is the part of it that the audio driver uses:
// the driver keeps one counted reference on the master-output recorder and,
// on every output cycle, hands it the device's output buffers through
// FillAudioBuffToWrite while the recorder is switched on. The recorders of
// the editing model build on it (writing to files, transport, the driver's
// broadcasts 2804 to 2816); a test uses it as the master-output tap.
//
// FillAudioBuffToWrite runs on the audio I/O thread: it must not allocate,
// lock, throw or do I/O.

#include <cstdint>

#include "CAudioGenerator.h"
#include "CReferenceable.h"

class CAudioRecorder : public CAudioGenerator, public CReferenceable {
public:
    CAudioRecorder() = default;
    ~CAudioRecorder() override = default;

    // Takes one block of output; *outWritten (when given) receives the frames
    // taken. The base takes nothing and answers 0.
    virtual OSStatus FillAudioBuffToWrite(float* const* inBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                          std::uint32_t* outWritten, float inSampleRate);
};
