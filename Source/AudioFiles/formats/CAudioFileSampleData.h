#pragma once
// The sample codec of one open audio file: knows how its samples are stored
// (channels, bits per sample, integer or float, byte order) and converts
// between a block of the file's stored bytes and the program's planar float
// buffers, adding dither noise before it writes at a lower resolution.
//
// Every physical file owns exactly one, chosen by its format type ('AIFF',
// 'WAVE', 'Sd2f' or raw), re-initialises it whenever the file's parameters
// are set and forwards its GetData and PutData here. The codec owns one
// dither generator per channel, each with its own random state, so writing
// takes no lock. Not thread-safe: one thread converts through a codec at a
// time, and Initialize never runs while another thread converts.

#include <cstdint>
#include <memory>
#include <vector>

#include "MacTypes.h"

class CAudioFilePrms;
class CDither;

class CAudioFileSampleData {
public:
    CAudioFileSampleData();
    virtual ~CAudioFileSampleData();

    CAudioFileSampleData(const CAudioFileSampleData&) = delete;
    CAudioFileSampleData& operator=(const CAudioFileSampleData&) = delete;

    // Takes channels, byte order, bits per sample and the float flag from the
    // parameters and makes one dither generator per channel. 'nilP' (as a
    // 16-bit status) without parameters or memory; a generator's own failure
    // code otherwise.
    virtual OSErr Initialize(const CAudioFilePrms* inPrms);

    // Reads up to inFrames frames of inChannels channels from inBytes +
    // inByteOffset (inLength bytes in all) into outBuffers[c] + inDestOffset,
    // replacing or adding (inAdd). One channel of a two-channel file is its
    // left channel. *outFramesRead says how many frames arrived.
    virtual void GetData(float** outBuffers, unsigned long inChannels, unsigned long inFrames,
                         unsigned long inDestOffset, const char* inBytes, unsigned long inLength,
                         unsigned long inByteOffset, unsigned long* outFramesRead, unsigned char inAdd);
    // Writes inFrames frames from ioBuffers[c] + inSrcOffset into outBytes +
    // inByteOffset. With inDither set, dither noise is first added to the
    // caller's buffers in place (files of 24 bits or more are spared while
    // GetDitherDoNotApplyOn24BitFiles is on).
    virtual void PutData(float** ioBuffers, unsigned long inChannels, unsigned long inFrames,
                         unsigned long inSrcOffset, char* outBytes, unsigned long inByteOffset,
                         unsigned char inDither);
    // Reads one channel (1 is the right channel of a two-channel file,
    // anything else the left) into one buffer, striding over the others.
    virtual void GetData(float* outBuffer, unsigned long inFrames, const char* inBytes, unsigned long inLength,
                         unsigned long* outFramesRead, unsigned long inByteOffset, short inChannel,
                         unsigned char inAdd);

    virtual std::uint16_t GetNumOfBytesPerSample();
    virtual std::uint8_t Are32BitsFloats();
    virtual std::int16_t GetByteOrder();

    // Stores bits per sample and the float flag and derives the sample
    // format code (8 -> 1, 16 -> 2, 24 -> 3, 32 -> 4 or 5 for floats, any
    // other width 0, which converts nothing). Always 0.
    OSErr SetBitPerSample(std::uint16_t inBits, std::uint8_t inFloats);

    std::uint16_t GetNumOfChannels() const { return mChannels; }
    long GetSampleFormat() const { return mSampleFormat; }
    // The endian code of the conversion routines for this file's byte order.
    long GetEndianCode() const;

    // The program-wide setting that spares files of 24 bits or more from
    // dither (on at start). The audio file's accessors of the same name
    // forward here.
    static bool GetDitherDoNotApplyOn24BitFiles();
    static void SetDitherDoNotApplyOn24BitFiles(bool inSpare);

protected:
    explicit CAudioFileSampleData(std::int16_t inByteOrder);

private:
    unsigned long GetBytesPerFrame() const;
    bool ShouldDither() const;

    std::uint16_t mChannels = 0;
    std::int16_t mByteOrder = 1;
    std::vector<std::unique_ptr<CDither>> mDithers;
    std::uint16_t mBitsPerSample = 0;
    std::uint8_t mFloats = 0;
    long mSampleFormat = 0;
};
