/*
 * Moves a sample's loop bounds when its frames are scaled or shifted, and reads and writes the
 * loop as a fixed stream record. Both edits pass each bound through a helper that saturates
 * instead of wrapping, so a bound cannot jump to the far end of the 32-bit range. The setters
 * store what they are given, so a start after the end can occur and counts as length 0.
 */
#include "CAudioLoop.h"

#include <cmath>

#include "CXStream.h"
#include "StatusCodes.h"

namespace {

// Drops the fraction, so frame 1001 at factor 0.5 becomes 500.
std::uint32_t ScaledFrame(std::uint32_t inFrame, double inFactor, std::uint32_t inHighestFrame)
{
    const double scaled = std::trunc(static_cast<double>(inFrame) * inFactor);
    // Out-of-range products (negative, NaN, beyond 32 bits) are limited here
    // rather than converted with undefined behaviour.
    if (!(scaled >= 0.0))
        return 0;
    if (scaled >= static_cast<double>(inHighestFrame))
        return inHighestFrame;
    return static_cast<std::uint32_t>(scaled);
}

std::uint32_t OffsetFrame(std::uint32_t inFrame, std::int32_t inOffset)
{
    if (inOffset < 0) {
        // Widened to 64 bits before negating, because the lowest 32-bit value has no positive
        // counterpart in 32 bits.
        const std::uint32_t magnitude = static_cast<std::uint32_t>(-static_cast<std::int64_t>(inOffset));
        return inFrame > magnitude ? inFrame - magnitude : 0;
    }
    const std::uint64_t sum = static_cast<std::uint64_t>(inFrame) + static_cast<std::uint32_t>(inOffset);
    return sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sum);
}

} // namespace

CAudioLoop::CAudioLoop(std::uint32_t inStart, std::uint32_t inEnd, std::int16_t inType)
    : mStart(inStart), mEnd(inEnd), mType(inType)
{
}

void CAudioLoop::SetLoop(std::uint32_t inStart, std::uint32_t inEnd, std::int16_t inType)
{
    mStart = inStart;
    mEnd = inEnd;
    mType = inType;
}

void CAudioLoop::GetLoop(std::uint32_t* outStart, std::uint32_t* outEnd, std::int16_t* outType) const
{
    if (outStart != nullptr)
        *outStart = mStart;
    if (outEnd != nullptr)
        *outEnd = mEnd;
    if (outType != nullptr)
        *outType = mType;
}

OSStatus CAudioLoop::MultiplyDataBy(double inFactor, std::uint32_t inHighestFrame)
{
    // Returns before the limit is applied too, so bounds above inHighestFrame stay as they are.
    if (inFactor == 1.0)
        return kStatusNoErr;
    mStart = ScaledFrame(mStart, inFactor, inHighestFrame);
    mEnd = ScaledFrame(mEnd, inFactor, inHighestFrame);
    return kStatusNoErr;
}

OSStatus CAudioLoop::OffsetDataBy(std::int32_t inOffset, std::uint8_t inCheckLength)
{
    mStart = OffsetFrame(mStart, inOffset);
    mEnd = OffsetFrame(mEnd, inOffset);
    // Saturation can bring both bounds to one frame: 10 and 50 shifted by -60 both become 0, and
    // the type turns to kLoopNone.
    if (inCheckLength != 0 && mType != kLoopNone && GetLoopLength() == 0)
        mType = kLoopNone;
    return kStatusNoErr;
}

OSStatus CAudioLoop::ReadFromStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    const std::int64_t before = inStream->GetMarker();
    *inStream >> mStart >> mEnd >> mType;
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}

OSStatus CAudioLoop::WriteToStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    // The order and widths must match ReadFromStream: 4 + 4 + 2 bytes make up kStoredSize.
    const std::int64_t before = inStream->GetMarker();
    *inStream << mStart << mEnd << mType;
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}
