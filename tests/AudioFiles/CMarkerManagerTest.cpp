// The marker list, run through a model that routes every command it issues
// back into it: fixed markers, the loop lock, moving selected markers along,
// generic markers, selection and fixing, nearest markers and imports.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CAudioLoop.h"
#include "StatusCodes.h"
#include "StoredName.h"
#include "TestAudioFilePlayer.h"

namespace {

class MarkerListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mPlayer.Initialize(), 0); }

    // Goes through the command, as a user action would, and returns the marker that the list puts
    // into the record. It expects status 0, so positions past the end of the file have to be added
    // without this helper.
    CAudioMarker* Add(std::uint32_t inPosition, std::uint32_t inChannel = 2, const unsigned char* inName = nullptr)
    {
        MarkerPositionParams params;
        params.position = inPosition;
        params.channelCode = inChannel;
        params.name = inName;
        EXPECT_EQ(mPlayer.IssueCommand(kCmdAddGenericMarker, &params), 0);
        return params.marker;
    }

    // Adds the marker to the selection and leaves others selected, unlike kCmdSelectMarker, which
    // replaces the selection.
    void Select(CAudioMarker* inMarker, std::uint32_t inKind)
    {
        MarkerStatusParams params;
        params.kind = inKind;
        params.markerID = inMarker->GetMarkerID();
        params.flag = 1;
        ASSERT_EQ(mPlayer.IssueCommand(kCmdSwitchMarkerSelection, &params), 0);
    }

    // Sets the end before the start. For 100 to 300 on a fresh list the loop goes from 0 to 1000,
    // to 0 to 300, to 100 to 300, and neither step pushes the other marker.
    OSStatus SetLoop(std::uint32_t inStart, std::uint32_t inEnd)
    {
        const OSStatus end = mPlayer.DoSetLoopEndMarker(&inEnd);
        const OSStatus start = mPlayer.DoSetLoopStartMarker(&inStart);
        // An end that was already in place is no failure. Another error from the end takes
        // precedence over the start's status.
        return end != 0 && end != kStatusNothingToChange ? end : start;
    }

    bool Issued(std::int32_t inCommand) const
    {
        // The log also holds commands that the list issues itself while it handles another one.
        // Clear it before the step under test, or older entries will match.
        const auto& issued = mPlayer.Issued();
        return std::find(issued.begin(), issued.end(), inCommand) != issued.end();
    }

    // A file length of 1000 and a playback position of 250; the limits in the tests follow from
    // these.
    TestAudioFilePlayer mPlayer{1000, 250};
};

} // namespace

TEST_F(MarkerListTest, InitializeMakesTheFourFixedMarkersOwnedByTheList)
{
    EXPECT_EQ(mPlayer.GetPlaybackPosition(), 250u);
    EXPECT_EQ(mPlayer.GetLoopStartPosition(), 0u);
    EXPECT_EQ(mPlayer.GetLoopEndPosition(), 1000u);
    EXPECT_EQ(mPlayer.GetEditPosition(), 0u);
    for (CAudioMarker* marker : {mPlayer.GetPlaybackMarker(), mPlayer.GetEditMarker(), mPlayer.GetLoopStartMarker(),
                                 mPlayer.GetLoopEndMarker()}) {
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->IsActive(), 1);
        // The list owns the markers, so a direct move with a null token is refused. Changes have
        // to go through the list.
        EXPECT_EQ(marker->SetPosition(1, nullptr), kStatusMarkerForeignCaller);
    }
    EXPECT_EQ(mPlayer.GetPlaybackMarker()->GetMarkerType(), kMarkerPlayback);
    EXPECT_EQ(NameText(mPlayer.GetLoopEndMarker()->GetMarkerName()), "Loop End");
}

TEST_F(MarkerListTest, FixedMarkerPositionsAreLimitedToTheFile)
{
    std::uint32_t position = 5000;
    EXPECT_EQ(mPlayer.DoSetEditPosition(&position), 0);
    // The limited position is written back into the caller's variable, and the status is still 0.
    EXPECT_EQ(position, 1000u);
    EXPECT_EQ(mPlayer.GetEditPosition(), 1000u);
    position = 1000;
    // Moving to the place it already has is reported as nothing to change, not as success.
    EXPECT_EQ(mPlayer.DoSetEditPosition(&position), kStatusNothingToChange);

    position = 4000;
    EXPECT_EQ(mPlayer.IssueCommand(kCmdUpdatePlaybackPosition, &position), 0);
    EXPECT_EQ(mPlayer.GetPlaybackPosition(), 1000u);
    EXPECT_EQ(mPlayer.IssueCommand(kCmdUpdatePlaybackPosition, nullptr), kStatusBadArgument);

    MarkerStatusParams fix;
    fix.kind = kMarkerKindEdit;
    fix.flag = 1;
    ASSERT_EQ(mPlayer.IssueCommand(kCmdSwitchMarkerFixed, &fix), 0);
    position = 10;
    // 10 is a valid position, so the refusal comes from the fixed flag.
    EXPECT_EQ(mPlayer.DoSetEditPosition(&position), kStatusMarkerFixed);
    EXPECT_EQ(mPlayer.GetEditPosition(), 1000u);
}

TEST_F(MarkerListTest, LockedLoopMovesAsAWholeInsideTheFile)
{
    ASSERT_EQ(SetLoop(100, 300), 0);
    ASSERT_EQ(mPlayer.DoLockLoopMarkers(kLoopLockOn), 0);
    // The loop is 200 long. A start at 900 would put the end at 1100, so the start is limited to
    // 800 and the loop becomes 800 to 1000.
    std::uint32_t position = 900;
    EXPECT_EQ(mPlayer.DoSetLoopStartMarker(&position), 0);
    EXPECT_EQ(position, 800u);
    EXPECT_EQ(mPlayer.GetLoopStartPosition(), 800u);
    EXPECT_EQ(mPlayer.GetLoopEndPosition(), 1000u);
    EXPECT_EQ(mPlayer.GetLoopLength(), 200u);

    // An end at 50 would put the start at -150. The loop stops at 0 to 200 and keeps its length.
    position = 50;
    EXPECT_EQ(mPlayer.DoSetLoopEndMarker(&position), 0);
    EXPECT_EQ(mPlayer.GetLoopStartPosition(), 0u);
    EXPECT_EQ(mPlayer.GetLoopEndPosition(), 200u);
    EXPECT_GT(mPlayer.LoopCopies(), 0);
}

TEST_F(MarkerListTest, LockedLoopRefusesWhenTheOtherEndIsFixed)
{
    ASSERT_EQ(SetLoop(100, 300), 0);
    mPlayer.DoLockLoopMarkers(kLoopLockOn);
    MarkerStatusParams fix;
    fix.kind = kMarkerKindLoopEnd;
    fix.flag = 1;
    mPlayer.DoSwitchMarkerFixed(&fix);
    std::uint32_t position = 200;
    // While locked, moving the start would have to move the fixed end as well, so the whole move
    // is refused.
    EXPECT_EQ(mPlayer.DoSetLoopStartMarker(&position), kStatusMarkerFixed);
    EXPECT_EQ(mPlayer.GetLoopStartPosition(), 100u);
    // Unlocked, a fixed end stops the start at its position.
    mPlayer.DoLockLoopMarkers(kLoopLockOff);
    position = 700;
    EXPECT_EQ(mPlayer.DoSetLoopStartMarker(&position), 0);
    EXPECT_EQ(mPlayer.GetLoopStartPosition(), 300u);
}

TEST_F(MarkerListTest, UnlockedLoopStartPushesTheEnd)
{
    ASSERT_EQ(SetLoop(100, 300), 0);
    // Cleared so that the search below finds just what this move issued.
    mPlayer.ClearIssued();
    // The start passes the end at 300 and pushes it along, which leaves an empty loop at 400. The
    // end moves by its own command. An end set before the start pulls the start back in the same
    // way.
    std::uint32_t position = 400;
    EXPECT_EQ(mPlayer.DoSetLoopStartMarker(&position), 0);
    EXPECT_EQ(mPlayer.GetLoopStartPosition(), 400u);
    EXPECT_EQ(mPlayer.GetLoopEndPosition(), 400u);
    EXPECT_TRUE(Issued(kCmdSetLoopEndMarker));

    position = 50;
    EXPECT_EQ(mPlayer.DoSetLoopEndMarker(&position), 0);
    EXPECT_EQ(mPlayer.GetLoopStartPosition(), 50u);
    EXPECT_EQ(mPlayer.GetLoopEndPosition(), 50u);
}

TEST_F(MarkerListTest, DraggedMarkerTakesTheSelectedMarkersAlong)
{
    // The edit marker is placed close to the start of the file so that the shift of -50 does not
    // fit.
    std::uint32_t position = 30;
    mPlayer.DoSetEditPosition(&position);
    CAudioMarker* dragged = Add(300);
    CAudioMarker* other = Add(500, 1);
    Select(other, kMarkerKindGeneric);
    MarkerStatusParams edit;
    edit.kind = kMarkerKindEdit;
    edit.flag = 1;
    mPlayer.DoSwitchMarkerSelection(&edit);
    mPlayer.ClearIssued();

    MarkerPositionParams move;
    move.markerID = dragged->GetMarkerID();
    // From 300 to 250 is a shift of -50. The other marker goes from 500 to 450, and the edit
    // marker stops at 0 instead of wrapping below it. The dragged marker need not be selected
    // itself.
    move.position = 250;
    EXPECT_EQ(mPlayer.IssueCommand(kCmdSetGenericMarkerPosition, &move), 0);
    EXPECT_EQ(move.marker, dragged);
    EXPECT_EQ(dragged->GetPosition(), 250u);
    EXPECT_EQ(mPlayer.GetEditPosition(), 0u);
    EXPECT_EQ(other->GetPosition(), 450u);
    // The channel travels as well: this marker was added with 1 and ends with 2, the channel of
    // the dragged one.
    EXPECT_EQ(other->GetChannelCode(), 2u);
    // The edit marker was moved through its regular command, so whoever handles that command
    // learns of it.
    EXPECT_TRUE(Issued(kCmdSetEditPosition));
    EXPECT_TRUE(mPlayer.IsMarkerManagerDirty());
}

TEST_F(MarkerListTest, SelectedLockedLoopFollowsAnotherMarkerWithinTheFile)
{
    ASSERT_EQ(SetLoop(100, 900), 0);
    mPlayer.DoLockLoopMarkers(kLoopLockOn);
    MarkerStatusParams loop;
    // Selecting one end is enough: because the loop is locked, both ends follow.
    loop.kind = kMarkerKindLoopStart;
    loop.flag = 1;
    mPlayer.DoSwitchMarkerSelection(&loop);
    std::uint32_t position = 400;
    ASSERT_EQ(mPlayer.DoSetEditPosition(&position), 0);
    // The loop moves by the room left after its end, not by the full 400.
    EXPECT_EQ(mPlayer.GetLoopStartPosition(), 200u);
    EXPECT_EQ(mPlayer.GetLoopEndPosition(), 1000u);
}

TEST_F(MarkerListTest, GenericMarkersTakeCountedIDsAndDefaultNames)
{
    CAudioMarker* first = Add(10);
    CAudioMarker* second = Add(20);
    CAudioMarker* third = Add(30);
    EXPECT_EQ(first->GetMarkerID(), 1);
    EXPECT_EQ(second->GetMarkerID(), 2);
    EXPECT_EQ(third->GetMarkerID(), 3);
    // Without a given name, a marker is named after its ID.
    EXPECT_EQ(NameText(first->GetMarkerName()), "Marker - 1");
    EXPECT_EQ(NameText(third->GetMarkerName()), "Marker - 3");
    EXPECT_EQ(first->GetMarkerType(), kMarkerGeneric);
    EXPECT_EQ(first->SetPosition(0, nullptr), kStatusMarkerForeignCaller);

    std::int32_t id = 2;
    EXPECT_EQ(mPlayer.IssueCommand(kCmdRemoveGenericMarker, &id), 0);
    // The ID is gone after the first removal, so removing it again finds no marker.
    EXPECT_EQ(mPlayer.DoRemoveGenericMarker(2), kStatusBadArgument);
    // The next ID is 4 although three markers are in the list. A removed ID is not handed out
    // again.
    EXPECT_EQ(Add(40)->GetMarkerID(), 4);
    EXPECT_EQ(mPlayer.GetNumOfGenericMarkers(), 3u);
    // Indexes start at 1 and close up after a removal, so the newest marker is at 3, and 4 yields
    // null.
    EXPECT_EQ(mPlayer.GetGenericMarkerAtIndex(3)->GetPosition(), 40u);
    EXPECT_EQ(mPlayer.GetGenericMarkerAtIndex(4), nullptr);
    EXPECT_EQ(mPlayer.GetGenericMarkerAt(30), third);

    const unsigned char name[] = "\x05Verse";
    EXPECT_EQ(NameText(Add(50, 0, name)->GetMarkerName()), "Verse");
}

TEST_F(MarkerListTest, AddRefusesBadRecordsAndLimitsThePosition)
{
    MarkerPositionParams bad;
    // 3 is refused as a channel code; 0, 1 and 2 are accepted elsewhere in these tests.
    bad.channelCode = 3;
    EXPECT_EQ(mPlayer.DoAddGenericMarker(&bad), kStatusBadArgument);
    EXPECT_EQ(mPlayer.DoAddGenericMarker(nullptr), kStatusBadArgument);

    mPlayer.DoSetMarkerManagerDirty(0);
    MarkerPositionParams late;
    late.position = 5000;
    // The status is not 0, yet the marker has been added at the end of the file, and its pointer
    // and limited position are in the record. Callers must not treat this status as a refusal.
    EXPECT_EQ(mPlayer.DoAddGenericMarker(&late), kStatusPositionLimited);
    ASSERT_NE(late.marker, nullptr);
    EXPECT_EQ(late.marker->GetPosition(), 1000u);
    EXPECT_EQ(late.position, 1000u);
    EXPECT_FALSE(mPlayer.IsMarkerManagerDirty());
}

TEST_F(MarkerListTest, PositionMarkerAndMarkerCopies)
{
    // The record is left at its defaults, because the position comes from the playback marker at
    // 250.
    MarkerPositionParams atPlayback;
    EXPECT_EQ(mPlayer.IssueCommand(kCmdAddPositionMarker, &atPlayback), 0);
    ASSERT_NE(atPlayback.marker, nullptr);
    EXPECT_EQ(atPlayback.marker->GetPosition(), 250u);

    CAudioMarker source(kMarkerCDIndex, 3000, 77, 1, nullptr, 1, 1, 0);
    MarkerReferenceParams copy;
    copy.source = &source;
    EXPECT_EQ(mPlayer.IssueCommand(kCmdAddAudioMarker, &copy), kStatusPositionLimited);
    ASSERT_NE(copy.marker, nullptr);
    // The list makes a marker of its own and leaves the source alone. ID and fixed flag are taken
    // over, while the position is cut from 3000 to 1000.
    EXPECT_NE(copy.marker, &source);
    EXPECT_EQ(copy.marker->GetMarkerID(), 77);
    EXPECT_EQ(copy.marker->GetPosition(), 1000u);
    EXPECT_EQ(copy.marker->IsFixed(), 1);
    // The copy belongs to the list, so even its ID cannot be changed with a null token.
    EXPECT_EQ(copy.marker->SetMarkerID(1, nullptr), kStatusMarkerForeignCaller);
}

TEST_F(MarkerListTest, GenericMarkerPositionAndNameCommands)
{
    CAudioMarker* marker = Add(100, 1);
    MarkerPositionParams same;
    same.markerID = marker->GetMarkerID();
    same.position = 100;
    same.channelCode = 1;
    EXPECT_EQ(mPlayer.DoSetGenericMarkerPosition(&same), kStatusNothingToChange);
    // A different channel at the same position is enough to count as a change.
    same.channelCode = 0;
    EXPECT_EQ(mPlayer.DoSetGenericMarkerPosition(&same), 0);
    EXPECT_EQ(marker->GetChannelCode(), 0u);
    same.markerID = 99;
    EXPECT_EQ(mPlayer.DoSetGenericMarkerPosition(&same), kStatusBadArgument);

    // The kind stays at its default, with which the marker is looked up by ID among the generic
    // ones.
    MarkerStatusParams fix;
    fix.markerID = marker->GetMarkerID();
    fix.flag = 1;
    mPlayer.DoSwitchMarkerFixed(&fix);
    MarkerPositionParams move;
    move.markerID = marker->GetMarkerID();
    move.position = 300;
    EXPECT_EQ(mPlayer.DoSetGenericMarkerPosition(&move), kStatusMarkerFixed);
    EXPECT_EQ(marker->GetPosition(), 100u);

    // The literal is split because C is a hex digit: written in one piece, the escape would read
    // as 0x6C and swallow the first letter.
    const unsigned char name[] = "\x06" "Chorus";
    MarkerNameParams rename;
    rename.markerID = marker->GetMarkerID();
    rename.name = name;
    EXPECT_EQ(mPlayer.IssueCommand(kCmdSetGenericMarkerName, &rename), 0);
    EXPECT_EQ(NameText(marker->GetMarkerName()), "Chorus");
    rename.markerID = 42;
    EXPECT_EQ(mPlayer.DoSetGenericMarkerName(&rename), kStatusBadArgument);
}

TEST_F(MarkerListTest, SelectionAndFixingCommands)
{
    CAudioMarker* a = Add(100);
    CAudioMarker* b = Add(200);
    Select(a, kMarkerKindGeneric);
    Select(b, kMarkerKindGeneric);
    MarkerStatusParams only;
    only.kind = kMarkerKindLoopEnd;
    only.flag = 1;
    // Selects the loop end alone and drops both generic markers from the selection. The marker
    // found is returned in the record.
    EXPECT_EQ(mPlayer.IssueCommand(kCmdSelectMarker, &only), 0);
    EXPECT_EQ(only.marker, mPlayer.GetLoopEndMarker());
    EXPECT_EQ(a->IsSelected(), 0);
    EXPECT_EQ(b->IsSelected(), 0);
    EXPECT_EQ(mPlayer.GetLoopEndMarker()->IsSelected(), 1);
    EXPECT_FALSE(mPlayer.IsThereASelectedGenericMarker());

    MarkerStatusParams missing;
    missing.kind = kMarkerKindGeneric;
    missing.markerID = 99;
    missing.flag = 1;
    EXPECT_EQ(mPlayer.DoSelectMarker(&missing), kStatusBadArgument);
    // The ID is looked up before anything is deselected, so a failed call leaves the old selection
    // in place.
    EXPECT_EQ(mPlayer.GetLoopEndMarker()->IsSelected(), 1);
    EXPECT_EQ(mPlayer.DoSwitchMarkerSelection(&missing), kStatusBadArgument);
    EXPECT_EQ(mPlayer.DoSwitchMarkerFixed(&missing), kStatusBadArgument);

    MarkerStatusParams fixPlayback;
    fixPlayback.kind = kMarkerKindPlayback;
    fixPlayback.flag = 1;
    EXPECT_EQ(mPlayer.DoSwitchMarkerFixed(&fixPlayback), 0);
    // The playback marker cannot be fixed this way. The command reports 0 and leaves the flag
    // clear, so the status alone does not prove that a marker is fixed.
    EXPECT_EQ(mPlayer.GetPlaybackMarker()->IsFixed(), 0);

    EXPECT_EQ(mPlayer.IssueCommand(kCmdDeselectAllMarkers, nullptr), 0);
    EXPECT_EQ(mPlayer.GetLoopEndMarker()->IsSelected(), 0);
}

TEST_F(MarkerListTest, RemovingSelectedAndAllMarkers)
{
    // With no marker selected, nothing is removed and the status says so.
    EXPECT_EQ(mPlayer.DoRemoveSelectedMarkers(), kStatusNothingToChange);
    CAudioMarker* a = Add(100);
    Add(200);
    CAudioMarker* c = Add(300);
    Select(a, kMarkerKindGeneric);
    Select(c, kMarkerKindGeneric);
    EXPECT_EQ(mPlayer.IssueCommand(kCmdRemoveSelectedMarkers, nullptr), 0);
    ASSERT_EQ(mPlayer.GetNumOfGenericMarkers(), 1u);
    EXPECT_EQ(mPlayer.GetGenericMarkerAtIndex(1)->GetPosition(), 200u);

    Add(400);
    Add(500);
    // Both ends of the range are included: 200 and 400 go, 500 stays.
    EXPECT_EQ(mPlayer.RemoveMarkersInRange(200, 400), 0);
    ASSERT_EQ(mPlayer.GetNumOfGenericMarkers(), 1u);
    EXPECT_EQ(mPlayer.GetGenericMarkerAtIndex(1)->GetPosition(), 500u);
    mPlayer.ClearIssued();
    EXPECT_EQ(mPlayer.IssueCommand(kCmdRemoveAllGenericMarkers, nullptr), 0);
    EXPECT_EQ(mPlayer.GetNumOfGenericMarkers(), 0u);
    // Removing all markers runs through the command for a single one, so observers of that command
    // see it too.
    EXPECT_TRUE(Issued(kCmdRemoveGenericMarker));
}

TEST_F(MarkerListTest, NearestMarkers)
{
    std::uint32_t position = 400;
    mPlayer.DoSetEditPosition(&position);
    CAudioMarker* atEdit = Add(400);
    CAudioMarker* later = Add(700);
    // An inactive marker between the others, which the searches below have to pass over.
    CAudioMarker inactiveSource(kMarkerGeneric, 600, 50, 2, nullptr, 0, 0, 0);
    MarkerReferenceParams copy;
    copy.source = &inactiveSource;
    ASSERT_EQ(mPlayer.DoAddAudioMarker(&copy), 0);

    // The edit marker and a generic marker both stand at 400. The edit marker wins.
    EXPECT_EQ(mPlayer.GetPreviousMarker(500), mPlayer.GetEditMarker());
    EXPECT_NE(mPlayer.GetPreviousMarker(500), atEdit);
    // The marker at 600 is nearer but inactive, so the one at 700 is found.
    EXPECT_EQ(mPlayer.GetNextMarker(500), later);
    EXPECT_EQ(mPlayer.GetNextMarker(950), mPlayer.GetLoopEndMarker());
    EXPECT_EQ(mPlayer.DoActivateLoopMarkers(1), kStatusNothingToChange);
    EXPECT_EQ(mPlayer.DoActivateLoopMarkers(0), 0);
    // With the loop markers switched off, the loop end at 1000 is no longer found and nothing
    // follows 950.
    EXPECT_EQ(mPlayer.GetNextMarker(950), nullptr);
    // A marker at the given position itself does not count as next, so the one at 400 is passed
    // over.
    EXPECT_EQ(mPlayer.GetNextGenericMarker(400), later);
    EXPECT_EQ(mPlayer.GetPreviousMarker(0), nullptr);
}

TEST_F(MarkerListTest, LoopLockModes)
{
    EXPECT_EQ(mPlayer.DoLockLoopMarkers(kLoopLockToggle), 0);
    EXPECT_TRUE(mPlayer.IsLoopLengthLocked());
    // An unknown mode is refused and the lock stays as the toggle left it.
    EXPECT_EQ(mPlayer.DoLockLoopMarkers(3), kStatusBadArgument);
    EXPECT_TRUE(mPlayer.IsLoopLengthLocked());
    std::uint32_t mode = 0x00010000; // only the low 16 bits carry the mode
    // The low 16 bits of this mode are 0, which unlocks the loop.
    EXPECT_EQ(mPlayer.IssueCommand(kCmdLockLoopMarkers, &mode), 0);
    EXPECT_FALSE(mPlayer.IsLoopLengthLocked());
}

TEST_F(MarkerListTest, AdjustLoopMarkersFollowsTheFilesLoop)
{
    const CAudioLoop loop(120, 640, kLoopNone);
    EXPECT_EQ(mPlayer.AdjustLoopMarkers(&loop), 0);
    EXPECT_EQ(mPlayer.GetLoopStartPosition(), 120u);
    EXPECT_EQ(mPlayer.GetLoopEndPosition(), 640u);
    // A loop of type none still moves the markers to its bounds, but switches them off.
    EXPECT_EQ(mPlayer.GetLoopStartMarker()->IsActive(), 0);
    EXPECT_EQ(mPlayer.GetLoopEndMarker()->IsActive(), 0);
    // The new end, 20, lies before the old start, 120. The start must still arrive at 10, whatever
    // the markers push on the way.
    const CAudioLoop forward(10, 20, kLoopForward);
    mPlayer.AdjustLoopMarkers(&forward);
    EXPECT_EQ(mPlayer.GetLoopEndMarker()->IsActive(), 1);
    EXPECT_EQ(mPlayer.GetLoopStartPosition(), 10u);
}

TEST_F(MarkerListTest, DirtyFlagTravelsThroughTheCommand)
{
    Add(10);
    EXPECT_TRUE(mPlayer.IsMarkerManagerDirty());
    mPlayer.ClearIssued();
    mPlayer.ClearMarkerManagerDirtyFlag();
    EXPECT_FALSE(mPlayer.IsMarkerManagerDirty());
    // Clearing the flag is routed through the command instead of being written directly.
    EXPECT_TRUE(Issued(kCmdSetMarkerManagerDirty));
}

TEST_F(MarkerListTest, ImportTakesTheRangeMovedByTheOffset)
{
    // Longer than the receiving file, so that it can hold a marker at 4000, outside the imported
    // range.
    TestAudioFilePlayer source(5000);
    ASSERT_EQ(source.Initialize(), 0);
    const unsigned char name[] = "\x04Kick";
    for (std::uint32_t position : {100u, 200u, 900u, 4000u}) {
        MarkerPositionParams params;
        params.position = position;
        params.name = position == 200 ? name : nullptr;
        params.channelCode = 1;
        source.DoAddGenericMarker(&params);
    }
    Add(5);
    // The range includes both ends: 100, 200 and 900 are taken and arrive at 150, 250 and 950.
    // They are placed after the marker already in the list.
    EXPECT_EQ(mPlayer.ImportGenericMarkerList(&source, 100, 900, 50), 0);
    ASSERT_EQ(mPlayer.GetNumOfGenericMarkers(), 4u);
    EXPECT_EQ(mPlayer.GetGenericMarkerAtIndex(2)->GetPosition(), 150u);
    EXPECT_EQ(mPlayer.GetGenericMarkerAtIndex(3)->GetPosition(), 250u);
    EXPECT_EQ(NameText(mPlayer.GetGenericMarkerAtIndex(3)->GetMarkerName()), "Kick");
    EXPECT_EQ(mPlayer.GetGenericMarkerAtIndex(3)->GetChannelCode(), 1u);
    EXPECT_EQ(mPlayer.GetGenericMarkerAtIndex(4)->GetPosition(), 950u);
    // Imported markers get fresh IDs from the receiving list. This one was the third in its source
    // and becomes 4 here, after the marker at 5.
    EXPECT_EQ(mPlayer.GetGenericMarkerAtIndex(4)->GetMarkerID(), 4);

    // Moved before the start of the file: skipped, not wrapped.
    EXPECT_EQ(mPlayer.ImportGenericMarkerList(&source, 0, 200, -150), 0);
    ASSERT_EQ(mPlayer.GetNumOfGenericMarkers(), 5u);
    // 100 would move to -50 and is left out, while 200 arrives at 50.
    EXPECT_EQ(mPlayer.GetGenericMarkerAtIndex(5)->GetPosition(), 50u);
    EXPECT_EQ(mPlayer.ImportGenericMarkerList(nullptr, 0, 1, 0), ToShortStatus(kErrNilPointer));
}
