/*
 * Keeps the markers, regions and CD descriptions of one audio file in three lists and one disc
 * description, and passes the first two on to the editor's managers. Each marker or region that
 * enters gets its own heap copy of the name, so whatever drops or overwrites an entry must free
 * that block first; the clear methods do this, and the destructor goes through them. Track and
 * disc descriptions are counted objects that are released, not deleted. Indices are 1-based, and
 * running out of memory in the adders comes back as kStatusMemFull instead of an exception.
 */
#include "CAppSpecificChunk.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CAppError.h"
#include "CAudioCDTrackInfo.h"
#include "CMarkerManager.h"
#include "CRegionManager.h"
#include "LException.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

// The records hold their names as pointers to const, but the blocks come from CopyName's new[], so
// the const is cast away to free them. A null name does nothing here, since delete[] ignores null.
void ReleaseName(const unsigned char* inName)
{
    delete[] const_cast<unsigned char*>(inName);
}

// The longest catalogue code and ISRC that the short fields carry.
constexpr std::size_t kMaxCatalogCodeLength = 13;
// The 14-byte ISRC field could hold 13 characters, but an ISRC has 12, so the limit is tighter
// than the field.
constexpr std::size_t kMaxShortISRCLength = 12;

// A Mac Roman length-byte string in a short field when it has at most
// inMaxLength characters, else an empty one.
void ToShortField(const CXString& inText, unsigned char* outField, std::size_t inFieldSize, std::size_t inMaxLength)
{
    // Clearing the whole field first makes the empty string (length byte 0) that a too long text
    // ends with, and leaves no stale bytes behind a shorter one.
    std::memset(outField, 0, inFieldSize);
    const LStr255 text = inText.ToStr255();
    // A text over the limit is dropped whole, not cut. With a limit of 13, a text of 13 characters
    // copies 14 bytes and just fills a 14-byte field, while one of 14 leaves the field empty.
    if (text.Length() <= inMaxLength)
        std::memcpy(outField, text.GetStringPtr(), text.Length() + 1u);
}

// A length-byte string from a short field, its length limited to the field.
LStr255 FromShortField(const unsigned char* inField, std::size_t inFieldSize)
{
    // A length byte of 200 in a 14-byte field gives 13 here, so the copy below does not read
    // behind the field.
    const std::size_t length = std::min<std::size_t>(inField[0], inFieldSize - 1);
    LStr255 text;
    text.AssignBytes(inField + 1, length);
    return text;
}

} // namespace

CAppSpecificChunk::CAppSpecificChunk(std::uint8_t inDirty) : mDirty(inDirty != 0 ? 1 : 0)
{
    // This plain new throws when memory runs out, so a constructed record has a disc description;
    // the SDII disc methods use mDisc without testing it.
    mDisc = new CAudioCDTrackInfo();
}

CAppSpecificChunk::~CAppSpecificChunk()
{
    // The names are raw pointers inside the records. The lists would drop them without freeing the
    // blocks, so they are emptied through the clear methods before the members go.
    ClearMarkersData();
    ClearRegionsData();
    ClearDiscImageTrackInfoArray();
    if (mDisc != nullptr)
        mDisc->Release(this);
}

// The block has 256 bytes whatever the name's length, as a length-byte string takes at most 1 +
// 255. It answers null instead of throwing, so the callers can return kStatusMemFull, and the
// caller owns the block.
unsigned char* CAppSpecificChunk::CopyName(const unsigned char* inName)
{
    auto* block = new (std::nothrow) unsigned char[256];
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, 256);
    if (inName != nullptr)
        std::memcpy(block, inName, inName[0] + 1u);
    return block;
}

// ---- Markers ------------------------------------------------------------------------

OSStatus CAppSpecificChunk::GetMarkerData(ArrayIndex inIndex, MarkerPositionParams& outMarker) const
{
    return mMarkers.FetchItemAt(inIndex, outMarker) ? kStatusNoErr : kStatusNoSuchItem;
}

OSStatus CAppSpecificChunk::AddMarkerData(const MarkerPositionParams& inMarker)
{
    // The struct copy still points at the caller's name; the next line replaces that pointer with
    // a block of the record's own.
    MarkerPositionParams marker = inMarker;
    marker.name = CopyName(inMarker.name);
    if (marker.name == nullptr)
        return kStatusMemFull;
    try {
        mMarkers.AddItem(marker);
    } catch (const std::bad_alloc&) {
        // The entry never reached the list, so nobody else would free its name.
        ReleaseName(marker.name);
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

OSStatus CAppSpecificChunk::SetMarkerData(ArrayIndex inIndex, const MarkerPositionParams& inMarker)
{
    if (!mMarkers.ValidIndex(inIndex))
        return kStatusNoSuchItem;
    MarkerPositionParams marker = inMarker;
    marker.name = CopyName(inMarker.name);
    if (marker.name == nullptr)
        return kStatusMemFull;
    // The old name goes only after the new one exists: a memory failure above leaves the entry
    // unchanged, and inMarker.name may even point at this entry's own name, as it does in a marker
    // from GetMarkerData.
    ReleaseName(mMarkers[inIndex].name);
    mMarkers[inIndex] = marker;
    return kStatusNoErr;
}

OSStatus CAppSpecificChunk::RemoveMarkerData(ArrayIndex inIndex)
{
    // A bad index gives kStatusBadArgument here, unlike the kStatusNoSuchItem of the getter and
    // setter.
    if (!mMarkers.ValidIndex(inIndex))
        return kStatusBadArgument;
    ReleaseName(mMarkers[inIndex].name);
    // The count comes first, then the index. Later entries move down by one, so a loop that
    // removes several should run from the end.
    mMarkers.RemoveItemsAt(1, inIndex);
    return kStatusNoErr;
}

void CAppSpecificChunk::ClearMarkersData()
{
    for (ArrayIndex index = 1; index <= mMarkers.GetCount(); ++index)
        ReleaseName(mMarkers[index].name);
    mMarkers.RemoveAllItems();
}

// ---- Regions ------------------------------------------------------------------------

OSStatus CAppSpecificChunk::GetRegionData(ArrayIndex inIndex, AudioRegionParams& outRegion) const
{
    return mRegions.FetchItemAt(inIndex, outRegion) ? kStatusNoErr : kStatusNoSuchItem;
}

OSStatus CAppSpecificChunk::AddRegionData(const AudioRegionParams& inRegion)
{
    // Follows the same order as AddMarkerData: copy the name, add the entry, and free the name
    // again when the list cannot grow.
    AudioRegionParams region = inRegion;
    region.name = CopyName(inRegion.name);
    if (region.name == nullptr)
        return kStatusMemFull;
    try {
        mRegions.AddItem(region);
    } catch (const std::bad_alloc&) {
        ReleaseName(region.name);
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

void CAppSpecificChunk::ClearRegionsData()
{
    for (ArrayIndex index = 1; index <= mRegions.GetCount(); ++index)
        ReleaseName(mRegions[index].name);
    mRegions.RemoveAllItems();
}

// ---- Handing the records to the lists -------------------------------------------------

OSStatus CAppSpecificChunk::ReleaseMarkersData(CMarkerManager* inMarkers)
{
    if (inMarkers == nullptr) {
        DoErrorDebug("CQrM_AIFFAppChunk::DataChunk2MarkerManager FAILED.", kStatusNilPointer);
        return ToShortStatus(kStatusNilPointer);
    }
    const ArrayIndex count = mMarkers.GetCount();
    for (ArrayIndex index = 1; index <= count; ++index) {
        MarkerPositionParams marker;
        if (GetMarkerData(index, marker) != kStatusNoErr) {
            DoErrorDebug("Error into CWAVEAppChunk::DataChunk2MarkerManager()", kStatusNoSuchItem);
            continue;
        }
        // The marker is a local whose name still belongs to this record, so the receiver has to
        // copy what it keeps. The command's status is not passed on, and the loop goes on with the
        // next marker.
        inMarkers->IssueCommand(kCmdAddGenericMarker, &marker);
    }
    return kStatusNoErr;
}

OSStatus CAppSpecificChunk::ReleaseRegionsData(CRegionManager* inRegions)
{
    // A missing region list is reported but still answers kStatusNoErr, while ReleaseMarkersData
    // answers an error for a missing marker list.
    if (inRegions == nullptr) {
        DoErrorDebug("Error: invalid region manager reference in CAppSpecificChunk::StoreRegionsData()",
                     kStatusBadArgument);
        return kStatusNoErr;
    }
    const ArrayIndex count = mRegions.GetCount();
    for (ArrayIndex index = 1; index <= count; ++index) {
        AudioRegionParams region;
        if (GetRegionData(index, region) != kStatusNoErr) {
            DoErrorDebug("ERROR: [CAppSpecificChunk::ReleaseRegionsData()] FAILED.", kStatusNoSuchItem);
            continue;
        }
        const OSStatus status = inRegions->IssueCommand(kCmdAddRegion, &region);
        // The first refused region ends the loop; the regions issued before it are not taken back.
        if (status != kStatusNoErr) {
            DoErrorDebug("CAppSpecificChunk::ReleaseRegionsData() FAILED.", status);
            return status;
        }
    }
    return kStatusNoErr;
}

// ---- CD descriptions --------------------------------------------------------------------

OSStatus CAppSpecificChunk::SetDiscImageDiscInfo(const CAudioCDTrackInfo* inDisc)
{
    // The values are assigned into the existing object, so a pointer from GetDiscImageDiscInfo
    // stays valid and shows the new description.
    if (inDisc == nullptr || mDisc == nullptr) {
        DoErrorDebug("ERROR: [CAudioCDTrackInfo::GetDiscImageTrackInfo] FAILED.", kStatusNilPointer);
        return ToShortStatus(kStatusNilPointer);
    }
    *mDisc = *inDisc;
    return kStatusNoErr;
}

CAudioCDTrackInfo* CAppSpecificChunk::GetDiscImageTrackInfo(ArrayIndex inIndex) const
{
    CAudioCDTrackInfo* track = nullptr;
    if (!mTracks.FetchItemAt(inIndex, track)) {
        DoErrorDebug("ERROR: [CAudioCDTrackInfo::GetDiscImageTrackInfo] FAILED.", kStatusNoSuchItem);
        return nullptr;
    }
    return track;
}

OSStatus CAppSpecificChunk::AddDiscImageTrackInfo(const CAudioCDTrackInfo* inTrack)
{
    // Declared outside the try block so that both handlers can reach it. Until AddItem succeeds
    // this method alone holds the copy, and a failure releases it and leaves the list without a
    // new entry.
    CAudioCDTrackInfo* copy = nullptr;
    try {
        // A null inTrack throws before anything is allocated, so the handler finds copy still
        // null.
        LException::ThrowIfNil(inTrack);
        copy = LException::ThrowIfNil(new (std::nothrow) CAudioCDTrackInfo());
        *copy = *inTrack;
        mTracks.AddItem(copy);
        return kStatusNoErr;
    } catch (const LException& inException) {
        if (copy != nullptr)
            copy->Release(this);
        DoErrorDebug("ERROR: [CAudioCDTrackInfo::Initialize] FAILED.", inException.GetErrorCode());
        return ToShortStatus(inException.GetErrorCode());
    } catch (const std::bad_alloc&) {
        if (copy != nullptr)
            copy->Release(this);
        DoErrorDebug("ERROR: [CAudioCDTrackInfo::Initialize] FAILED.", kStatusMemFull);
        return kStatusMemFull;
    }
}

void CAppSpecificChunk::ClearDiscImageTrackInfoArray()
{
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&mTracks);
}

OSStatus CAppSpecificChunk::SDII_GetDiscImageDiscInfo(DiscImageDiscInfo& outInfo) const
{
    // A disc keeps its catalogue code where a track keeps its ISRC, which is why GetISRC is read
    // here.
    ToShortField(mDisc->GetISRC(), outInfo.catalogCode, sizeof outInfo.catalogCode, kMaxCatalogCodeLength);
    return kStatusNoErr;
}

OSStatus CAppSpecificChunk::SDII_SetDiscImageDiscInfo(const DiscImageDiscInfo& inInfo)
{
    const LStr255 code = FromShortField(inInfo.catalogCode, sizeof inInfo.catalogCode);
    const CDTextRecord& text = *mDisc->GetCDTextRecord();
    // The code is the one value taken from inInfo. Init wants a full description, so the disc's
    // current file, times, flags and CD text are handed back to it.
    return mDisc->Init(&mDisc->GetFile(), mDisc->GetPause(), mDisc->GetStart(), mDisc->GetEnd(),
                       code.GetStringPtr(), mDisc->GetPreEmphasis(), mDisc->GetCopyPermitted(), &text.title,
                       &text.performer, &text.songwriter, &text.composer, &text.arranger, &text.message,
                       text.genreCode);
}

OSStatus CAppSpecificChunk::SDII_GetDiscImageTrackInfo(ArrayIndex inIndex, DiscImageTrackInfo& outInfo) const
{
    CAudioCDTrackInfo* track = nullptr;
    // Asks the list directly, since GetDiscImageTrackInfo would report a debug error for an index
    // behind the end.
    if (!mTracks.FetchItemAt(inIndex, track) || track == nullptr)
        return kStatusNoSuchItem;
    outInfo.preEmphasis = track->GetPreEmphasis();
    outInfo.copyPermitted = track->GetCopyPermitted();
    ToShortField(track->GetISRC(), outInfo.isrc, sizeof outInfo.isrc, kMaxShortISRCLength);
    return kStatusNoErr;
}

OSStatus CAppSpecificChunk::SDII_AddDiscImageTrackInfo(const DiscImageTrackInfo& inInfo)
{
    // A local object is enough, because AddDiscImageTrackInfo puts a heap copy of it into the
    // list.
    CAudioCDTrackInfo track;
    const LStr255 isrc = FromShortField(inInfo.isrc, sizeof inInfo.isrc);
    // The short form carries just the two flags and the ISRC, so the file is null, the times are 0
    // and there is no CD text.
    const OSStatus status = track.Init(nullptr, 0, 0, 0, isrc.GetStringPtr(), inInfo.preEmphasis,
                                       inInfo.copyPermitted, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       CAudioCDTrackInfo::kDefaultGenreCode);
    if (status != kStatusNoErr) {
        DoErrorDebug("ERROR: [CAudioCDTrackInfo::Initialize] FAILED.", status);
        return status;
    }
    return AddDiscImageTrackInfo(&track);
}
