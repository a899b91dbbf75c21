/*
 * Holds a frame range and a channel code, and keeps two rules true: the start is not after the
 * end, and the channel code is at most 2. Constructors and stream reading repair values that break
 * the rules, while the setters refuse them, log a warning and return a status. The range setters
 * lead into one four-argument SetAudioSelection, which checks everything before it stores
 * anything. Reading and writing use the same field order: channel, start, end.
 */
#include "CAudioSelection.h"

#include "CAppError.h"
#include "CAudioRegion.h"
#include "CXStream.h"
#include "StatusCodes.h"

namespace {

constexpr const char* kStartEndError = "Warning : Selection Start/End error";
constexpr const char* kChannelError = "Warning : Selection Channel code error";

} // namespace

CAudioSelection::CAudioSelection() = default;

// A constructor has no status to return, so bad values are repaired after the warning: channel 5
// with 300 and 100 gives channel 2 and the empty range 300 to 300.
CAudioSelection::CAudioSelection(std::uint16_t inChannel, std::uint32_t inStart, std::uint32_t inEnd)
    : mChannel(inChannel), mStart(inStart), mEnd(inEnd)
{
    if (mChannel > kChannelBoth) {
        DoErrorDebug(kChannelError, kSelectionChannelRefused);
        mChannel = kChannelBoth;
    }
    if (mEnd < mStart) {
        DoErrorDebug(kStartEndError, kSelectionStartAfterEnd);
        mEnd = mStart;
    }
}

CAudioSelection::CAudioSelection(const CAudioRegion& inRegion)
    : mChannel(kChannelBoth), mStart(inRegion.GetRegionStart()), mEnd(inRegion.GetRegionEnd())
{
}

// The base classes are built afresh, not copied, so the new object does not take over the
// reference state of the other one.
CAudioSelection::CAudioSelection(const CAudioSelection& inOther)
    : CStreamUser(), CReferenceable(), mChannel(inOther.mChannel), mStart(inOther.mStart), mEnd(inOther.mEnd)
{
}

CAudioSelection& CAudioSelection::operator=(const CAudioSelection& inOther)
{
    mChannel = inOther.mChannel;
    mStart = inOther.mStart;
    mEnd = inOther.mEnd;
    return *this;
}

bool CAudioSelection::operator==(const CAudioSelection& inOther) const
{
    return mChannel == inOther.mChannel && mStart == inOther.mStart && mEnd == inOther.mEnd;
}

OSStatus CAudioSelection::SetAudioSelection(std::uint32_t inStart, std::uint32_t inEnd, std::uint16_t inChannel,
                                            std::uint8_t inSwap)
{
    // The bounds are checked before the channel, so if both are wrong the caller gets the
    // start/end status.
    if (inStart > inEnd) {
        if (inSwap == 0) {
            DoErrorDebug(kStartEndError, kSelectionStartAfterEnd);
            return kSelectionStartAfterEnd;
        }
        // With the swap flag, 500 and 200 are stored as 200 to 500.
        std::swap(inStart, inEnd);
    }
    if (inChannel > kChannelBoth) {
        DoErrorDebug(kChannelError, kSelectionChannelRefused);
        return kSelectionChannelRefused;
    }
    mChannel = inChannel;
    mStart = inStart;
    mEnd = inEnd;
    return kStatusNoErr;
}

OSStatus CAudioSelection::SetAudioSelection(const CAudioSelection& inOther, std::uint8_t inSwap)
{
    return SetAudioSelection(inOther.mStart, inOther.mEnd, inOther.mChannel, inSwap);
}

OSStatus CAudioSelection::SetAudioFrame(std::uint32_t inStart, std::uint32_t inEnd, std::uint8_t inSwap)
{
    return SetAudioSelection(inStart, inEnd, mChannel, inSwap);
}

OSStatus CAudioSelection::SetChannel(std::uint16_t inChannel)
{
    if (inChannel == mChannel)
        return kStatusNoErr;
    if (inChannel > kChannelBoth) {
        DoErrorDebug(kChannelError, kSelectionChannelRefused);
        return kSelectionChannelRefused;
    }
    mChannel = inChannel;
    return kStatusNoErr;
}

// The new start is tested against the stored end, so the order of calls matters: to go from
// 100-200 to 300-400 call SetEnd first, or use SetAudioFrame.
OSStatus CAudioSelection::SetStart(std::uint32_t inStart)
{
    if (inStart == mStart)
        return kStatusNoErr;
    if (inStart > mEnd) {
        DoErrorDebug("Warning : Selection Start error", kSelectionStartRefused);
        return kSelectionStartRefused;
    }
    mStart = inStart;
    return kStatusNoErr;
}

OSStatus CAudioSelection::SetEnd(std::uint32_t inEnd)
{
    if (inEnd == mEnd)
        return kStatusNoErr;
    if (inEnd < mStart) {
        DoErrorDebug("Warning : Selection End error", kSelectionEndRefused);
        return kSelectionEndRefused;
    }
    mEnd = inEnd;
    return kStatusNoErr;
}

OSStatus CAudioSelection::MoveByOffset(std::int32_t inOffset)
{
    // 64-bit sums: a bound moved past either end of the 32-bit range neither
    // wraps nor overflows.
    const auto moved = [inOffset](std::uint32_t inBound) -> std::uint32_t {
        const std::int64_t sum = static_cast<std::int64_t>(inBound) + inOffset;
        if (sum <= 0)
            return 0;
        return sum > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sum);
    };
    // Each bound is limited on its own, so the length can shrink: 100 to 300 moved by -150 becomes
    // 0 to 150. Both use the same rising function, so the start cannot pass the end.
    mStart = moved(mStart);
    mEnd = moved(mEnd);
    return kStatusNoErr;
}

OSStatus CAudioSelection::ReadFromStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    const std::int64_t before = inStream->GetMarker();
    // A stored record that breaks the invariant is brought back into it; the
    // bounds change together, so that a record cut short keeps the old ones.
    *inStream >> mChannel;
    if (mChannel > kChannelBoth)
        mChannel = kChannelBoth;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    *inStream >> start >> end;
    mStart = start;
    // A stored end before the start gives an empty range at the start, as in the constructor: 300
    // and 100 become 300 and 300.
    mEnd = end < start ? start : end;
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}

OSStatus CAudioSelection::WriteToStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    const std::int64_t before = inStream->GetMarker();
    *inStream << mChannel << mStart << mEnd;
    // The length is measured from the stream marker, so it also holds when writing began in the
    // middle of a stream; a null pointer skips it.
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}
