#pragma once
// COverviewBuffer: a waveform overview held in memory. For each channel c two
// arrays of signed 16-bit values on the scale of a 16-bit sample: array 2c
// holds the maxima and array 2c + 1 the minima, one value per point, each
// point standing for a number of frames (frames per pixel when drawn), from a
// first frame on. The overview cache of an audio file and the waveform views
// fill and read it; float samples in -1..1 convert with the factor 32767.
//
// Used by one thread at a time; the inherited lock count marks a buffer that
// its user is changing.

#include <cstdint>

#include "CLockable.h"
#include "MacTypes.h"

// A transfer reaches beyond the end of the arrays.
constexpr OSStatus kStatusOverviewOutOfRange = -10244;

class COverviewBuffer : public CLockable {
public:
    static constexpr float kSampleScale = 32767.0f;

    COverviewBuffer() = default;
    COverviewBuffer(const COverviewBuffer&) = delete;
    COverviewBuffer& operator=(const COverviewBuffer&) = delete;
    ~COverviewBuffer() override;

    // Two arrays of inLength zeros per channel. 0 channels or length keep
    // nothing and answer 0; -108 (nothing kept) when the memory cannot be had.
    virtual OSStatus Initialize(std::uint32_t inChannels, std::uint32_t inLength, std::uint32_t inFrom,
                                std::int32_t inFramesPerPixel);
    // Keeps the first min(old, new) values of every array and zeroes the rest.
    // No arrays or a length of 0: nothing changes. -108 empties the buffer.
    virtual OSStatus ResizeBuffer(std::uint32_t inNewLength);

    virtual void SetFrom(std::uint32_t inFrom) { mFrom = inFrom; }
    virtual std::uint32_t GetFrom() const { return mFrom; }
    virtual void SetFramesPerPixel(std::int32_t inFramesPerPixel) { mFramesPerPixel = inFramesPerPixel; }
    virtual std::int32_t GetFramesPerPixel() const { return mFramesPerPixel; }
    // The 2 × channels arrays (null when empty); the buffer keeps them.
    virtual std::int16_t** GetBufferArray() const { return mBufferArray; }
    virtual std::uint32_t GetNumOfChannels() const { return mNumOfArrays / 2; }
    virtual std::uint32_t GetBufferLength() const { return mBufferLength; }

    // One source or destination array per buffer array, in the same order,
    // inCount values from value inAt on. kStatusMissingObject without arrays
    // or without source; kStatusOverviewOutOfRange (nothing copied) when
    // inAt + inCount passes the buffer length. Floats are stored × 32767,
    // truncated toward zero and held to the 16-bit range (NaN gives 0), and
    // read back / 32767.
    virtual OSStatus FillBuffers(float* const* inSource, std::uint32_t inCount, std::uint32_t inAt);
    virtual OSStatus ReadBuffers(float* const* outDest, std::uint32_t inCount, std::uint32_t inAt) const;
    virtual OSStatus FillBuffers(std::int16_t* const* inSource, std::uint32_t inCount, std::uint32_t inAt);
    virtual OSStatus ReadBuffers(std::int16_t* const* outDest, std::uint32_t inCount, std::uint32_t inAt) const;

    // Frees every array and sets channels, length, from and frames per pixel to 0.
    virtual void DisposeBufferArray();

private:
    template <typename T>
    OSStatus CheckTransfer(T* const* inArrays, std::uint32_t inCount, std::uint32_t inAt) const;

    std::int16_t** mBufferArray = nullptr;
    std::uint32_t mNumOfArrays = 0;
    std::uint32_t mBufferLength = 0;
    std::uint32_t mFrom = 0;
    std::int32_t mFramesPerPixel = 0;
};
