// The CD tracks of the PlayList: the list and its edits, how the tracks
// follow the region edits, their properties and pauses, queries and selection.

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

#include "CAppError.h"
#include "CAudioCDROMBurner.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "LException.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

// The differences of frame positions are worked out in 64 bits and brought back here, so a length
// that would go below zero becomes 0 instead of wrapping to a huge unsigned value: 50 - 80 gives
// 0, not 4294967266.
std::uint32_t Clamp32(std::int64_t inValue)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(inValue, 0, UINT32_MAX));
}

// What a property edit can change of a track, to compare before and after.
auto PropertiesOf(const CPlayListCDTrackPrms& inTrack)
{
    // A property missing from this tuple could be edited without EditCDTrack noticing, and the
    // PlayList would not be marked dirty. The title is compared through the track, so the text
    // record's own title is left out.
    const CDTextRecord text = inTrack.GetCDTextRecord();
    return std::make_tuple(inTrack.GetCDTrackTitle(), inTrack.GetCDTrackComment(), inTrack.GetCDTrackISRCCode(),
                           inTrack.IsCDTrackCopyProtected(), inTrack.HasCDTrackEmphasis(), text.performer,
                           text.songwriter, text.composer, text.arranger, text.message);
}

} // namespace

void CPlayList::NotifyCDTracks(std::int32_t inMessage, void* inParam)
{
    BroadcastMessageToGUI(inMessage, inParam, 0, 1);
}

// ---- The list -------------------------------------------------------------------------------------------------

OSStatus CPlayList::DoAddPlayListCDTrack(CPlayListCDTrackPrms* inRecord)
{
    // On success the list keeps this very pointer, not a copy, and DoRemovePlayListCDTrack or
    // DoCutPlayListCDTrack may later delete it. The caller must hand over a heap object.
    if (inRecord == nullptr)
        return kStatusNilPointer;
    StLockableLocker locker(*this);
    if (mCDTracks.empty()) {
        // The first track starts where the PlayList starts: regions added
        // before it without a track of their own belong to it.
        inRecord->SetCDTrackStart(0);
        inRecord->SetCDTrackPause(0);
        mCDTracks.push_back(inRecord);
    } else {
        // Looks for the first track that has to come after the new one, which keeps the list
        // sorted by start. The other methods rely on that order.
        auto found = std::find_if(mCDTracks.begin(), mCDTracks.end(), [&](const CPlayListCDTrackPrms* t) {
            // A track whose pause holds the new start comes after it too.
            return t->GetCDTrackFrom() >= inRecord->GetCDTrackStart() ||
                   t->GetCDTrackStart() > inRecord->GetCDTrackStart();
        });
        if (found == mCDTracks.end()) {
            mCDTracks.push_back(inRecord);
        } else {
            if (found == mCDTracks.begin()) {
                // Track 1 has no pause of its own in the list. Its pause lives in
                // mFirstTrackPause, so a new front track gets the two second value there and 0 in
                // its record.
                mFirstTrackPause = MillisecondsToFrames(2000);
                inRecord->SetCDTrackPause(0);
            }
            const std::size_t at = static_cast<std::size_t>(found - mCDTracks.begin());
            mCDTracks.insert(mCDTracks.begin() + static_cast<std::ptrdiff_t>(at), inRecord);
            // The tracks behind make room by the new track's full length. With tracks at 0 and
            // 100, a record at 60 of length 40 goes in between, the second track moves to 140, and
            // the first is later cut to end at 60.
            const std::uint32_t shift = inRecord->GetCDTrackLength();
            for (std::size_t i = at + 1; i < mCDTracks.size(); ++i) {
                CPlayListCDTrackPrms* track = mCDTracks[i];
                // The pause is read before the start is set and written back after it, so it stays
                // the same whatever SetCDTrackStart does to it. The same pattern is used wherever
                // a track is moved.
                const std::uint32_t pause = track->GetCDTrackPause();
                track->SetCDTrackStart(track->GetCDTrackStart() + shift);
                track->SetCDTrackPause(pause);
            }
        }
    }
    // A track that held the new start now ends where the new track's pause
    // begins; a track pushed past the PlayList's end is clipped to it.
    UpdateAllCDTracksLengths();
    NotifyCDTracks(kPLMsgCDTracksChanged);
    DoSetDirty(1);
    return kStatusNoErr;
}

// Works on the last track whose pause or body begins at or before the position. Without a record,
// a cut inside the track just trims it, and a cut at its very beginning removes it and closes the
// hole. With a record, a copy takes the part behind the cut, or replaces the whole track. The
// caller keeps ownership of inRecord.
OSStatus CPlayList::DoCutPlayListCDTrack(std::uint32_t inPosition, const CPlayListCDTrackPrms* inRecord, bool inNotify)
{
    StLockableLocker locker(*this);
    std::int32_t index = 0;
    for (std::int32_t i = static_cast<std::int32_t>(mCDTracks.size()); i >= 1; --i)
        if (mCDTracks[static_cast<std::size_t>(i - 1)]->GetCDTrackFrom() <= inPosition) {
            // The index is 1-based, so 0 can mean that no track begins at or before the position.
            // It also serves as the insertion place right behind the found track.
            index = i;
            break;
        }
    if (index == 0) {
        DoSetDirty(1);
        return kStatusNoErr;
    }
    CPlayListCDTrackPrms* track = mCDTracks[static_cast<std::size_t>(index - 1)];
    const bool exact = inPosition == track->GetCDTrackFrom();
    // A cut inside a pause, or exactly on the start behind a pause, is refused, because the piece
    // in front of it would have no body. The beginning of the pause counts as an exact cut
    // instead.
    if (!exact && track->GetCDTrackPause() != 0 && inPosition <= track->GetCDTrackStart())
        return kStatusAssertion;
    std::uint32_t rest = 0;
    if (!exact) {
        // For a track from 0 to 1000 cut at 400, the offset is 400: the track keeps 400 frames and
        // the remaining 600 go to the new track. A cut at or past the track's end is refused.
        const std::int64_t offset = static_cast<std::int64_t>(inPosition) - track->GetCDTrackStart();
        if (offset < 0 || offset >= track->GetCDTrackLength())
            return kStatusAssertion;
        rest = track->GetCDTrackLength() - static_cast<std::uint32_t>(offset);
        track->SetCDTrackLength(static_cast<std::uint32_t>(offset));
    } else {
        // The whole span counts here, pause included, because the replacement starts where the old
        // pause began and the tracks behind move up by pause and body together.
        rest = track->GetCDTrackTo() - track->GetCDTrackFrom();
    }
    if (inRecord == nullptr) {
        if (exact) {
            mCDTracks.erase(mCDTracks.begin() + (index - 1));
            delete track;
            for (std::size_t i = static_cast<std::size_t>(index - 1); i < mCDTracks.size(); ++i) {
                CPlayListCDTrackPrms* later = mCDTracks[i];
                const std::uint32_t pause = later->GetCDTrackPause();
                // The subtraction is done in 64 bits and clamped, so a track that would move
                // before frame 0 stops there.
                later->SetCDTrackStart(Clamp32(static_cast<std::int64_t>(later->GetCDTrackStart()) - rest));
                later->SetCDTrackPause(pause);
            }
        }
        if (inNotify)
            NotifyCDTracks(kPLMsgCDTrackReplaced);
    } else {
        auto* copy = new CPlayListCDTrackPrms(inRecord);
        // The copy first goes in without a pause, so that it starts exactly at the cut and takes
        // all the remaining frames. The wanted pause is applied below, once the track has its
        // place in the list.
        copy->SetCDTrackPause(0);
        copy->SetCDTrackStart(inPosition);
        copy->SetCDTrackLength(rest);
        if (!exact) {
            mCDTracks.insert(mCDTracks.begin() + index, copy);
            if (inNotify)
                NotifyCDTracks(kPLCmdAddCDTrack, copy);
        } else {
            mCDTracks[static_cast<std::size_t>(index - 1)] = copy;
            delete track;
            if (inNotify)
                NotifyCDTracks(kPLMsgCDTrackReplaced);
        }
        // DoSetCDTrackPause takes the pause out of the previous track's length. Track 1 is left
        // out, since for it that call would overwrite mFirstTrackPause. The call takes the lock
        // again while it is held here, so the lock must allow nesting.
        if (inRecord->GetCDTrackPause() != 0 && GetCDTrackPrmsByCDIndex(1) != copy)
            DoSetCDTrackPause(copy->GetCDTrackItemID(), inRecord->GetCDTrackPause(), false);
        // The new track ends up as the one selected track.
        DoUnselectAllCDTracks();
        copy->SetItemSelected(1);
    }
    DoSetDirty(1);
    return kStatusNoErr;
}

OSStatus CPlayList::DoSplitPlayListCDTrack(std::uint32_t inPosition)
{
    // With pauses and track starts ruled out, the position lies inside a track's body, so
    // DoCutPlayListCDTrack takes its trimming path and not the replacing one. The end of the last
    // track passes this test but is refused there, because its offset equals the length.
    if (inPosition > GetTotalLength() || IsItOnCDTrackPause(inPosition, nullptr) || IsItACDTrackStart(inPosition))
        return kStatusBadArgument;
    const CPlayListCDTrackPrms* holder = GetCDTrackPrmsByCDIndex(GetCDTrackIndexAt(inPosition));
    const std::uint32_t length = holder != nullptr && holder->GetCDTrackTo() > inPosition
                                     ? holder->GetCDTrackTo() - inPosition
                                     : 0;
    // A local record is enough, since DoCutPlayListCDTrack inserts a copy of it. That method also
    // works out the length again from the track it cuts.
    CPlayListCDTrackPrms record(inPosition, 0, length, CXString("Untitled"), 0, std::string(),
                                GetPLCDTrackCopyProtectedDefault(), GetPLCDTrackPEDefaultValue());
    record.SetPauseAutoModeOn(0);
    // The owner has to be set before the cut, so that the copy placed in the list can carry it and
    // follow its region in later shifts.
    DoUpdateCDTrackOwner(&record);
    if (const OSStatus status = DoCutPlayListCDTrack(inPosition, &record, true); status != kStatusNoErr)
        return status;
    // A split on a region's start ties the new track to that region, and its pause becomes the gap
    // in front of the region. The result is ignored: if the automatic mode is refused, the split
    // still stands as a plain track.
    if (IsItARegionStart(inPosition))
        if (const CPlayListCDTrackPrms* track = GetCDTrackPrmsByCDIndex(GetCDTrackIndexAt(inPosition));
            track != nullptr && track->GetCDTrackStart() == inPosition)
            DoSetCDTrackPauseAutoMode(track->GetCDTrackItemID(), true, false);
    DoSetDirty(1);
    return kStatusNoErr;
}

// Hands the removed track's frames to a neighbour, so the list still covers the PlayList without
// holes. With inDelete false the object is taken out of the list but not deleted, and the caller
// has to look after it.
OSStatus CPlayList::DoRemovePlayListCDTrack(std::int32_t inID, bool inDelete, bool inNotify)
{
    StLockableLocker locker(*this);
    // While there is audio, one track must remain to hold it. This is tested before the ID, so
    // even an unknown ID gets this status when one track is left.
    if (mCDTracks.size() == 1 && GetTotalLength() > 0)
        return kStatusPLLastCDTrack;
    const std::int32_t index = FindCDTrackIndexByID(inID);
    if (index == 0) {
        if (inNotify)
            NotifyCDTracks(kPLMsgCDTracksChanged);
        return kStatusBadArgument;
    }
    CPlayListCDTrackPrms* track = mCDTracks[static_cast<std::size_t>(index - 1)];
    if (index == 1) {
        if (mCDTracks.size() > 1) {
            // The second track becomes the first, so it has to start at 0 without a pause of its
            // own. It then runs to the third track's pause, or to the PlayList's end if there is
            // no third.
            CPlayListCDTrackPrms* second = mCDTracks[1];
            second->SetCDTrackPause(0);
            second->SetCDTrackStart(0);
            second->SetCDTrackLength(mCDTracks.size() > 2 ? mCDTracks[2]->GetCDTrackFrom() : GetTotalLength());
        }
    } else {
        CPlayListCDTrackPrms* previous = mCDTracks[static_cast<std::size_t>(index - 2)];
        // The previous track takes over pause and body. If it runs from 0 to 100 and the removed
        // one has a pause of 20 and a length of 80, it grows to 200.
        previous->SetCDTrackLength(previous->GetCDTrackLength() + track->GetCDTrackPause() +
                                   track->GetCDTrackLength());
    }
    mCDTracks.erase(mCDTracks.begin() + (index - 1));
    if (inDelete)
        delete track;
    DoSetDirty(1);
    if (inNotify)
        NotifyCDTracks(kPLMsgCDTracksChanged);
    return kStatusNoErr;
}

OSStatus CPlayList::DoRemoveAllCDTracks()
{
    // The IDs are collected first, because each removal erases from mCDTracks and would invalidate
    // a loop running over it. The two removal methods below do the same.
    std::vector<std::int32_t> ids;
    for (const CPlayListCDTrackPrms* track : mCDTracks)
        ids.push_back(track->GetCDTrackItemID());
    // The statuses are dropped on purpose of the last track rule: with audio in the PlayList, the
    // final removal is refused and the last track stays, by then moved to frame 0. An empty
    // PlayList loses them all.
    for (std::int32_t id : ids)
        DoRemovePlayListCDTrack(id, true, true);
    return kStatusNoErr;
}

OSStatus CPlayList::DoRemoveAllSelectedCDTracks()
{
    std::vector<std::int32_t> ids;
    for (const CPlayListCDTrackPrms* track : mCDTracks)
        if (track->IsItemSelected() != 0)
            ids.push_back(track->GetCDTrackItemID());
    // One refused removal does not stop the others. The caller gets the last failure, for example
    // when all tracks were selected and one had to stay.
    OSStatus status = kStatusNoErr;
    for (std::int32_t id : ids)
        if (const OSStatus s = DoRemovePlayListCDTrack(id, true, true); s != kStatusNoErr)
            status = s;
    return status;
}

OSStatus CPlayList::DoRemoveCDTracksByOwnerID(std::int32_t inOwnerID)
{
    std::vector<std::int32_t> ids;
    for (const CPlayListCDTrackPrms* track : mCDTracks)
        if (track->GetOwnerID() == inOwnerID)
            ids.push_back(track->GetCDTrackItemID());
    for (std::int32_t id : ids)
        DoRemovePlayListCDTrack(id, true, true);
    return kStatusNoErr;
}

OSStatus CPlayList::DoSetCDTrackStart(std::int32_t inID, std::uint32_t inStart)
{
    StLockableLocker locker(*this);
    const std::int32_t index = FindCDTrackIndexByID(inID);
    if (index < 1)
        return kStatusAssertion;
    // Track 1 is fixed at frame 0, so a request to move it succeeds without doing anything.
    if (index == 1)
        return kStatusNoErr;
    CPlayListCDTrackPrms* track = mCDTracks[static_cast<std::size_t>(index - 1)];
    CPlayListCDTrackPrms* previous = mCDTracks[static_cast<std::size_t>(index - 2)];
    if (inStart == track->GetCDTrackStart())
        return kStatusNoErr;
    // The track may move right up to where the next track's pause begins, or to the PlayList's
    // end. As index is 1-based, mCDTracks[index] is already the next track.
    const std::uint32_t upper = index < static_cast<std::int32_t>(mCDTracks.size())
                                    ? mCDTracks[static_cast<std::size_t>(index)]->GetCDTrackFrom()
                                    : GetTotalLength();
    // The pause moves along with the start, so there must be room for all of it behind the
    // previous track's start. At this limit the previous track has length 0.
    const std::uint32_t lower = previous->GetCDTrackStart() + track->GetCDTrackPause();
    const std::uint32_t start = std::max(std::min(inStart, upper), lower);
    // The border moves while the track's end stays. With the previous track at 0 of length 90, a
    // pause of 10 and a track from 100 to 200, a new start of 120 gives d = 20: the previous
    // length becomes 110 and this one 80.
    const std::int64_t d = static_cast<std::int64_t>(start) - track->GetCDTrackStart();
    const std::uint32_t pause = track->GetCDTrackPause();
    previous->SetCDTrackLength(Clamp32(previous->GetCDTrackLength() + d));
    track->SetCDTrackStart(start);
    track->SetCDTrackPause(pause);
    track->SetCDTrackLength(Clamp32(track->GetCDTrackLength() - d));
    // The new start may lie in another region, and the owner decides which region's shifts carry
    // the track.
    DoUpdateCDTrackOwner(track);
    NotifyCDTracks(kPLMsgCDTracksChanged);
    DoSetDirty(1);
    return kStatusNoErr;
}

// ---- Following the regions ----------------------------------------------------------------------------------------

OSStatus CPlayList::UpdatePlayListCDTracksBy(std::int32_t inPosition, std::int32_t inDelta, bool inShiftFollowing)
{
    if (inDelta == 0 || mCDTracks.empty())
        return kStatusNoErr;
    StLockableLocker locker(*this);
    std::size_t t = 0;
    // Finds the first track that starts at or after the position. A start of 0 never counts, so a
    // change at the very beginning makes track 1 longer instead of moving it.
    while (t < mCDTracks.size() && !(mCDTracks[t]->GetCDTrackStart() >= static_cast<std::uint32_t>(std::max(inPosition, 0)) &&
                                     mCDTracks[t]->GetCDTrackStart() >= 1))
        ++t;
    if (t == mCDTracks.size()) {
        CPlayListCDTrackPrms* last = mCDTracks.back();
        last->SetCDTrackLength(Clamp32(static_cast<std::int64_t>(last->GetCDTrackLength()) + inDelta));
    } else {
        std::int64_t delta = inDelta;
        const std::uint32_t s = mCDTracks[t]->GetCDTrackStart();
        if (!inShiftFollowing && t + 1 < mCDTracks.size()) {
            const std::uint32_t n = mCDTracks[t + 1]->GetCDTrackFrom();
            if (n < s)
                return kStatusAssertion;
            // When the following tracks stay where they are, this one can go no further than the
            // next track's pause: with s = 100, a next pause at 150 and a delta of 80, the delta
            // is cut to 50.
            if (n <= s + delta)
                delta = static_cast<std::int64_t>(n) - s;
        }
        std::uint32_t e = 0;
        if (t > 0) {
            CPlayListCDTrackPrms* before = mCDTracks[t - 1];
            before->SetCDTrackLength(Clamp32(static_cast<std::int64_t>(before->GetCDTrackLength()) + delta));
            // From here on, e is the end of the track just handled, and the next one may not begin
            // before it.
            e = before->GetCDTrackTo();
        }
        const std::size_t last = inShiftFollowing ? mCDTracks.size() : t + 1;
        for (std::size_t i = t; i < last; ++i) {
            CPlayListCDTrackPrms* track = mCDTracks[i];
            const std::uint32_t pause = track->GetCDTrackPause();
            // Example of a removal larger than the track in front: that track is at 100 with
            // length 20, this one at 130 with a pause of 10, and delta is -50. The front track
            // shrinks to 0, e is 100, and the start becomes 100 instead of 80.
            const std::uint32_t start = std::max(Clamp32(static_cast<std::int64_t>(track->GetCDTrackStart()) + delta), e);
            track->SetCDTrackStart(start);
            track->SetCDTrackPause(pause);
            // The pause is made to fill exactly the space between the previous end and the new
            // start. In the example above it would begin at 90, before e, so it becomes 0.
            if (track->GetCDTrackFrom() < e || (!inShiftFollowing && track->GetCDTrackFrom() != e))
                track->SetCDTrackPause(start - e);
            e = track->GetCDTrackTo();
        }
    }
    UpdateAllCDTracksLengths();
    DoSetDirty(1);
    NotifyCDTracks(kPLMsgCDTracksChanged);
    return kStatusNoErr;
}

// Runs after the region has moved: inOldStart is its former place, while the region itself already
// gives the new one. It decides which tracks move, moves them in an order that keeps them sorted,
// and then recomputes the lengths.
OSStatus CPlayList::DoUpdatePlayListCDTracksByRegionShift(std::int32_t inID, std::uint32_t inOldStart,
                                                          std::int32_t inDelta, bool inShiftFollowing)
{
    if (inDelta == 0)
        return kStatusNoErr;
    StLockableLocker locker(*this);
    const std::int32_t p = RegionIDToPlayOrder(inID);
    if (p == 0)
        return kStatusAssertion;
    const CPlayListRegionPrms* region = GetRegionPrmsByPlayOrder(p);
    std::int64_t oldEnd = static_cast<std::int64_t>(inOldStart) + region->GetTrackLength();
    // If the next region begins before the old end, the moved region's span is taken to stop
    // there.
    if (const CPlayListRegionPrms* next = GetRegionPrmsByPlayOrder(p + 1);
        next != nullptr && next->GetTrackStart() < oldEnd)
        oldEnd = next->GetTrackStart();
    const std::uint32_t total = GetTotalLength();
    const auto gapBefore = [&](std::int32_t inPlayOrder) -> std::uint32_t {
        // A negative overlap is a gap: -150 gives a pause of 150, while regions that touch or
        // overlap give 0.
        const std::int64_t overlap = GetPrevRegionOverlap(inPlayOrder);
        return overlap < 0 ? static_cast<std::uint32_t>(-overlap) : 0;
    };
    if (!inShiftFollowing)
        if (const CPlayListRegionPrms* next = GetRegionPrmsByPlayOrder(p + 1); next != nullptr) {
            // When the regions behind stay, moving this one changes the gap in front of the next.
            // A track in automatic mode that starts on that next region gets the new gap as its
            // pause. Track 1 is left out, because it must not have a pause of its own.
            CPlayListCDTrackPrms* holder = GetCDTrackPrmsByCDIndex(GetCDTrackIndexAt(next->GetTrackStart()));
            if (holder != nullptr && holder != GetCDTrackPrmsByCDIndex(1) && holder->GetPauseAutoModeOn() != 0 &&
                holder->GetCDTrackStart() == next->GetTrackStart())
                holder->SetCDTrackPause(gapBefore(p + 1));
        }
    // Besides the region's own tracks, the shift carries the tracks behind it.
    // A track that starts before the region never follows it, however far the
    // region moves right: otherwise a pause opened before a short region would
    // carry the previous track past the region's old end, onto the region.
    std::vector<bool> moving(mCDTracks.size(), false);
    // Starts at 1 because track 1 never moves from frame 0.
    for (std::size_t i = 1; i < mCDTracks.size(); ++i) {
        const CPlayListCDTrackPrms* track = mCDTracks[i];
        const std::int64_t start = track->GetCDTrackStart();
        // For a region formerly from 1000 to 1500 moved by 300, a track at 1250 that belongs to
        // another owner would land at 1550, past the old end, so it moves. One at 1100 would land
        // at 1400 and stays. For a move to the left, the track must already start at or after
        // 1500.
        moving[i] = track->GetOwnerID() == inID ||
                    (inShiftFollowing && start >= inOldStart && (inDelta < 0 ? start : start + inDelta) >= oldEnd);
    }
    const std::uint32_t newStart = region->GetTrackStart();
    const auto handle = [&](std::size_t i, std::uint32_t inLower, std::uint32_t inUpper) {
        CPlayListCDTrackPrms* track = mCDTracks[i];
        const std::uint32_t s = track->GetCDTrackStart();
        std::uint32_t pause = track->GetCDTrackPause();
        bool follows = false;
        // A track in automatic mode that sat on the region's old start takes the gap at the
        // region's new place as its pause. Other tracks keep the pause they had, as far as it
        // fits.
        if (track->GetPauseAutoModeOn() != 0 && s == inOldStart) {
            pause = gapBefore(p);
            follows = true;
        }
        std::uint32_t ns = Clamp32(static_cast<std::int64_t>(s) + inDelta);
        ns = std::max(std::min(ns, inUpper), inLower);
        // First the pause is kept from reaching before frame 0, then from reaching before the
        // lower limit.
        pause = std::min(pause, ns);
        if (ns - pause < inLower)
            pause = ns - inLower;
        // The pause never begins before the previous track does.
        if (i > 0 && ns - pause < mCDTracks[i - 1]->GetCDTrackStart())
            pause = ns - std::min(ns, mCDTracks[i - 1]->GetCDTrackStart());
        track->SetCDTrackStart(ns);
        track->SetCDTrackPause(pause);
        // If a limit kept the track off the region's new start, it is no longer tied to that
        // region, so the automatic mode goes off.
        if (follows && ns != newStart)
            track->SetPauseAutoModeOn(0);
    };
    if (inDelta < 0) {
        // A move to the left runs from front to back, with b as the start of the track in front
        // after its own move. For tracks at 100 and 200 moving by -150, the first goes to 0 and
        // then the second to 50. In the other order, the second would be stopped at 100.
        std::uint32_t b = 0;
        for (std::size_t i = 0; i < mCDTracks.size(); ++i) {
            if (moving[i])
                handle(i, b, total);
            else
                b = mCDTracks[i]->GetCDTrackStart();
            if (moving[i])
                b = std::max(b, mCDTracks[i]->GetCDTrackStart());
        }
    } else {
        // A move to the right runs from back to front for the mirrored reason: the track behind
        // must have made room first. The limit c is where that track's pause begins, or the
        // PlayList's end for the last one.
        std::uint32_t c = total;
        for (std::size_t i = mCDTracks.size(); i-- > 0;) {
            if (moving[i])
                handle(i, 0, c);
            else
                c = mCDTracks[i]->GetCDTrackFrom();
            if (moving[i])
                c = std::min(c, mCDTracks[i]->GetCDTrackFrom());
        }
    }
    // Even when this reports a broken order, the tracks have already been changed, so the dirty
    // mark and the message follow in either case.
    const OSStatus status = UpdateAllCDTracksLengths();
    DoSetDirty(1);
    NotifyCDTracks(kPLMsgCDTracksChanged);
    return status;
}

// Takes starts and pauses as given and derives the lengths: a track runs to the next one's pause,
// the last to the PlayList's end. Starts of 0, 300 with a pause of 50, and 700 in a total of 1000
// give lengths 250, 400 and 300. An assertion status leaves the tracks behind that point without
// new lengths.
OSStatus CPlayList::UpdateAllCDTracksLengths()
{
    if (mCDTracks.empty())
        return kStatusNoErr;
    UpdateCDtrackByPlayListEnd(mCDTracks[0]);
    for (std::size_t i = 1; i < mCDTracks.size(); ++i) {
        // The track is clipped to the PlayList's end before its pause is used to measure the
        // previous one. Otherwise the previous length could reach past the end.
        UpdateCDtrackByPlayListEnd(mCDTracks[i]);
        CPlayListCDTrackPrms* previous = mCDTracks[i - 1];
        CPlayListCDTrackPrms* track = mCDTracks[i];
        if (track->GetCDTrackStart() < previous->GetCDTrackStart())
            return kStatusAssertion;
        // A pause pushed before the previous track's start is cut there.
        if (track->GetCDTrackFrom() < previous->GetCDTrackStart())
            track->SetCDTrackPause(track->GetCDTrackStart() - previous->GetCDTrackStart());
        previous->SetCDTrackLength(mCDTracks[i]->GetCDTrackFrom() - previous->GetCDTrackStart());
    }
    CPlayListCDTrackPrms* last = mCDTracks.back();
    if (last->GetCDTrackStart() > GetTotalLength())
        return kStatusAssertion;
    last->SetCDTrackLength(GetTotalLength() - last->GetCDTrackStart());
    return kStatusNoErr;
}

// Shortens a track that reaches past the PlayList's end and never lengthens one. With the end at
// 1000, a pause from 1100 collapses to an empty track at 1000, a pause from 900 to 1050 becomes
// one from 900 to 1000 with an empty body, and a body that runs to 1200 is cut at 1000.
OSStatus CPlayList::UpdateCDtrackByPlayListEnd(CPlayListCDTrackPrms* ioTrack)
{
    if (ioTrack == nullptr)
        return kStatusNilPointer;
    const std::uint32_t e = GetTotalLength();
    if (e < ioTrack->GetCDTrackFrom()) {
        ioTrack->SetCDTrackPause(0);
        ioTrack->SetCDTrackStart(e);
        ioTrack->SetCDTrackLength(0);
    } else if (e < ioTrack->GetCDTrackStart()) {
        // The beginning of the pause depends on the start, so it has to be read before the start
        // is changed.
        const std::uint32_t from = ioTrack->GetCDTrackFrom();
        ioTrack->SetCDTrackStart(e);
        ioTrack->SetCDTrackPause(e - from);
        ioTrack->SetCDTrackLength(0);
    } else if (e < ioTrack->GetCDTrackTo()) {
        ioTrack->SetCDTrackLength(e - ioTrack->GetCDTrackStart());
    }
    return kStatusNoErr;
}

OSStatus CPlayList::DoUpdateCDTrackOwner(CPlayListCDTrackPrms* ioTrack)
{
    if (ioTrack == nullptr)
        return kStatusNilPointer;
    CPlayListRegionPrms* first = nullptr;
    CPlayListRegionPrms* second = nullptr;
    GetRegionsPlayingAt(ioTrack->GetCDTrackStart(), &first, &second);
    const std::int32_t owner = ioTrack->GetOwnerID();
    // Where two regions play at once, an owner that is one of them is kept, so a track does not
    // change owner merely because another region overlaps its start.
    if ((first != nullptr && first->GetTrackID() == owner) || (second != nullptr && second->GetTrackID() == owner))
        return kStatusNoErr;
    // An owner of 0 means that no region plays at the track's start.
    ioTrack->SetOwnerID(first != nullptr ? first->GetTrackID() : second != nullptr ? second->GetTrackID() : 0);
    return kStatusNoErr;
}

// ---- Properties and pauses ------------------------------------------------------------------------------------------

OSStatus CPlayList::EditCDTrack(std::int32_t inID, const std::function<void(CPlayListCDTrackPrms&)>& inEdit)
{
    CPlayListCDTrackPrms* track = GetCDTrackPrmsByID(inID);
    if (track == nullptr)
        return kStatusAssertion;
    // The sheets send their texts whether or not the user changed them: the
    // same value again leaves the PlayList as saved.
    const auto before = PropertiesOf(*track);
    inEdit(*track);
    if (PropertiesOf(*track) != before)
        DoSetDirty(1);
    return kStatusNoErr;
}

OSStatus CPlayList::DoSetCDTrackISRCCode(std::int32_t inID, const CXString& inCode, bool inCheck)
{
    // An empty code skips the check, so a code can be cleared. A failed check returns before the
    // track is looked up, and the old code stays.
    if (!inCode.IsEmpty() && inCheck && !CAudioCDROMBurner::CheckISRCCode(inCode.GetUTF8(), true))
        return kStatusAssertion;
    return EditCDTrack(inID, [&](CPlayListCDTrackPrms& t) { t.SetCDTrackISRCCode(inCode.GetUTF8()); });
}

OSStatus CPlayList::DoSetCDTrackTitle(std::int32_t inID, const CXString& inTitle)
{
    return EditCDTrack(inID, [&](CPlayListCDTrackPrms& t) { t.SetCDTrackTitle(inTitle); });
}

OSStatus CPlayList::DoSetCDTrackComment(std::int32_t inID, const CXString& inComment)
{
    return EditCDTrack(inID, [&](CPlayListCDTrackPrms& t) { t.SetCDTrackComment(inComment); });
}

OSStatus CPlayList::DoSetCDTrackCopyProt(std::int32_t inID, std::uint8_t inOn)
{
    return EditCDTrack(inID, [&](CPlayListCDTrackPrms& t) { t.SetCDTrackCopyProtected(inOn); });
}

OSStatus CPlayList::DoSetCDTrackEmphasis(std::int32_t inID, std::uint8_t inOn)
{
    return EditCDTrack(inID, [&](CPlayListCDTrackPrms& t) { t.SetCDTrackEmphasis(inOn); });
}

OSStatus CPlayList::DoSetCDTrackCDTextRecord(std::int32_t inID, const CDTextRecord* inRecord)
{
    if (inRecord == nullptr)
        return kStatusNilPointer;
    return EditCDTrack(inID, [&](CPlayListCDTrackPrms& t) {
        // The title is also set on the track itself, since PropertiesOf reads it from there.
        t.SetCDTrackTitle(inRecord->title);
        t.SetCDTextRecord(*inRecord);
    });
}

// There are three ways to set a pause: track 1 stores it in mFirstTrackPause, a track on a
// region's start can have that region moved to open the gap, and otherwise the pause is taken from
// the end of the previous track.
OSStatus CPlayList::DoSetCDTrackPause(std::int32_t inID, std::uint32_t inPause, bool inByMovingRegion)
{
    const std::int32_t index = FindCDTrackIndexByID(inID);
    if (index < 1)
        return kStatusAssertion;
    StLockableLocker locker(*this);
    if (index == 1) {
        mFirstTrackPause = inPause;
    } else {
        CPlayListCDTrackPrms* track = mCDTracks[static_cast<std::size_t>(index - 1)];
        CPlayListCDTrackPrms* previous = mCDTracks[static_cast<std::size_t>(index - 2)];
        const std::uint32_t s = track->GetCDTrackStart();
        if (inByMovingRegion && IsItARegionStart(s)) {
            // The mode must be on before the region moves, because
            // DoUpdatePlayListCDTracksByRegionShift recomputes the pause from the gap just for
            // tracks in automatic mode.
            track->SetPauseAutoModeOn(1);
            std::int32_t order = 0;
            for (std::int32_t n = 1; n <= static_cast<std::int32_t>(mRegions.size()); ++n)
                if (GetRegionStart(n) == s) {
                    order = n;
                    break;
                }
            // The region is placed so that the silence behind the previous region is as long as
            // the wanted pause: a previous end of 900 and a pause of 200 give a target of 1100.
            const std::uint32_t target = GetPrevRegionEnd(order) + inPause;
            if (const OSStatus status = DoMoveTrackTo(PlayOrderToRegionID(order), target, true); status != kStatusNoErr)
                return status;
        } else {
            std::uint32_t pause = std::min(inPause, s);
            // The pause can at most use up the whole previous track. With that track at 0 and this
            // start at 100, a request for 500 gives a pause of 100.
            pause = std::min(pause, s - previous->GetCDTrackStart());
            // The start stays, so what the pause gains the previous track loses. Going from a
            // pause of 10 to 30 gives a change of -20, and a previous length of 90 becomes 70.
            const std::int64_t change = static_cast<std::int64_t>(track->GetCDTrackPause()) - pause;
            previous->SetCDTrackLength(Clamp32(previous->GetCDTrackLength() + change));
            track->SetCDTrackPause(pause);
        }
    }
    NotifyCDTracks(kPLMsgCDTracksChanged);
    DoSetDirty(1);
    return kStatusNoErr;
}

// In automatic mode a track starts on a region's start and its pause is the gap in front of that
// region. With inTestOnly the method just answers whether switching on would be accepted.
// Switching off clears the flag and leaves start and pause as they are.
OSStatus CPlayList::DoSetCDTrackPauseAutoMode(std::int32_t inID, bool inOn, bool inTestOnly)
{
    const std::int32_t index = FindCDTrackIndexByID(inID);
    if (index <= 1)
        return kStatusNoErr;
    CPlayListCDTrackPrms* track = mCDTracks[static_cast<std::size_t>(index - 1)];
    CPlayListCDTrackPrms* previous = mCDTracks[static_cast<std::size_t>(index - 2)];
    CPlayListRegionPrms* chosen = nullptr;
    std::uint32_t r = 0, g = 0;
    if (inOn) {
        CPlayListRegionPrms* first = nullptr;
        CPlayListRegionPrms* second = nullptr;
        GetRegionsPlayingAt(track->GetCDTrackStart(), &first, &second);
        // Where two regions play at the track's start, the second one returned is taken.
        chosen = second != nullptr ? second : first;
        if (chosen == nullptr)
            return kStatusPLPauseAutoRefused;
        r = chosen->GetTrackStart();
        const std::int32_t order = RegionIDToPlayOrder(chosen->GetTrackID());
        const std::uint32_t before = GetPrevRegionEnd(order);
        // The first region in play order has nothing in front of it, and a region that touches or
        // overlaps the previous one has no gap, so both give 0.
        g = order > 1 && before < r ? r - before : 0;
        // The previous track must keep at least one frame. For a region at 1000 with a gap of 100,
        // it has to start before 900, and a start at exactly 900 is refused.
        if (r - g <= previous->GetCDTrackStart())
            return kStatusPLPauseAutoRefused;
    }
    if (inTestOnly)
        return kStatusNoErr;
    track->SetPauseAutoModeOn(inOn ? 1 : 0);
    if (inOn) {
        // The start moves back to the region's start while the track's end stays. A track at 1100
        // with length 400 on a region at 1000 gets start 1000 and length 500, so it still ends at
        // 1500.
        const std::int64_t grow = static_cast<std::int64_t>(track->GetCDTrackStart()) - r;
        track->SetCDTrackStart(r);
        track->SetCDTrackPause(g);
        track->SetCDTrackLength(Clamp32(track->GetCDTrackLength() + grow));
        // Uses the new start and pause, so it has to come after both have been set.
        previous->SetCDTrackLength(track->GetCDTrackFrom() - previous->GetCDTrackStart());
        // The track now belongs to the region it is tied to, so it moves when that region is
        // shifted.
        track->SetOwnerID(chosen->GetTrackID());
        NotifyCDTracks(kPLMsgCDTracksChanged);
    }
    DoSetDirty(1);
    return kStatusNoErr;
}

OSStatus CPlayList::DoSetAllCDTrackPausesTo(const PlayListSetAllPauseMsg* inMessage)
{
    if (inMessage == nullptr)
        return kStatusNilPointer;
    StLockableLocker locker(*this);
    if (mCDTracks.empty())
        return kStatusNoErr;
    // Track 1's pause is separate from the list, so it changes just when asked for. The loop below
    // starts at the second track.
    if (inMessage->includeFirst != 0)
        mFirstTrackPause = inMessage->pause;
    bool tooShort = false;
    for (std::size_t i = 1; i < mCDTracks.size(); ++i) {
        CPlayListCDTrackPrms* track = mCDTracks[i];
        CPlayListCDTrackPrms* previous = mCDTracks[i - 1];
        if (inMessage->byMovingRegions == 0) {
            // The pause has to fit between the two starts. With starts at 0, 100 and 120 and a
            // pause of 50, the second track gets it, while the third is skipped because 120 is
            // less than 150.
            if (track->GetCDTrackStart() < previous->GetCDTrackStart() + inMessage->pause) {
                tooShort = true;
                continue;
            }
            track->SetCDTrackPause(inMessage->pause);
            // A pause set to a fixed value no longer follows the gap between regions, so the
            // automatic mode is switched off.
            track->SetPauseAutoModeOn(0);
            previous->SetCDTrackLength(track->GetCDTrackFrom() - previous->GetCDTrackStart());
        } else {
            // Region 1 has no region in front of it to measure a gap from, so the search starts at
            // 2. The track's start is read afresh here, because moves made for earlier tracks may
            // have changed it.
            for (std::int32_t n = 2; n <= static_cast<std::int32_t>(mRegions.size()); ++n) {
                if (GetRegionStart(n) != track->GetCDTrackStart())
                    continue;
                const std::int64_t overlap = GetPrevRegionOverlap(n);
                // Regions that overlap are left alone, so their overlap is not pulled apart. For a
                // gap of 150 the overlap is -150, and a wanted pause of 200 moves the region by
                // 50.
                if (overlap <= 0)
                    DoMoveTrackBy(PlayOrderToRegionID(n), static_cast<std::int32_t>(overlap + inMessage->pause), true);
                break;
            }
        }
    }
    // One warning covers all skipped tracks. The pauses that did fit stay set, and the method
    // still returns without an error.
    if (tooShort) {
        const LStr255 text("WARNING: sorry, it was not possible to set all the pauses to the requested value, one or "
                           "more cdtracks were too short.");
        DoError(text.GetStringPtr(), kStatusNoErr, 0);
    }
    NotifyCDTracks(kPLMsgCDTracksChanged);
    DoSetDirty(1);
    return kStatusNoErr;
}

// ---- Queries and selection -------------------------------------------------------------------------------------

std::int32_t CPlayList::FindCDTrackIndexByID(std::int32_t inID) const
{
    // The result is 1-based and 0 means not found. GetCDTrackPrmsByCDIndex turns that 0 into
    // nullptr, so the two can be chained without a test in between.
    for (std::size_t i = 0; i < mCDTracks.size(); ++i)
        if (mCDTracks[i]->GetCDTrackItemID() == inID)
            return static_cast<std::int32_t>(i + 1);
    return 0;
}

CPlayListCDTrackPrms* CPlayList::GetCDTrackPrmsByCDIndex(std::int32_t inIndex) const
{
    if (inIndex < 1 || inIndex > static_cast<std::int32_t>(mCDTracks.size()))
        return nullptr;
    return mCDTracks[static_cast<std::size_t>(inIndex - 1)];
}

CPlayListCDTrackPrms* CPlayList::GetCDTrackPrmsByID(std::int32_t inID) const
{
    return GetCDTrackPrmsByCDIndex(FindCDTrackIndexByID(inID));
}

std::int32_t CPlayList::CDIndexToCDTrackID(std::int32_t inIndex) const
{
    const CPlayListCDTrackPrms* track = GetCDTrackPrmsByCDIndex(inIndex);
    return track != nullptr ? track->GetCDTrackItemID() : -1;
}

std::int32_t CPlayList::CDTrackIDToCDIndex(std::int32_t inID) const
{
    // A negative ID stands for no track, so the -1 that CDIndexToCDTrackID gives for a bad index
    // comes back as 0.
    return inID < 0 ? 0 : FindCDTrackIndexByID(inID);
}

std::int32_t CPlayList::GetCDTrackIndexAt(std::uint32_t inPosition) const
{
    if (inPosition > GetTotalLength())
        return static_cast<std::int32_t>(mCDTracks.size());
    // A pause belongs to the track behind it. With track 1 ending at 90 and track 2 starting at
    // 100 after a pause of 10, position 95 gives 2.
    for (std::size_t i = 0; i < mCDTracks.size(); ++i)
        if (mCDTracks[i]->GetCDTrackTo() > inPosition)
            return static_cast<std::int32_t>(i + 1);
    // This is also the answer for an empty list at position 0, so the index still has to go
    // through a checked lookup such as GetCDTrackPrmsByCDIndex.
    return 1;
}

std::uint32_t CPlayList::GetCDTrackPause(std::int32_t inID) const
{
    const std::int32_t index = FindCDTrackIndexByID(inID);
    // The record of track 1 holds 0, so its pause has to be read from mFirstTrackPause.
    if (index == 1)
        return mFirstTrackPause;
    const CPlayListCDTrackPrms* track = GetCDTrackPrmsByCDIndex(index);
    return track != nullptr ? track->GetCDTrackPause() : 0;
}

// Tells whether the position lies in a pause and, if asked, where the stretch around it ends: at
// the track's start when in a pause, at the track's end when in its body. For a pause from 90 to
// 100, position 90 gives true with edge 100, while position 100 already counts as body.
bool CPlayList::IsItOnCDTrackPause(std::uint32_t inPosition, std::uint32_t* outEdge) const
{
    if (outEdge != nullptr)
        *outEdge = inPosition;
    // Going backwards finds the last track that begins at or before the position, so an empty
    // track at the same place does not hide the one behind it.
    for (std::size_t i = mCDTracks.size(); i-- > 0;) {
        const CPlayListCDTrackPrms* track = mCDTracks[i];
        if (track->GetCDTrackFrom() > inPosition)
            continue;
        if (inPosition < track->GetCDTrackStart() && track->GetCDTrackPause() != 0) {
            if (outEdge != nullptr)
                *outEdge = track->GetCDTrackStart();
            return true;
        }
        if (outEdge != nullptr)
            *outEdge = track->GetCDTrackTo();
        return false;
    }
    if (outEdge != nullptr)
        *outEdge = GetTotalLength();
    return false;
}

bool CPlayList::IsItACDTrackFrom(std::uint32_t inPosition) const
{
    for (const CPlayListCDTrackPrms* track : mCDTracks) {
        if (track->GetCDTrackFrom() == inPosition)
            return true;
        // The list is sorted, so once a track begins past the position, no later one can match.
        // IsItACDTrackStart stops early for the same reason.
        if (track->GetCDTrackFrom() > inPosition)
            break;
    }
    return false;
}

bool CPlayList::IsItACDTrackStart(std::uint32_t inPosition) const
{
    for (const CPlayListCDTrackPrms* track : mCDTracks) {
        if (track->GetCDTrackStart() == inPosition)
            return true;
        if (track->GetCDTrackStart() > inPosition)
            break;
    }
    return false;
}

OSStatus CPlayList::DoSelectCDTrack(std::int32_t inID, bool inSelect)
{
    CPlayListCDTrackPrms* track = GetCDTrackPrmsByID(inID);
    if (track == nullptr)
        return kStatusAssertion;
    // Selection is not part of the PlayList's content, so nothing is marked dirty here.
    track->SetItemSelected(inSelect ? 1 : 0);
    return kStatusNoErr;
}

OSStatus CPlayList::DoUnselectAllCDTracks()
{
    for (CPlayListCDTrackPrms* track : mCDTracks)
        track->SetItemSelected(0);
    return kStatusNoErr;
}

// Checks the rules that the edits above have to keep and returns a text for the first one broken,
// or an empty string if none is. It changes nothing.
std::string CPlayList::CheckCDTrackRules() const
{
    if (mCDTracks.empty())
        return GetTotalLength() > 0 && !mRegions.empty() ? std::string() : std::string();
    const CPlayListCDTrackPrms* first = mCDTracks.front();
    // A pause for track 1 belongs in mFirstTrackPause. One stored in its record would begin before
    // frame 0.
    if (first->GetCDTrackStart() != 0 || first->GetCDTrackPause() != 0)
        return "track 1 does not start at frame 0 without a pause of its own";
    for (std::size_t i = 1; i < mCDTracks.size(); ++i) {
        const CPlayListCDTrackPrms* track = mCDTracks[i];
        const CPlayListCDTrackPrms* previous = mCDTracks[i - 1];
        // A pause may use up the whole previous track but not reach past its start. This comes
        // before the next test, since such a pause would leave the previous track a negative
        // length.
        if (track->GetCDTrackFrom() < previous->GetCDTrackStart())
            return "the pause of track " + std::to_string(i + 1) + " starts before track " + std::to_string(i);
        // Neighbours must meet exactly, without a hole or an overlap: if track 2 starts at 100
        // with a pause of 10, track 1 has to end at 90.
        if (previous->GetCDTrackTo() != track->GetCDTrackFrom())
            return "track " + std::to_string(i) + " does not run to the pause of track " + std::to_string(i + 1);
    }
    if (mCDTracks.back()->GetCDTrackTo() != GetTotalLength())
        return "the last track does not end at the PlayList's end";
    return {};
}
