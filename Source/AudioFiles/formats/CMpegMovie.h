#pragma once
// CMpegMovie: the sound of an MP3 file as a movie for the import
// (CQTUtilities::OpenMovie), decoded by the platform's MPEG audio decoder.

#include <memory>

#include "CQTUtilities.h"
#include "Mpg123Decoder.h"

class CMpegMovie : public CQTMovie {
public:
    // The movie of the stream read from inDescriptor, which it takes and
    // closes; null when no MPEG audio frame is found in it (the descriptor is
    // closed then too).
    static std::unique_ptr<CMpegMovie> Open(int inDescriptor);
    // Whether the file read from inDescriptor holds MPEG audio: after an
    // ID3v2 tag, if there is one, a frame header, and another of the same
    // stream right after the frame (unless the file ends there).
    static bool IsMpegAudio(int inDescriptor);
    ~CMpegMovie() override;
    CMpegMovie(const CMpegMovie&) = delete;
    CMpegMovie& operator=(const CMpegMovie&) = delete;

    std::uint32_t GetNumOfChannels() const override;
    double GetSampleRate() const override;
    std::int64_t GetNumOfFrames() const override;
    OSStatus Rewind() override;
    std::int64_t ReadFrames(float* outInterleaved, std::int64_t inFrames) override;

private:
    explicit CMpegMovie(int inDescriptor);

    int mDescriptor;
    std::unique_ptr<Mpg123Decoder> mDecoder;
};
