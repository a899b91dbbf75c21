#pragma once
// SndfileLibrary: libsndfile, which reads and writes the formats the program
// imports and exports (MP3, FLAC, Ogg Vorbis, Opus). With its codecs it is
// eight shared libraries, so it is loaded the first time one of these calls
// runs rather than with the program. Each call answers as the library's
// function of the same name; when the library cannot be loaded, every open
// fails, no format is listed and every other call answers a failure.

#include <sndfile.h>

class SndfileLibrary {
public:
    static SNDFILE* Open(const char* inPath, int inMode, SF_INFO* ioInfo);
    static SNDFILE* OpenDescriptor(int inDescriptor, int inMode, SF_INFO* ioInfo, int inCloseDescriptor);
    static int Close(SNDFILE* inFile);
    static int Command(SNDFILE* inFile, int inCommand, void* ioData, int inSize);
    static int Error(SNDFILE* inFile);
    static int FormatCheck(const SF_INFO* inInfo);
    static sf_count_t Seek(SNDFILE* inFile, sf_count_t inFrames, int inWhence);
    static sf_count_t ReadFrames(SNDFILE* inFile, float* outFrames, sf_count_t inFrameCount);
    static sf_count_t WriteFrames(SNDFILE* inFile, const float* inFrames, sf_count_t inFrameCount);

    // Loads the library when it is not yet: whether it is there with every
    // function the program calls.
    static bool IsAvailable();
};
