#pragma once
// CPLRegionClipboard: the copies a region duplicate works from: one region
// descriptor (with its own references on the region, player and view) and
// copies of the CD tracks the region owns (each with a new track ID). It
// lives for one duplicate and owns everything it holds.

#include <cstdint>
#include <memory>
#include <vector>

#include "MacTypes.h"

class CPlayListCDTrackPrms;
class CPlayListRegionPrms;

class CPLRegionClipboard {
public:
    // No descriptor held.
    static constexpr OSStatus kStatusEmptyClipboard = -30644;

    CPLRegionClipboard();
    CPLRegionClipboard(const CPLRegionClipboard&) = delete;
    CPLRegionClipboard& operator=(const CPLRegionClipboard&) = delete;
    virtual ~CPLRegionClipboard();

    virtual OSStatus DisposeClipboard();
    // Holds a copy of the descriptor in place of the one held; 'nilP' for null.
    virtual OSStatus FillClipWRegionPrms(const CPlayListRegionPrms* inPrms);
    // The held descriptor (still owned here); -30644 and null when none.
    virtual OSStatus GetClipRegionPrms(CPlayListRegionPrms** outPrms) const;
    virtual std::uint32_t GetCDTrackPrmsCount() const { return static_cast<std::uint32_t>(mCDTracks.size()); }
    // Appends a copy of the record; 'nilP' for null.
    virtual OSStatus FillClipWCDTrackPrms(const CPlayListCDTrackPrms* inRecord);
    // 1-based; null outside the list.
    virtual CPlayListCDTrackPrms* GetCDTrackPrmsAtIndex(std::uint32_t inIndex) const;

private:
    std::unique_ptr<CPlayListRegionPrms> mRegion;
    std::vector<std::unique_ptr<CPlayListCDTrackPrms>> mCDTracks;
};
