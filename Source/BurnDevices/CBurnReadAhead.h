#pragma once
// CBurnReadAhead: one track's span of the CD image, read ahead on a thread of
// its own into a ring and handed to the burner in whatever sizes it asks.
// The reader and the filler wake each other through condition variables (no
// polling), so a reader that takes one sector a call drains the span about as
// fast as the image can be read. The thread and the ring exist only from the
// first read until the span is delivered, failed, cancelled or freed, so a
// disc of many tracks holds one ring at a time while it is written.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "CDBurnerDevice.h"

class CBurnReadAhead {
public:
    // The filler reads the image a piece at a time; the ring holds 16 pieces
    // (4.8 MB), whole sectors both.
    static constexpr std::size_t kPieceBytes = std::size_t{CDBurnerDevice::kSectorBytes} * 128;
    static constexpr std::size_t kRingBytes = kPieceBytes * 16;

    CBurnReadAhead(std::shared_ptr<CDBurnImageSource> inImage, std::uint64_t inOffset, std::uint64_t inSize);
    CBurnReadAhead(const CBurnReadAhead&) = delete;
    CBurnReadAhead& operator=(const CBurnReadAhead&) = delete;
    ~CBurnReadAhead();

    std::uint64_t GetSize() const { return mSize; }
    // The next min(inSize, what is left) bytes of the span into outBytes: the
    // count, 0 once the span is delivered, -1 when the image ends early or
    // fails (never a short track) or after Cancel. One reader thread at a time.
    int Read(std::uint8_t* outBytes, int inSize);
    // Any thread: reads from now on fail and the filler stops.
    void Cancel();

private:
    void Fill();
    void Stop();

    const std::shared_ptr<CDBurnImageSource> mImage;
    const std::uint64_t mOffset;
    const std::uint64_t mSize;
    std::unique_ptr<std::uint8_t[]> mRing;
    std::thread mFiller;
    std::uint64_t mDelivered = 0; // written by the reader only, under the lock
    bool mStarted = false;        // the reader's own

    std::mutex mMutex;
    std::condition_variable mFilled;
    std::condition_variable mDrained;
    std::uint64_t mWritten = 0; // bytes of the span in the ring so far
    bool mFailed = false;
    bool mCancelled = false;
    bool mStopping = false;
    bool mReaderWaits = false;
    bool mFillerWaits = false;
};
