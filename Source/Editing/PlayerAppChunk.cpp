/*
 * Builds an application chunk from a player: first its generic markers, then its regions, each
 * copied into a record and added to the chunk. The caller owns the result; a failed add throws,
 * which frees the half-filled chunk.
 */
#include "PlayerAppChunk.h"

#include "CAppSpecificChunk.h"
#include "CAudioFilePlayer.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "LException.h"

std::unique_ptr<CAppSpecificChunk> MakePlayerAppChunk(CAudioFilePlayer& inPlayer)
{
    auto chunk = std::make_unique<CAppSpecificChunk>(1);
    const auto markers = static_cast<std::int32_t>(inPlayer.GetNumOfGenericMarkers());
    // Markers and regions are indexed from 1, so three markers are read at 1, 2 and 3; an index
    // that gives null is skipped.
    for (std::int32_t i = 1; i <= markers; ++i) {
        const CAudioMarker* marker = inPlayer.GetGenericMarkerAtIndex(i);
        if (marker == nullptr)
            continue;
        MarkerPositionParams record;
        record.markerID = marker->GetMarkerID();
        record.channelCode = marker->GetChannelCode();
        record.position = marker->GetPosition();
        record.name = marker->GetMarkerName();
        LException::ThrowIfError(chunk->AddMarkerData(record));
    }
    const auto regions = static_cast<std::int32_t>(inPlayer.GetNumOfRegions());
    for (std::int32_t i = 1; i <= regions; ++i) {
        CAudioRegion* region = inPlayer.GetAudioRegionAtIndex(i);
        if (region == nullptr)
            continue;
        // Cleared first, so it reads as an empty Pascal string if nothing is written.
        unsigned char name[256] = {0};
        region->GetRegionName(name);
        AudioRegionParams record;
        record.regionID = region->GetRegionID();
        record.start = region->GetRegionStart();
        record.end = region->GetRegionEnd();
        record.name = name;
        record.region = region;
        LException::ThrowIfError(chunk->AddRegionData(record));
    }
    return chunk;
}
