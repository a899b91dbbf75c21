// CPlayList: duplicating a region. The copy plays the same range of the same
// file at another play order; the CD tracks the source region owns are copied
// along, moved by as much as the duplicate lies after the source.

#include "CPlayList.h"

#include <vector>

#include "CAppError.h"
#include "CAudioFilePlayer.h"
#include "CPLNewTrackPrms.h"
#include "CPLRegionClipboard.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "StUndoRecordingOff.h"
#include "StatusCodes.h"

OSStatus CPlayList::DoDuplicatePlayListRegion(std::int32_t inID, std::int32_t inPlayOrder)
{
    StLockableLocker locker(*this);
    StUndoRecordingOff recordingOff(*this);
    const auto fail = [](OSStatus inStatus) {
        DoErrorDebug("CPlayList::DoDuplicatePlayListRegion", inStatus);
        return inStatus;
    };
    const CPlayListRegionPrms* source = GetRegionPrmsByID(inID);
    if (source == nullptr)
        return fail(kStatusAssertion);
    const std::uint32_t sourceOffset = source->GetTrackOffset();
    const std::int64_t overlap = GetPrevRegionOverlap(RegionIDToPlayOrder(inID));
    const std::uint64_t gap = overlap <= 0 ? static_cast<std::uint64_t>(-overlap) : 0;

    CPLRegionClipboard clipboard;
    if (const OSStatus status = clipboard.FillClipWRegionPrms(source); status != kStatusNoErr)
        return fail(status);
    for (const CPlayListCDTrackPrms* track : mCDTracks)
        if (track->GetOwnerID() == inID)
            if (const OSStatus status = clipboard.FillClipWCDTrackPrms(track); status != kStatusNoErr)
                return fail(status);
    CPlayListRegionPrms* copy = nullptr;
    if (const OSStatus status = clipboard.GetClipRegionPrms(&copy); status != kStatusNoErr)
        return fail(status);
    const CPlayListRegion* region = copy->GetPlayListRegionRef();
    CAudioFilePlayer* player = copy->GetAudioFileModifier();
    if (region == nullptr || player == nullptr)
        return fail(kStatusNilPointer);

    // Without the CD-track flag the gap is not applied: the duplicate starts
    // where the region before the destination ends, named after the file.
    CPLNewTrackPrms request(player, inPlayOrder, 0, region->GetItemStart(),
                            static_cast<std::uint64_t>(region->GetItemStart()) + region->GetItemLength(), 0, 0, gap);
    if (const OSStatus status = DoCommand(kPLCmdAddRegion, &request); status != kStatusNoErr)
        return fail(status);
    const CPlayListRegion* added = request.GetTrackRef();
    const CPlayListRegionPrms* duplicate = added != nullptr ? GetRegionPrmsByID(added->GetItemID()) : nullptr;
    if (duplicate == nullptr)
        return fail(kStatusAssertion);
    const std::int64_t moved = static_cast<std::int64_t>(duplicate->GetTrackOffset()) - sourceOffset;

    for (std::uint32_t n = 1; n <= clipboard.GetCDTrackPrmsCount(); ++n) {
        CPlayListCDTrackPrms* track = clipboard.GetCDTrackPrmsAtIndex(n);
        const std::int64_t start = moved + track->GetCDTrackStart();
        if (start <= 0 || start > static_cast<std::int64_t>(UINT32_MAX))
            continue;
        track->SetOwnerID(duplicate->GetTrackID());
        CutCDTrackMsg cut{static_cast<std::uint32_t>(start), track};
        if (const OSStatus status = DoCommand(kPLCmdCutCDTrack, &cut); status != kStatusNoErr)
            return fail(status);
    }
    ResyncRegionPlayingID();
    DoSetDirty(1);
    return kStatusNoErr;
}
