#pragma once
// CAppSpecificChunk: the format-neutral record of the program's own data in an
// audio file: the generic markers, the regions, and the CD descriptions of the
// disc and its tracks. A format header makes one when it loads a file
// (LoadAppChunk) and writes one when the file is saved (SaveAppChunk); the
// editor hands the markers and regions to the file's marker and region lists
// (ReleaseMarkersData, ReleaseRegionsData), and the PlayList takes the CD
// descriptions. AIFF stores it in the 'APPL' chunk, WAVE in cue and list
// chunks, Sound Designer II in resources.
//
// Names: the marker and region records carry their names as length-byte
// strings of UTF-8 bytes, as the marker and region objects keep them. The
// record keeps its own copy of every name (a 256-byte block per record): the
// adders copy the caller's name, the getters hand out a pointer into the
// record's copy that stays valid while the record holds that entry.

#include <cstdint>

#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CAudioCDTrackInfo;
class CMarkerManager;
class CRegionManager;

// The disc's catalogue code in the form Sound Designer II files store it: a
// length-byte string of at most 13 characters in a 14-byte field.
struct DiscImageDiscInfo {
    unsigned char catalogCode[14] = {};
};

// One track's CD flags and ISRC in the Sound Designer II form (16 bytes).
struct DiscImageTrackInfo {
    std::uint8_t preEmphasis = 0;
    std::uint8_t copyPermitted = 0;
    unsigned char isrc[14] = {};
};

class CAppSpecificChunk {
public:
    // Status of the list accessors for an index outside the list.
    static constexpr OSStatus kStatusNoSuchItem = -1;

    // Three empty lists, a disc description with its defaults; the dirty flag
    // is set for a non-zero argument.
    explicit CAppSpecificChunk(std::uint8_t inDirty);
    CAppSpecificChunk(const CAppSpecificChunk&) = delete;
    CAppSpecificChunk& operator=(const CAppSpecificChunk&) = delete;
    // Releases the names, every track description and the disc description.
    virtual ~CAppSpecificChunk();

    bool IsDirtyFlagOn() const { return mDirty != 0; }

    ArrayIndex GetMarkersCount() const { return mMarkers.GetCount(); }
    ArrayIndex GetRegionsCount() const { return mRegions.GetCount(); }
    ArrayIndex GetDiscImageTrackInfoCount() const { return mTracks.GetCount(); }

    // ---- Markers (1-based) --------------------------------------------------
    // Copies record inIndex out (its name points into this record); -1 for an
    // index outside the list.
    OSStatus GetMarkerData(ArrayIndex inIndex, MarkerPositionParams& outMarker) const;
    // Appends a copy (with a copy of the name); -108 when there is no memory.
    OSStatus AddMarkerData(const MarkerPositionParams& inMarker);
    // Overwrites record inIndex with a copy; -1 outside the list, -108.
    OSStatus SetMarkerData(ArrayIndex inIndex, const MarkerPositionParams& inMarker);
    // Removes record inIndex and its name; 2397 for an index outside the list.
    OSStatus RemoveMarkerData(ArrayIndex inIndex);
    void ClearMarkersData();

    // ---- Regions (1-based) --------------------------------------------------
    OSStatus GetRegionData(ArrayIndex inIndex, AudioRegionParams& outRegion) const;
    OSStatus AddRegionData(const AudioRegionParams& inRegion);
    void ClearRegionsData();

    // Issues command 2005 (add a generic marker) for each marker record, and
    // 2501 (add a region) for each region record, through the list's
    // IssueCommand. The records stay here. No marker list: 'nilP' (16-bit);
    // no region list: 0. A region command's failure is answered.
    OSStatus ReleaseMarkersData(CMarkerManager* inMarkers);
    OSStatus ReleaseRegionsData(CRegionManager* inRegions);

    // ---- CD descriptions ------------------------------------------------------
    // The disc description, owned by this record, never null.
    CAudioCDTrackInfo* GetDiscImageDiscInfo() const { return mDisc; }
    // Copies the given description into the disc description; 'nilP' (16-bit)
    // for null.
    OSStatus SetDiscImageDiscInfo(const CAudioCDTrackInfo* inDisc);
    // The track description at the 1-based index (no new reference), or null.
    CAudioCDTrackInfo* GetDiscImageTrackInfo(ArrayIndex inIndex) const;
    // Appends a new copy of the description; 0 or the failure's status.
    OSStatus AddDiscImageTrackInfo(const CAudioCDTrackInfo* inTrack);
    void ClearDiscImageTrackInfoArray();

    // The Sound Designer II forms. A catalogue code of 14 characters or more
    // and an ISRC of 13 or more come out empty.
    OSStatus SDII_GetDiscImageDiscInfo(DiscImageDiscInfo& outInfo) const;
    OSStatus SDII_SetDiscImageDiscInfo(const DiscImageDiscInfo& inInfo);
    // -1 for an index outside the list.
    OSStatus SDII_GetDiscImageTrackInfo(ArrayIndex inIndex, DiscImageTrackInfo& outInfo) const;
    OSStatus SDII_AddDiscImageTrackInfo(const DiscImageTrackInfo& inInfo);

private:
    // A new 256-byte block holding a copy of the name (an empty name for null).
    static unsigned char* CopyName(const unsigned char* inName);

    std::uint8_t mDirty = 0;
    TPPArray<MarkerPositionParams> mMarkers;
    TPPArray<AudioRegionParams> mRegions;
    TPPArray<CAudioCDTrackInfo*> mTracks;
    CAudioCDTrackInfo* mDisc = nullptr;
};
