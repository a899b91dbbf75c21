/*
 * Manages a named frame range whose start and end live only in two markers that the region creates
 * and owns. Two tokens are in play: callers must present the token of the region's owner, and the
 * region then passes its own address as the token to its markers. Constructors, setters and the
 * stream reader each check or adjust the bounds they are given, so that the start does not settle
 * after the end. Equal bounds are valid and mean an empty region. Boundary changes are announced
 * by the markers, while the region's own fields change without a message.
 */
#include "CAudioRegion.h"

#include <cstring>

#include "CAppError.h"
#include "CAudioMarker.h"
#include "CXStream.h"
#include "StatusCodes.h"
#include "StoredName.h"

std::atomic<std::uint32_t> gCAudioRegionSeed{0};

namespace {

const unsigned char* const kDefaultRegionName = reinterpret_cast<const unsigned char*>("\x06Region");
const unsigned char* const kBoundaryName = reinterpret_cast<const unsigned char*>("\x05Start");

// Takes the seed's value before the increment, so the first ID is 0. Only the low 16 bits are
// kept: seed 32768 gives ID -32768, and after 65536 regions the IDs start again from 0. The atomic
// increment keeps two threads from drawing the same seed value.
std::int16_t NextRegionID()
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(gCAudioRegionSeed.fetch_add(1)));
}

} // namespace

CAudioRegion::CAudioRegion() : mName(kDefaultRegionName), mRegionID(NextRegionID())
{
    MakeMarkers(0, 0);
}

CAudioRegion::CAudioRegion(std::uint32_t inStart, std::uint32_t inEnd, const unsigned char* inName)
    : mName(inName != nullptr ? inName : kDefaultRegionName), mRegionID(NextRegionID())
{
    // Bounds of 500 and 200 give an empty region at 500.
    MakeMarkers(inStart, inEnd < inStart ? inStart : inEnd);
}

// The copy gets markers of its own, so moving a boundary of one region leaves the other alone. The
// ID is taken over without drawing from the seed, so source and copy share it.
CAudioRegion::CAudioRegion(const CAudioRegion& inOther)
    : CReferenceable(),
      CSecurable(),
      CStreamUser(),
      mName(inOther.mName.GetStringPtr()),
      mRegionID(inOther.mRegionID),
      mSelected(inOther.mSelected),
      mFixedLength(inOther.mFixedLength),
      mPlayOrder(inOther.mPlayOrder),
      mRecordVersion(inOther.mRecordVersion)
{
    MakeMarkers(inOther.GetRegionStart(), inOther.GetRegionEnd());
}

// Gives up the region's references instead of deleting the markers, because markers are reference
// counted and may be held elsewhere too.
CAudioRegion::~CAudioRegion()
{
    if (mStartMarker != nullptr)
        mStartMarker->Release(this);
    if (mEndMarker != nullptr)
        mEndMarker->Release(this);
}

// Meant to run once per region, from a constructor: a second call would overwrite the pointers
// without releasing the first pair. Both markers start active, on channel code 2, neither fixed
// nor selected.
void CAudioRegion::MakeMarkers(std::uint32_t inStart, std::uint32_t inEnd)
{
    mStartMarker = new CAudioMarker(kMarkerRegionStart, inStart, 0, 2, kBoundaryName, 1, 0, 0);
    mEndMarker = new CAudioMarker(kMarkerRegionEnd, inEnd, 0, 2, kBoundaryName, 1, 0, 0);
    // Records the region as owner, which the later setter calls with Token() rely on.
    mStartMarker->SetOwner(Token(), true);
    mEndMarker->SetOwner(Token(), true);
}

// ---- Getters ----------------------------------------------------------------

void CAudioRegion::GetRegionName(unsigned char* outName) const
{
    // The extra byte is the length byte in front: the default name copies 7 bytes, 6 and the
    // characters of "Region". No terminating zero is added.
    if (outName != nullptr)
        std::memcpy(outName, mName.GetStringPtr(), static_cast<std::size_t>(mName.Length()) + 1);
}

CXString CAudioRegion::GetRegionName() const
{
    return CXString(NameText(mName.GetStringPtr()));
}

// The selected and fixed states of a boundary are kept in its marker, apart from the region's own
// mSelected and mFixedLength.
bool CAudioRegion::IsStartSelected() const
{
    return mStartMarker->IsSelected() != 0;
}

bool CAudioRegion::IsEndSelected() const
{
    return mEndMarker->IsSelected() != 0;
}

bool CAudioRegion::IsStartFixed() const
{
    return mStartMarker->IsFixed() != 0;
}

bool CAudioRegion::IsEndFixed() const
{
    return mEndMarker->IsFixed() != 0;
}

std::uint32_t CAudioRegion::GetRegionStart() const
{
    return mStartMarker->GetPosition();
}

std::uint32_t CAudioRegion::GetRegionEnd() const
{
    return mEndMarker->GetPosition();
}

// Both ends count as inside: a region from 100 to 200 contains 200 although its length is 100, and
// an empty region still contains its one position.
bool CAudioRegion::IsInside(std::uint32_t inPosition) const
{
    return GetRegionStart() <= inPosition && inPosition <= GetRegionEnd();
}

// ---- Setters ----------------------------------------------------------------

OSStatus CAudioRegion::SetRegionName(const unsigned char* inName, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioRegion::SetRegionName"))
        return kStatusRegionForeignCaller;
    mName.Assign(inName);
    return kStatusNoErr;
}

OSStatus CAudioRegion::SetSelected(std::uint8_t inSelected, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioRegion::SetSelected"))
        return kStatusRegionForeignCaller;
    // Works one way only: deselecting the region also deselects both boundaries, but selecting it
    // leaves them as they were.
    mSelected = inSelected != 0;
    if (!mSelected) {
        mStartMarker->SetSelected(0, Token());
        mEndMarker->SetSelected(0, Token());
    }
    return kStatusNoErr;
}

OSStatus CAudioRegion::SetStartSelected(std::uint8_t inSelected, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioRegion::SetStartSelected"))
        return kStatusRegionForeignCaller;
    mStartMarker->SetSelected(inSelected, Token());
    return kStatusNoErr;
}

OSStatus CAudioRegion::SetEndSelected(std::uint8_t inSelected, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioRegion::SetEndSelected"))
        return kStatusRegionForeignCaller;
    mEndMarker->SetSelected(inSelected, Token());
    return kStatusNoErr;
}

OSStatus CAudioRegion::SetFixedLength(std::uint8_t inFixed, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioRegion::SetFixedLength"))
        return kStatusRegionForeignCaller;
    mFixedLength = inFixed != 0;
    return kStatusNoErr;
}

OSStatus CAudioRegion::SetFixedStart(std::uint8_t inFixed, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioRegion::SetFixedStart"))
        return kStatusRegionForeignCaller;
    // The marker's refusal for playback markers does not arise here, since MakeMarkers gives the
    // boundaries region types.
    mStartMarker->SetFixed(inFixed, Token());
    return kStatusNoErr;
}

OSStatus CAudioRegion::SetFixedEnd(std::uint8_t inFixed, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioRegion::SetFixedEnd"))
        return kStatusRegionForeignCaller;
    mEndMarker->SetFixed(inFixed, Token());
    return kStatusNoErr;
}

OSStatus CAudioRegion::SetPlayOrder(std::uint32_t inPlayOrder, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioRegion::SetPlayOrder"))
        return kStatusRegionForeignCaller;
    mPlayOrder = inPlayOrder;
    return kStatusNoErr;
}

OSStatus CAudioRegion::SetRegionStart(std::uint32_t inStart, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioRegion::SetRegionStart"))
        return kStatusRegionForeignCaller;
    // Tested first so that an unchanged start succeeds even when the marker is fixed, and sends no
    // message.
    if (inStart == GetRegionStart())
        return kStatusNoErr;
    // For a region from 100 to 200, a start of 200 is accepted and empties it, while 201 is
    // refused.
    if (inStart > GetRegionEnd()) {
        DoErrorDebug("Warning: invalid region start error", kStatusRegionInvalidStart);
        return kStatusRegionInvalidStart;
    }
    return mStartMarker->SetPosition(inStart, Token());
}

// Checks against the current start, so the order of single moves matters: to go from 100..200 to
// 300..400, set the end to 400 before the start to 300, or use SetAudioRegion.
OSStatus CAudioRegion::SetRegionEnd(std::uint32_t inEnd, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioRegion::SetRegionEnd"))
        return kStatusRegionForeignCaller;
    if (inEnd == GetRegionEnd())
        return kStatusNoErr;
    if (inEnd < GetRegionStart()) {
        DoErrorDebug("Warning: invalid region end error", kStatusRegionInvalidEnd);
        return kStatusRegionInvalidEnd;
    }
    // A fixed end marker refuses the move, and its kStatusMarkerFixed goes straight to the caller.
    return mEndMarker->SetPosition(inEnd, Token());
}

OSStatus CAudioRegion::SetAudioRegion(std::uint32_t inStart, std::uint32_t inEnd, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioRegion::SetAudioRegion"))
        return kStatusRegionForeignCaller;
    if (inStart == GetRegionStart() && inEnd == GetRegionEnd())
        return kStatusNoErr;
    // Compares the new bounds with each other and not with the old ones, so one call can move
    // 100..200 to 300..400.
    if (inStart > inEnd) {
        DoErrorDebug("Warning: invalid region end error", kStatusRegionInvalidEnd);
        return kStatusRegionInvalidEnd;
    }
    if (inStart != GetRegionStart()) {
        // A refused start leaves the end as it was, and the refusal reaches
        // the caller.
        const OSStatus status = mStartMarker->SetPosition(inStart, Token());
        if (status != kStatusNoErr)
            return status;
    }
    // An unchanged boundary is skipped because the marker would broadcast even for an equal
    // position.
    if (inEnd != GetRegionEnd())
        return mEndMarker->SetPosition(inEnd, Token());
    return kStatusNoErr;
}

// ---- Stored record ----------------------------------------------------------

OSStatus CAudioRegion::ReadFromStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    const std::int64_t before = inStream->GetMarker();
    *inStream >> mRecordVersion;
    if (mRecordVersion != kRecordVersion)
        LException::Throw(kStatusRecordVersion);
    mName = ReadStoredName(*inStream);
    // The flags are stored as single bytes, so they are read into byte variables first; any
    // nonzero value then counts as true.
    std::uint8_t selected = 0;
    std::uint8_t fixedLength = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    *inStream >> mRegionID >> selected >> fixedLength;
    mSelected = selected != 0;
    mFixedLength = fixedLength != 0;
    *inStream >> start >> end;
    // Both boundaries are read before either moves, so that a record cut
    // short never leaves the start after the end; a stored end before the
    // start is read as an empty region.
    mStartMarker->SetPosition(start, Token());
    // Compares with the position the start marker really has, not with the value read, because a
    // fixed start marker refuses to move. A record with start 500 and end 200 gives 500 for both
    // when the markers are free to move.
    mEndMarker->SetPosition(end < GetRegionStart() ? GetRegionStart() : end, Token());
    *inStream >> mPlayOrder;
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}

OSStatus CAudioRegion::WriteToStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    const std::int64_t before = inStream->GetMarker();
    *inStream << mRecordVersion;
    // The field order must match ReadFromStream. The casts write each flag as one byte, and the
    // selected and fixed states of the boundary markers are not part of the record.
    WriteStoredName(*inStream, mName);
    *inStream << mRegionID << static_cast<std::uint8_t>(mSelected ? 1 : 0)
              << static_cast<std::uint8_t>(mFixedLength ? 1 : 0) << GetRegionStart() << GetRegionEnd() << mPlayOrder;
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}
