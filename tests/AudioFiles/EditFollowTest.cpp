// Markers and regions after an edit: a cut, a paste (insertion) and a
// replacement of a range re-place them through the list's own commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "CAudioMarker.h"
#include "TestAudioFilePlayer.h"

namespace {

using Range = std::pair<std::uint32_t, std::uint32_t>;

struct EditCase {
    const char* name;
    std::uint32_t newLength, start, end;
    std::uint8_t scale;
    std::vector<std::uint32_t> markersAfter; // generic marker positions, in list order
    std::uint32_t editAfter;
    std::vector<Range> regionsAfter;
};

const std::vector<std::uint32_t> kMarkers = {50, 100, 150, 200, 250};
const std::uint32_t kEdit = 250;
const std::vector<Range> kRegions = {{50, 150}, {120, 180}, {300, 400}};

const EditCase kEdits[] = {
    // Frames 100 to 200 removed: markers inside go, regions inside collapse
    // onto the cut, everything after moves back by 100.
    {"cut", 0, 100, 200, 0, {50, 100, 100, 150}, 150, {{50, 100}, {100, 100}, {300 - 100, 400 - 100}}},
    // 30 frames inserted at 100: what lies after the insertion point moves on.
    {"paste", 30, 100, 100, 0, {50, 100, 180, 230, 280}, 280, {{50, 180}, {150, 210}, {330, 430}}},
    // Frames 100 to 200 replaced by 50, positions inside scaled.
    {"replace scaled", 50, 100, 200, 1, {50, 100, 125, 150, 200}, 200, {{50, 125}, {110, 140}, {250, 350}}},
    // The same without scaling: positions inside the range stay.
    {"replace", 50, 100, 200, 0, {50, 100, 150, 200, 200}, 200, {{50, 150}, {120, 180}, {250, 350}}},
};

std::vector<std::uint32_t> MarkerPositions(const CMarkerManager& inList)
{
    std::vector<std::uint32_t> positions;
    for (std::int32_t index = 1; index <= static_cast<std::int32_t>(inList.GetNumOfGenericMarkers()); ++index)
        positions.push_back(inList.GetGenericMarkerAtIndex(index)->GetPosition());
    return positions;
}

std::vector<Range> RegionRanges(const CRegionManager& inList)
{
    std::vector<Range> ranges;
    for (std::int32_t index = 1; index <= static_cast<std::int32_t>(inList.GetNumOfRegions()); ++index) {
        const CAudioRegion* region = inList.GetAudioRegionAtIndex(index);
        ranges.emplace_back(region->GetRegionStart(), region->GetRegionEnd());
    }
    return ranges;
}

void Populate(TestAudioFilePlayer& ioPlayer)
{
    ASSERT_EQ(ioPlayer.Initialize(), 0);
    for (std::uint32_t position : kMarkers) {
        MarkerPositionParams params;
        params.position = position;
        ASSERT_EQ(ioPlayer.DoAddGenericMarker(&params), 0);
    }
    std::uint32_t edit = kEdit;
    ASSERT_EQ(ioPlayer.DoSetEditPosition(&edit), 0);
    for (const Range& range : kRegions) {
        AudioRegionParams params;
        params.start = range.first;
        params.end = range.second;
        ASSERT_EQ(ioPlayer.DoAddRegion(&params), 0);
    }
}

} // namespace

TEST(EditFollowTest, MarkersAndRegionsFollowTheEdit)
{
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        TestAudioFilePlayer player(1000);
        Populate(player);
        player.ClearIssued();

        player.AdjustGenericMarkers(c.newLength, c.start, c.end, c.scale);
        player.AdjustEditMarker(c.newLength, c.start, c.end, c.scale);
        player.AdjustRegions(c.newLength, c.start, c.end, c.scale);

        EXPECT_EQ(MarkerPositions(player), c.markersAfter);
        EXPECT_EQ(player.GetEditPosition(), c.editAfter);
        EXPECT_EQ(RegionRanges(player), c.regionsAfter);
        // Every change went through the model's commands.
        for (std::int32_t command : player.Issued())
            EXPECT_TRUE(command == kCmdRemoveGenericMarker || command == kCmdSetGenericMarkerPosition ||
                        command == kCmdSetEditPosition || command == kCmdSetRegionPosition ||
                        command == kCmdSetMarkerManagerDirty)
                << command;
    }
}

TEST(EditFollowTest, SelectedMarkersMoveOnceWhenTheEditMarkerFollows)
{
    // The edit marker and a generic marker are both selected: re-placing the
    // edit marker after the cut must not drag the generic marker a second time.
    for (bool editFirst : {true, false}) {
        SCOPED_TRACE(editFirst ? "edit marker first" : "generic markers first");
        TestAudioFilePlayer player(1000);
        Populate(player);
        MarkerStatusParams select;
        select.kind = kMarkerKindEdit;
        select.flag = 1;
        player.DoSwitchMarkerSelection(&select);
        select.kind = kMarkerKindGeneric;
        select.markerID = 5; // the marker at 250
        player.DoSwitchMarkerSelection(&select);

        if (editFirst)
            player.AdjustEditMarker(0, 100, 200, 0);
        player.AdjustGenericMarkers(0, 100, 200, 0);
        if (!editFirst)
            player.AdjustEditMarker(0, 100, 200, 0);

        EXPECT_EQ(player.GetEditPosition(), 150u);
        const CAudioMarker* marker = player.GetGenericMarkerByID(5);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetPosition(), 150u);
    }
}

TEST(EditFollowTest, FixedLengthRegionIsShortenedByACut)
{
    // Re-placing after an edit is not a user's drag: a fixed-length region
    // is shortened by a cut like any other.
    TestAudioFilePlayer player(1000);
    AudioRegionParams add;
    add.start = 50;
    add.end = 150;
    ASSERT_EQ(player.DoAddRegion(&add), 0);
    player.DoFixRegionLength(add.region->GetRegionID(), true);
    player.AdjustRegions(0, 100, 200, 0);
    EXPECT_EQ(add.region->GetRegionStart(), 50u);
    EXPECT_EQ(add.region->GetRegionEnd(), 100u);
}
