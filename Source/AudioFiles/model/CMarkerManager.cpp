/*
 * Manages the markers of an audio file: one each for playback, edit, loop start and loop end,
 * created by Initialize, and a list of generic markers found by ID. Changes that start here, such
 * as dragging selected markers along or re-placing markers after an edit, are issued as commands
 * that come back into the Do methods. Two shared flags steer those methods: mMovingAlong stops a
 * dragged marker from dragging others in turn, and mAdjusting lets positions through that follow
 * from an edit or a loop. Limited positions are written back through the caller's pointer, and the
 * returned status tells what happened.
 */
#include "CMarkerManager.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "CAppError.h"
#include "CAudioLoop.h"
#include "CNumericalUtilities.h"
#include "StatusCodes.h"
#include "StoredName.h"

namespace {

// The highest 32-bit position: sums stop here, and it is the upper end of the range that takes in
// all generic markers.
constexpr std::uint32_t kMaxFrame = 0xFFFFFFFFu;

// Adds in 64 bits and stops at the top of the range, so 0xFFFFFFF0 moved by 0x20 gives 0xFFFFFFFF
// and does not wrap to a small position.
std::uint32_t Forward(std::uint32_t inPosition, std::uint32_t inDistance)
{
    const std::uint64_t sum = static_cast<std::uint64_t>(inPosition) + inDistance;
    return sum > kMaxFrame ? kMaxFrame : static_cast<std::uint32_t>(sum);
}

// Stops at 0 because an unsigned subtraction would wrap: 30 moved back by 50 gives 0.
std::uint32_t Backward(std::uint32_t inPosition, std::uint32_t inDistance)
{
    return inPosition > inDistance ? inPosition - inDistance : 0;
}

std::uint32_t Moved(std::uint32_t inPosition, std::uint32_t inDistance, bool inBackward)
{
    return inBackward ? Backward(inPosition, inDistance) : Forward(inPosition, inDistance);
}

// Positions are unsigned, so the smaller is taken from the larger and the direction is lost;
// callers pass it on separately as the backward flag.
std::uint32_t Distance(std::uint32_t inFrom, std::uint32_t inTo)
{
    return inFrom > inTo ? inFrom - inTo : inTo - inFrom;
}

// The default name of a new generic marker: the word of the marker-names
// string list, " - " and the marker's number.
LStr255 DefaultGenericName(std::uint32_t inNumber)
{
    std::string text = StringListEntry(CMarkerManager::kMarkerNamesStringList, 1, "GenericMarker - ");
    text += " - " + std::to_string(inNumber);
    return LStr255::FromUTF8Bytes(text);
}

} // namespace

CMarkerManager::CMarkerManager() = default;

// Gives up this manager's hold on its markers; each Release names the manager as the one letting
// go.
CMarkerManager::~CMarkerManager()
{
    ReleaseAllMarkers();
}

// ---- Set-up and release -----------------------------------------------------

CAudioMarker* CMarkerManager::MakeFixedMarker(std::uint32_t inType, std::uint32_t inPosition)
{
    // The marker gets ID 0, channel code 2 and no name. A failed allocation becomes an LException,
    // which Initialize catches.
    CAudioMarker* marker = new (std::nothrow) CAudioMarker(inType, inPosition, 0, 2, nullptr, 1, 0, 0);
    return LException::ThrowIfNil(marker);
}

// Takes the pointer by reference and clears it, so that a second call does nothing and the null
// checks in the other methods see that the marker is gone.
void CMarkerManager::ReleaseMarker(CAudioMarker*& ioMarker)
{
    if (ioMarker != nullptr)
        ioMarker->Release(this);
    ioMarker = nullptr;
}

// Can be called again: the old markers go first, and numbering restarts at 1. If one of the four
// markers can't be made, those already made are released, so the caller finds either all four or
// none.
OSStatus CMarkerManager::Initialize()
{
    ReleaseAllMarkers();
    mGenericCounter = 0;
    mMovingAlong = false;
    mLoopLocked = false;
    try {
        // The loop markers start out around the whole file, from 0 to the number of frames.
        mPlaybackMarker = MakeFixedMarker(kMarkerPlayback, GetCurrentRelativePosition());
        mLoopStartMarker = MakeFixedMarker(kMarkerLoopStart, 0);
        mLoopEndMarker = MakeFixedMarker(kMarkerLoopEnd, GetNumOfFrames());
        mEditMarker = MakeFixedMarker(kMarkerEdit, 0);
        // Ownership is set only when all four exist, so no null check is needed here.
        for (CAudioMarker* marker : {mPlaybackMarker, mLoopStartMarker, mLoopEndMarker, mEditMarker})
            marker->SetOwner(Token(), true);
        return kStatusNoErr;
    } catch (const LException& error) {
        // The generic list was emptied above and nothing has been added since, so only these four
        // need releasing.
        ReleaseFixedMarkers();
        DoErrorDebug("CMarkerManager::Initialize failed", error.GetErrorCode());
        return ToShortStatus(error.GetErrorCode());
    }
}

void CMarkerManager::ReleaseFixedMarkers()
{
    ReleaseMarker(mPlaybackMarker);
    ReleaseMarker(mLoopStartMarker);
    ReleaseMarker(mLoopEndMarker);
    ReleaseMarker(mEditMarker);
}

void CMarkerManager::ReleaseAllMarkers()
{
    ReleaseFixedMarkers();
    // The list counts from 1. Its markers are released before it is emptied, because their
    // pointers are read from it.
    for (ArrayIndex index = 1; index <= mGenericMarkers.GetCount(); ++index) {
        if (mGenericMarkers[index] != nullptr)
            mGenericMarkers[index]->Release(this);
    }
    mGenericMarkers.RemoveAllItems();
}

// ---- Commands issued by the list ---------------------------------------------

void CMarkerManager::IssuePosition(std::int32_t inCommand, std::uint32_t inPosition)
{
    // The command carries a pointer, and handlers such as DoSetEditPosition limit the value in
    // place. The local copy takes that change, so the caller of this method does not see it.
    std::uint32_t position = inPosition;
    IssueCommand(inCommand, &position);
}

void CMarkerManager::IssueFlag(std::int32_t inCommand, std::uint32_t inFlag)
{
    std::uint32_t flag = inFlag;
    IssueCommand(inCommand, &flag);
}

void CMarkerManager::IssueGenericPosition(std::int32_t inMarkerID, std::uint32_t inPosition)
{
    // The marker is named by ID and not by pointer, so the handler looks it up again and a marker
    // removed in the meantime is simply not found.
    MarkerPositionParams params;
    params.markerID = inMarkerID;
    params.channelCode = 2;
    params.position = inPosition;
    IssueCommand(kCmdSetGenericMarkerPosition, &params);
}

// Any nonzero value counts as dirty. Methods here that change the list issue the command for this
// flag and do not set mDirty themselves.
OSStatus CMarkerManager::DoSetMarkerManagerDirty(std::uint8_t inDirty)
{
    mDirty = inDirty != 0;
    return kStatusNoErr;
}

void CMarkerManager::ClearMarkerManagerDirtyFlag()
{
    IssueFlag(kCmdSetMarkerManagerDirty, 0);
}

// ---- Fixed markers ----------------------------------------------------------

std::uint32_t CMarkerManager::GetPlaybackPosition() const
{
    // The four position getters return 0 while their marker doesn't exist, that is before
    // Initialize or after a release, so 0 alone does not prove that a marker stands at the start.
    return mPlaybackMarker != nullptr ? mPlaybackMarker->GetPosition() : 0;
}

std::uint32_t CMarkerManager::GetEditPosition() const
{
    return mEditMarker != nullptr ? mEditMarker->GetPosition() : 0;
}

std::uint32_t CMarkerManager::GetLoopStartPosition() const
{
    return mLoopStartMarker != nullptr ? mLoopStartMarker->GetPosition() : 0;
}

std::uint32_t CMarkerManager::GetLoopEndPosition() const
{
    return mLoopEndMarker != nullptr ? mLoopEndMarker->GetPosition() : 0;
}

std::uint32_t CMarkerManager::GetLoopLength() const
{
    const std::uint32_t start = GetLoopStartPosition();
    const std::uint32_t end = GetLoopEndPosition();
    // Without this test an end of 300 and a start of 500 would wrap to a length of 4294967096.
    if (end < start) {
        DoErrorDebug("Warning: loop length is negative in CMarkerManager::GetLoopLength()!", kStatusGeneralFailure);
        return 0;
    }
    return end - start;
}

// Limits the position to the file and writes it back. With 48000 frames a request for 50000
// becomes 48000, and repeating it gives kStatusNothingToChange. Unlike the edit and loop markers,
// the playback marker is not tested for being fixed and drags no others along.
OSStatus CMarkerManager::DoUpdatePlaybackPosition(std::uint32_t* ioPosition)
{
    if (ioPosition == nullptr || mPlaybackMarker == nullptr)
        return kStatusBadArgument;
    *ioPosition = std::min(*ioPosition, GetNumOfFrames());
    if (*ioPosition == mPlaybackMarker->GetPosition())
        return kStatusNothingToChange;
    return mPlaybackMarker->SetPosition(*ioPosition, Token());
}

OSStatus CMarkerManager::DoSetEditPosition(std::uint32_t* ioPosition)
{
    if (ioPosition == nullptr || mEditMarker == nullptr)
        return kStatusBadArgument;
    // Being fixed is tested before the limit, so a refused call leaves the caller's value as it
    // was.
    if (mEditMarker->IsFixed())
        return kStatusMarkerFixed;
    *ioPosition = std::min(*ioPosition, GetNumOfFrames());
    // Taken after limiting, so the distance passed on is the one the edit marker really travels,
    // not the one asked for.
    const std::uint32_t current = mEditMarker->GetPosition();
    if (*ioPosition == current)
        return kStatusNothingToChange;
    // Re-placing the edit marker after an edit does not drag the selected
    // markers along: the edit re-places them itself.
    if (!mMovingAlong && !mAdjusting)
        CheckMarkersMovement(mEditMarker, Distance(current, *ioPosition), *ioPosition < current ? 1 : 0);
    return mEditMarker->SetPosition(*ioPosition, Token());
}

// Shared last step of both loop setters. A free move is one that was neither caused by another
// marker nor part of an adjustment; only such a move drags other markers and updates the audio
// loop.
OSStatus CMarkerManager::PlaceLoopMarker(CAudioMarker* ioMarker, std::uint32_t inOld, std::uint32_t inNew, bool inFree)
{
    if (inNew == inOld)
        return kStatusNothingToChange;
    // Must run before the marker itself is placed: MoveLoopMarkersAlong works out the new position
    // from the stored old one plus the distance, and would count the move twice afterwards.
    if (inFree)
        CheckMarkersMovement(ioMarker, Distance(inOld, inNew), inNew < inOld ? 1 : 0);
    const OSStatus status = ioMarker->SetPosition(inNew, Token());
    // Runs after SetPosition, once the markers have their new positions. It is skipped while
    // AdjustLoopMarkers is copying positions out of a loop.
    if (inFree)
        LoopMarkers2AudioLoop();
    return status;
}

// Sets the loop start, limited in place so that the loop stays valid. A locked loop keeps its
// length, an unlocked one may push its end forward, and a fixed end stops the start.
OSStatus CMarkerManager::DoSetLoopStartMarker(std::uint32_t* ioPosition)
{
    if (ioPosition == nullptr || mLoopStartMarker == nullptr || mLoopEndMarker == nullptr)
        return kStatusBadArgument;
    const std::uint32_t frames = GetNumOfFrames();
    const std::uint32_t start = mLoopStartMarker->GetPosition();
    const std::uint32_t end = mLoopEndMarker->GetPosition();
    // An adjustment moves fixed markers too. In a locked loop both markers move together, so one
    // fixed marker holds both.
    if (!mAdjusting) {
        if (mLoopStartMarker->IsFixed() || (mLoopLocked && mLoopEndMarker->IsFixed()))
            return kStatusMarkerFixed;
    }
    // Moves that are not free take the position as given, since whoever issued them has already
    // worked it out.
    const bool free = !mAdjusting && !mMovingAlong;
    if (free) {
        if (mLoopLocked) {
            // The end has to travel the same distance, so the start may go only as far as the end
            // has room. With a loop from 100 to 300 in 350 frames, a request for 200 gives 150,
            // and the end then moves to 350.
            if (*ioPosition > start) {
                const std::uint32_t room = frames > end ? frames - end : 0;
                *ioPosition = start + std::min(*ioPosition - start, room);
            }
        } else if (mLoopEndMarker->IsFixed() && *ioPosition > end) {
            *ioPosition = end;
        }
        *ioPosition = std::min(*ioPosition, frames);
    }
    return PlaceLoopMarker(mLoopStartMarker, start, *ioPosition, free);
}

// The mirror image of DoSetLoopStartMarker: here the start is the marker that is pushed, or that
// stops the move when it is fixed.
OSStatus CMarkerManager::DoSetLoopEndMarker(std::uint32_t* ioPosition)
{
    if (ioPosition == nullptr || mLoopStartMarker == nullptr || mLoopEndMarker == nullptr)
        return kStatusBadArgument;
    const std::uint32_t frames = GetNumOfFrames();
    const std::uint32_t start = mLoopStartMarker->GetPosition();
    const std::uint32_t end = mLoopEndMarker->GetPosition();
    if (!mAdjusting) {
        if (mLoopEndMarker->IsFixed() || (mLoopLocked && mLoopStartMarker->IsFixed()))
            return kStatusMarkerFixed;
    }
    const bool free = !mAdjusting && !mMovingAlong;
    if (free) {
        if (mLoopLocked) {
            // In a locked loop the start must not fall below 0, so the end moves back by at most
            // the start position. With a loop from 100 to 300, a request for 150 gives 200, and
            // the start goes to 0.
            if (*ioPosition < end)
                *ioPosition = end - std::min(end - *ioPosition, start);
        } else if (mLoopStartMarker->IsFixed() && *ioPosition < start) {
            *ioPosition = start;
        }
        *ioPosition = std::min(*ioPosition, frames);
    }
    return PlaceLoopMarker(mLoopEndMarker, end, *ioPosition, free);
}

// Changes only the flag; the markers stay where they are, and their distance at the next move is
// the length that is kept. An unknown mode leaves the lock unchanged.
OSStatus CMarkerManager::DoLockLoopMarkers(std::uint16_t inMode)
{
    switch (inMode) {
    case kLoopLockOff:
        mLoopLocked = false;
        return kStatusNoErr;
    case kLoopLockOn:
        mLoopLocked = true;
        return kStatusNoErr;
    case kLoopLockToggle:
        mLoopLocked = !mLoopLocked;
        return kStatusNoErr;
    default:
        return kStatusBadArgument;
    }
}

OSStatus CMarkerManager::DoActivateLoopMarkers(std::uint8_t inActive)
{
    if (mLoopStartMarker == nullptr || mLoopEndMarker == nullptr)
        return kStatusBadArgument;
    // Reduced to 0 or 1 so that any nonzero flag compares equal to an active marker.
    const std::uint8_t active = inActive != 0 ? 1 : 0;
    // Nothing is done only if both markers are already in the wanted state; if they differ, both
    // are set, which brings them back together.
    if ((mLoopStartMarker->IsActive() != 0) == (active != 0) && (mLoopEndMarker->IsActive() != 0) == (active != 0))
        return kStatusNothingToChange;
    mLoopStartMarker->SetActive(active, Token());
    return mLoopEndMarker->SetActive(active, Token());
}

OSStatus CMarkerManager::AdjustLoopMarkers(const CAudioLoop* inLoop)
{
    if (inLoop == nullptr)
        return kStatusBadArgument;
    // The old value is put back at the end instead of false, so a call made inside another
    // adjustment does not end that one early.
    const bool saved = mAdjusting;
    // Lets both positions through unchanged. In a free move from 100-200 to 500-800, a fixed end
    // would stop the start at 200, and selected markers would be dragged along.
    mAdjusting = true;
    IssuePosition(kCmdSetLoopStartMarker, inLoop->GetLoopStart());
    IssuePosition(kCmdSetLoopEndMarker, inLoop->GetLoopEnd());
    // A loop without a type still sets the positions but switches the markers off.
    IssueFlag(kCmdActivateLoopMarkers, inLoop->GetLoopType() != kLoopNone ? 1 : 0);
    mAdjusting = saved;
    return kStatusNoErr;
}

// ---- Moving selected markers along ------------------------------------------

OSStatus CMarkerManager::CheckMarkersMovement(CAudioMarker* inMoved, std::uint32_t inDistance,
                                              std::uint16_t inBackward)
{
    // Drags the selected markers by the distance that one marker is about to travel. The marker
    // that started it is left out, because its own setter places it after this returns.
    if (inDistance == 0)
        return kStatusNothingToChange;
    if (mMovingAlong)
        DoErrorDebug("Warning: CMarkerManager::CheckMarkersMovement() recursively called!", kStatusGeneralFailure);
    // Set before the first command goes out. The handlers read it and do not call back into this
    // method; otherwise each dragged marker would start a new round of dragging.
    mMovingAlong = true;
    const bool backward = inBackward != 0;

    // The target may lie beyond the file here; DoSetEditPosition limits it to the number of
    // frames.
    if (mEditMarker != nullptr && mEditMarker != inMoved && mEditMarker->IsSelected())
        IssuePosition(kCmdSetEditPosition, Moved(mEditMarker->GetPosition(), inDistance, backward));

    // The pair is handled together, since either marker may have to follow or push the other.
    if (mLoopStartMarker != nullptr && mLoopEndMarker != nullptr)
        MoveLoopMarkersAlong(inMoved, inDistance, backward);

    // The IDs are taken first: the commands come back into this list.
    std::vector<std::pair<std::int32_t, std::uint32_t>> moving;
    for (ArrayIndex index = 1; index <= mGenericMarkers.GetCount(); ++index) {
        CAudioMarker* marker = mGenericMarkers[index];
        // The target is worked out now as well, so it rests on the position before any generic
        // marker was moved. Fixed markers aren't left out here; DoSetGenericMarkerPosition refuses
        // them.
        if (marker != nullptr && marker != inMoved && marker->IsSelected())
            moving.emplace_back(marker->GetMarkerID(), Moved(marker->GetPosition(), inDistance, backward));
    }
    for (const auto& [markerID, position] : moving)
        IssueGenericPosition(markerID, position);

    // Cleared only after the last command, so that the next move counts as free again.
    mMovingAlong = false;
    return kStatusNoErr;
}

// Works out where both loop markers end up before issuing anything, so the start does not end up
// after the end. The positions are read once at the top, because the commands below change them.
void CMarkerManager::MoveLoopMarkersAlong(CAudioMarker* inMoved, std::uint32_t inDistance, bool inBackward)
{
    const std::uint32_t frames = GetNumOfFrames();
    const std::uint32_t start = mLoopStartMarker->GetPosition();
    const std::uint32_t end = mLoopEndMarker->GetPosition();

    // In a locked loop the partner of the moved marker follows by the same distance, whether
    // selected or not. If some other marker was moved, one selected loop marker is enough to take
    // both along, provided neither is fixed.
    if (mLoopLocked) {
        if (inMoved == mLoopStartMarker) {
            IssuePosition(kCmdSetLoopEndMarker, Moved(end, inDistance, inBackward));
        } else if (inMoved == mLoopEndMarker) {
            IssuePosition(kCmdSetLoopStartMarker, Moved(start, inDistance, inBackward));
        } else if ((mLoopStartMarker->IsSelected() || mLoopEndMarker->IsSelected()) && !mLoopStartMarker->IsFixed() &&
                   !mLoopEndMarker->IsFixed()) {
            // Both markers use the same shortened distance, which keeps the loop length. A loop
            // from 100 to 300 in 350 frames moved forward by 80 goes only 50, to 150 and 350;
            // moved back by 120 it goes 100, to 0 and 200.
            const std::uint32_t room = inBackward ? start : (frames > end ? frames - end : 0);
            const std::uint32_t distance = std::min(inDistance, room);
            IssuePosition(kCmdSetLoopStartMarker, Moved(start, distance, inBackward));
            IssuePosition(kCmdSetLoopEndMarker, Moved(end, distance, inBackward));
        }
        return;
    }

    // The marker that started the move never counts as moving along, even if it is selected, since
    // its own setter places it.
    const auto movesAlong = [inMoved](CAudioMarker* inMarker) {
        return inMarker != inMoved && !inMarker->IsFixed() && inMarker->IsSelected();
    };
    // Gives the position a marker will have when all is done. The marker that started the move
    // still holds its old position, so its new one is calculated here; a marker that neither moves
    // nor is dragged keeps its place.
    const auto target = [&](CAudioMarker* inMarker, std::uint32_t inPosition) {
        if (movesAlong(inMarker))
            return inBackward ? Backward(inPosition, inDistance) : std::min(Forward(inPosition, inDistance), frames);
        if (inMarker == inMoved)
            return Moved(inPosition, inDistance, inBackward);
        return inPosition;
    };
    const bool startMoves = movesAlong(mLoopStartMarker);
    const bool endMoves = movesAlong(mLoopEndMarker);
    std::uint32_t targetStart = target(mLoopStartMarker, start);
    std::uint32_t targetEnd = target(mLoopEndMarker, end);
    bool startPushed = false;
    bool endPushed = false;
    // A start running past an end that stays put pushes it along. With a selected start at 100 and
    // an unselected end at 200, a move of 150 puts both at 250.
    if (!inBackward && targetStart > targetEnd && !endMoves && mLoopEndMarker != inMoved) {
        targetEnd = targetStart;
        endPushed = true;
    }
    // The same in the other direction: an end pulled from 200 back to 50 takes an unselected start
    // at 100 with it to 50.
    if (inBackward && targetEnd < targetStart && !startMoves && mLoopStartMarker != inMoved) {
        targetStart = targetEnd;
        startPushed = true;
    }
    // No command goes out for the marker that started the move: it is neither moving along nor
    // pushed, and PlaceLoopMarker sets it afterwards.
    if (startMoves || startPushed)
        IssuePosition(kCmdSetLoopStartMarker, targetStart);
    if (endMoves || endPushed)
        IssuePosition(kCmdSetLoopEndMarker, targetEnd);
}

// ---- Generic markers --------------------------------------------------------

CAudioMarker* CMarkerManager::GetGenericMarkerAtIndex(std::int32_t inIndex) const
{
    // Indexes count from 1. The lower bound is tested first, so zero and negative values never
    // reach the cast.
    if (inIndex < 1 || static_cast<ArrayIndex>(inIndex) > mGenericMarkers.GetCount())
        return nullptr;
    return mGenericMarkers[static_cast<ArrayIndex>(inIndex)];
}

// Returns the first match in list order, which is not the order of positions; an empty list gives
// null. The lookups by position, by ID and by selection are built on it.
template <class Predicate>
CAudioMarker* CMarkerManager::FirstGenericMarker(Predicate inMatches) const
{
    for (ArrayIndex index = 1; index <= mGenericMarkers.GetCount(); ++index) {
        CAudioMarker* marker = mGenericMarkers[index];
        if (marker != nullptr && inMatches(*marker))
            return marker;
    }
    return nullptr;
}

CAudioMarker* CMarkerManager::GetGenericMarkerAt(std::uint32_t inPosition) const
{
    return FirstGenericMarker([&](const CAudioMarker& inMarker) { return inMarker.GetPosition() == inPosition; });
}

// Commands name markers by ID, so this lookup decides which one they reach; if two share an ID, it
// is the one nearer the front of the list.
CAudioMarker* CMarkerManager::GetGenericMarkerByID(std::int32_t inMarkerID) const
{
    return FirstGenericMarker([&](const CAudioMarker& inMarker) { return inMarker.GetMarkerID() == inMarkerID; });
}

bool CMarkerManager::IsThereASelectedGenericMarker() const
{
    return FirstGenericMarker([](const CAudioMarker& inMarker) { return inMarker.IsSelected() != 0; }) != nullptr;
}

// Takes over the marker whatever happens: the list keeps it, or it is released here if the list
// refuses it, so the caller must not release it. On success the caller's status is handed back, so
// a limited position is still reported.
OSStatus CMarkerManager::AppendGenericMarker(CAudioMarker* inMarker, MarkerPositionParams* ioParams, OSStatus inStatus)
{
    if (mGenericMarkers.AddItem(inMarker) == kIndex_Bad) {
        if (ioParams != nullptr)
            ioParams->marker = nullptr;
        inMarker->Release(this);
        return kStatusListRefused;
    }
    // The owner is set only after the list has accepted the marker.
    inMarker->SetOwner(Token(), true);
    if (ioParams != nullptr)
        ioParams->marker = inMarker;
    return inStatus;
}

// Creates a marker at a position limited to the file; the limited value goes back to the caller
// with kStatusPositionLimited. The parameters also return the new marker, or null if adding
// failed.
OSStatus CMarkerManager::DoAddGenericMarker(MarkerPositionParams* ioParams)
{
    if (ioParams == nullptr || ioParams->channelCode > 2)
        return kStatusBadArgument;
    OSStatus status = kStatusNoErr;
    const std::uint32_t frames = GetNumOfFrames();
    if (ioParams->position > frames) {
        ioParams->position = frames;
        status = kStatusPositionLimited;
    }
    try {
        // The number is only previewed here and used up on the next line, so a failure while
        // building the name doesn't cost a number.
        const LStr255 name =
            ioParams->name != nullptr ? LStr255(ioParams->name) : DefaultGenericName(mGenericCounter + 1);
        // Also counts markers that bring their own name, because the number serves as the ID.
        // Removing a marker does not lower it: after markers 1 to 3, with 2 removed, the next is
        // 4.
        ++mGenericCounter;
        CAudioMarker* marker = LException::ThrowIfNil(new (std::nothrow) CAudioMarker(
            kMarkerGeneric, ioParams->position, static_cast<std::int32_t>(mGenericCounter), ioParams->channelCode,
            name.GetStringPtr(), 1, 0, 0));
        status = AppendGenericMarker(marker, ioParams, status);
    } catch (const LException& error) {
        DoErrorDebug("Error adding a new generic marker in CMarkerManager::DoAddPositionMarker()",
                     kStatusGeneralFailure);
        // Keeps the caller from using a pointer left over from before the call.
        ioParams->marker = nullptr;
        status = ToShortStatus(error.GetErrorCode());
    }
    if (status == kStatusNoErr)
        IssueFlag(kCmdSetMarkerManagerDirty, 1);
    return status;
}

OSStatus CMarkerManager::DoAddPositionMarker(MarkerPositionParams* ioParams)
{
    if (ioParams == nullptr || mPlaybackMarker == nullptr)
        return kStatusBadArgument;
    // Works on its own parameters, so of the caller's only the marker is changed; position and
    // channel come from the playback marker.
    MarkerPositionParams params;
    params.position = mPlaybackMarker->GetPosition();
    params.channelCode = mPlaybackMarker->GetChannelCode();
    const OSStatus status = DoAddGenericMarker(&params);
    ioParams->marker = params.marker;
    return status;
}

// Adds a copy of a given marker and leaves the source with the caller. Unlike DoAddGenericMarker
// it does not use the counter.
OSStatus CMarkerManager::DoAddAudioMarker(MarkerReferenceParams* ioParams)
{
    if (ioParams == nullptr || ioParams->source == nullptr || ioParams->source->GetChannelCode() > 2)
        return kStatusBadArgument;
    OSStatus status = kStatusNoErr;
    try {
        CAudioMarker* marker = LException::ThrowIfNil(new (std::nothrow) CAudioMarker(*ioParams->source));
        const std::uint32_t frames = GetNumOfFrames();
        if (marker->GetPosition() > frames) {
            // The copy has no owner yet: the null token sets it up. A fixed
            // copy is released for the move so that it does not point
            // beyond the file.
            const std::uint8_t fixed = marker->IsFixed();
            marker->SetFixed(0, nullptr);
            // With 48000 frames, a copy taken from position 60000 in a longer file ends up at
            // 48000.
            marker->SetPosition(frames, nullptr);
            marker->SetFixed(fixed, nullptr);
            status = kStatusPositionLimited;
        }
        // AppendGenericMarker reports through position parameters, so a local set carries the
        // result over to the reference parameters.
        MarkerPositionParams result;
        status = AppendGenericMarker(marker, &result, status);
        ioParams->marker = result.marker;
    } catch (const LException& error) {
        DoErrorDebug("Error adding a new generic marker in CMarkerManager::DoAddAudioMarker()", kStatusGeneralFailure);
        ioParams->marker = nullptr;
        status = ToShortStatus(error.GetErrorCode());
    }
    if (status == kStatusNoErr)
        IssueFlag(kCmdSetMarkerManagerDirty, 1);
    return status;
}

// Sets the position and channel of one marker together and reports that nothing changed only if
// both were already right.
OSStatus CMarkerManager::DoSetGenericMarkerPosition(MarkerPositionParams* ioParams)
{
    if (ioParams == nullptr || ioParams->channelCode > 2)
        return kStatusBadArgument;
    OSStatus status = kStatusNoErr;
    const std::uint32_t frames = GetNumOfFrames();
    if (ioParams->position > frames) {
        ioParams->position = frames;
        status = kStatusPositionLimited;
    }
    CAudioMarker* marker = GetGenericMarkerByID(ioParams->markerID);
    if (marker == nullptr)
        return kStatusBadArgument;
    // An adjustment may move a fixed marker, because the audio under it has shifted; any other
    // move is refused, including being dragged along.
    if (marker->IsFixed() && !mAdjusting)
        return kStatusMarkerFixed;
    ioParams->marker = marker;
    const std::uint32_t current = marker->GetPosition();
    const bool moves = ioParams->position != current;
    if (moves) {
        // The selected markers are moved first, by the distance measured from the old position,
        // which SetPosition then overwrites.
        if (!mAdjusting && !mMovingAlong)
            CheckMarkersMovement(marker, Distance(current, ioParams->position), ioParams->position < current ? 1 : 0);
        status = marker->SetPosition(ioParams->position, Token());
    }
    // The channel is compared even if the position stayed the same, so a call that changes only
    // the channel still takes effect.
    if (ioParams->channelCode == marker->GetChannelCode()) {
        if (!moves)
            return kStatusNothingToChange;
    } else {
        marker->SetChannelCode(ioParams->channelCode, Token());
    }
    IssueFlag(kCmdSetMarkerManagerDirty, 1);
    return status;
}

// The marker is found by ID and handed back in the parameters, so the caller can go on with it
// without a second lookup.
OSStatus CMarkerManager::DoSetGenericMarkerName(MarkerNameParams* ioParams)
{
    if (ioParams == nullptr)
        return kStatusBadArgument;
    CAudioMarker* marker = GetGenericMarkerByID(ioParams->markerID);
    if (marker == nullptr)
        return kStatusBadArgument;
    ioParams->marker = marker;
    const OSStatus status = marker->SetMarkerName(ioParams->name, Token());
    IssueFlag(kCmdSetMarkerManagerDirty, 1);
    return status;
}

OSStatus CMarkerManager::DoRemoveGenericMarker(std::int32_t inMarkerID)
{
    CAudioMarker* marker = GetGenericMarkerByID(inMarkerID);
    if (marker == nullptr)
        return kStatusBadArgument;
    // Taken out of the list before the release, because the release may be the last one and the
    // list must not keep a pointer to a deleted marker.
    mGenericMarkers.Remove(marker);
    marker->Release(this);
    IssueFlag(kCmdSetMarkerManagerDirty, 1);
    return kStatusNoErr;
}

OSStatus CMarkerManager::DoRemoveSelectedMarkers()
{
    bool removed = false;
    // Markers are removed during the walk, so an iterator tied to the list is used. With a plain
    // index, removing item 2 would move item 3 into its place and the next step would pass over
    // it.
    TPPArrayIterator<CAudioMarker*> iterator(mGenericMarkers);
    CAudioMarker* marker = nullptr;
    while (iterator.Next(marker)) {
        if (marker == nullptr || marker->IsSelected() != 1)
            continue;
        mGenericMarkers.Remove(marker);
        marker->Release(this);
        IssueFlag(kCmdSetMarkerManagerDirty, 1);
        removed = true;
    }
    return removed ? kStatusNoErr : kStatusNothingToChange;
}

OSStatus CMarkerManager::DoRemoveAllGenericMrks()
{
    // The range covers every 32-bit position, so no generic marker is left out.
    return RemoveMarkersInRange(0, kMaxFrame);
}

OSStatus CMarkerManager::RemoveMarkersInRange(std::uint32_t inFrom, std::uint32_t inTo)
{
    // The IDs are taken first: the commands come back into this list.
    std::vector<std::int32_t> removing;
    for (ArrayIndex index = 1; index <= mGenericMarkers.GetCount(); ++index) {
        const CAudioMarker* marker = mGenericMarkers[index];
        // Both ends belong to the range: from 100 to 200 also removes markers at exactly 100 and
        // 200.
        if (marker != nullptr && marker->GetPosition() >= inFrom && marker->GetPosition() <= inTo)
            removing.push_back(marker->GetMarkerID());
    }
    // The loop variable is a copy, so the command gets a pointer to a value of its own and not
    // into the vector.
    for (std::int32_t markerID : removing)
        IssueCommand(kCmdRemoveGenericMarker, &markerID);
    return kStatusNoErr;
}

// ---- Selection and fixing ---------------------------------------------------

CAudioMarker* CMarkerManager::FindMarker(MarkerStatusParams* ioParams, const char* inCaller) const
{
    // Null parameters return without a warning. Otherwise the result is both returned and stored
    // in the parameters, and a marker that isn't found is logged under the caller's name.
    if (ioParams == nullptr)
        return nullptr;
    ioParams->marker = MarkerOfKind(*ioParams);
    if (ioParams->marker == nullptr) {
        const std::string text = std::string("Marker not found in CMarkerManager::") + inCaller + "()";
        DoErrorDebug(text.c_str(), kStatusGeneralFailure);
    }
    return ioParams->marker;
}

// The marker ID is read only for the generic kind; the other kinds have one marker each, which is
// null before Initialize. An unknown kind gives null and so counts as not found.
CAudioMarker* CMarkerManager::MarkerOfKind(const MarkerStatusParams& inParams) const
{
    switch (inParams.kind) {
    case kMarkerKindPlayback:
        return mPlaybackMarker;
    case kMarkerKindEdit:
        return mEditMarker;
    case kMarkerKindLoopStart:
        return mLoopStartMarker;
    case kMarkerKindLoopEnd:
        return mLoopEndMarker;
    case kMarkerKindGeneric:
        return GetGenericMarkerByID(inParams.markerID);
    default:
        return nullptr;
    }
}

// The lookup comes before the deselection, so an unknown marker leaves the selection as it was. A
// flag of 0 ends with nothing selected.
OSStatus CMarkerManager::DoSelectMarker(MarkerStatusParams* ioParams)
{
    CAudioMarker* marker = FindMarker(ioParams, "DoSelectMarker");
    if (marker == nullptr)
        return kStatusBadArgument;
    DoDeselectAllMarkers();
    marker->SetSelected(ioParams->flag, Token());
    return kStatusNoErr;
}

OSStatus CMarkerManager::DoSwitchMarkerSelection(MarkerStatusParams* ioParams)
{
    CAudioMarker* marker = FindMarker(ioParams, "DoSwitchMarkerSelection");
    if (marker == nullptr)
        return kStatusBadArgument;
    // Sets the state given by the flag and doesn't toggle it; the other markers keep theirs, so
    // several can be selected for a common move.
    marker->SetSelected(ioParams->flag, Token());
    return kStatusNoErr;
}

OSStatus CMarkerManager::DoSwitchMarkerFixed(MarkerStatusParams* ioParams)
{
    CAudioMarker* marker = FindMarker(ioParams, "DoSwitchMarkerFixed");
    if (marker == nullptr)
        return kStatusBadArgument;
    // A marker fixed here is refused by the edit, loop and generic position setters; the generic
    // and loop ones make an exception during an adjustment.
    marker->SetFixed(ioParams->flag, Token());
    return kStatusNoErr;
}

OSStatus CMarkerManager::DoDeselectAllMarkers()
{
    for (CAudioMarker* marker : {mPlaybackMarker, mEditMarker, mLoopStartMarker, mLoopEndMarker}) {
        if (marker != nullptr)
            marker->SetSelected(0, Token());
    }
    for (ArrayIndex index = 1; index <= mGenericMarkers.GetCount(); ++index) {
        if (mGenericMarkers[index] != nullptr)
            mGenericMarkers[index]->SetSelected(0, Token());
    }
    return kStatusNoErr;
}

// ---- Nearest markers --------------------------------------------------------

CAudioMarker* CMarkerManager::NearestMarker(std::uint32_t inPosition, bool inAfter, bool inGenericOnly) const
{
    // Runs through the candidates once and keeps the closest on the wanted side, so the list needs
    // no sorting. The result is null if there is none on that side.
    CAudioMarker* nearest = nullptr;
    std::uint32_t nearestDistance = 0;
    const auto consider = [&](CAudioMarker* inMarker) {
        if (inMarker == nullptr)
            return;
        const std::uint32_t position = inMarker->GetPosition();
        // A marker exactly at the position does not count, so repeated steps move on: with markers
        // at 100 and 200, the next after 100 is 200, and after 200 there is none.
        if (inAfter ? position <= inPosition : position >= inPosition)
            return;
        const std::uint32_t distance = Distance(position, inPosition);
        // On a tie the first one considered stays: the edit marker, then loop start, loop end and
        // the generic markers in list order.
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = inMarker;
            nearestDistance = distance;
        }
    };
    // The edit marker takes part without a test for being active, while loop and generic markers
    // must be active. The playback marker is not a candidate.
    if (!inGenericOnly) {
        consider(mEditMarker);
        if (mLoopStartMarker != nullptr && mLoopStartMarker->IsActive())
            consider(mLoopStartMarker);
        if (mLoopEndMarker != nullptr && mLoopEndMarker->IsActive())
            consider(mLoopEndMarker);
    }
    for (ArrayIndex index = 1; index <= mGenericMarkers.GetCount(); ++index) {
        if (mGenericMarkers[index] != nullptr && mGenericMarkers[index]->IsActive())
            consider(mGenericMarkers[index]);
    }
    return nearest;
}

CAudioMarker* CMarkerManager::GetPreviousMarker(std::uint32_t inPosition) const
{
    return NearestMarker(inPosition, false, false);
}

CAudioMarker* CMarkerManager::GetNextMarker(std::uint32_t inPosition) const
{
    return NearestMarker(inPosition, true, false);
}

// Leaves out the edit and loop markers, so a search among generic markers can't stop at one of
// them.
CAudioMarker* CMarkerManager::GetNextGenericMarker(std::uint32_t inPosition) const
{
    return NearestMarker(inPosition, true, true);
}

// ---- After edits and between lists ------------------------------------------

OSStatus CMarkerManager::AdjustEditMarker(std::uint32_t inNewLength, std::uint32_t inStart, std::uint32_t inEnd,
                                          std::uint8_t inScale)
{
    // Carries the edit marker over an edit in which the range from inStart to inEnd got a new
    // length. GetNewPosition does the mapping, and no command is issued if the position stays the
    // same.
    if (mEditMarker == nullptr)
        return kStatusBadArgument;
    const bool saved = mAdjusting;
    // Keeps DoSetEditPosition from dragging the selected markers along; AdjustGenericMarkers
    // re-places the generic ones.
    mAdjusting = true;
    const std::uint32_t current = mEditMarker->GetPosition();
    const std::uint32_t mapped =
        CNumericalUtilities::GetNewPosition(current, inNewLength, inStart, inEnd, inScale, 0);
    if (mapped != current)
        IssuePosition(kCmdSetEditPosition, mapped);
    mAdjusting = saved;
    return kStatusNoErr;
}

OSStatus CMarkerManager::AdjustGenericMarkers(std::uint32_t inNewLength, std::uint32_t inStart, std::uint32_t inEnd,
                                              std::uint8_t inScale)
{
    // Restored at the end, so an adjustment around this one stays in force.
    const bool saved = mAdjusting;
    mAdjusting = true;
    // A new length of 0 for a range that isn't empty means that its frames are gone.
    const bool deletion = inNewLength == 0 && inStart < inEnd;
    // The changes are taken first: the commands come back into this list.
    std::vector<std::int32_t> removing;
    std::vector<std::pair<std::int32_t, std::uint32_t>> moving;
    for (ArrayIndex index = 1; index <= mGenericMarkers.GetCount(); ++index) {
        const CAudioMarker* marker = mGenericMarkers[index];
        if (marker == nullptr)
            continue;
        const std::uint32_t position = marker->GetPosition();
        // Only markers strictly inside the deleted range go. For a deletion from 100 to 200 a
        // marker at 150 is removed, while those at 100 and 200 stay and are mapped below.
        if (deletion && position > inStart && position < inEnd) {
            removing.push_back(marker->GetMarkerID());
            continue;
        }
        const std::uint32_t mapped =
            CNumericalUtilities::GetNewPosition(position, inNewLength, inStart, inEnd, inScale, 0);
        if (mapped != position)
            moving.emplace_back(marker->GetMarkerID(), mapped);
    }
    // Removals and moves both go by ID, so removing some markers first doesn't upset the moves
    // noted for the others.
    for (std::int32_t markerID : removing)
        IssueCommand(kCmdRemoveGenericMarker, &markerID);
    for (const auto& [markerID, position] : moving)
        IssueGenericPosition(markerID, position);
    mAdjusting = saved;
    return kStatusNoErr;
}

OSStatus CMarkerManager::ImportGenericMarkerList(CMarkerManager* inSource, std::uint32_t inFrom, std::uint32_t inTo,
                                                 std::int32_t inOffset)
{
    try {
        // A null source becomes an LException, so it leaves through the same logging and status
        // path as other failures.
        LException::ThrowIfNil(inSource);
        const std::int64_t frames = GetNumOfFrames();
        for (std::int32_t index = 1; index <= static_cast<std::int32_t>(inSource->GetNumOfGenericMarkers()); ++index) {
            const CAudioMarker* marker = inSource->GetGenericMarkerAtIndex(index);
            // The range applies to positions in the source, before the offset, and includes both
            // ends.
            if (marker == nullptr || marker->GetPosition() < inFrom || marker->GetPosition() > inTo)
                continue;
            // 64-bit: a position moved below 0 is skipped like one beyond the
            // end of this file.
            const std::int64_t position = static_cast<std::int64_t>(marker->GetPosition()) + inOffset;
            // A position equal to the number of frames is still accepted. A marker at 1000 with an
            // offset of -1500 would land at -500 and is skipped, not moved to 0.
            if (position < 0 || position > frames)
                continue;
            // The parameters below point into this local copy of the name, so it must live until
            // the command has returned.
            LStr255 name(marker->GetMarkerName());
            MarkerPositionParams params;
            params.markerID = marker->GetMarkerID();
            params.channelCode = marker->GetChannelCode();
            params.position = static_cast<std::uint32_t>(position);
            params.name = name.GetStringPtr();
            // Each marker is added by its own command. DoAddGenericMarker gives it the next number
            // of this list and does not use the ID passed along.
            IssueCommand(kCmdAddGenericMarker, &params);
        }
        return kStatusNoErr;
    } catch (const LException& error) {
        DoErrorDebug("CMarkerManager::ImportGenericMarkerList failed", error.GetErrorCode());
        return ToShortStatus(error.GetErrorCode());
    }
}
