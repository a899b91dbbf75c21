#pragma once
// The format and musical parameters of an audio file: channels, frames, sample
// offset, bit depth, rate, tuning, tempo, file type, byte order, the float flag,
// the sustain loop and the MIDI mapping. Filled by the format headers, kept by
// the physical file, copied in and out by audio files, players, the editor,
// recorders, processing and sampler transfers. Its 53-byte stream layout does
// not hold the tempo.

#include <cstdint>

#include "CAudioLoop.h"
#include "CAudioMidiPrms.h"
#include "CReferenceable.h"
#include "CStreamUser.h"

class CXStream;

// Byte orders of the samples.
constexpr std::int32_t kByteOrderBigEndian = 1;
constexpr std::int32_t kByteOrderLittleEndian = 2;

class CAudioFilePrms : public CStreamUser, public CReferenceable {
public:
    static constexpr std::uint32_t kStoredSize = 53;
    static constexpr std::uint32_t kUnknownFileType = 0x2A2A2A2Au; // '****'

    CAudioFilePrms() = default;
    // Copies every field, the tempo included; the copy has one reference.
    CAudioFilePrms(const CAudioFilePrms& inOther);
    // Copies every field except the tempo, which keeps this record's value.
    CAudioFilePrms& operator=(const CAudioFilePrms& inOther);
    ~CAudioFilePrms() override = default;

    std::uint16_t GetNumOfChannels() const { return mChannels; }
    void SetNumOfChannels(std::uint16_t inChannels) { mChannels = inChannels; }
    std::uint32_t GetNumOfFrames() const { return mFrames; }
    void SetNumOfFrames(std::uint32_t inFrames) { mFrames = inFrames; }
    std::uint32_t GetSampleOffset() const { return mSampleOffset; }
    void SetSampleOffset(std::uint32_t inOffset) { mSampleOffset = inOffset; }
    std::uint16_t GetBitPerSample() const { return mBitsPerSample; }
    void SetBitPerSample(std::uint16_t inBits) { mBitsPerSample = inBits; }
    float GetSamplingFreq() const { return mSamplingFreq; }
    void SetSamplingFreq(float inRate) { mSamplingFreq = inRate; }
    float GetFineTune() const { return mFineTune; }
    float GetBPM() const { return mTempo; }
    void SetBPM(float inTempo) { mTempo = inTempo; }
    std::uint32_t GetAudioFileType() const { return mFileType; }
    void SetFileType(std::uint32_t inType) { mFileType = inType; }
    std::int32_t GetByteOrder() const { return mByteOrder; }
    void SetByteOrder(std::int32_t inOrder) { mByteOrder = inOrder; }
    std::uint8_t GetAre32BitsFloats() const { return mFloats; }
    void Set32BitsAreFloats(std::uint8_t inFloats) { mFloats = inFloats; }

    void SetAudioLoop(const CAudioLoop* inLoop);
    void GetAudioLoop(CAudioLoop* outLoop) const;
    void SetAudioMidiPrms(const CAudioMidiPrms* inMidi);
    void GetAudioMidiPrms(CAudioMidiPrms* outMidi) const;
    void SetLoopType(std::uint16_t inType) { mLoop.SetLoopType(static_cast<std::int16_t>(inType)); }
    std::uint16_t GetLoopType() const { return static_cast<std::uint16_t>(mLoop.GetLoopType()); }
    void SetLoopStart(std::uint32_t inStart) { mLoop.SetLoopStart(inStart); }
    std::uint32_t GetLoopStart() const { return mLoop.GetLoopStart(); }
    void SetLoopEnd(std::uint32_t inEnd) { mLoop.SetLoopEnd(inEnd); }
    std::uint32_t GetLoopEnd() const { return mLoop.GetLoopEnd(); }

    // Frames become samples divided by channels; nothing without channels.
    void SetNumOfSamples(std::uint32_t inSamples);
    // Channels times frames, in 64 bits (a 32-bit product could wrap).
    std::uint64_t GetNumOfSamples() const { return static_cast<std::uint64_t>(mChannels) * mFrames; }
    std::uint16_t GetNumOfBytesPerSample() const;

    // 2397 without a stream.
    OSStatus ReadFromStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;
    OSStatus WriteToStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;

private:
    std::uint16_t mChannels = 2;
    std::uint32_t mFrames = 0;
    std::uint32_t mSampleOffset = 0;
    std::uint16_t mBitsPerSample = 16;
    float mSamplingFreq = 44100.0f;
    float mSecondFloat = 1.0f; // kept, copied and stored; nothing else reads it
    float mFineTune = 1.0f;
    float mTempo = 120.0f;
    CAudioLoop mLoop;
    CAudioMidiPrms mMidi;
    std::uint32_t mFileType = kUnknownFileType;
    std::int32_t mByteOrder = kByteOrderBigEndian;
    std::uint8_t mFloats = 0;
};
