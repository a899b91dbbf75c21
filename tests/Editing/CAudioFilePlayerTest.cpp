// The player model: its project record, selection, cycle and named undo steps.

#include "../AudioEngine/EngineTestDoubles.h"
#include "CAudioLoop.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManager.h"
#include "CXStream.h"
#include "EditingTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace edtest;

// Tests drive an opened sample through DoCommand and read the model back through its getters. Each
// test releases the samples it opened, and one that attaches an undo manager first removes the
// manager's clients, so the manager never outlives its player as a client.
class PlayerTest : public EditingTest {
protected:
    // The frame count is per channel, so 8000 stereo frames need 16000 noise samples. Callers
    // check the result for null and release it themselves.
    CAudioSample* OpenFixture(const std::string& inName, std::uint32_t inFrames = 8000, int inChannels = 2)
    {
        const std::string path = Path(inName);
        WriteFile(path, Noise(static_cast<std::size_t>(inFrames) * inChannels), inChannels);
        return Open(path);
    }
};

TEST_F(PlayerTest, TheProjectRecordRoundTripsAndHasItsStoredLayout)
{
    CAudioSample* sample = OpenFixture("record.aif");
    ASSERT_NE(sample, nullptr);
    // Without markers or regions the record is the generator's part followed
    // by the player's fields, big-endian.
    CAudioSelection selection(kChannelLeft, 100, 700);
    // The selection, position, tune and edit position set here have distinct values, so fields
    // written in the wrong order would show in the byte comparison.
    SelectionCmdParams select{&selection, 0};
    ASSERT_EQ(sample->DoCommand(kPlayerCmdSetSelection, &select), 0);
    std::uint32_t position = 300;
    sample->DoCommand(kTransportCmdGoTo, &position);
    float tune = 0.75f;
    sample->DoCommand(kPlayerCmdSetTune, &tune);
    sample->DoCommand(kPlayerCmdSyncOn, nullptr);
    std::uint32_t edit = 4000;
    sample->DoCommand(kCmdSetEditPosition, &edit);

    MemoryStream written;
    std::uint32_t length = 0;
    ASSERT_EQ(sample->WriteProjectData(&written, &length), 0);
    // The length reported to the caller must be the number of bytes really written.
    EXPECT_EQ(length, written.Bytes().size());

    MemoryStream byHand;
    // The qualified name runs only the generator's writer. What it writes is the first part of the
    // full record, and its length tells where the player's fields begin.
    ASSERT_EQ(sample->CAudioGenerator::WriteProjectData(&byHand, nullptr), 0);
    const std::int64_t genLength = byHand.GetMarker();
    // The operand types matter as much as the values, since they decide how many bytes go into the
    // stream. A changed type here would shift everything after it.
    byHand << static_cast<int>(TypeCode("afPl")) << 1.1f << 300u << 1u << 0.75f << 0u;
    byHand << static_cast<unsigned short>(0) << 100u << 700u; // the selection
    byHand << 0 << static_cast<unsigned char>(0) << 300u << 4000u << 0u; // counter, lock, playback, edit, markers
    byHand << 0u << 0u;                                                   // region name counter, regions
    EXPECT_EQ(written.Bytes(), byHand.Bytes());
    // The player's own fields start with its ID code.
    EXPECT_EQ(written.Bytes()[static_cast<std::size_t>(genLength)], 'a');

    // With markers and regions, a second player reads back the same model.
    MarkerPositionParams marker;
    marker.position = 2500;
    ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
    AudioRegionParams region;
    region.start = 1000;
    region.end = 3000;
    ASSERT_EQ(sample->DoCommand(kCmdAddRegion, &region), 0);
    MemoryStream full;
    ASSERT_EQ(sample->WriteProjectData(&full, nullptr), 0);

    // The second player opens the same audio file, so the record is read against the material it
    // was written for.
    CAudioSample* other = Open(sample->GetAudioFile()->GetFullPathName().GetUTF8());
    ASSERT_NE(other, nullptr);
    // Regions the player already held are replaced, not duplicated.
    AudioRegionParams stale;
    stale.start = 10;
    stale.end = 20;
    other->DoCommand(kCmdAddRegion, &stale);
    // Writing left the stream at its end, so it must go back before the read.
    full.Rewind();
    std::uint32_t read = 0;
    ASSERT_EQ(other->ReadProjectData(&full, &read), 0);
    // The reader must use up the record exactly, or data stored after it would be read from the
    // wrong place.
    EXPECT_EQ(read, full.Bytes().size());
    EXPECT_EQ(other->GetCurrentRelativePosition(), 300u);
    EXPECT_EQ(other->GetTune(), 0.75f);
    EXPECT_EQ(other->GetSyncMode(), 1);
    EXPECT_EQ(other->GetAudioSelectionChannel(), kChannelLeft);
    EXPECT_EQ(other->GetAudioSelectionStart(), 100u);
    EXPECT_EQ(other->GetAudioSelectionEnd(), 700u);
    EXPECT_EQ(other->GetEditPosition(), 4000u);
    ASSERT_EQ(other->GetNumOfGenericMarkers(), 1u);
    // Markers and regions are counted from index 1, not 0.
    EXPECT_EQ(other->GetGenericMarkerAtIndex(1)->GetPosition(), 2500u);
    ASSERT_EQ(other->GetNumOfRegions(), 1u);
    EXPECT_EQ(other->GetAudioRegionAtIndex(1)->GetRegionStart(), 1000u);
    // The region is the one from the record, 1000 to 3000, and not the one from 10 to 20 that was
    // there before.
    EXPECT_EQ(other->GetAudioRegionAtIndex(1)->GetRegionEnd(), 3000u);

    // Another version or ID code is refused before the player changes.
    std::vector<unsigned char> bytes = full.Bytes();
    // The version follows the four bytes of the ID code.
    const auto versionAt = static_cast<std::size_t>(genLength) + 4;
    // This copy differs from the good record only in its version: the bytes before it, then 1.0 in
    // place of 1.1, then all that follows the old four bytes.
    MemoryStream oldVersion;
    std::int64_t head = static_cast<std::int64_t>(versionAt);
    oldVersion.PutBytes(bytes.data(), head);
    oldVersion << 1.0f;
    std::int64_t rest = static_cast<std::int64_t>(bytes.size() - versionAt - 4);
    oldVersion.PutBytes(bytes.data() + versionAt + 4, rest);
    oldVersion.Rewind();
    EXPECT_EQ(other->ReadProjectData(&oldVersion, nullptr), 5925);
    // Here only the first byte of the ID code is changed and the version is still right, so 5923
    // can come only from the ID code.
    bytes[static_cast<std::size_t>(genLength)] = 'x';
    MemoryStream foreign;
    std::int64_t all = static_cast<std::int64_t>(bytes.size());
    foreign.PutBytes(bytes.data(), all);
    foreign.Rewind();
    EXPECT_EQ(other->ReadProjectData(&foreign, nullptr), 5923);
    EXPECT_EQ(other->GetNumOfRegions(), 1u);

    // A record cut short changes no list.
    MemoryStream cut;
    // Regions come last in the record, so with three bytes missing the read fails only after the
    // markers have been read. The lists may therefore be replaced only when everything has
    // arrived.
    std::int64_t shortLength = static_cast<std::int64_t>(full.Bytes().size() - 3);
    cut.PutBytes(full.Bytes().data(), shortLength);
    cut.Rewind();
    EXPECT_NE(other->ReadProjectData(&cut, nullptr), 0);
    EXPECT_EQ(other->GetNumOfGenericMarkers(), 1u);
    EXPECT_EQ(other->GetNumOfRegions(), 1u);
    other->Release(nullptr);
    sample->Release(nullptr);
}

TEST_F(PlayerTest, SelectionIsClippedAndRememberedAndTheCycleFollowsIt)
{
    // The short mono file puts both the end of the file and the missing right channel within reach
    // of the commands below.
    CAudioSample* sample = OpenFixture("select.aif", 500, 1);
    ASSERT_NE(sample, nullptr);
    CAudioSelection wide(kChannelBoth, 100, 900);
    SelectionCmdParams select{&wide, 1};
    // An end of 900 is cut to the 500 frames of the file. The status is not 0, although the
    // selection was set.
    EXPECT_EQ(sample->DoCommand(kPlayerCmdSetSelection, &select), kStatusDoneTellViews);
    // The cut is also made in the caller's own selection object.
    EXPECT_EQ(wide.GetEnd(), 500u);
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // The cycle takes the clipped selection, not the one asked for.
    EXPECT_EQ(sample->CTransportUser::GetCycle(&start, &end), 3);
    EXPECT_EQ(start, 100u);
    EXPECT_EQ(end, 500u);
    // The object now holds 100 to 500, which is already selected, so the command reports that
    // nothing changed.
    EXPECT_EQ(sample->DoCommand(kPlayerCmdSetSelection, &select), kStatusAlreadyOpen);
    CAudioSelection right(kChannelRight, 0, 10);
    SelectionCmdParams selectRight{&right, 1};
    EXPECT_EQ(sample->DoCommand(kPlayerCmdSetSelection, &selectRight), kStatusRightOfMono);
    // SelectAll replaces the selection, and the one before it is remembered. Restoring brings back
    // the start of 100.
    EXPECT_EQ(sample->SelectAll(), 0);
    EXPECT_EQ(sample->DoRestorePrevSelection(), 0);
    EXPECT_EQ(sample->GetAudioSelectionStart(), 100u);
    // The ends are given in reverse and put in order: 400 and 50 become a cycle from 50 to 400.
    EXPECT_EQ(sample->SetCycleMode(3, 400, 50), 0);
    EXPECT_EQ(sample->CTransportUser::GetCycle(&start, &end), 3);
    EXPECT_EQ(start, 50u);
    EXPECT_EQ(end, 400u);
    EXPECT_EQ(sample->SetCycleMode(7, 0, 0), kStatusBadCycleMode);
    // A tune of 2.5 is answered with 0, yet the tune reads 1.0 afterwards, so the status does not
    // tell whether the value was taken.
    EXPECT_EQ(sample->DoSetTune(2.5f), 0);
    EXPECT_EQ(sample->GetTune(), 1.0f);
    // A sample rate of zero is refused.
    std::uint32_t zeroRate = 0;
    EXPECT_EQ(sample->DoCommand(kPlayerCmdSetSampleRate, &zeroRate), kStatusBadArgument);
    sample->Release(nullptr);
}

TEST_F(PlayerTest, MarkerAndRegionChangesAreNamedUndoStepsAndClippedOnesCountToo)
{
    CAudioSample* sample = OpenFixture("undo.aif", 8000, 1);
    ASSERT_NE(sample, nullptr);
    CUndoRedoManager undo;
    // Only changes made while the sample is a client of the manager are recorded, so this comes
    // before the first marker.
    ASSERT_EQ(undo.AddUndoRedoClient(sample), 0);
    MarkerPositionParams marker;
    marker.position = 1000;
    ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
    EXPECT_EQ(undo.GetActionCount(), 1u);
    // Actions are counted from 1. Adding a marker is recorded under ID 1001, while a finished drag
    // uses 1000.
    EXPECT_EQ(undo.GetAction(1)->GetUndoActionID(), 1001u);
    EXPECT_EQ(undo.GetAction(1)->GetUserData(), 1u);
    // A region reaching past the end is clipped (2398) and still recorded.
    AudioRegionParams region;
    region.start = 5000;
    region.end = 9000;
    // The region is cut to the file's 8000 frames. A recorder that took every status other than 0
    // for a failure would lose this step.
    EXPECT_EQ(sample->DoCommand(kCmdAddRegion, &region), kStatusDoneTellViews);
    EXPECT_EQ(undo.GetActionCount(), 2u);
    // This command succeeds without adding a step, so the next undo still takes back the added
    // region.
    EXPECT_EQ(sample->DoCommand(kCmdRemoveSelectedRegion, nullptr), 0);
    EXPECT_EQ(undo.GetActionCount(), 2u);
    // Steps are undone in reverse order: first the region goes, then the marker.
    ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
    EXPECT_EQ(sample->GetNumOfRegions(), 0u);
    ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
    EXPECT_EQ(sample->GetNumOfGenericMarkers(), 0u);
    // Marker IDs continue from the restored counter.
    ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
    // The undo put the ID counter back along with the list, so the new marker gets 1 again and not
    // 2.
    EXPECT_EQ(sample->GetGenericMarkerAtIndex(1)->GetMarkerID(), 1);
    undo.RemoveAllUndoRedoClients();
    sample->Release(nullptr);
}

TEST_F(PlayerTest, AMarkerDragIsOneUndoStepOnlyWhenTheMarkerMoved)
{
    CAudioSample* sample = OpenFixture("drag.aif", 8000, 1);
    ASSERT_NE(sample, nullptr);
    MarkerPositionParams add;
    add.position = 1000;
    // The marker is added before the manager is attached, so the history starts empty and counts
    // only drags.
    ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &add), 0);
    CUndoRedoManager undo;
    ASSERT_EQ(undo.AddUndoRedoClient(sample), 0);
    CAudioMarker* marker = sample->GetGenericMarkerAtIndex(1);
    // A drag that starts and ends without a move leaves nothing to undo, so the history must stay
    // empty.
    ASSERT_EQ(sample->DoCommand(kPlayerCmdStartMarkerDrag, marker), 0);
    ASSERT_EQ(sample->DoCommand(kPlayerCmdEndMarkerDrag, marker), 0);
    EXPECT_EQ(undo.GetActionCount(), 0u);
    ASSERT_EQ(sample->DoCommand(kPlayerCmdStartMarkerDrag, marker), 0);
    MarkerPositionParams move;
    // The move names its marker by ID, while the two drag commands take the marker itself.
    move.markerID = marker->GetMarkerID();
    move.position = 3000;
    sample->DoCommand(kCmdSetGenericMarkerPosition, &move);
    ASSERT_EQ(sample->DoCommand(kPlayerCmdEndMarkerDrag, marker), 0);
    // The position command sent during the drag must not add a step of its own; start, move and
    // end together make one.
    ASSERT_EQ(undo.GetActionCount(), 1u);
    EXPECT_EQ(undo.GetAction(1)->GetUndoActionID(), 1000u);
    ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
    // The marker is looked up again by index after the undo instead of through the earlier
    // pointer.
    EXPECT_EQ(sample->GetGenericMarkerAtIndex(1)->GetPosition(), 1000u);
    undo.RemoveAllUndoRedoClients();
    sample->Release(nullptr);
}

TEST_F(PlayerTest, TheEditRecordsStartWithTheirDefaults)
{
    CEPrmsProcessEffx effect;
    EXPECT_EQ(effect.mEffxKind, 34);
    effect.mBufferLength = 4096;
    // Saved values are shared: each record of this type made later starts with them, as the next
    // one shows.
    effect.SaveDefaultValues();
    CEPrmsProcessEffx next;
    EXPECT_EQ(next.mBufferLength, 4096u);
    // Saving 512 keeps the 4096 of this test from becoming the starting value in later tests of
    // the same run.
    next.mBufferLength = 512;
    next.SaveDefaultValues();
    CEPrmsExport exportPrms;
    EXPECT_EQ(exportPrms.mExportMode, 1);
    EXPECT_EQ(exportPrms.mDestination, nullptr);
    CEPrmsResample resample;
    EXPECT_EQ(resample.mNewSampleRate, 44100.0f);
    EXPECT_EQ(resample.mAttenuation, 60.0f);
    CEPrmsMultiAudioFileEffx multi;
    // With no files added, even index 0 gives null.
    EXPECT_EQ(multi.GetAudioFileAt(0), nullptr);
}

TEST_F(PlayerTest, AnEditAddsTheMarkersItsRecordAsksFor)
{
    CAudioSample* sample = OpenFixture("newmarkers.aif", 8000, 1);
    ASSERT_NE(sample, nullptr);
    // The manager is attached before the edit, so a step recorded for either new marker would show
    // in its count.
    CUndoRedoManager undo;
    ASSERT_EQ(undo.AddUndoRedoClient(sample), 0);
    CAudioSelection all(kChannelBoth, 0, 8000);
    CEPrmsApplyGain gain;
    gain.mSelection = &all;
    gain.mGain = 0.5;
    // The edit record carries the markers to add, here at frames 100 and 200 without a name. They
    // appear only once the edit runs.
    gain.AddNewMarkerData(kChannelBoth, 100, nullptr);
    gain.AddNewMarkerData(kChannelBoth, 200, nullptr);
    CAudioSample::EditCmdStruct command{14, &gain};
    AnsweringReceiver listener(0, 0);
    sample->AddReceiver(&listener);
    ASSERT_EQ(sample->DoCommand(kSampleCmdEdit, &command), 0);
    EXPECT_EQ(sample->GetNumOfGenericMarkers(), 2u);
    // Markers that an edit adds do not become marker steps of their own.
    EXPECT_EQ(undo.GetActionCount(), 0u);
    // The edit is announced once before and once after, however many markers come with it.
    EXPECT_EQ(listener.Count(kSampleMsgWillEdit), 1);
    EXPECT_EQ(listener.Count(kSampleMsgEditDone), 1);
    // The listener is a local object, so it is taken off the sample before it goes out of scope.
    sample->RemoveReceiver(&listener);
    undo.RemoveAllUndoRedoClients();
    sample->Release(nullptr);
}

TEST_F(PlayerTest, RegionsFromMarkersStartAtEachMarker)
{
    CAudioSample* sample = OpenFixture("regions.aif", 8000, 1);
    ASSERT_NE(sample, nullptr);
    // The markers split the file at 1000 and 5000. The part before the first marker gets no
    // region.
    for (std::uint32_t at : {1000u, 5000u}) {
        MarkerPositionParams marker;
        marker.position = at;
        ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
    }
    std::uint32_t flag = 0;
    ASSERT_EQ(sample->DoCommand(kPlayerCmdRegionsFromMarkers, &flag), 0);
    ASSERT_EQ(sample->GetNumOfRegions(), 2u);
    EXPECT_EQ(sample->GetAudioRegionAtIndex(1)->GetRegionStart(), 1000u);
    // A region ends where the next marker stands; the last one has no next marker and runs to the
    // end of the file, frame 8000.
    EXPECT_EQ(sample->GetAudioRegionAtIndex(1)->GetRegionEnd(), 5000u);
    EXPECT_EQ(sample->GetAudioRegionAtIndex(2)->GetRegionStart(), 5000u);
    EXPECT_EQ(sample->GetAudioRegionAtIndex(2)->GetRegionEnd(), 8000u);
    sample->Release(nullptr);
}

// What a user sees of a generic marker or a region, for comparing the lists
// before a removal and after its undo.
struct MarkerState {
    std::int32_t id;
    std::uint32_t position;
    std::string name;
    std::uint32_t channel;
    std::uint8_t fixed;
    std::uint8_t selected;
    // The defaulted comparison covers every field, so a field added later is compared without
    // further work.
    bool operator==(const MarkerState&) const = default;
};

struct RegionState {
    std::int16_t id;
    std::uint32_t start;
    std::uint32_t end;
    std::string name;
    std::uint32_t playOrder;
    bool operator==(const RegionState&) const = default;
};

// The values are copied out of the markers, so the list stays usable after the markers themselves
// are removed.
std::vector<MarkerState> Markers(CAudioSample& inSample)
{
    std::vector<MarkerState> out;
    // The index runs from 1 up to and including the count.
    for (std::uint32_t i = 1; i <= inSample.GetNumOfGenericMarkers(); ++i) {
        const CAudioMarker* m = inSample.GetGenericMarkerAtIndex(static_cast<std::int32_t>(i));
        // The name is a Pascal string: its first byte is the length and the text follows.
        const unsigned char* name = m->GetMarkerName();
        out.push_back({m->GetMarkerID(), m->GetPosition(), std::string(reinterpret_cast<const char*>(name) + 1, name[0]),
                       m->GetChannelCode(), m->IsFixed(), m->IsSelected()});
    }
    return out;
}

// Works like Markers, copying values so that they outlast the regions.
std::vector<RegionState> Regions(CAudioSample& inSample)
{
    std::vector<RegionState> out;
    for (std::uint32_t i = 1; i <= inSample.GetNumOfRegions(); ++i) {
        const CAudioRegion* r = inSample.GetAudioRegionAtIndex(static_cast<std::int32_t>(i));
        out.push_back({r->GetRegionID(), r->GetRegionStart(), r->GetRegionEnd(), r->GetRegionName().GetUTF8(),
                       r->GetPlayOrder()});
    }
    return out;
}

// Removing every generic marker or every region is one undo step: the undo
// brings all of them back as they were, the redo removes them all again.
TEST_F(PlayerTest, RemovingAllMarkersOrAllRegionsIsOneStepThatUndoesAndRedoesWhole)
{
    // The regions flag tells which list the command clears, and so which list the test fills.
    struct Case {
        std::int32_t command;
        bool regions;
        std::uint32_t count;
    };
    // Each command runs on an empty list, on one entry, on a few and on many.
    const Case cases[] = {
        {kCmdRemoveAllGenericMarkers, false, 0}, {kCmdRemoveAllGenericMarkers, false, 1},
        {kCmdRemoveAllGenericMarkers, false, 3}, {kCmdRemoveAllGenericMarkers, false, 200},
        {kCmdRemoveAllRegions, true, 0},         {kCmdRemoveAllRegions, true, 1},
        {kCmdRemoveAllRegions, true, 3},         {kCmdRemoveAllRegions, true, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.regions ? "regions: " : "markers: ") + std::to_string(c.count));
        // Command and count in the name give each case its own file. With 48000 frames nothing is
        // clipped: the last of 200 markers is at 39900 and the last of 60 regions ends at 41900.
        CAudioSample* sample =
            OpenFixture("removeall-" + std::to_string(c.command) + "-" + std::to_string(c.count) + ".aif", 48000, 1);
        ASSERT_NE(sample, nullptr);
        for (std::uint32_t i = 0; i < c.count; ++i) {
            const std::string text = "Take " + std::to_string(i);
            // The name is built as a Pascal string, with the length in front: "Take 0" is stored
            // as 6 and six characters.
            unsigned char name[256] = {static_cast<unsigned char>(text.size())};
            std::copy(text.begin(), text.end(), name + 1);
            if (c.regions) {
                AudioRegionParams region;
                // Regions are 500 frames long and start 700 apart, so they never touch.
                region.start = 100 + i * 700;
                region.end = region.start + 500;
                region.name = name;
                ASSERT_EQ(sample->DoCommand(kCmdAddRegion, &region), 0);
                continue;
            }
            MarkerPositionParams marker;
            marker.position = 100 + i * 200;
            // Channel codes go round 0, 1 and 2. Every second marker is also fixed and every third
            // selected, so an undo that restored only positions or names would fail.
            marker.channelCode = i % 3;
            marker.name = name;
            ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
            MarkerStatusParams status;
            // The add command hands back the new marker in its parameters, which gives the ID for
            // the status commands.
            status.markerID = marker.marker->GetMarkerID();
            status.flag = 1;
            if (i % 2 == 1) {
                ASSERT_EQ(sample->DoCommand(kCmdSwitchMarkerFixed, &status), 0);
            }
            if (i % 3 == 2) {
                ASSERT_EQ(sample->DoCommand(kCmdSwitchMarkerSelection, &status), 0);
            }
        }
        const std::vector<MarkerState> markers = Markers(*sample);
        const std::vector<RegionState> regions = Regions(*sample);
        ASSERT_EQ(c.regions ? regions.size() : markers.size(), c.count);

        // The manager comes in only now, so the history holds the removal and not the additions
        // before it.
        CUndoRedoManager undo;
        ASSERT_EQ(undo.AddUndoRedoClient(sample), 0);
        // The status is not checked, so the counts below decide.
        sample->DoCommand(c.command, nullptr);
        EXPECT_EQ(sample->GetNumOfGenericMarkers(), c.regions ? markers.size() : 0u);
        EXPECT_EQ(sample->GetNumOfRegions(), 0u);
        // For an empty list the test accepts a removal with or without a step. If a step was
        // recorded, it must still undo and redo correctly.
        if (c.count > 0) {
            ASSERT_EQ(undo.GetActionCount(), 1u);
        }
        if (undo.GetActionCount() > 0) {
            ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
            EXPECT_EQ(Markers(*sample), markers);
            EXPECT_EQ(Regions(*sample), regions);
            ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdRedo, nullptr), 0);
            EXPECT_EQ(sample->GetNumOfGenericMarkers(), c.regions ? markers.size() : 0u);
            EXPECT_EQ(sample->GetNumOfRegions(), 0u);
            // The second undo shows that the redo kept what is needed to bring everything back
            // again.
            ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
            EXPECT_EQ(Markers(*sample), markers);
            EXPECT_EQ(Regions(*sample), regions);
        }
        undo.RemoveAllUndoRedoClients();
        sample->Release(nullptr);
    }
}

// Reading a project record replaces the lists as the record has them; that is
// no edit of the user's, so it leaves the undo history as it was.
TEST_F(PlayerTest, ReadingAProjectRecordRecordsNoUndoSteps)
{
    CAudioSample* sample = OpenFixture("record-undo.aif");
    ASSERT_NE(sample, nullptr);
    // Several markers and a region are used, since one step per restored entry would be the likely
    // way for a read to fill the history.
    for (std::uint32_t at : {500u, 1500u, 2500u}) {
        MarkerPositionParams marker;
        marker.position = at;
        ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
    }
    AudioRegionParams region;
    region.start = 1000;
    region.end = 3000;
    ASSERT_EQ(sample->DoCommand(kCmdAddRegion, &region), 0);
    MemoryStream record;
    ASSERT_EQ(sample->WriteProjectData(&record, nullptr), 0);

    CAudioSample* other = Open(sample->GetAudioFile()->GetFullPathName().GetUTF8());
    ASSERT_NE(other, nullptr);
    MarkerPositionParams stale;
    // This marker is not in the record and must be gone after the read.
    stale.position = 7000;
    ASSERT_EQ(other->DoCommand(kCmdAddGenericMarker, &stale), 0);
    CUndoRedoManager undo;
    // The manager is attached after the stale marker was added but before the read, so a step in
    // the history could come only from the read.
    ASSERT_EQ(undo.AddUndoRedoClient(other), 0);
    record.Rewind();
    ASSERT_EQ(other->ReadProjectData(&record, nullptr), 0);
    // The comparison covers IDs, names and flags as well as positions, so the record must carry
    // all of them.
    EXPECT_EQ(Markers(*other), Markers(*sample));
    EXPECT_EQ(Regions(*other), Regions(*sample));
    EXPECT_EQ(undo.GetActionCount(), 0u);
    undo.RemoveAllUndoRedoClients();
    other->Release(nullptr);
    sample->Release(nullptr);
}

} // namespace
