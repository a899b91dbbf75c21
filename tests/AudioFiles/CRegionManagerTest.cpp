// The region list, run through a model that routes every command it issues
// back into it: adding and inserting, removal and play order, selection,
// fixing, and moving boundaries under the fixed-point and fixed-length rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CAudioMarker.h"
#include "StatusCodes.h"
#include "TestAudioFilePlayer.h"

namespace {

// Every test starts with an empty list over a file of length 1000. The helpers go through
// IssueCommand, whose second argument depends on the command: a parameter record, a bare region ID
// or null.
class RegionListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mPlayer.Initialize(), 0); }

    // The command hands the new region back through the record. The range must lie inside the
    // file, because a limited one returns kStatusPositionLimited and fails the check here.
    CAudioRegion* Add(std::uint32_t inStart, std::uint32_t inEnd, const unsigned char* inName = nullptr)
    {
        AudioRegionParams params;
        params.start = inStart;
        params.end = inEnd;
        params.name = inName;
        EXPECT_EQ(mPlayer.IssueCommand(kCmdAddRegion, &params), 0);
        return params.region;
    }

    // List indexes start at 1. The result is in list order, so {2, 3, 1} says that the first
    // region in the list plays second and the last one plays first.
    std::vector<std::uint32_t> PlayOrders() const
    {
        std::vector<std::uint32_t> orders;
        for (std::int32_t index = 1; index <= static_cast<std::int32_t>(mPlayer.GetNumOfRegions()); ++index)
            orders.push_back(mPlayer.GetAudioRegionAtIndex(index)->GetPlayOrder());
        return orders;
    }

    // Selects the region and issues the command for it with a region ID.
    OSStatus Command(std::int32_t inCommand, const CAudioRegion* inRegion)
    {
        std::int16_t regionID = inRegion->GetRegionID();
        return mPlayer.IssueCommand(inCommand, &regionID);
    }

    // The record names no region: the command acts on the selected one, and without a selection it
    // returns kStatusBadArgument. Select before calling this or MoveEnd.
    OSStatus MoveStart(std::uint32_t inStart)
    {
        AudioRegionParams params;
        params.start = inStart;
        return mPlayer.IssueCommand(kCmdSetRegionStart, &params);
    }

    OSStatus MoveEnd(std::uint32_t inEnd)
    {
        AudioRegionParams params;
        params.end = inEnd;
        return mPlayer.IssueCommand(kCmdSetRegionEnd, &params);
    }

    TestAudioFilePlayer mPlayer{1000};
};

} // namespace

TEST_F(RegionListTest, AddedRegionsAreNumberedAndNamed)
{
    CAudioRegion* first = Add(0, 100);
    CAudioRegion* second = Add(100, 200);
    // A Pascal string: the first byte, 4, is the length. The literal is split because C is a hex
    // digit, and \x04C would be read as a single escape.
    const unsigned char name[] = "\x04" "Coda";
    CAudioRegion* named = Add(200, 300, name);
    // The named region uses up no number, so this fourth region becomes 3.
    CAudioRegion* third = Add(300, 400);
    EXPECT_EQ(first->GetRegionName().GetUTF8(), "Region - 1");
    EXPECT_EQ(second->GetRegionName().GetUTF8(), "Region - 2");
    EXPECT_EQ(named->GetRegionName().GetUTF8(), "Coda");
    EXPECT_EQ(third->GetRegionName().GetUTF8(), "Region - 3");
    EXPECT_EQ(PlayOrders(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(mPlayer.IsRegionManagerDirty());
    EXPECT_EQ(first->SetPlayOrder(9, nullptr), kStatusRegionForeignCaller);
    EXPECT_EQ(mPlayer.GetAudioRegionsTotLength(), 400u);
    EXPECT_EQ(mPlayer.GetAudioRegionsMinimumLength(), 100u);
    EXPECT_EQ(mPlayer.GetAudioRegionByPlayOrder(3), named);
}

TEST_F(RegionListTest, AddLimitsTheRegionToTheFile)
{
    AudioRegionParams params;
    params.start = 500;
    params.end = 2000;
    // Called directly, since Add accepts nothing but status 0. The limit is also written back to
    // the caller's record: 2000 becomes 1000.
    EXPECT_EQ(mPlayer.DoAddRegion(&params), kStatusPositionLimited);
    EXPECT_EQ(params.end, 1000u);
    EXPECT_EQ(params.region->GetRegionStart(), 500u);
    EXPECT_EQ(params.region->GetRegionEnd(), 1000u);
    AudioRegionParams reversed;
    reversed.start = 2000;
    reversed.end = 10;
    // The start is cut from 2000 to 1000 and the end, 10, is brought up to it. The two are not
    // exchanged, which would give 10 to 1000; the result is an empty region.
    EXPECT_EQ(mPlayer.DoAddRegion(&reversed), kStatusPositionLimited);
    EXPECT_EQ(reversed.region->GetRegionStart(), 1000u);
    EXPECT_EQ(reversed.region->GetRegionEnd(), 1000u);
    EXPECT_EQ(mPlayer.DoAddRegion(nullptr), kStatusBadArgument);
    EXPECT_EQ(mPlayer.IssueCommand(kCmdAddRegion, nullptr), 0); // the model runs nothing without a record
    EXPECT_EQ(mPlayer.GetNumOfRegions(), 2u);
}

TEST_F(RegionListTest, RemovingRenumbersThePlayOrder)
{
    CAudioRegion* a = Add(0, 10);
    Add(10, 20);
    Add(20, 30);
    EXPECT_EQ(Command(kCmdRemoveRegion, a), 0);
    EXPECT_EQ(PlayOrders(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(mPlayer.DoRemoveRegion(-5), kStatusBadArgument);
    // Drops the commands recorded so far, the single removal above included, so that the count
    // below sees only what follows.
    mPlayer.ClearIssued();
    EXPECT_EQ(mPlayer.IssueCommand(kCmdRemoveAllRegions, nullptr), 0);
    EXPECT_EQ(mPlayer.GetNumOfRegions(), 0u);
    // Removing all works by issuing one kCmdRemoveRegion per region; two were left.
    EXPECT_EQ(std::count(mPlayer.Issued().begin(), mPlayer.Issued().end(), kCmdRemoveRegion), 2);
}

TEST_F(RegionListTest, PlayOrderMovesTheOthersAlong)
{
    CAudioRegion* a = Add(0, 10);
    CAudioRegion* b = Add(10, 20);
    CAudioRegion* c = Add(20, 30);
    AudioRegionValueParams toFirst;
    toFirst.regionID = c->GetRegionID();
    toFirst.value = 1;
    EXPECT_EQ(mPlayer.IssueCommand(kCmdSetRegionPlayOrder, &toFirst), 0);
    // c goes from 3 to 1, and the two it passes each move up by one: a from 1 to 2, b from 2 to 3.
    EXPECT_EQ(PlayOrders(), (std::vector<std::uint32_t>{2, 3, 1}));

    AudioRegionValueParams beyond;
    beyond.regionID = c->GetRegionID();
    beyond.value = 7;
    // With three regions 7 is limited to 3 and written back. The repeated call below depends on
    // that: it then asks for the order c already has.
    EXPECT_EQ(mPlayer.DoSetRegionPlayOrder(&beyond), kStatusPositionLimited);
    EXPECT_EQ(beyond.value, 3u);
    EXPECT_EQ(a->GetPlayOrder(), 1u);
    EXPECT_EQ(b->GetPlayOrder(), 2u);
    EXPECT_EQ(c->GetPlayOrder(), 3u);
    EXPECT_EQ(mPlayer.DoSetRegionPlayOrder(&beyond), kStatusNothingToChange);
    beyond.value = 0;
    EXPECT_EQ(mPlayer.DoSetRegionPlayOrder(&beyond), kStatusBadArgument);
}

TEST_F(RegionListTest, AtMostOneRegionIsSelected)
{
    CAudioRegion* a = Add(0, 10);
    CAudioRegion* b = Add(10, 20);
    EXPECT_EQ(mPlayer.GetSelectedAudioRegionID(), -1);
    EXPECT_EQ(Command(kCmdSelectRegion, a), 0);
    EXPECT_EQ(Command(kCmdSelectRegion, a), kStatusNothingToChange);
    EXPECT_EQ(Command(kCmdSelectRegion, b), 0);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(mPlayer.GetSelectedAudioRegion(), b);
    EXPECT_EQ(mPlayer.GetAudioRegionStartMarker(), b->GetRegionStartMarker());
    EXPECT_EQ(Command(kCmdDeselectRegion, a), kStatusNothingToChange);
    // An unknown ID must fail without dropping the current selection, so b stays selected.
    EXPECT_EQ(mPlayer.DoSelectRegion(999, true), kStatusBadArgument);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(mPlayer.IssueCommand(kCmdRemoveSelectedRegion, nullptr), 0);
    EXPECT_FALSE(mPlayer.IsAudioRegionSelected());
    EXPECT_EQ(mPlayer.IssueCommand(kCmdRemoveSelectedRegion, nullptr), kStatusNothingToChange);
}

TEST_F(RegionListTest, PointAndLengthFlags)
{
    CAudioRegion* region = Add(100, 200);
    EXPECT_EQ(Command(kCmdFixRegionStart, region), 0);
    EXPECT_EQ(Command(kCmdFixRegionStart, region), kStatusNothingToChange);
    EXPECT_TRUE(region->IsStartFixed());
    EXPECT_EQ(Command(kCmdSelectRegionEnd, region), 0);
    EXPECT_TRUE(region->IsEndSelected());
    EXPECT_EQ(Command(kCmdFixRegionLength, region), 0);
    EXPECT_EQ(Command(kCmdReleaseRegionLength, region), 0);
    EXPECT_FALSE(region->IsLengthFixed());
    EXPECT_EQ(mPlayer.DoSelectRegionPoint(region->GetRegionID(), 2, true), kStatusBadArgument);
    EXPECT_EQ(mPlayer.DoFixRegionPoint(-7, 0, true), kStatusBadArgument);
}

TEST_F(RegionListTest, FixedLengthRegionMovesAsAWhole)
{
    CAudioRegion* region = Add(100, 200);
    Command(kCmdSelectRegion, region);
    Command(kCmdFixRegionLength, region);
    // Keeping the length of 100, a start at 950 would put the end at 1050, so the region stops at
    // 900 to 1000.
    EXPECT_EQ(MoveStart(950), kStatusPositionLimited);
    EXPECT_EQ(region->GetRegionStart(), 900u);
    EXPECT_EQ(region->GetRegionEnd(), 1000u);
    EXPECT_EQ(MoveStart(400), 0);
    EXPECT_EQ(region->GetRegionStart(), 400u);
    EXPECT_EQ(region->GetRegionEnd(), 500u);
    // An end at 50 would need a start at -50; the region stops at 0 to 100 instead, with no
    // unsigned wraparound.
    EXPECT_EQ(MoveEnd(50), kStatusPositionLimited);
    EXPECT_EQ(region->GetRegionStart(), 0u);
    EXPECT_EQ(region->GetRegionEnd(), 100u);
    // With the length fixed as well, a fixed end pins the start too: a move of one would move the
    // other.
    Command(kCmdFixRegionEnd, region);
    EXPECT_EQ(MoveStart(300), kStatusRegionBoundaryFixed);
    EXPECT_EQ(region->GetRegionStart(), 0u);
}

TEST_F(RegionListTest, FreeRegionBoundaries)
{
    CAudioRegion* region = Add(100, 200);
    Command(kCmdSelectRegion, region);
    EXPECT_EQ(MoveStart(300), 0);
    EXPECT_EQ(region->GetRegionStart(), 300u);
    EXPECT_EQ(region->GetRegionEnd(), 300u);

    region = Add(100, 200);
    Command(kCmdSelectRegion, region);
    // With the end point selected, the end follows the start by the same distance: 100 to 300
    // shifts 200 to 400, and 300 to 250 shifts 400 to 350.
    Command(kCmdSelectRegionEnd, region);
    EXPECT_EQ(MoveStart(300), 0);
    EXPECT_EQ(region->GetRegionStart(), 300u);
    EXPECT_EQ(region->GetRegionEnd(), 400u);
    EXPECT_EQ(MoveStart(250), 0);
    EXPECT_EQ(region->GetRegionEnd(), 350u);

    // From here the end moves alone again, from 350 to 100; it passes the start at 250 and takes
    // it down with it.
    Command(kCmdDeselectRegionEnd, region);
    EXPECT_EQ(MoveEnd(100), 0);
    EXPECT_EQ(region->GetRegionStart(), 100u);
    EXPECT_EQ(region->GetRegionEnd(), 100u);
    EXPECT_EQ(MoveEnd(5000), kStatusPositionLimited);
    EXPECT_EQ(region->GetRegionEnd(), 1000u);

    Command(kCmdFixRegionStart, region);
    EXPECT_EQ(MoveStart(50), kStatusRegionBoundaryFixed);
    // A fixed start is not pushed: the end stops at it, at 100.
    EXPECT_EQ(MoveEnd(20), kStatusPositionLimited);
    EXPECT_EQ(region->GetRegionEnd(), 100u);
    Command(kCmdDeselectRegion, region);
    EXPECT_EQ(MoveStart(5), kStatusBadArgument);
}

TEST_F(RegionListTest, SetRegionPositionRules)
{
    // Each row starts from a region of 100 to 200 in a file of 1000 and gives the flags, the
    // requested range, and the status and range expected afterwards.
    struct Case {
        const char* name;
        bool fixedLength, fixedStart, fixedEnd;
        std::uint32_t start, end;
        OSStatus expected;
        std::uint32_t startAfter, endAfter;
    };
    // With a fixed length of 100 the outcome depends on which boundary the request changes. Only
    // the end to 350 gives 250 to 350; only the start to 40 gives 40 to 140. If both change, the
    // request must keep the length: 40 to 400 is refused, while 950 to 1050 is pulled back to 900
    // to 1000. Moving only the start to 950 is refused.
    const Case cases[] = {
        {"free move", false, false, false, 300, 450, 0, 300, 450},
        {"unchanged", false, false, false, 100, 200, kStatusNothingToChange, 100, 200},
        {"free limited to file", false, false, false, 900, 1500, kStatusPositionLimited, 900, 1000},
        {"free end dragged below start", false, false, false, 100, 50, kStatusPositionLimited, 50, 50},
        {"free both crossed are exchanged", false, false, false, 300, 250, kStatusPositionLimited, 250, 300},
        {"fixed start keeps it", false, true, false, 150, 400, kStatusPositionLimited, 100, 400},
        {"fixed end keeps it", false, false, true, 150, 400, kStatusPositionLimited, 150, 200},
        {"both fixed refused", false, true, true, 150, 400, kStatusBadArgument, 100, 200},
        {"fixed length move", true, false, false, 500, 600, 0, 500, 600},
        {"fixed length move past end", true, false, false, 950, 1050, kStatusPositionLimited, 900, 1000},
        {"fixed length end dragged", true, false, false, 100, 350, kStatusPositionLimited, 250, 350},
        {"fixed length end dragged below length", true, false, false, 100, 50, kStatusBadArgument, 100, 200},
        {"fixed length start dragged", true, false, false, 40, 200, kStatusPositionLimited, 40, 140},
        {"fixed length start dragged past file", true, false, false, 950, 200, kStatusBadArgument, 100, 200},
        {"fixed length both changed", true, false, false, 40, 400, kStatusBadArgument, 100, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model per row keeps flags and positions from carrying over; the fixture's own
        // mPlayer is not used.
        TestAudioFilePlayer player(1000);
        AudioRegionParams add;
        add.start = 100;
        add.end = 200;
        ASSERT_EQ(player.DoAddRegion(&add), 0);
        const std::int16_t id = add.region->GetRegionID();
        player.DoFixRegionLength(id, c.fixedLength);
        player.DoFixRegionPoint(id, kRegionPointStart, c.fixedStart);
        player.DoFixRegionPoint(id, kRegionPointEnd, c.fixedEnd);
        AudioRegionParams move;
        // This command names its region, so nothing has to be selected.
        move.regionID = id;
        move.start = c.start;
        move.end = c.end;
        EXPECT_EQ(player.IssueCommand(kCmdSetRegionPosition, &move), c.expected);
        EXPECT_EQ(add.region->GetRegionStart(), c.startAfter);
        EXPECT_EQ(add.region->GetRegionEnd(), c.endAfter);
    }
}

TEST_F(RegionListTest, InsertedCopyKeepsItsIdentity)
{
    CAudioRegion* selected = Add(0, 10);
    Command(kCmdSelectRegion, selected);
    // Belongs to no list, so it keeps an end of 1500 and accepts a null caller in the setters
    // below.
    CAudioRegion source(800, 1500, nullptr);
    source.SetSelected(1, nullptr);
    source.SetPlayOrder(5, nullptr);
    AudioRegionParams insert;
    insert.region = &source;
    EXPECT_EQ(mPlayer.IssueCommand(kCmdInsertRegion, &insert), kStatusPositionLimited);
    // The record now points to the list's own copy. Its play order stays 5 although the list holds
    // only two regions.
    ASSERT_NE(insert.region, &source);
    EXPECT_EQ(insert.region->GetRegionID(), source.GetRegionID());
    EXPECT_EQ(insert.region->GetPlayOrder(), 5u);
    EXPECT_EQ(insert.region->GetRegionEnd(), 1000u);
    // The selected flag comes along with the copy and takes the selection from the region that had
    // it.
    EXPECT_EQ(mPlayer.GetSelectedAudioRegion(), insert.region);
    EXPECT_FALSE(selected->IsSelected());
    EXPECT_EQ(insert.region->SetPlayOrder(1, nullptr), kStatusRegionForeignCaller);
}

TEST_F(RegionListTest, RenameThroughTheList)
{
    CAudioRegion* region = Add(0, 10);
    const unsigned char name[] = "\x06" "Bridge";
    AudioRegionParams rename;
    rename.regionID = region->GetRegionID();
    rename.name = name;
    // Adding has already set the flag; without this the check below would prove nothing about
    // renaming.
    mPlayer.ClearRegionManagerDirtyFlag();
    EXPECT_EQ(mPlayer.IssueCommand(kCmdSetRegionName, &rename), 0);
    EXPECT_EQ(region->GetRegionName().GetUTF8(), "Bridge");
    EXPECT_TRUE(mPlayer.IsRegionManagerDirty());
    rename.regionID = -3;
    EXPECT_EQ(mPlayer.DoSetRegionName(&rename), kStatusBadArgument);
}
