#pragma once
// CAudioFileRAM: the audio file whose samples are held whole in memory, in
// the sample buffer of its physical file, loaded once from the original
// file with one synchronous read. It serves reading only: every writing and
// streaming operation answers 2394 (not supported) or 0. The factory makes
// it on request instead of a streaming audio file; a physical file that
// already holds its samples in memory is shared without reloading.
//
// Threads: ReadSync and ReadASync read the memory image directly, without
// looking at the lock counter or waiting, so they may run on the audio
// thread. Loading runs on the main thread before a player gets the file.

#include "AudioFileReadStatus.h"
#include "CAudioFile.h"

class CAudioFileRAM : public CAudioFile {
public:
    CAudioFileRAM() = default;
    ~CAudioFileRAM() override = default;

    OSStatus ResetSyncAudioBuffers(unsigned char inZeroFill) override;
    OSStatus ResetAudioBuffers(unsigned char inZeroFill) override;
    OSStatus PreLoadSync(unsigned long inFrame) override;
    OSStatus PreLoadASync(unsigned long inFrame, short inBufferID) override;
    // ReadSync with the same arguments.
    OSStatus ReadASync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                       unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                       short inDirection) override;
    // From the memory image. Forward reads stop at the end of the play range
    // (11245; 11246 when they start there); backward reads deliver only the
    // frames before the position. A mono file read into two outputs fills
    // both with the same samples.
    OSStatus ReadSync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                      unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                      short inDirection) override;
    OSStatus ReadEditSync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                          unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                          short inDirection) override;
    OSStatus GetSampleDataSync(char* outBytes, unsigned long inFrames, unsigned long* outDelivered,
                               unsigned long inPosition) override;
    OSStatus SaveASync(float** inBuffers, unsigned short inChannels, unsigned long inFrames, unsigned long* outTaken,
                       unsigned char inEdit, unsigned char inDither) override;
    OSStatus SaveSync(float** inBuffers, unsigned short inChannels, unsigned long inFrames, unsigned long* outTaken,
                      unsigned long inStart, unsigned char inEdit, unsigned char inDither) override;
    virtual OSStatus SaveSync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                              unsigned long* outTaken, unsigned long inStart);
    OSStatus EndSaveEditASync() override;
    OSStatus EndSaveOrigASync() override;

    // Reads the original file's samples into the physical file's sample
    // buffer: 11236 when they did not all fit, 11241 when the read failed or
    // came short, -10245 without a physical file or sample buffer.
    virtual OSStatus LoadAudioSamplesIntoBuffer();
};
