/*
 * Keeps a sliding window over planar input, with frame f of copy k stored at index f + k. mRead is
 * where the current window starts and mEnd is the last start whose window is filled, so stored
 * frames end at mEnd + mWindow. Move advances mRead and calls Fetch once it passes mEnd; Fetch
 * makes room, takes frames into copy 0, pads with zeros after the end of data and replicates the
 * new frames to the shifted copies. Initialize must succeed before windows are read.
 */
#include "CBlockCircularBuffer.h"

#include <algorithm>
#include <new>

#include "CAppError.h"
#include "CDSP.h"

namespace {

constexpr std::align_val_t kAlignment{32};

} // namespace

void CBlockCircularBuffer::AlignedFree::operator()(float* inPointer) const
{
    ::operator delete[](inPointer, kAlignment);
}

CBlockCircularBuffer::~CBlockCircularBuffer()
{
    CBlockCircularBuffer::Dispose();
}

OSStatus CBlockCircularBuffer::Initialize(std::uint16_t inChannels, std::uint32_t inWindowFrames,
                                          CSampleGiver* inSource, std::uint32_t inMinCapacity)
{
    Dispose();
    // The upper limit keeps twice the window plus the shift margin within 32 bits.
    if (inChannels == 0 || inWindowFrames == 0 || inWindowFrames > (UINT32_MAX - 8) / 2) {
        DoErrorDebug("CBlockCircularBuffer::Initialization FAILED!!", kStatusBadArgument);
        return kStatusBadArgument;
    }
    mChannels = inChannels;
    mWindow = inWindowFrames;
    // Twice the window leaves room for at least one window of new frames after Compact has put the
    // old one at the front.
    mCapacity = std::max({kMinCapacity, inMinCapacity, 2 * inWindowFrames});
    mSource = inSource;
    // The last copy is shifted by kCopies - 1 frames and needs that much extra space.
    const std::size_t frames = static_cast<std::size_t>(mCapacity) + kCopies - 1;
    try {
        mCopies.reserve(kCopies * inChannels);
        for (std::uint32_t i = 0; i < kCopies * inChannels; ++i) {
            auto* memory = static_cast<float*>(::operator new[](frames * sizeof(float), kAlignment, std::nothrow));
            if (memory == nullptr)
                throw std::bad_alloc();
            std::fill(memory, memory + frames, 0.0f);
            mCopies.emplace_back(memory);
        }
        mFetchPointers.assign(inChannels, nullptr);
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CBlockCircularBuffer::Initialization FAILED!!", kStatusMemFull);
        Dispose();
        return kStatusMemFull;
    }
    ClearHistory();
    return kStatusNoErr;
}

void CBlockCircularBuffer::Dispose()
{
    mCopies.clear();
    mFetchPointers.clear();
    mChannels = 0;
    mWindow = 0;
    mCapacity = 0;
}

void CBlockCircularBuffer::ClearHistory()
{
    mEndOfData = false;
    mZeroFrames = 0;
    mReceived = 0;
    mRead = 0;
    // With mEnd at 0 the first window is a full window of zeros, and new data are written right
    // behind it.
    mEnd = 0;
    for (auto& copy : mCopies)
        std::fill(copy.get(), copy.get() + mCapacity + kCopies - 1, 0.0f);
    UpdatePadding();
}

const float* CBlockCircularBuffer::GetBlock(std::uint16_t inChannel) const
{
    // With mRead = 13 the pad is 3, so the window is read from copy 3 at index 16, a multiple of
    // eight floats.
    return Copy(mPad, inChannel) + mRead + mPad;
}

OSStatus CBlockCircularBuffer::Move(std::uint32_t inFrames, std::uint32_t* outMoved, std::uint32_t inZeroLimit,
                                    float** inInput, std::uint32_t inInputFrames, std::uint32_t* ioInputPosition)
{
    if (mEndOfData && mZeroFrames >= inZeroLimit) {
        *outMoved = 0;
        return kStatusEndOfFile;
    }
    // mRead may now lie past mEnd; Fetch measures the shortfall from that.
    mRead += inFrames;
    if (mRead <= mEnd) {
        UpdatePadding();
        *outMoved = inFrames;
        return kStatusNoErr;
    }
    return Fetch(inFrames, outMoved, inInput, inInputFrames, ioInputPosition);
}

void CBlockCircularBuffer::Compact()
{
    for (std::uint32_t k = 0; k < kCopies; ++k)
        for (std::uint16_t c = 0; c < mChannels; ++c) {
            float* copy = Copy(k, c);
            // Moves the last filled window to the front of every copy, so that Replicate has only
            // new frames to handle. The destination lies before the source, which makes a forward
            // copy right even when they overlap.
            std::copy(copy + mEnd + k, copy + mEnd + k + mWindow, copy + k);
        }
    mRead -= mEnd;
    mEnd = 0;
}

void CBlockCircularBuffer::Replicate(std::uint32_t inFrom, std::uint32_t inCount)
{
    for (std::uint16_t c = 0; c < mChannels; ++c) {
        const float* source = Copy(0, c) + inFrom;
        for (std::uint32_t k = 1; k < kCopies; ++k)
            std::copy(source, source + inCount, Copy(k, c) + inFrom + k);
    }
}

OSStatus CBlockCircularBuffer::Fetch(std::uint32_t inFrames, std::uint32_t* outMoved, float** inInput,
                                     std::uint32_t inInputFrames, std::uint32_t* ioInputPosition)
{
    *outMoved = 0;
    if (mCopies.empty())
        return kStatusBuffersNotReady;
    if (mRead + mWindow > mCapacity)
        Compact();
    const std::uint32_t write = mEnd + mWindow;
    const std::uint32_t room = mCapacity - write;
    std::uint32_t received = 0;
    OSStatus status = kStatusNoErr;
    if (inInput == nullptr) {
        if (mSource == nullptr)
            return kStatusBadArgument;
        for (std::uint16_t c = 0; c < mChannels; ++c)
            mFetchPointers[c] = Copy(0, c);
        // The pointers are the starts of copy 0; the write position goes along as the last
        // argument.
        status = mSource->Give(mFetchPointers.data(), mChannels, room, &received, write);
        // Keeps mEnd within the capacity whatever count the source reports.
        received = std::min(received, room);
        // The end is remembered rather than answered, since zeros still have to push the last
        // frames through the window.
        if (status == kStatusEndOfFile) {
            mEndOfData = true;
            status = kStatusNoErr;
        }
    } else {
        const std::uint32_t position = ioInputPosition != nullptr ? *ioInputPosition : 0;
        received = std::min(room, inInputFrames > position ? inInputFrames - position : 0);
        for (std::uint16_t c = 0; c < mChannels; ++c)
            std::copy(inInput[c] + position, inInput[c] + position + received, Copy(0, c) + write);
        if (ioInputPosition != nullptr)
            *ioInputPosition = position + received;
    }
    mEnd += received;
    mReceived += received;
    std::uint32_t newFrames = received;
    *outMoved = inFrames;
    if (mEnd < mRead) {
        const std::uint32_t shortfall = mRead - mEnd;
        if (!mEndOfData) {
            // Without enough data the window stops at mEnd. From mRead 100 and mEnd 110, a move of
            // 20 that receives 4 frames stops at 114 and reports 14.
            mRead = mEnd;
            *outMoved = inFrames - std::min(shortfall, inFrames);
        } else {
            for (std::uint16_t c = 0; c < mChannels; ++c) {
                float* zeros = Copy(0, c) + mEnd + mWindow;
                std::fill(zeros, zeros + shortfall, 0.0f);
            }
            // Move compares this count with its limit before advancing, so the last move can go
            // beyond the limit.
            mZeroFrames += shortfall;
            newFrames += shortfall;
            mEnd = mRead;
        }
    }
    // Has to follow the zero fill, because newFrames covers the zeros as well.
    Replicate(write, newFrames);
    UpdatePadding();
    return status;
}
