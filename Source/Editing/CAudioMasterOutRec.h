#pragma once
// CAudioMasterOutRec: records the master output. From Initialize on the audio
// driver holds it and hands it the master mix after every output cycle; it
// writes that mix while its transport records. Its recording rate and the
// rate of its new files follow the driver's output. Its own render call plays
// the finished recording back like a file player (never while stopped,
// recording or paused); at the end of the play range it stops where it is.

#include "CAudioRecorder.h"

class CAudioMasterOutRec : public CAudioRecorder {
public:
    CAudioMasterOutRec();
    ~CAudioMasterOutRec() override;

    OSStatus Initialize(std::uint32_t inSlots, std::uint32_t inBufferFrames, std::uint8_t inDisposeFirst) override;
    void Dispose() override;
    OSStatus DoSetOutputSampleRate(float inRate) override;
    OSStatus FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                              std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                              float inSampleRate) override;
};
