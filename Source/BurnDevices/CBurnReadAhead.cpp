#include "CBurnReadAhead.h"

#include <algorithm>
#include <cstring>

CBurnReadAhead::CBurnReadAhead(std::shared_ptr<CDBurnImageSource> inImage, std::uint64_t inOffset,
                               std::uint64_t inSize)
    : mImage(std::move(inImage)), mOffset(inOffset), mSize(inSize)
{
}

CBurnReadAhead::~CBurnReadAhead()
{
    Stop();
}

void CBurnReadAhead::Cancel()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCancelled = true;
    mFilled.notify_all();
    mDrained.notify_all();
}

void CBurnReadAhead::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
        mDrained.notify_all();
    }
    if (mFiller.joinable())
        mFiller.join();
    mRing.reset();
}

void CBurnReadAhead::Fill()
{
    for (;;) {
        std::uint64_t at = 0;
        std::size_t count = 0;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            while (!mCancelled && !mStopping && mWritten < mSize && mWritten - mDelivered + kPieceBytes > kRingBytes) {
                mFillerWaits = true;
                mDrained.wait(lock);
                mFillerWaits = false;
            }
            if (mCancelled || mStopping || mWritten >= mSize)
                return;
            at = mWritten;
            count = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, mSize - mWritten));
        }
        // Pieces start at multiples of kPieceBytes, so one never wraps; the
        // reader keeps out of the part not yet published.
        std::uint8_t* to = mRing.get() + at % kRingBytes;
        std::size_t done = 0;
        while (done < count) {
            const std::int64_t got = mImage->ReadAt(mOffset + at + done, to + done, count - done);
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        std::lock_guard<std::mutex> lock(mMutex);
        if (done < count)
            mFailed = true;
        else
            mWritten += count;
        if (mReaderWaits)
            mFilled.notify_one();
        if (mFailed)
            return;
    }
}

int CBurnReadAhead::Read(std::uint8_t* outBytes, int inSize)
{
    if (inSize < 0 || outBytes == nullptr)
        return -1;
    if (mDelivered >= mSize) {
        Stop();
        return 0;
    }
    if (!mStarted) {
        mStarted = true;
        std::lock_guard<std::mutex> lock(mMutex);
        if (mCancelled)
            return -1;
        mRing = std::make_unique<std::uint8_t[]>(kRingBytes);
        mFiller = std::thread(&CBurnReadAhead::Fill, this);
    }
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(inSize), mSize - mDelivered));
    // A read larger than the ring takes what the filler has, as it comes.
    std::size_t copied = 0;
    while (copied < wanted) {
        std::size_t count = 0;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            while (!mCancelled && !mFailed && !mStopping && mWritten - mDelivered < wanted - copied &&
                   mWritten - mDelivered + kPieceBytes <= kRingBytes) {
                mReaderWaits = true;
                mFilled.wait(lock);
                mReaderWaits = false;
            }
            if (!mCancelled && !mStopping)
                count = static_cast<std::size_t>(std::min<std::uint64_t>(mWritten - mDelivered, wanted - copied));
        }
        if (count == 0) {
            Stop();
            return -1;
        }
        const std::size_t from = static_cast<std::size_t>(mDelivered % kRingBytes);
        const std::size_t first = std::min(count, kRingBytes - from);
        std::memcpy(outBytes + copied, mRing.get() + from, first);
        std::memcpy(outBytes + copied + first, mRing.get(), count - first);
        copied += count;
        std::lock_guard<std::mutex> lock(mMutex);
        mDelivered += count;
        if (mFillerWaits && mWritten - mDelivered + kPieceBytes <= kRingBytes)
            mDrained.notify_one();
    }
    // The last bytes out: the ring and the thread go now, not with the disc.
    if (mDelivered >= mSize)
        Stop();
    return static_cast<int>(wanted);
}
