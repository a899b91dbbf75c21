#pragma once
// CBurnReadAhead: one track's span of the CD image, handed to the burner in
// whatever sizes it asks (libburn takes a sector a call) out of a buffer that
// is refilled from the image a large piece at a time: one read of the image
// serves a hundred calls, and a call costs a copy out of a cache-warm buffer.
// The buffer exists only from the first read until the span is delivered,
// fails or is cancelled, so a disc of many tracks holds one at a time.

#include <atomic>
#include <cstdint>
#include <memory>

#include "CDBurnerDevice.h"

class CBurnReadAhead {
public:
    // Whole sectors, small enough to stay in the reading core's cache.
    static constexpr std::size_t kPieceBytes = std::size_t{CDBurnerDevice::kSectorBytes} * 64;

    CBurnReadAhead(std::shared_ptr<CDBurnImageSource> inImage, std::uint64_t inOffset, std::uint64_t inSize);
    CBurnReadAhead(const CBurnReadAhead&) = delete;
    CBurnReadAhead& operator=(const CBurnReadAhead&) = delete;
    ~CBurnReadAhead() = default;

    std::uint64_t GetSize() const { return mSize; }
    // The next min(inSize, what is left) bytes of the span into outBytes: the
    // count, 0 once the span is delivered, -1 when the image ends early or
    // fails (never a short track) or after Cancel. One reader at a time.
    int Read(std::uint8_t* outBytes, int inSize);
    // Any thread: the reads from now on fail.
    void Cancel() { mCancelled.store(true); }

private:
    bool Refill();

    const std::shared_ptr<CDBurnImageSource> mImage;
    const std::uint64_t mOffset;
    const std::uint64_t mSize;
    std::unique_ptr<std::uint8_t[]> mPiece;
    std::uint64_t mPieceStart = 0; // span position of the buffer's first byte
    std::size_t mPieceBytes = 0;   // bytes of the buffer that hold the span
    std::uint64_t mDelivered = 0;
    bool mFailed = false;
    std::atomic<bool> mCancelled{false};
};
