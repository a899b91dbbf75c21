/*
 * Keeps two running byte counts and masks them to find places in the buffer, so a full ring and an
 * empty one differ without a flag. Each side advances only its own count, after its copy is done.
 * WriteSpace is for the writer's thread and ReadSpace for the reader's.
 */
#include "CByteRing.h"

#include <algorithm>
#include <cstring>

CByteRing::CByteRing(std::size_t inBytes) : mSize(1)
{
    // The mask mSize - 1 needs a power of two: 100 becomes 128.
    while (mSize < inBytes)
        mSize <<= 1;
    mBytes = std::make_unique<std::uint8_t[]>(mSize);
}

std::size_t CByteRing::WriteSpace() const
{
    return mSize - (mWritten.load(std::memory_order_relaxed) - mRead.load(std::memory_order_acquire));
}

std::size_t CByteRing::ReadSpace() const
{
    return mWritten.load(std::memory_order_acquire) - mRead.load(std::memory_order_relaxed);
}

bool CByteRing::Write(const void* inData, std::size_t inCount)
{
    if (inCount > WriteSpace())
        return false;
    const std::size_t at = mWritten.load(std::memory_order_relaxed);
    const std::size_t start = at & (mSize - 1);
    // Splits the copy at the buffer's end: with mSize 8, at 14 and inCount 5, start is 6, so 2
    // bytes go there and 3 to the front.
    const std::size_t first = std::min(inCount, mSize - start);
    const auto* source = static_cast<const std::uint8_t*>(inData);
    std::memcpy(mBytes.get() + start, source, first);
    std::memcpy(mBytes.get(), source + first, inCount - first);
    mWritten.store(at + inCount, std::memory_order_release);
    return true;
}

bool CByteRing::Peek(void* outData, std::size_t inCount) const
{
    if (inCount > ReadSpace())
        return false;
    const std::size_t start = mRead.load(std::memory_order_relaxed) & (mSize - 1);
    const std::size_t first = std::min(inCount, mSize - start);
    auto* target = static_cast<std::uint8_t*>(outData);
    std::memcpy(target, mBytes.get() + start, first);
    std::memcpy(target + first, mBytes.get(), inCount - first);
    return true;
}

void CByteRing::Skip(std::size_t inCount)
{
    // Capped so that the read count cannot pass the written one.
    mRead.store(mRead.load(std::memory_order_relaxed) + std::min(inCount, ReadSpace()), std::memory_order_release);
}

bool CByteRing::Read(void* outData, std::size_t inCount)
{
    if (!Peek(outData, inCount))
        return false;
    Skip(inCount);
    return true;
}
