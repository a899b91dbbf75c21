#pragma once
// Mpg123Decoder: the sound of an MPEG audio file (MP3), decoded by libmpg123,
// which is loaded the first time a decoder opens a file rather than with the
// program. The library says nothing on the standard error: what goes wrong
// is answered to the caller. A damaged frame costs only its own sound: the
// decoder finds the next good frame, and a false frame that it takes on the
// way (one of another rate or channel count than the sound's) is passed over.
// The frame count is taken from the frames themselves, not from the count an
// encoder's Xing or Info header claims. Used by the import of MP3 files.

#include <cstddef>
#include <cstdint>

struct mpg123_handle_struct;

class Mpg123Decoder {
public:
    Mpg123Decoder() = default;
    ~Mpg123Decoder();
    Mpg123Decoder(const Mpg123Decoder&) = delete;
    Mpg123Decoder& operator=(const Mpg123Decoder&) = delete;

    // Loads the library when it is not yet: whether it is there with every
    // function the decoder calls.
    static bool IsAvailable();

    // Opens the stream read from inDescriptor (which stays the caller's and
    // must stay open while the decoder reads it), from its start: true when
    // a frame was found, whose rate and channels are the sound's. Once only.
    bool Open(int inDescriptor);

    int GetChannels() const { return mChannels; }
    long GetRate() const { return mRate; }
    // The frames of sound the stream holds, counted from its frames when it
    // was opened; 0 when unknown.
    std::int64_t GetFrames() const { return mFrames; }

    // Back to the first frame of sound: whether it could.
    bool Rewind();
    // Reads up to inFrames interleaved frames (full scale +-1.0): the frames
    // read, 0 at the end, or -1 for a failure of the library or the file.
    std::int64_t ReadFrames(float* outInterleaved, std::int64_t inFrames);

private:
    // Reads into outBytes as the library decodes: the library's answer.
    int Decode(void* outBytes, std::size_t inSize, std::size_t& outDone);

    mpg123_handle_struct* mHandle = nullptr;
    long mRate = 0;
    int mChannels = 0;
    std::int64_t mFrames = 0;
    // Whether what the library decodes now has the sound's rate and channels.
    bool mInSoundFormat = true;
};
