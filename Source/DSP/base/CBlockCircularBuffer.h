#pragma once
// The input history of the sample-rate converter. It keeps eight copies of
// every channel, copy k shifted k frames later, so that a filter window
// starting at any frame can be read from 32-byte aligned memory (no
// eight-lane load of the dot products splits a cache line). Data come
// from the caller's input (push) or from a CSampleGiver (pull).

#include <cstdint>
#include <memory>
#include <vector>

#include "CSampleGiver.h"

class CBlockCircularBuffer {
public:
    static constexpr std::uint32_t kCopies = 8;
    static constexpr std::uint32_t kMinCapacity = 1024;

    CBlockCircularBuffer() = default;
    virtual ~CBlockCircularBuffer();
    CBlockCircularBuffer(const CBlockCircularBuffer&) = delete;
    CBlockCircularBuffer& operator=(const CBlockCircularBuffer&) = delete;

    // The buffer holds at least inMinCapacity frames (window included).
    virtual OSStatus Initialize(std::uint16_t inChannels, std::uint32_t inWindowFrames, CSampleGiver* inSource,
                                std::uint32_t inMinCapacity = kMinCapacity);
    // Advances the window by inFrames; after the end of data, zeros are
    // appended until inZeroLimit of them were used, then -39.
    virtual OSStatus Move(std::uint32_t inFrames, std::uint32_t* outMoved, std::uint32_t inZeroLimit,
                          float** inInput, std::uint32_t inInputFrames, std::uint32_t* ioInputPosition);
    // Takes new frames into the buffer (compacting it first when needed).
    virtual OSStatus Fetch(std::uint32_t inFrames, std::uint32_t* outMoved, float** inInput,
                           std::uint32_t inInputFrames, std::uint32_t* ioInputPosition);
    virtual void SetEOF() { mEndOfData = true; }
    // The aligned start of the current window of one channel.
    virtual const float* GetBlock(std::uint16_t inChannel) const;
    virtual std::int64_t GetDataLength() const { return static_cast<std::int64_t>(mEnd) - mRead; }
    virtual void ClearHistory();
    virtual void Dispose();
    virtual void UpdatePadding() { mPad = (kCopies - (mRead % kCopies)) % kCopies; }

    // Move's quick case, without a call: advances the window by inFrames
    // when they are all in the buffer and the data have not ended; false
    // leaves everything as it was.
    bool TryAdvance(std::uint32_t inFrames)
    {
        if (mEndOfData || inFrames > mEnd - mRead)
            return false;
        mRead += inFrames;
        mPad = (kCopies - (mRead % kCopies)) % kCopies;
        return true;
    }
    // GetBlock without a call.
    const float* Window(std::uint16_t inChannel) const { return Copy(mPad, inChannel) + mRead + mPad; }
    // The start of the window inOffset frames after the current one (inOffset
    // at most GetAvailable()) in the unshifted copy, not aligned: a run of
    // windows read from one copy stays in the first-level cache, which pays
    // more than aligned loads spread over all the copies.
    const float* WindowAt(std::uint16_t inChannel, std::uint32_t inOffset) const
    {
        return Copy(0, inChannel) + mRead + inOffset;
    }
    // How far the window can move before the end of the frames at hand.
    std::uint32_t GetAvailable() const { return mEndOfData ? 0 : mEnd - mRead; }

    std::uint32_t GetCapacity() const { return mCapacity; }
    bool IsEndOfData() const { return mEndOfData; }
    // Frames of real data taken in since the history was cleared (zeros not counted).
    std::uint64_t GetFramesReceived() const { return mReceived; }

private:
    struct AlignedFree {
        void operator()(float* inPointer) const;
    };
    using AlignedBuffer = std::unique_ptr<float[], AlignedFree>;

    float* Copy(std::uint32_t inCopy, std::uint16_t inChannel) const
    {
        return mCopies[inCopy * mChannels + inChannel].get();
    }
    void Compact();
    void Replicate(std::uint32_t inFrom, std::uint32_t inCount);

    std::uint16_t mChannels = 0;
    std::uint32_t mWindow = 0;       // P
    std::uint32_t mCapacity = 0;     // C
    CSampleGiver* mSource = nullptr; // not owned
    std::vector<AlignedBuffer> mCopies;
    std::vector<float*> mFetchPointers;
    bool mEndOfData = false;
    std::uint32_t mZeroFrames = 0;
    std::uint64_t mReceived = 0;
    std::uint32_t mRead = 0;         // R
    std::uint32_t mEnd = 0;          // E
    std::uint32_t mPad = 0;
};
