#pragma once
// Mpg123Decoder: the sound of an MPEG audio file (MP3), decoded by libmpg123,
// which is loaded the first time a decoder opens a file rather than with the
// program. The library says nothing on the standard error: what goes wrong
// is answered to the caller. The sound has the rate and channels of the
// first frame; a stream that goes on in another rate or channel count (two
// files joined end to end) is converted to them by the library. A damaged
// frame costs only its own sound: the decoder finds the next good frame, and
// a false frame that it takes on the way (a few frames of another rate or
// channel count, then the sound's own again or the end) is passed over. The frame count
// is taken from the frames themselves, not from the count an encoder's Xing
// or Info header claims. Used by the import of MP3 files.

#include <cstddef>
#include <cstdint>
#include <vector>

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
    // was opened (as many as ReadFrames delivers); 0 when unknown.
    std::int64_t GetFrames() const { return mFrames; }

    // Back to the first frame of sound: whether it could.
    bool Rewind();
    // Reads up to inFrames interleaved frames (full scale +-1.0): the frames
    // read, 0 at the end, or -1 for a failure of the library or the file.
    std::int64_t ReadFrames(float* outInterleaved, std::int64_t inFrames);

private:
    // The rate and channel count an MPEG frame was coded in.
    struct CodedFormat {
        long rate = 0;
        int channels = 0;
        bool operator==(const CodedFormat&) const = default;
    };

    // Opens the stream without counting its frames.
    bool OpenStream(int inDescriptor);
    // The frames of sound of the stream read from inDescriptor, or 0.
    static std::int64_t CountFrames(int inDescriptor);
    // Decodes the next MPEG frame into the sound that is ready or the run
    // held back: the library's answer, and whether the frame held sound.
    int DecodeFrame(bool& outDecoded);
    // Takes a decoded frame of inFormat: in the sound when it goes on in the
    // format it had, held back while it changes format.
    void TakeFrame(const float* inSamples, std::size_t inCount, const CodedFormat& inFormat);
    void Restart();

    mpg123_handle_struct* mHandle = nullptr;
    int mDescriptor = -1;
    long mRate = 0;
    int mChannels = 0;
    std::int64_t mFrames = 0;
    // The coded format of the stream now, the frames of another one held back
    // until they last (or are dropped as a false frame in a damaged stretch),
    // and the decoded sound not handed out yet from mReadyAt on.
    CodedFormat mCurrent;
    CodedFormat mHeldFormat;
    int mHeldFrames = 0;
    std::vector<float> mHeld;
    std::vector<float> mReady;
    std::size_t mReadyAt = 0;
};
