/*
 * Keeps deep-owned copies for a duplicate: one region descriptor, replaced at each fill, and a
 * list of CD track records that grows until DisposeClipboard empties both.
 */
#include "CPLRegionClipboard.h"

#include <new>

#include "CAppError.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegionPrms.h"
#include "StatusCodes.h"

CPLRegionClipboard::CPLRegionClipboard() = default;

CPLRegionClipboard::~CPLRegionClipboard()
{
    // Named with its class because a destructor does not reach an override in a derived class.
    CPLRegionClipboard::DisposeClipboard();
}

OSStatus CPLRegionClipboard::DisposeClipboard()
{
    mRegion.reset();
    mCDTracks.clear();
    return kStatusNoErr;
}

OSStatus CPLRegionClipboard::FillClipWRegionPrms(const CPlayListRegionPrms* inPrms)
{
    // The old descriptor goes before the null test, so a null argument or a failed copy leaves
    // none held; the CD tracks stay.
    mRegion.reset();
    if (inPrms == nullptr)
        return kStatusNilPointer;
    mRegion.reset(new (std::nothrow) CPlayListRegionPrms(inPrms));
    return mRegion != nullptr ? kStatusNoErr : kStatusNilPointer;
}

OSStatus CPLRegionClipboard::GetClipRegionPrms(CPlayListRegionPrms** outPrms) const
{
    if (outPrms == nullptr)
        return kStatusNilPointer;
    *outPrms = mRegion.get();
    return mRegion != nullptr ? kStatusNoErr : kStatusEmptyClipboard;
}

OSStatus CPLRegionClipboard::FillClipWCDTrackPrms(const CPlayListCDTrackPrms* inRecord)
{
    if (inRecord == nullptr)
        return kStatusNilPointer;
    auto* copy = new (std::nothrow) CPlayListCDTrackPrms(inRecord);
    if (copy == nullptr)
        return kStatusNilPointer;
    mCDTracks.emplace_back(copy);
    return kStatusNoErr;
}

CPlayListCDTrackPrms* CPLRegionClipboard::GetCDTrackPrmsAtIndex(std::uint32_t inIndex) const
{
    // With three records 1 to 3 are valid and 3 reads element 2. Zero must be caught here, as
    // subtracting 1 would wrap.
    if (inIndex == 0 || inIndex > mCDTracks.size()) {
        DoErrorDebug("CPLRegionClipboard::GetCDTrackPrmsAtIndex: no such record", kStatusAssertion);
        return nullptr;
    }
    return mCDTracks[inIndex - 1].get();
}
