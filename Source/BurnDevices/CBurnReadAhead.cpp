/*
 * Hands out one span of the image in order, copying from a buffer that Refill loads whenever Read
 * has used it up. mDelivered, the span position of the next byte out, links the two: Refill starts
 * loading there, and Read ends once it reaches mSize. A failure is final, since mFailed makes each
 * later Read answer -1.
 */
#include "CBurnReadAhead.h"

#include <algorithm>
#include <cstring>

CBurnReadAhead::CBurnReadAhead(std::shared_ptr<CDBurnImageSource> inImage, std::uint64_t inOffset,
                               std::uint64_t inSize)
    : mImage(std::move(inImage)), mOffset(inOffset), mSize(inSize)
{
}

bool CBurnReadAhead::Refill()
{
    if (mPiece == nullptr)
        mPiece = std::make_unique<std::uint8_t[]>(kPieceBytes);
    mPieceStart = mDelivered;
    mPieceBytes = 0;
    // The last piece may be short: a span of 100 sectors is loaded as 64, then 36.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, mSize - mDelivered));
    while (mPieceBytes < count) {
        const std::int64_t got =
            mImage->ReadAt(mOffset + mPieceStart + mPieceBytes, mPiece.get() + mPieceBytes, count - mPieceBytes);
        if (got <= 0)
            return false;
        mPieceBytes += static_cast<std::size_t>(got);
    }
    return true;
}

int CBurnReadAhead::Read(std::uint8_t* outBytes, int inSize)
{
    if (inSize < 0 || outBytes == nullptr || mFailed || mCancelled.load()) {
        mFailed = true;
        mPiece.reset();
        return -1;
    }
    if (mDelivered >= mSize)
        return 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(inSize), mSize - mDelivered));
    std::size_t copied = 0;
    while (copied < wanted) {
        // True for a new reader as well, whose empty piece ends at 0, so the first Read allocates
        // and fills the buffer.
        if (mDelivered >= mPieceStart + mPieceBytes && !Refill()) {
            // The image ended inside the span or failed: the track fails.
            mFailed = true;
            mPiece.reset();
            return -1;
        }
        const auto at = static_cast<std::size_t>(mDelivered - mPieceStart);
        const std::size_t count = std::min(wanted - copied, mPieceBytes - at);
        std::memcpy(outBytes + copied, mPiece.get() + at, count);
        copied += count;
        mDelivered += count;
    }
    // The last bytes out: the buffer goes now, not with the disc.
    if (mDelivered >= mSize)
        mPiece.reset();
    return static_cast<int>(wanted);
}
