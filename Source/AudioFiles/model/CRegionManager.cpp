/*
 * Keeps a list of audio regions: adding, copying in, removing, naming, selecting, fixing, ordering
 * and moving them within the file's frame count. Selection is exclusive, and the start and end
 * setters act on the selected region, while the other changes to a single listed region find it by
 * ID. When one change entails another, such as the opposite boundary, a bulk removal or the shift
 * after an edit, it is sent through IssueCommand and comes back here as a plain operation. Two
 * flags steer that second pass: mLinkedMove stops a boundary from dragging its partner again, and
 * mAdjusting lifts the fixed-point and fixed-length rules.
 */
#include "CRegionManager.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CAppError.h"
#include "CAudioMarker.h"
#include "CMarkerManager.h"
#include "CNumericalUtilities.h"
#include "StatusCodes.h"
#include "StoredName.h"

namespace {

// The default name of a new region: the word of the region-names string list,
// " - " and the region's number.
LStr255 DefaultRegionName(std::uint32_t inNumber)
{
    std::string text = StringListEntry(CRegionManager::kRegionNamesStringList, CRegionManager::kRegionNameEntry,
                                       "Region - ");
    text += " - " + std::to_string(inNumber);
    return LStr255::FromUTF8Bytes(text);
}

} // namespace

CRegionManager::CRegionManager() = default;

CRegionManager::~CRegionManager()
{
    ReleaseAllRegions();
}

// Empties the list directly, without issuing remove commands and without setting the dirty flag.
// The ownership is given up before the reference, because the region may be gone once Release
// returns.
void CRegionManager::ReleaseAllRegions()
{
    for (ArrayIndex index = 1; index <= mRegions.GetCount(); ++index) {
        CAudioRegion* region = mRegions[index];
        if (region != nullptr) {
            region->ReleaseOwner(Token());
            region->Release(this);
        }
    }
    mRegions.RemoveAllItems();
}

OSStatus CRegionManager::DoSetRegionManagerDirty(std::uint8_t inDirty)
{
    mDirty = inDirty != 0;
    return kStatusNoErr;
}

// ---- Queries ----------------------------------------------------------------

CAudioRegion* CRegionManager::GetAudioRegionAtIndex(std::int32_t inIndex) const
{
    // Indexes count from 1, so 0, negative values and anything above the count give null.
    if (inIndex < 1 || static_cast<ArrayIndex>(inIndex) > mRegions.GetCount())
        return nullptr;
    return mRegions[static_cast<ArrayIndex>(inIndex)];
}

// Searches in list order, which need not be the play order, and returns the first match or null.
// All the lookups below go through here, so each costs a walk over the list.
template <class Predicate>
CAudioRegion* CRegionManager::FirstRegion(Predicate inMatches) const
{
    for (CAudioRegion* region : mRegions) {
        if (region != nullptr && inMatches(*region))
            return region;
    }
    return nullptr;
}

CAudioRegion* CRegionManager::GetAudioRegionByID(std::int16_t inRegionID) const
{
    return FirstRegion([&](const CAudioRegion& inRegion) { return inRegion.GetRegionID() == inRegionID; });
}

CAudioRegion* CRegionManager::GetAudioRegionByPlayOrder(std::uint32_t inPlayOrder) const
{
    return FirstRegion([&](const CAudioRegion& inRegion) { return inRegion.GetPlayOrder() == inPlayOrder; });
}

CAudioRegion* CRegionManager::GetSelectedAudioRegion() const
{
    return FirstRegion([](const CAudioRegion& inRegion) { return inRegion.IsSelected(); });
}

std::int16_t CRegionManager::GetSelectedAudioRegionID() const
{
    const CAudioRegion* region = GetSelectedAudioRegion();
    // -1 means that nothing is selected; callers must test for it before using the result as an
    // ID.
    return region != nullptr ? region->GetRegionID() : static_cast<std::int16_t>(-1);
}

CAudioMarker* CRegionManager::GetAudioRegionStartMarker() const
{
    const CAudioRegion* region = GetSelectedAudioRegion();
    return region != nullptr ? region->GetRegionStartMarker() : nullptr;
}

CAudioMarker* CRegionManager::GetAudioRegionEndMarker() const
{
    const CAudioRegion* region = GetSelectedAudioRegion();
    return region != nullptr ? region->GetRegionEndMarker() : nullptr;
}

// The sum is 64 bits wide because 32-bit lengths can overflow together: two regions of
// 3,000,000,000 frames give 6,000,000,000. Frames shared by overlapping regions count once per
// region.
std::uint64_t CRegionManager::GetAudioRegionsTotLength() const
{
    std::uint64_t total = 0;
    for (const CAudioRegion* region : mRegions) {
        if (region != nullptr)
            total += region->GetRegionLength();
    }
    return total;
}

std::uint32_t CRegionManager::GetAudioRegionsMinimumLength() const
{
    // Without this flag the initial 0 would win every comparison. Lengths 500, 200, 300 give 500,
    // then 200, then 200; a list without regions gives 0.
    bool any = false;
    std::uint32_t minimum = 0;
    for (const CAudioRegion* region : mRegions) {
        if (region == nullptr)
            continue;
        minimum = any ? std::min(minimum, region->GetRegionLength()) : region->GetRegionLength();
        any = true;
    }
    return minimum;
}

// ---- Adding and removing ----------------------------------------------------

OSStatus CRegionManager::AppendRegion(CAudioRegion* inRegion, AudioRegionParams* ioParams)
{
    // The caller hands its reference over here. If the list refuses the region, that reference is
    // released at once, so the caller must not touch the region after a failure and finds null in
    // ioParams.
    if (mRegions.AddItem(inRegion) == kIndex_Bad) {
        ioParams->region = nullptr;
        inRegion->Release(this);
        return kStatusListRefused;
    }
    inRegion->SetOwner(Token(), true);
    ioParams->region = inRegion;
    return kStatusNoErr;
}

// Limits the requested range to the file, rewriting ioParams, and still adds the region;
// kStatusPositionLimited then reports success with changed values. The region made is returned in
// ioParams->region, which is null if creating or appending it fails.
OSStatus CRegionManager::DoAddRegion(AudioRegionParams* ioParams)
{
    if (ioParams == nullptr)
        return kStatusBadArgument;
    OSStatus result = kStatusNoErr;
    const std::uint32_t frames = GetNumOfFrames();
    // The start is settled first because the end is checked against it. With 1000 frames, 1200 to
    // 1500 becomes the empty region 1000 to 1000, and 400 to 200 becomes 400 to 400.
    if (ioParams->start > frames) {
        ioParams->start = frames;
        result = kStatusPositionLimited;
    }
    if (ioParams->end < ioParams->start) {
        ioParams->end = ioParams->start;
        result = kStatusPositionLimited;
    } else if (ioParams->end > frames) {
        ioParams->end = frames;
        result = kStatusPositionLimited;
    }
    LStr255 name;
    if (ioParams->name != nullptr) {
        name.Assign(ioParams->name);
    } else {
        // Only default names use up a number; a region that arrives with its own name leaves the
        // counter alone.
        name = DefaultRegionName(mNameCounter + 1);
        ++mNameCounter;
    }
    CAudioRegion* region = new (std::nothrow) CAudioRegion(ioParams->start, ioParams->end, name.GetStringPtr());
    if (region == nullptr) {
        ioParams->region = nullptr;
        return ToShortStatus(kErrNilPointer);
    }
    const OSStatus appended = AppendRegion(region, ioParams);
    if (appended != kStatusNoErr)
        return appended;
    // The count already includes the new region, so it plays last: the third region gets order 3.
    region->SetPlayOrder(mRegions.GetCount(), Token());
    mDirty = true;
    return result;
}

// ioParams->region is the source on entry and the new copy on success. Unlike DoAddRegion, this
// assigns neither a name nor a play order to the copy.
OSStatus CRegionManager::DoInsertRegion(AudioRegionParams* ioParams)
{
    if (ioParams == nullptr || ioParams->region == nullptr)
        return kStatusBadArgument;
    CAudioRegion* region = new (std::nothrow) CAudioRegion(*ioParams->region);
    if (region == nullptr) {
        ioParams->region = nullptr;
        return ToShortStatus(kErrNilPointer);
    }
    OSStatus result = kStatusNoErr;
    const std::uint32_t frames = GetNumOfFrames();
    // The start is lowered before the end so that it does not lie past the end in between: with
    // 1000 frames, 1200 to 1500 goes to 1000 to 1500, then to 1000 to 1000. AppendRegion sets the
    // owner only later, so these setters get nullptr instead of Token().
    if (region->GetRegionStart() > frames) {
        region->SetRegionStart(frames, nullptr);
        result = kStatusPositionLimited;
    }
    if (region->GetRegionEnd() > frames) {
        region->SetRegionEnd(frames, nullptr);
        result = kStatusPositionLimited;
    }
    // A selected copy takes over the selection, which keeps it exclusive. The copy is not in the
    // list yet, so the search can only find the previous holder.
    if (region->IsSelected()) {
        if (CAudioRegion* selected = GetSelectedAudioRegion())
            selected->SetSelected(0, Token());
    }
    const OSStatus appended = AppendRegion(region, ioParams);
    if (appended != kStatusNoErr)
        return appended;
    mDirty = true;
    return result;
}

// Takes the region out of the list, gives up ownership and reference, then closes the gap in the
// play orders: after removing order 2 from 1, 2, 3, the region with order 3 gets 2.
OSStatus CRegionManager::DoRemoveRegion(std::int16_t inRegionID)
{
    CAudioRegion* region = GetAudioRegionByID(inRegionID);
    if (region == nullptr)
        return kStatusBadArgument;
    // Read now, since the region must not be used after its release below.
    const std::uint32_t removedOrder = region->GetPlayOrder();
    mRegions.Remove(region);
    region->ReleaseOwner(Token());
    region->Release(this);
    mDirty = true;
    for (CAudioRegion* other : mRegions) {
        if (other == nullptr)
            continue;
        const std::uint32_t order = other->GetPlayOrder();
        // The removed region has already left the list, so an equal order here means that two
        // regions shared one place. Such an entry is reported and keeps its order.
        if (static_cast<std::int16_t>(order) == 0 || order == removedOrder) {
            DoErrorDebug("WARNING: region playOrder mismatch in CRegionManager::DoRemoveRegion()",
                         kStatusGeneralFailure);
            continue;
        }
        if (order > removedOrder)
            other->SetPlayOrder(order - 1, Token());
    }
    return kStatusNoErr;
}

// Sends one remove command per region instead of emptying the list itself as ReleaseAllRegions
// does. An empty list issues nothing.
OSStatus CRegionManager::DoRemoveAllRegions()
{
    // The IDs are taken first: the commands come back into this list.
    std::vector<std::int16_t> removing;
    for (const CAudioRegion* region : mRegions) {
        if (region != nullptr)
            removing.push_back(region->GetRegionID());
    }
    for (std::int16_t regionID : removing)
        IssueCommand(kCmdRemoveRegion, &regionID);
    return kStatusNoErr;
}

// ---- Names, selection, fixing, order ----------------------------------------

OSStatus CRegionManager::DoSetRegionName(AudioRegionParams* ioParams)
{
    if (ioParams == nullptr)
        return kStatusBadArgument;
    CAudioRegion* region = GetAudioRegionByID(ioParams->regionID);
    if (region == nullptr)
        return kStatusBadArgument;
    // Hands the region back so that the caller need not look it up again.
    ioParams->region = region;
    region->SetRegionName(ioParams->name, Token());
    mDirty = true;
    return kStatusNoErr;
}

// Keeps at most one region selected. Selecting an unknown ID is an error, but deselecting a region
// that is not the selected one merely reports that there is nothing to change. Selection does not
// set the dirty flag.
OSStatus CRegionManager::DoSelectRegion(std::int16_t inRegionID, bool inSelect)
{
    CAudioRegion* selected = GetSelectedAudioRegion();
    if (!inSelect) {
        if (selected == nullptr || selected->GetRegionID() != inRegionID)
            return kStatusNothingToChange;
        selected->SetSelected(0, Token());
        return kStatusNoErr;
    }
    if (selected != nullptr && selected->GetRegionID() == inRegionID)
        return kStatusNothingToChange;
    CAudioRegion* region = GetAudioRegionByID(inRegionID);
    if (region == nullptr) {
        DoErrorDebug("WARNING: invalid regionID in CRegionManager::DoSelectRegion()", kStatusGeneralFailure);
        return kStatusBadArgument;
    }
    // Both regions are selected for a moment here, so the old one is reached through the pointer
    // taken at the top; a new search could return either.
    region->SetSelected(1, Token());
    if (selected != nullptr)
        selected->SetSelected(0, Token());
    return kStatusNoErr;
}

// Marks one boundary as selected. The start and end setters read this mark: a selected boundary
// travels with its partner when the partner is moved.
OSStatus CRegionManager::DoSelectRegionPoint(std::int16_t inRegionID, std::int16_t inPoint, bool inSelect)
{
    CAudioRegion* region = GetAudioRegionByID(inRegionID);
    if (region == nullptr || (inPoint != kRegionPointStart && inPoint != kRegionPointEnd))
        return kStatusBadArgument;
    const bool current = inPoint == kRegionPointStart ? region->IsStartSelected() : region->IsEndSelected();
    if (current == inSelect)
        return kStatusNothingToChange;
    if (inPoint == kRegionPointStart)
        region->SetStartSelected(inSelect ? 1 : 0, Token());
    else
        region->SetEndSelected(inSelect ? 1 : 0, Token());
    return kStatusNoErr;
}

// Fixes or frees one boundary. DoSetRegionStart and DoSetRegionEnd refuse to move a fixed boundary
// unless mAdjusting is set.
OSStatus CRegionManager::DoFixRegionPoint(std::int16_t inRegionID, std::int16_t inPoint, bool inFix)
{
    CAudioRegion* region = GetAudioRegionByID(inRegionID);
    if (region == nullptr || (inPoint != kRegionPointStart && inPoint != kRegionPointEnd))
        return kStatusBadArgument;
    const bool current = inPoint == kRegionPointStart ? region->IsStartFixed() : region->IsEndFixed();
    if (current == inFix)
        return kStatusNothingToChange;
    if (inPoint == kRegionPointStart)
        region->SetFixedStart(inFix ? 1 : 0, Token());
    else
        region->SetFixedEnd(inFix ? 1 : 0, Token());
    return kStatusNoErr;
}

// Only the flag changes here. Its effect shows in the boundary setters, where moving one end then
// carries the other so that the length stays the same.
OSStatus CRegionManager::DoFixRegionLength(std::int16_t inRegionID, bool inFix)
{
    CAudioRegion* region = GetAudioRegionByID(inRegionID);
    if (region == nullptr)
        return kStatusBadArgument;
    if (region->IsLengthFixed() == inFix)
        return kStatusNothingToChange;
    region->SetFixedLength(inFix ? 1 : 0, Token());
    return kStatusNoErr;
}

// Moves one region to another place in the play order and shifts those in between by one, so a
// sequence without gaps or duplicates stays that way.
OSStatus CRegionManager::DoSetRegionPlayOrder(AudioRegionValueParams* ioParams)
{
    // Play orders count from 1.
    if (ioParams == nullptr || ioParams->value == 0)
        return kStatusBadArgument;
    OSStatus result = kStatusNoErr;
    // An order past the end means the last place. In an empty list this turns the value into 0,
    // and the lookup below then fails with kStatusBadArgument.
    if (ioParams->value > mRegions.GetCount()) {
        ioParams->value = mRegions.GetCount();
        result = kStatusPositionLimited;
    }
    CAudioRegion* region = GetAudioRegionByID(ioParams->regionID);
    if (region == nullptr)
        return kStatusBadArgument;
    const std::uint32_t oldOrder = region->GetPlayOrder();
    const std::uint32_t newOrder = ioParams->value;
    if (oldOrder == newOrder)
        return kStatusNothingToChange;
    region->SetPlayOrder(newOrder, Token());
    // With orders A1 B2 C3 D4, moving A to 3 lowers B to 1 and C to 2, while D stays. Moving D to
    // 2 instead raises B to 3 and C to 4. The moved region is skipped because it already has its
    // new order.
    for (CAudioRegion* other : mRegions) {
        if (other == nullptr || other == region)
            continue;
        const std::uint32_t order = other->GetPlayOrder();
        if (oldOrder < newOrder && order > oldOrder && order <= newOrder)
            other->SetPlayOrder(order - 1, Token());
        else if (oldOrder > newOrder && order >= newOrder && order < oldOrder)
            other->SetPlayOrder(order + 1, Token());
    }
    mDirty = true;
    return result;
}

// ---- Moving boundaries ------------------------------------------------------

void CRegionManager::IssueLinked(std::int32_t inCommand, std::uint32_t inPosition)
{
    // One position fills both fields, so the same record serves the start and the end command. No
    // region ID is set, because those setters work on the selected region.
    AudioRegionParams params;
    params.start = inPosition;
    params.end = inPosition;
    // The previous value is put back rather than false, so a linked move inside another does not
    // end the outer one early.
    const bool saved = mLinkedMove;
    mLinkedMove = true;
    IssueCommand(inCommand, &params);
    mLinkedMove = saved;
}

// Sets both boundaries of the region named by ID. After an edit the new range is only limited to
// the file; otherwise the fixed points and the fixed length decide whether the request is taken,
// altered or refused. The range finally chosen is written back to ioParams.
OSStatus CRegionManager::DoSetRegionPosition(AudioRegionParams* ioParams)
{
    if (ioParams == nullptr)
        return kStatusBadArgument;
    CAudioRegion* region = GetAudioRegionByID(ioParams->regionID);
    if (region == nullptr)
        return kStatusBadArgument;
    ioParams->region = region;
    const std::uint32_t s0 = region->GetRegionStart();
    const std::uint32_t e0 = region->GetRegionEnd();
    std::uint32_t start = ioParams->start;
    std::uint32_t end = ioParams->end;
    if (start == s0 && end == e0)
        return kStatusNothingToChange;
    const std::uint32_t frames = GetNumOfFrames();
    const std::uint32_t length = e0 - s0;
    OSStatus result = kStatusNoErr;

    // The frames under the region have already changed, so fixed flags do not count here. Only
    // start <= end <= frames is enforced.
    if (mAdjusting) {
        if (start > frames) {
            start = frames;
            result = kStatusPositionLimited;
        }
        if (start <= end) {
            if (end > frames) {
                end = frames;
                result = kStatusPositionLimited;
            }
        } else {
            end = start;
            result = kStatusPositionLimited;
        }
    } else {
        const bool startFixed = region->IsStartFixed();
        const bool endFixed = region->IsEndFixed();
        if (startFixed && endFixed)
            return kStatusBadArgument;
        if (region->IsLengthFixed()) {
            // Both boundaries moved by the same distance, so the length is kept. Past the end of
            // the file the whole region slides back: with 1000 frames, a region of 200 asked to go
            // to 900 to 1100 ends up at 800 to 1000.
            if (end >= start && end - start == length) {
                if (end > frames) {
                    start = frames > length ? frames - length : 0;
                    end = frames;
                    result = kStatusPositionLimited;
                }
            } else if (start == s0) {
                // Only the end was changed, so the start has to follow: 100 to 300 with a
                // requested end of 400 becomes 200 to 400. That is impossible with a fixed start,
                // or with an end below the length, where the start would fall below 0.
                if (startFixed || end < length)
                    return kStatusBadArgument;
                end = std::min(end, frames);
                start = end - length;
                result = kStatusPositionLimited;
            } else if (end == e0) {
                // Only the start was changed and the end follows. The sum is formed in 64 bits so
                // that it cannot wrap around and slip under the frame count.
                if (endFixed || static_cast<std::uint64_t>(start) + length > frames)
                    return kStatusBadArgument;
                end = start + length;
                result = kStatusPositionLimited;
            } else {
                // Both boundaries changed, but to a different length, which a fixed length rules
                // out.
                return kStatusBadArgument;
            }
        } else if (startFixed && start != s0) {
            // The fixed start stays and the requested end is kept unless it lies before the start:
            // for 100 to 300, a request of 50 to 80 becomes 100 to 100.
            start = s0;
            if (end < start)
                end = start;
            result = kStatusPositionLimited;
        } else if (endFixed && end != e0) {
            // The mirror case: the fixed end stays, and a start beyond it is pulled back to it.
            end = e0;
            if (end < start)
                start = end;
            result = kStatusPositionLimited;
        } else {
            if (start > frames) {
                start = frames;
                result = kStatusPositionLimited;
            }
            if (end > frames) {
                end = frames;
                result = kStatusPositionLimited;
            }
            // The request is crossed. If just one boundary was changed, the other is drawn to it
            // unless fixed, leaving an empty region: 100 to 300 with the end at 50 becomes 50 to
            // 50. If both were changed they are swapped, so 500 to 400 becomes 400 to 500.
            if (end < start) {
                if (start == s0) {
                    if (!startFixed)
                        start = end;
                    else
                        end = start;
                } else if (end != e0) {
                    std::swap(start, end);
                } else if (endFixed) {
                    start = end;
                } else {
                    end = start;
                }
                result = kStatusPositionLimited;
            }
        }
    }

    ioParams->start = start;
    ioParams->end = end;
    // Limiting can lead back to the old range. A region already ending at the last of 1000 frames
    // and asked to end at 1200 is unchanged and does not become dirty.
    if (start == s0 && end == e0)
        return kStatusNothingToChange;
    const OSStatus status = region->SetAudioRegion(start, end, Token());
    mDirty = true;
    return status != kStatusNoErr ? status : result;
}

// Moves the start of the selected region; ioParams->regionID is not consulted. A fixed length
// carries the end along, a selected end travels the same distance, and an unselected end is pushed
// only when the start passes it.
OSStatus CRegionManager::DoSetRegionStart(AudioRegionParams* ioParams)
{
    CAudioRegion* region = GetSelectedAudioRegion();
    if (ioParams == nullptr || region == nullptr)
        return kStatusBadArgument;
    ioParams->region = region;
    if (!mAdjusting && region->IsStartFixed())
        return kStatusRegionBoundaryFixed;
    const std::uint32_t s0 = region->GetRegionStart();
    const std::uint32_t e0 = region->GetRegionEnd();
    const std::uint32_t length = e0 - s0;
    const std::uint32_t frames = GetNumOfFrames();
    std::uint32_t start = ioParams->start;
    OSStatus result = kStatusNoErr;

    // A linked move skips this branch: the setter that issued it has already worked out both
    // positions, and handling the length again would send a command back to the other boundary.
    if (!mLinkedMove && region->IsLengthFixed()) {
        if (region->IsEndFixed())
            return kStatusRegionBoundaryFixed;
        // The last start at which the whole region still fits: 1000 frames and a length of 200
        // give 800.
        const std::uint32_t limit = frames > length ? frames - length : 0;
        if (start > limit) {
            start = limit;
            result = kStatusPositionLimited;
        }
        if (start == s0)
            return kStatusNothingToChange;
        // The boundary in the direction of the move goes first, so that the
        // start never passes the end.
        if (start > s0) {
            IssueLinked(kCmdSetRegionEnd, start + length);
            region->SetRegionStart(start, Token());
        } else {
            region->SetRegionStart(start, Token());
            IssueLinked(kCmdSetRegionEnd, start + length);
        }
        mDirty = true;
        return result;
    }

    // A fixed end cannot be pushed, so it is the limit for the start; otherwise the start may go
    // up to the end of the file.
    const std::uint32_t limit = region->IsEndFixed() ? e0 : frames;
    if (start > limit) {
        start = limit;
        result = kStatusPositionLimited;
    }
    if (start == s0)
        return kStatusNothingToChange;
    if (!mLinkedMove) {
        if (region->IsEndSelected()) {
            if (start < s0) {
                // Moving left, the start goes first so that the end cannot fall behind it: 100 to
                // 300 with the start at 60 ends at 260.
                region->SetRegionStart(start, Token());
                IssueLinked(kCmdSetRegionEnd, e0 - (s0 - start));
                mDirty = true;
                return result;
            }
            // Moving right, the end goes first. The sum may exceed 32 bits and is capped before it
            // is narrowed; a wrapped value would send the end to the front of the file.
            const std::uint64_t end = static_cast<std::uint64_t>(e0) + (start - s0);
            IssueLinked(kCmdSetRegionEnd, static_cast<std::uint32_t>(std::min<std::uint64_t>(end, 0xFFFFFFFFu)));
        } else if (start > e0) {
            // The end is pushed to the new start, which leaves an empty region there.
            IssueLinked(kCmdSetRegionEnd, start);
        }
    }
    region->SetRegionStart(start, Token());
    mDirty = true;
    return result;
}

// The counterpart of DoSetRegionStart: the same rules apply with the boundaries exchanged, and
// here the start is the one that is carried or pushed.
OSStatus CRegionManager::DoSetRegionEnd(AudioRegionParams* ioParams)
{
    CAudioRegion* region = GetSelectedAudioRegion();
    if (ioParams == nullptr || region == nullptr)
        return kStatusBadArgument;
    ioParams->region = region;
    if (!mAdjusting && region->IsEndFixed())
        return kStatusRegionBoundaryFixed;
    const std::uint32_t s0 = region->GetRegionStart();
    const std::uint32_t e0 = region->GetRegionEnd();
    const std::uint32_t length = e0 - s0;
    const std::uint32_t frames = GetNumOfFrames();
    std::uint32_t end = ioParams->end;
    OSStatus result = kStatusNoErr;

    if (!mLinkedMove && region->IsLengthFixed()) {
        if (region->IsStartFixed())
            return kStatusRegionBoundaryFixed;
        // An end below the length would need a start before frame 0. For 100 to 300, an end of 150
        // is raised to 200 and the region becomes 0 to 200.
        if (end < length) {
            end = length;
            result = kStatusPositionLimited;
        } else if (end > frames) {
            end = frames;
            result = kStatusPositionLimited;
        }
        if (end == e0)
            return kStatusNothingToChange;
        // The order depends on the direction so that the start never passes the end: moving right
        // the end leads, moving left the start does.
        if (end > e0) {
            region->SetRegionEnd(end, Token());
            IssueLinked(kCmdSetRegionStart, end - length);
        } else {
            IssueLinked(kCmdSetRegionStart, end - length);
            region->SetRegionEnd(end, Token());
        }
        mDirty = true;
        return result;
    }

    // A free start sets no lower limit, as it can be pushed down further below.
    const std::uint32_t lower = region->IsStartFixed() ? s0 : 0;
    if (end < lower) {
        end = lower;
        result = kStatusPositionLimited;
    } else if (end > frames) {
        end = frames;
        result = kStatusPositionLimited;
    }
    if (end == e0)
        return kStatusNothingToChange;
    if (!mLinkedMove) {
        if (region->IsStartSelected()) {
            if (end > e0) {
                // The start moves by the same distance as the end: 100 to 300 with the end at 350
                // starts at 150.
                region->SetRegionEnd(end, Token());
                IssueLinked(kCmdSetRegionStart, s0 + (end - e0));
                mDirty = true;
                return result;
            }
            const std::uint32_t shift = e0 - end;
            // The start stops at 0 instead of wrapping around, so the region can shrink: 100 to
            // 300 with the end at 150 is a shift of 150 and gives 0 to 150.
            IssueLinked(kCmdSetRegionStart, s0 > shift ? s0 - shift : 0);
        } else if (end < s0) {
            IssueLinked(kCmdSetRegionStart, end);
        }
    }
    region->SetRegionEnd(end, Token());
    mDirty = true;
    return result;
}

// ---- After an edit ----------------------------------------------------------

OSStatus CRegionManager::AdjustRegions(std::uint32_t inNewLength, std::uint32_t inStart, std::uint32_t inEnd,
                                       std::uint8_t inScale)
{
    // The new boundaries are taken first: the commands come back into this
    // list.
    std::vector<AudioRegionParams> moving;
    // Unlike the start and end setters, this reaches every region, selected or not, because each
    // record carries its region's ID.
    for (const CAudioRegion* region : mRegions) {
        if (region == nullptr)
            continue;
        AudioRegionParams params;
        params.regionID = region->GetRegionID();
        params.start =
            CNumericalUtilities::GetNewPosition(region->GetRegionStart(), inNewLength, inStart, inEnd, inScale, 0);
        params.end =
            CNumericalUtilities::GetNewPosition(region->GetRegionEnd(), inNewLength, inStart, inEnd, inScale, 0);
        // Regions that the edit leaves in place issue no command.
        if (params.start != region->GetRegionStart() || params.end != region->GetRegionEnd())
            moving.push_back(params);
    }
    // The flag is raised only around each command, so that DoSetRegionPosition accepts new ranges
    // for fixed regions too, and it then returns to its former value.
    const bool saved = mAdjusting;
    for (AudioRegionParams& params : moving) {
        mAdjusting = true;
        IssueCommand(kCmdSetRegionPosition, &params);
        mAdjusting = saved;
    }
    return kStatusNoErr;
}
