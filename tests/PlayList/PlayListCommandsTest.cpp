// The PlayList's commands as undo steps (one-shot edits, drags, the region
// sheet) and the region properties and queries the windows read.

#include <string>

#include "AppResources.h"
#include "CAppError.h"
#include "CAudioMarker.h"
#include "CPLRegionClipboard.h"
#include "CPlayListRegionView.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManager.h"
#include "PlayListTestSupport.h"
#include "ScriptedAlertPresenter.h"
#include "StatusCodes.h"

namespace {

using namespace pltest;

// Fixture that hooks the PlayList to an undo manager of its own, so that a command sent through
// DoCommand shows up as a step in mUndo. Tests compare the step count before and after a command
// and read the newest step's name and ID through Steps and LastStepID.
class PlayListCommandsTest : public PlayListTest {
protected:
    // EXPECT rather than ASSERT, because the ASSERT macros return from the function and a
    // constructor does not allow that. The base fixture is already built here, so mPlayList can be
    // registered.
    PlayListCommandsTest() { EXPECT_EQ(mUndo.AddUndoRedoClient(mPlayList), 0); }
    // A destructor's body runs before its members are destroyed, so the registration is dropped
    // while mUndo still exists.
    ~PlayListCommandsTest() override { mUndo.RemoveAllUndoRedoClients(); }

    // Writes a test file of inFrames samples, each 0.1, under the fixture's path for inName. The
    // returned path goes to Add, or to Open when the test needs the file's player itself.
    std::string File(const std::string& inName, std::size_t inFrames)
    {
        const std::string path = Path(inName);
        edtest::WriteFile(path, std::vector<float>(inFrames, 0.1f), 1);
        return path;
    }

    // The names of the steps in the history, oldest first.
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> names;
        // Actions are numbered from 1, so the loop includes GetActionCount itself; the last name
        // pushed is the newest step, which the tests read with back().
        for (std::uint32_t i = 1; i <= mUndo.GetActionCount(); ++i) {
            ConstStringPtr text = mUndo.GetAction(i)->GetUndoString();
            // The text is a Pascal string: byte 0 holds the length and the characters start at
            // byte 1. The length is passed explicitly because the string constructor must not look
            // for a terminating zero.
            names.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        return names;
    }

    // ID of the newest step, or 0 while the history is empty. The count doubles as the index of
    // the last action because numbering starts at 1.
    std::uint32_t LastStepID() const
    {
        return mUndo.GetActionCount() == 0 ? 0 : mUndo.GetAction(mUndo.GetActionCount())->GetUndoActionID();
    }

    // Destroyed before the base fixture, as a member of the derived class; the destructor above
    // therefore unregisters the clients itself.
    CUndoRedoManager mUndo;
};

TEST_F(PlayListCommandsTest, EachOneShotEditIsOneNamedStepAndAFailedEditNone)
{
    std::int32_t a = Add(File("a.aif", 2000)), b = Add(File("b.aif", 2000));
    ASSERT_GT(a, 0);
    // The two adds are steps themselves, so the history is not empty when the table starts. The
    // checks below compare with a count taken just before each command.
    ASSERT_EQ(Steps(), (std::vector<std::string>{"Add Region", "Add Region"}));
    const CXString name("Intro"), comment("take 2");
    // Region 9999 does not exist. badName carries the same valid text as nameParams, so the ID is
    // the reason for its failure.
    CPlayList::TextParams nameParams{a, &name}, commentParams{a, &comment}, badName{9999, &name};
    // These values depend on the order of the table: a shrinks to 1500 first, then b moves to
    // 2500, then b is cut. The 700 is therefore no PlayList position inside b; it falls within b's
    // 2000 frames when counted from b's start.
    CPlayList::TrackValueParams length{a, 1500.0, 0.0}, moveTo{b, 2500.0, 0.0}, cut{b, 700.0, 0.0};
    // For the CD-track commands the first field holds a CD track's ID, not a region's; the track
    // is looked up from its index, which starts at 1.
    CPlayList::TrackValueParams copyProt{mPlayList->CDIndexToCDTrackID(1), 1.0, 0.0};
    const CXString title("Opening");
    CPlayList::TextParams titleParams{mPlayList->CDIndexToCDTrackID(1), &title};
    const CXString badISRC("XX");
    CPlayList::ISRCParams isrcParams{mPlayList->CDIndexToCDTrackID(1), &badISRC, nullptr};
    // One command with its parameter and the expected outcome. DoCommand takes its parameter
    // untyped, so each row must point at the type that its command reads. The ID is compared only
    // when a step name is given.
    struct Case {
        std::int32_t command;
        void* param;
        OSStatus answer;
        const char* step; // null: nothing recorded
        std::uint32_t id;
    };
    // The rows run in this order on one PlayList, so each one starts from the state its
    // predecessors left. Moving or inserting a row can change what a later one meets.
    const Case cases[] = {
        {kPLCmdSetRegionName, &nameParams, 0, "Set Region Name", 1000},
        {kPLCmdSetRegionName, &badName, kStatusNilPointer, nullptr, 0},
        {kPLCmdSetRegionComment, &commentParams, 0, "Set Region Comment", 1029},
        {kPLCmdSetRegionLength, &length, 0, "Set Region Length", 1011},
        {kPLCmdMoveRegionTo, &moveTo, 0, "Move Region", 1018},
        {kPLCmdCutRegion, &cut, 0, "Cut Region", 1019},
        {kPLCmdSetCDTrackCopyProt, &copyProt, 0, "Set CD-Track CopyProtection", 1009},
        {kPLCmdSetCDTrackTitle, &titleParams, 0, "Set CD-Track Name", 1028},
        // An invalid ISRC with the check on is refused and leaves no step.
        {kPLCmdSetCDTrackISRC, &isrcParams, kStatusAssertion, nullptr, 0},
        {kPLCmdReorderRegionsByName, nullptr, 0, "Change Region Play Order", 1002},
        // Selection and a null parameter record nothing.
        {kPLCmdSelectRegion, &a, 0, nullptr, 0},
        {kPLCmdSetRegionName, nullptr, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        const std::uint32_t before = mUndo.GetActionCount();
        EXPECT_EQ(mPlayList->DoCommand(c.command, c.param), c.answer) << c.command;
        if (c.step == nullptr) {
            EXPECT_EQ(mUndo.GetActionCount(), before) << c.command;
        } else {
            // ASSERT, because Steps().back() would otherwise show an earlier command's step and
            // make the next two checks misleading.
            ASSERT_EQ(mUndo.GetActionCount(), before + 1) << c.command;
            EXPECT_EQ(Steps().back(), c.step);
            // The ID is checked beside the name because neither replaces the other: 1029 belongs
            // to "Set Region Comment" here and to "Duplicate Region" in a later test.
            EXPECT_EQ(LastStepID(), c.id);
        }
    }
    CXString read;
    // Read back by region ID after the whole table: neither the refused rename, the one with a
    // null parameter nor the reordering by name has disturbed the name set in the first row.
    ASSERT_EQ(mPlayList->GetRegionName(a, &read), 0);
    EXPECT_EQ(read.GetUTF8(), "Intro");
    ExpectRules();
}

TEST_F(PlayListCommandsTest, DragsAndTheRegionSheetAreOneStepEach)
{
    std::int32_t a = Add(File("a.aif", 20000)), b = Add(File("b.aif", 20000));
    ASSERT_GT(b, 0);
    // The counts below are relative to the two adds: trim end +1, trim start +2, fade-in +3, move
    // +4, sheet +5.
    const std::uint32_t base = mUndo.GetActionCount();
    // A trim drag: begin, steps, end.
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdBeginTrimEnd, nullptr), 0);
    // Five trims of -100 take 500 frames off the end of a. Between the begin and end commands they
    // must collapse into one step instead of five.
    for (int i = 0; i < 5; ++i) {
        CPlayList::TrackValueParams step{a, -100.0, 0.0};
        ASSERT_EQ(mPlayList->DoCommand(kPLCmdTrimRegionEnd, &step), 0);
    }
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdEndTrimEnd, nullptr), 0);
    ASSERT_EQ(mUndo.GetActionCount(), base + 1);
    EXPECT_EQ(Steps().back(), "Trim Region End");
    // A trim begun, then a fade drag begun before any end: the trim is kept
    // as one step and the fade starts its own.
    int marker = 1;
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdBeginTrimStart, nullptr), 0);
    CPlayList::TrackValueParams trim{b, 50.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdTrimRegionStart, &trim), 0);
    // The drag opens because the parameter is not null; an int is enough here. The fade-out below
    // passes null and opens nothing. Note that no kPLCmdEndTrimStart is ever sent, so this begin
    // is what closes the trim.
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdBeginFadeIn, &marker), 0);
    CPlayList::TrackValueParams fade{b, 300.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetFadeInLength, &fade), 0);
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdEndFadeIn, nullptr), 0);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"Add Region", "Add Region", "Trim Region End", "Trim Region Start",
                                                 "Set Region FadeIn"}));
    // A fade drag without its parameter opens nothing.
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdBeginFadeOut, nullptr), 0);
    // Ending a drag that never opened answers 0 as well, so the unchanged step count is the real
    // check.
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdEndFadeOut, nullptr), 0);
    EXPECT_EQ(mUndo.GetActionCount(), base + 3);
    // A move drag.
    CPlayList::TrackValueParams move{b, 0.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdBeginMoveRegion, &move), 0);
    CPlayList::TrackValueParams by{b, 1000.0, 0.0};
    // The begin and end commands both carry a value of 0; the 1000 frames come from this command
    // alone.
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveRegionBy, &by), 0);
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdEndMoveRegion, &move), 0);
    EXPECT_EQ(Steps().back(), "Move Region");
    EXPECT_EQ(mUndo.GetActionCount(), base + 4);
    // The sheet: its edits (each a step of its own elsewhere) make one step.
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdBeginRegionSheet, nullptr), 0);
    const CXString name("Sheet");
    CPlayList::TextParams nameParams{a, &name};
    CPlayList::TrackValueParams gain{a, 0.5, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetRegionName, &nameParams), 0);
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetRegionGain, &gain), 0);
    // Undoes the 0.5 just set, still inside the sheet. The edits reach the PlayList at once, as
    // the gain of 1.0 read below shows, while the history gets one entry for the three of them.
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdResetRegionGain, &a), 0);
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdEndRegionSheet, nullptr), 0);
    EXPECT_EQ(mUndo.GetActionCount(), base + 5);
    EXPECT_EQ(Steps().back(), "Edit Region Prms");
    EXPECT_EQ(LastStepID(), 1005u);
    EXPECT_FLOAT_EQ(mPlayList->GetRegionGain(a), 1.0f);
    // Recording is on again after the sheet: the gain reset is its own step.
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdResetRegionGain, &a), 0);
    EXPECT_EQ(Steps().back(), "Set Region Gain");
    ExpectRules();
}

TEST_F(PlayListCommandsTest, ACDMarkerDragIsOneStepNamedByItsMarker)
{
    const std::int32_t a = Add(File("a.aif", 40000)), b = Add(File("b.aif", 40000));
    ASSERT_GT(a, 0);
    // a covers 0 to 40000 and b starts at 40000, so the second CD track has room on both sides for
    // the positions used below.
    const std::int32_t track = mPlayList->CDIndexToCDTrackID(2);
    const std::uint32_t base = mUndo.GetActionCount();
    // A marker type and what its drag should give. A command of 0 means that no drag steps are
    // sent, and a null step means that the history must stay as it is.
    struct Case {
        std::uint32_t type;
        std::int32_t command; // the drag's step command
        OSStatus answer;
        const char* step;
    };
    const Case cases[] = {
        {kMarkerCDIndex, kPLCmdSetCDTrackStart, 0, "Set CD-Track Start"},
        {kMarkerCDPause, kPLCmdSetCDTrackPause, 0, "Set CD-Track Pause"},
        {kMarkerPlayback, 0, 0, nullptr},
        {kMarkerCDSubIndex, 0, 0, nullptr},
        {kMarkerGeneric, 0, 2396, nullptr},
    };
    // The expected history length, carried from row to row and raised only by rows that name a
    // step.
    std::uint32_t steps = base;
    for (const Case& c : cases) {
        // Markers are reference counted: the test gives its reference back with Release instead of
        // deleting, and does so after the end command, which receives the same marker.
        CAudioMarker* marker = new CAudioMarker(c.type, 1000, 1, 0, nullptr, 1, 0, 0);
        EXPECT_EQ(mPlayList->DoCommand(kPLCmdBeginCDMarkerDrag, marker), c.answer) << c.type;
        if (c.command != 0)
            for (int i = 1; i <= 3; ++i) {
                // A start drag goes to 39900, 39800 and 39700, absolute positions just before b.
                // The pause drag replaces the value with 100, 200 and 300.
                CPlayList::TrackValueParams move{track, 40000.0 - 100.0 * i, 0.0};
                if (c.command == kPLCmdSetCDTrackPause)
                    move.value = 100.0 * i;
                ASSERT_EQ(mPlayList->DoCommand(c.command, &move), 0);
            }
        // The end command answers as the begin did, so the generic marker gives 2396 both times
        // and leaves no step behind.
        EXPECT_EQ(mPlayList->DoCommand(kPLCmdEndCDMarkerDrag, marker), c.answer) << c.type;
        marker->Release(nullptr);
        if (c.step != nullptr) {
            // Three drag commands, one step. The increment sits inside the assertion, so the
            // following rows compare with the new total.
            ASSERT_EQ(mUndo.GetActionCount(), ++steps) << c.type;
            EXPECT_EQ(Steps().back(), c.step);
        } else {
            EXPECT_EQ(mUndo.GetActionCount(), steps) << c.type;
        }
    }
    ExpectRules();
    EXPECT_GT(b, 0);
}

TEST_F(PlayListCommandsTest, CuttingWhereRegionsOverlapRecordsNothing)
{
    const std::int32_t a = Add(File("a.aif", 4000)), b = Add(File("b.aif", 4000));
    // b moves from 4000 to 3000 while a still ends at 4000, which gives an overlap of 3000 to
    // 4000.
    CPlayList::TrackValueParams overlap{b, -1000.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveRegionBy, &overlap), 0);
    ASSERT_LT(mPlayList->GetRegionStart(2), mPlayList->GetRegionEnd(1)) << a;
    const std::uint32_t steps = mUndo.GetActionCount(), regions = mPlayList->GetRegionsCount();
    // Frame 3001 lies in both regions, one frame past b's start, so it does not say which of them
    // is to be cut.
    std::uint32_t frame = mPlayList->GetRegionStart(2) + 1;
    // The answer is 0 although nothing is cut. Callers cannot tell from the status, which is why
    // the step and region counts are compared too.
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdCutRegionAt, &frame), 0);
    EXPECT_EQ(mUndo.GetActionCount(), steps);
    EXPECT_EQ(mPlayList->GetRegionsCount(), regions);
}

TEST_F(PlayListCommandsTest, RegionPropertiesAndQueries)
{
    // Empty PlayList: the queries' defaults.
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdSelectRegionPlaying, nullptr), 0);
    EXPECT_EQ(mPlayList->GetRegionMinLength(), 0u);
    // There is no region 77. The numeric queries have no status to return, so they fall back to a
    // value: 1.0 for the gain, -1 for the sample rate. The name query reports a failure instead.
    EXPECT_FLOAT_EQ(mPlayList->GetRegionGain(77), 1.0f);
    EXPECT_FLOAT_EQ(mPlayList->GetRegionSampleRate(77), -1.0f);
    CXString text;
    EXPECT_EQ(mPlayList->GetRegionName(77, &text), kStatusNilPointer);

    // Region a plays the first 3000 frames of a longer file.
    std::int32_t a = Add(File("a.aif", 9000), true, 0, 0, 3000), b = Add(File("b.aif", 5000)),
                 c = Add(File("c.aif", 4000));
    // The regions now touch: a covers 0 to 3000, b 3000 to 8000 and c 8000 to 12000. The file of a
    // has 6000 more frames, which the lengthening further down depends on.
    ASSERT_EQ(mPlayList->GetRegionEnd(1), 3000u);
    // Renaming to another region's name is allowed; an empty name reads "Untitled".
    ASSERT_EQ(mPlayList->DoSetRegionName(b, CXString("a")), 0);
    ASSERT_EQ(mPlayList->GetRegionName(b, &text), 0);
    EXPECT_EQ(text.GetUTF8(), "a");
    ASSERT_EQ(mPlayList->DoSetRegionName(c, CXString("")), 0);
    ASSERT_EQ(mPlayList->GetRegionName(c, &text), 0);
    EXPECT_EQ(text.GetUTF8(), "Untitled");
    ASSERT_EQ(mPlayList->GetRegionComment(c, &text), 0);
    EXPECT_EQ(text.GetUTF8(), "");
    // Shortest and longest of 3000, 5000 and 4000. The 3000 is the played part of a, not the 9000
    // frames of its file.
    EXPECT_EQ(mPlayList->GetRegionMinLength(), 3000u);
    EXPECT_EQ(mPlayList->GetRegionMaxLength(), 5000u);
    EXPECT_TRUE(mPlayList->IsItTheLastRegion(c));
    EXPECT_FALSE(mPlayList->IsItTheLastRegion(a));
    EXPECT_EQ(mPlayList->GetRegionOffsetByID(b), 3000u);
    EXPECT_FLOAT_EQ(mPlayList->GetRegionSampleRate(a), 44100.0f);

    // Selection: toggling twice leaves the region as it was; counters.
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdToggleRegion, &a), 0);
    EXPECT_TRUE(mPlayList->IsRegionSelected(a));
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdToggleRegion, &b), 0);
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdToggleRegion, &b), 0);
    EXPECT_FALSE(mPlayList->IsRegionSelected(b));
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdSelectRegion, &c), 0);
    // a is still selected from its single toggle, b was toggled back off and c has just been
    // added, which makes two.
    EXPECT_EQ(mPlayList->GetSelectedRegionCount(), 2u);
    // The counter starts at 1 and runs over selected regions only, so number 2 is c although c is
    // third in play order. A counter past the end gives null.
    EXPECT_EQ(mPlayList->GetSelectedRegionPrmsByCounter(2)->GetTrackID(), c);
    EXPECT_EQ(mPlayList->GetSelectedRegionPrmsByCounter(3), nullptr);
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdUnselectAllRegions, nullptr), 0);
    EXPECT_FALSE(mPlayList->IsThereASelectedRegion());
    // The region playing is selected through 189.
    ASSERT_EQ(mPlayList->DoGoTo(3500), 0);
    mPlayList->ResyncRegionPlayingID();
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdSelectRegionPlaying, nullptr), 0);
    EXPECT_TRUE(mPlayList->IsRegionSelected(b));

    // Lengthening the first of two touching regions by 500 frames makes an
    // overlap of 500 without moving the next one or changing a fade.
    const std::uint32_t fadeIn = mPlayList->GetRegionFadeLength(0, b);
    CPlayList::TrackValueParams longer{a, 3500.0, 0.0};
    ASSERT_EQ(mPlayList->DoSetRegionLength(&longer), 0);
    EXPECT_EQ(mPlayList->GetRegionEnd(1), 3500u);
    EXPECT_EQ(mPlayList->GetRegionStart(2), 3000u);
    EXPECT_EQ(mPlayList->GetRegionFadeLength(0, b), fadeIn);
    // A length that would end it after the next region's end is refused.
    CPlayList::TrackValueParams tooLong{b, 4500.0, 0.0};
    // Accepted in spite of the variable's name: b shrinks from 5000 to 4500 frames and now ends at
    // 7500. That sets up the refusal below, where a would end at 8500.
    ASSERT_EQ(mPlayList->DoSetRegionLength(&tooLong), 0);
    CPlayList::TrackValueParams past{a, 8500.0, 0.0};
    // The 9000-frame file of a could supply 8500 frames, so it is the end of b at 7500 that stops
    // this one. The refusal leaves a ending at 3500.
    EXPECT_EQ(mPlayList->DoSetRegionLength(&past), kStatusBadArgument);
    EXPECT_EQ(mPlayList->GetRegionEnd(1), 3500u);
    ExpectRules();

    // Fade control point moved by percentages and reset.
    CPlayList::TrackValueParams nudge{a, 10.0, -20.0};
    // The two values are percentages added to the control point. From the neutral 0.5 and 0.5, +10
    // gives x = 0.6 and -20 gives y = 0.3.
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveFadeOutPointBy, &nudge), 0);
    CPlayListRegion* region = mPlayList->GetRegionPrmsByID(a)->GetPlayListRegionRef();
    EXPECT_NEAR(region->GetItemFade(1).x, 0.6f, 1e-6);
    EXPECT_NEAR(region->GetItemFade(1).y, 0.3f, 1e-6);
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdResetFadeOutCurve, &a), 0);
    EXPECT_FLOAT_EQ(region->GetItemFade(1).x, 0.5f);
    EXPECT_FLOAT_EQ(region->GetItemFade(1).y, 0.5f);

    // The playback marker follows the published position, within the PlayList.
    ASSERT_NE(mPlayList->GetPlaybackMarker(), nullptr);
    std::uint32_t position = 5000;
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdPositionChanged, &position), 0);
    EXPECT_EQ(mPlayList->GetPlaybackPosition(), 5000u);
    // Far past the last region: the position is not refused but held at the total length.
    position = 1u << 30;
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdPositionChanged, &position), 0);
    EXPECT_EQ(mPlayList->GetPlaybackPosition(), mPlayList->GetTotalLength());
    // A null parameter is an error for this command, unlike kPLCmdSetRegionName, which answers 0
    // to one.
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdPositionChanged, nullptr), kStatusBadArgument);

    // The click mode: 0 to 2 only.
    std::int32_t mode = 2;
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdSetMouseClickMode, &mode), 0);
    mode = 3;
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdSetMouseClickMode, &mode), kStatusBadArgument);
    // The refused 3 leaves the earlier 2 in force.
    EXPECT_EQ(CPlayList::GetMouseRegionClickMode(), 2);
    // The mode belongs to the class, not to this PlayList, so it would outlive the test and reach
    // the ones that run after it.
    CPlayList::SetMouseRegionClickMode(0);
}

} // namespace

namespace {

using namespace pltest;

// Adds a scripted alert presenter to the undo fixture, so that a question the PlayList asks is
// answered from a queue and can be inspected afterwards. Tests queue an answer before the call
// that asks and compare the running alert count.
class PlayListSourceFilesTest : public PlayListCommandsTest {
protected:
    // SetCurrent hands back the presenter it replaces. It is kept so that the destructor can put
    // it back before mAlerts is destroyed; otherwise the current presenter would be a dangling
    // pointer.
    PlayListSourceFilesTest() { mPrevious = AlertPresenter::SetCurrent(&mAlerts); }
    ~PlayListSourceFilesTest() override { AlertPresenter::SetCurrent(mPrevious); }

    // The open file that a region plays. The region must exist, since nothing is checked before
    // the pointer is followed. No reference is added here: a test that needs the player after its
    // regions are gone calls AddRef itself.
    CAudioSample* PlayerOf(std::int32_t inID)
    {
        return static_cast<CAudioSample*>(mPlayList->GetRegionPrmsByID(inID)->GetAudioFileModifier());
    }

    ScriptedAlertPresenter mAlerts;
    AlertPresenter* mPrevious = nullptr;
};

// A region shorter than a CD track may last is asked about, in words of its
// own, and Cancel leaves it as it was; a long enough one is only put on the
// sector grid.
TEST_F(PlayListSourceFilesTest, AShortTrackIsAskedAboutAndCancelKeepsIt)
{
    // The general fallback text for errors. The question must not contain it, which shows that the
    // short track has a message of its own.
    const std::string general = AppResources::GetIndString(kAppErrorStringList, kAppErrorFallbackIndex);
    std::uint32_t start = 600;
    // 44100 frames are one second at 44.1 kHz, well under the four seconds that Red Book asks of a
    // track.
    std::uint32_t end = 600 + 44100;
    mAlerts.QueueAnswer(kAlertStdAlertCancelButton);
    // Both ends are passed by pointer and adjusted in place, so after a cancel the test checks
    // that neither has been touched.
    EXPECT_EQ(mPlayList->AdjustRegionForRedBook(&start, &end, true), kStatusUserCanceled);
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    const AlertRequest& asked = mAlerts.GetLast().request;
    EXPECT_TRUE(asked.buttons[1].IsShown());
    EXPECT_FALSE(asked.message.empty());
    EXPECT_EQ(asked.message.find(general), std::string::npos) << asked.message;
    EXPECT_EQ(start, 600u);
    EXPECT_EQ(end, 600u + 44100u);
    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    EXPECT_EQ(mPlayList->AdjustRegionForRedBook(&start, &end, true), 0);
    // Red Book sectors hold 588 frames. The start goes from 600 to 588, one sector, and the end
    // from 44700 to 44688, which is 76 sectors.
    EXPECT_EQ(start, 588u);
    EXPECT_EQ(end, 44688u / 588u * 588u);
    // Ten seconds from the adjusted start: 588 + 441000 = 441588, exactly 751 sectors. The region
    // is long enough, so the alert count stays at the two questions above.
    end = start + 10 * 44100;
    EXPECT_EQ(mPlayList->AdjustRegionForRedBook(&start, &end, true), 0);
    EXPECT_EQ(mAlerts.GetCount(), 2u);
}

// A file whose name is not UTF-8 (Latin-1 bytes, legal on Linux) goes into the
// PlayList like any other: its track and region name that very file.
TEST_F(PlayListSourceFilesTest, AFileNamedInBytesThatAreNotUTF8GivesARegionOfThatFile)
{
    // Byte E9 followed by an ASCII character is not valid UTF-8. The full stop also ends the hex
    // escape, so the compiler takes just that one byte.
    const std::string path = File("caf\xe9.aif", 3000);
    CAudioSample* player = Open(path);
    ASSERT_NE(player, nullptr);
    CPLNewTrackPrms request(player, -1, 1, 0, 0, 0, 1, 0);
    // The path is compared byte for byte before the command runs, so a conversion lost in the
    // request would show here and not be blamed on the PlayList.
    EXPECT_EQ(request.GetAudioCDTrackInfo()->GetFile().path, path);
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdAddRegion, &request), 0);
    // The test gives up its own reference first; the file queried below is then reached through
    // the region.
    player->Release(nullptr);
    ASSERT_EQ(mPlayList->GetRegionsCount(), 1u);
    const CPlayListRegion* region =
        mPlayList->GetRegionPrmsByID(mPlayList->PlayOrderToRegionID(1))->GetPlayListRegionRef();
    ASSERT_NE(region, nullptr);
    ASSERT_NE(region->GetAudioFile(), nullptr);
    FSRef read;
    ASSERT_EQ(region->GetAudioFile()->GetSpecifier(&read), 0);
    EXPECT_EQ(read.path, path);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

TEST_F(PlayListSourceFilesTest, ClosingAFileAsksOncePerCycleAndTakesItsRegionsAway)
{
    // Three regions of one open file, around a region of another.
    CAudioSample* player = Open(File("shared.aif", 3000));
    ASSERT_NE(player, nullptr);
    // Adds another region of the same open player. Add would start from a path instead, and the
    // test needs several regions that share one player object.
    const auto addShared = [&] {
        CPLNewTrackPrms request(player, -1, 1, 0, 0, 0, 1, 0);
        EXPECT_EQ(mPlayList->DoCommand(kPLCmdAddRegion, &request), 0);
    };
    addShared();
    const std::int32_t other = Add(File("other.aif", 3000));
    addShared();
    addShared();
    player->Release(nullptr);
    ASSERT_EQ(mPlayList->GetRegionsCount(), 4u);
    // The pointer is still good after the Release because the regions hold the player. The last
    // region must play this very object, not a second opening of the same file.
    ASSERT_EQ(PlayerOf(mPlayList->PlayOrderToRegionID(4)), player);
    // A file no region plays: no question.
    CAudioSample* unused = Open(File("unused.aif", 3000));
    EXPECT_EQ(unused->AskPermissionToDispose(0), 0);
    unused->Release(nullptr);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    // "Hide" (the question's other button) keeps everything. Both buttons
    // are choices: Escape and the close box answer neither and cancel the
    // close.
    mAlerts.QueueAnswer(kAlertStdAlertCancelButton);
    // "Hide" has an answer of its own, 2417, which lets the caller tell it from the cancelled
    // close below.
    EXPECT_EQ(player->AskPermissionToDispose(0), 2417);
    EXPECT_TRUE(mAlerts.GetLast().request.escapeAnswersNone);
    mAlerts.QueueAnswer(kAlertNoButton);
    EXPECT_EQ(player->AskPermissionToDispose(0), kStatusUserCanceled);
    // In one cycle of several closes the question comes once.
    mPlayList->EnterRepeatedDialogCycle(CRepeatedDialogsDisplayer::kShowOncePerCycle);
    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    // One answer is queued for two calls: the second takes over the first one's result without
    // asking. The count of 3 below is made up of the hide, the unanswered question and this one.
    EXPECT_EQ(player->AskPermissionToDispose(0), 0);
    EXPECT_EQ(player->AskPermissionToDispose(0), 0);
    mPlayList->ExitRepeatedDialogCycle();
    EXPECT_EQ(mAlerts.GetCount(), 3u);
    // "Hide" answered once in a cycle holds for every later file of it.
    mPlayList->EnterRepeatedDialogCycle(CRepeatedDialogsDisplayer::kShowOncePerCycle);
    mAlerts.QueueAnswer(kAlertStdAlertCancelButton);
    EXPECT_EQ(player->AskPermissionToDispose(0), 2417);
    // The second file belongs to another player, yet it gets the same 2417 with no alert shown,
    // which leaves the total at 4.
    EXPECT_EQ(PlayerOf(other)->AskPermissionToDispose(0), 2417);
    mPlayList->ExitRepeatedDialogCycle();
    EXPECT_EQ(mAlerts.GetCount(), 4u);
    // Asking for permission takes no region away, not even when the answer was OK. The removal
    // comes with the broadcast below.
    EXPECT_EQ(mPlayList->GetRegionsCount(), 4u);
    // "Close": the three regions leave, each as its own step.
    const std::uint32_t steps = mUndo.GetActionCount();
    // The regions are about to leave and to give up the player with them. This reference keeps it
    // alive through the broadcast until the Release below.
    player->AddRef(nullptr);
    ASSERT_EQ(player->BroadcastItWillDispose(), 0);
    EXPECT_EQ(mPlayList->GetRegionsCount(), 1u);
    EXPECT_EQ(mPlayList->PlayOrderToRegionID(1), other);
    // No drag or sheet groups the deletions, so the history grows by three, one for each shared
    // region; the region of the other file stays.
    EXPECT_EQ(mUndo.GetActionCount(), steps + 3);
    EXPECT_EQ(Steps().back(), "Delete Region");
    player->Release(nullptr);
    ExpectRules();
}

TEST_F(PlayListSourceFilesTest, OnlyAResamplingOfAFileInUseAsksAndRemovesItsRegions)
{
    const std::int32_t id = Add(File("a.aif", 3000)), other = Add(File("b.aif", 3000));
    CAudioSample* player = PlayerOf(id);
    // The resampling below removes the region that plays this file, so the test needs a reference
    // of its own to go on using the player.
    player->AddRef(nullptr);
    // Edits are told apart by their command number: 5 passes without a question and leaves both
    // regions, while 23 asks first and costs the file its regions.
    CAudioSample::EditCmdStruct normalise{5, nullptr}, resample{23, nullptr};
    EXPECT_EQ(player->AskPermissionToEdit(&normalise), 0);
    ASSERT_EQ(player->BroadcastItWillEdit(&normalise), 0);
    EXPECT_EQ(mPlayList->GetRegionsCount(), 2u);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    mAlerts.QueueAnswer(kAlertStdAlertCancelButton);
    // A refusal comes back as a cancel, so the edit is not to go ahead. The same question is asked
    // again on the next call because no dialog cycle is open.
    EXPECT_EQ(player->AskPermissionToEdit(&resample), kStatusUserCanceled);
    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    EXPECT_EQ(player->AskPermissionToEdit(&resample), 0);
    EXPECT_EQ(mAlerts.GetCount(), 2u);
    ASSERT_EQ(player->BroadcastItWillEdit(&resample), 0);
    EXPECT_EQ(mPlayList->GetRegionsCount(), 1u);
    // The region of the other file stays and moves up to play order 1.
    EXPECT_EQ(mPlayList->PlayOrderToRegionID(1), other);
    player->Release(nullptr);
}

} // namespace

namespace {

using namespace pltest;

// A view that counts what the PlayList asks of it.
class CountingRegionView : public CPlayListRegionView {
public:
    // Counts the request by its direction and opens no window.
    OSStatus ShowHideMixerWnd(bool inShow) override
    {
        (inShow ? sShown : sHidden)++;
        return kStatusNoErr;
    }
    // Static because the PlayList makes the views through the factory and the test never holds
    // one. The totals run across views and tests, so a test must zero them before it counts.
    static inline int sShown = 0;
    static inline int sHidden = 0;
};

// Factory in the form that InstallRegionViewFactory takes. It ignores the region and keeps no
// pointer to the new view, which is handed over to the caller.
CReferenceable* MakeCountingView(CPlayListRegion*)
{
    return new CountingRegionView();
}

using PlayListRegionCopiesTest = PlayListCommandsTest;

TEST_F(PlayListRegionCopiesTest, DuplicatesTakeTheirSourcesRangeAndItsCDTracksMovedAlong)
{
    struct Case {
        const char* what;
        int source;        // 0: a, 1: b
        std::int32_t to;   // destination play order
        std::uint32_t offset;
        bool trackCopied;
    };
    // a (3000 frames) and b (2000 frames), each with its CD track. To the
    // end the copy starts at 5000 and brings its CD track; to the front its
    // track's start would be 0 and stays out.
    for (const Case c : {Case{"a to the end", 0, -1, 5000, true}, Case{"b to the front", 1, 1, 0, false}}) {
        SCOPED_TRACE(c.what);
        mPlayList->DoClearPlayList();
        // Gives each round its own file names, a0 and b0, then a1 and b1, because the PlayList is
        // cleared between rounds but the files are not rewritten.
        const std::string tag = std::to_string(c.source);
        const std::int32_t ids[2] = {Add(File("a" + tag + ".aif", 3000)), Add(File("b" + tag + ".aif", 2000))};
        ASSERT_GT(ids[1], 0);
        const std::int32_t source = ids[c.source];
        // CD indexes start at 1 while c.source starts at 0; a and b each own one track, in play
        // order.
        const std::int32_t track = mPlayList->CDIndexToCDTrackID(c.source + 1);
        // The ISRC, title and emphasis are set to recognisable values, so that the copied track
        // can be told from a freshly made one.
        ASSERT_EQ(mPlayList->DoSetCDTrackISRCCode(track, CXString("USRC17607839"), true), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackTitle(track, CXString("Überture")), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackEmphasis(track, 1), 0);
        // Both counts are taken after the setup, so the clearing, the adds and the track edits do
        // not enter the comparison.
        const std::uint32_t tracks = mPlayList->GetCDTracksCount();
        const std::uint32_t steps = mUndo.GetActionCount();

        // The destination travels in the numeric value field: 1 is the front and -1 means after
        // the last region.
        CPlayList::TrackValueParams request{source, static_cast<double>(c.to), 0.0};
        ASSERT_EQ(mPlayList->DoCommand(kPLCmdDuplicateRegion, &request), 0);
        ASSERT_EQ(mUndo.GetActionCount(), steps + 1);
        EXPECT_EQ(Steps().back(), "Duplicate Region");
        EXPECT_EQ(LastStepID(), 1029u);
        ASSERT_EQ(mPlayList->GetRegionsCount(), 3u);
        // Turns the destination into the copy's play order. With three regions after the command,
        // -1 becomes 3.
        const std::int32_t order = c.to < 0 ? 3 : c.to;
        const CPlayListRegionPrms* copy = mPlayList->GetRegionPrmsByPlayOrder(order);
        const CPlayListRegion* original = mPlayList->GetRegionPrmsByID(source)->GetPlayListRegionRef();
        EXPECT_NE(copy->GetTrackID(), source);
        EXPECT_EQ(copy->GetTrackOffset(), c.offset);
        EXPECT_EQ(copy->GetPlayListRegionRef()->GetItemStart(), original->GetItemStart());
        EXPECT_EQ(copy->GetPlayListRegionRef()->GetItemLength(), original->GetItemLength());
        EXPECT_EQ(copy->GetPlayListRegionRef()->GetFileRef().path, original->GetFileRef().path);
        // The copy's name is the source's with " - 1" appended; range and file are taken over
        // unchanged.
        EXPECT_EQ(copy->GetPlayListRegionRef()->GetItemName().GetUTF8(), original->GetItemName().GetUTF8() + " - 1");
        ExpectRules();

        const CPlayListCDTrackPrms* copied = nullptr;
        // Looks for the track whose owner is the new region, since the copied track's ID is not
        // known beforehand. The pointer stays null if there is none.
        for (std::uint32_t n = 1; n <= mPlayList->GetCDTracksCount(); ++n)
            if (mPlayList->GetCDTrackPrmsByCDIndex(static_cast<std::int32_t>(n))->GetOwnerID() == copy->GetTrackID())
                copied = mPlayList->GetCDTrackPrmsByCDIndex(static_cast<std::int32_t>(n));
        if (!c.trackCopied) {
            EXPECT_EQ(copied, nullptr);
            EXPECT_EQ(mPlayList->GetCDTracksCount(), tracks);
            continue;
        }
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(mPlayList->GetCDTracksCount(), tracks + 1);
        // The copy must be a track of its own. Sharing the ID would let an edit of one change the
        // other.
        EXPECT_NE(copied->GetCDTrackItemID(), track);
        EXPECT_EQ(copied->GetCDTrackStart(), c.offset);
        EXPECT_EQ(copied->GetCDTrackISRCCode(), "USRC17607839");
        EXPECT_EQ(copied->GetCDTrackTitle().GetUTF8(), "Überture");
        EXPECT_EQ(copied->HasCDTrackEmphasis(), 1);
    }
    // A region that does not exist: a failure and no step.
    const std::uint32_t steps = mUndo.GetActionCount();
    CPlayList::TrackValueParams missing{9999, 1.0, 0.0};
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdDuplicateRegion, &missing), kStatusAssertion);
    EXPECT_EQ(mUndo.GetActionCount(), steps);

    CPLRegionClipboard empty;
    // Starts as a non-null address that is never followed. The null found afterwards therefore
    // shows that the call cleared the pointer even though it failed.
    CPlayListRegionPrms* held = reinterpret_cast<CPlayListRegionPrms*>(&empty);
    EXPECT_EQ(empty.GetClipRegionPrms(&held), CPLRegionClipboard::kStatusEmptyClipboard);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(empty.GetCDTrackPrmsAtIndex(1), nullptr);
}

TEST_F(PlayListRegionCopiesTest, AWholeFadeDescriptionSetsItsSideAndReadsBackInTheRegionInfo)
{
    const std::int32_t a = Add(File("a.aif", 3000)), b = Add(File("b.aif", 2000));
    ASSERT_GT(b, 0);
    const CPlayListRegion* region = mPlayList->GetRegionPrmsByID(a)->GetPlayListRegionRef();
    // Switching a manual mode recomputes the cross-fades around b: done
    // first, so that the fades set below stay.
    ASSERT_EQ(mPlayList->DoSetRegionGain(b, 0.5f), 0);
    // Side 1 of b, its fade-out. The region record read at the end must show this flag set and the
    // fade-in's flag clear.
    ASSERT_EQ(mPlayList->DoSetRegionFadeLenManualMode(1, b, true), 0);

    EnvelopeFadePrms bezier;
    bezier.kind = CEnvelopeStage::kKindBezier;
    bezier.points = BezierEnvCntrlPoints{};
    // Two points are announced but just the first is given values. The region keeps a single point
    // per fade, and the table expects it to be this first one, 0.2 and 0.9.
    bezier.points.count = 2;
    bezier.points.x[0] = 0.2;
    bezier.points.y[0] = 0.9;
    EnvelopeFadePrms straight; // kind 2 at 0.5: the straight line
    straight.kind = CEnvelopeStage::kKindExponent;
    straight.exponent = 0.5;
    EnvelopeFadePrms bad;
    // A curve kind the PlayList does not accept. The row that uses it has a length of only 50, so
    // the kind is what gets it refused.
    bad.kind = 7;
    struct Case {
        const char* what;
        std::int32_t command;
        std::int32_t side;
        std::uint32_t length;
        const EnvelopeFadePrms* curve;
        OSStatus answer;
        const char* step; // null: nothing recorded
        float x, y;       // the side afterwards
    };
    // The order matters. The refused rows expect 0.2 and 0.9, left by the first row. The last one
    // asks for 2900 of 3000 frames after the second row has set a fade-out of 600: together 3500,
    // more than the region holds.
    const Case cases[] = {
        {"Bezier fade-in", kPLCmdSetFadeIn, 0, 400, &bezier, 0, "Set Region FadeIn", 0.2f, 0.9f},
        {"straight fade-out", kPLCmdSetFadeOut, 1, 600, &straight, 0, "Set Region FadeOut", 0.5f, 0.5f},
        {"unknown curve kind", kPLCmdSetFadeIn, 0, 50, &bad, kStatusBadArgument, nullptr, 0.2f, 0.9f},
        {"longer than the region leaves", kPLCmdSetFadeIn, 0, 2900, &bezier, kStatusBadArgument, nullptr, 0.2f,
         0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAudioTrackItemFadePrms fade;
        // The fade record names its own side through the fade ID, so it has to agree with the
        // command in the same row.
        fade.SetFadeID(c.side);
        fade.SetFadeLength(c.length);
        fade.SetFadeCurve(c.curve);
        CPlayList::FadeParams params{a, &fade};
        const std::uint32_t steps = mUndo.GetActionCount();
        EXPECT_EQ(mPlayList->DoCommand(c.command, &params), c.answer);
        if (c.step == nullptr) {
            EXPECT_EQ(mUndo.GetActionCount(), steps);
        } else {
            ASSERT_EQ(mUndo.GetActionCount(), steps + 1);
            EXPECT_EQ(Steps().back(), c.step);
            EXPECT_EQ(region->GetItemFadeLength(static_cast<std::uint32_t>(c.side)), c.length);
        }
        // Read for refused rows as well: a failed command must leave the earlier curve in place.
        // The lengths after the refusals are covered by the 400 and 600 in the region record
        // below.
        const CPlayListRegion::Fade now = region->GetItemFade(static_cast<std::uint32_t>(c.side));
        EXPECT_NEAR(now.x, c.x, 1e-4);
        EXPECT_NEAR(now.y, c.y, 1e-4);
    }
    // No record, a record without a description, an unknown region.
    const std::uint32_t steps = mUndo.GetActionCount();
    // A null parameter counts as nothing to do and answers 0, whereas a parameter whose fade
    // record is null is a failure.
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdSetFadeIn, nullptr), 0);
    CPlayList::FadeParams none{a, nullptr};
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdSetFadeIn, &none), kStatusNilPointer);
    CAudioTrackItemFadePrms fade;
    EXPECT_EQ(mPlayList->DoSetRegionFade(9999, &fade), kStatusNilPointer);
    EXPECT_EQ(mUndo.GetActionCount(), steps);

    // The region as one record; the fades as one-point curves that set the
    // same fade again.
    CPlayList::PlayListRegionInfo info;
    ASSERT_EQ(mPlayList->GetRegionInfo(1, info), 0);
    EXPECT_EQ(info.id, a);
    EXPECT_EQ(info.start, 0u);
    EXPECT_EQ(info.length, 3000u);
    EXPECT_EQ(info.offset, 0u);
    EXPECT_EQ(info.file.path, Path("a.aif"));
    EXPECT_EQ(info.fadeIn.GetFadeID(), 0);
    EXPECT_EQ(info.fadeIn.GetFadeLength(), 400u);
    EXPECT_EQ(info.fadeOut.GetFadeID(), 1);
    EXPECT_EQ(info.fadeOut.GetFadeLength(), 600u);
    EXPECT_EQ(info.fileFound, 1);
    EXPECT_TRUE(info.storedPath.IsEmpty());
    CPlayListRegion::Fade back;
    // Turns the description back into a fade. The length of 400 and the point 0.2, 0.9 must
    // survive the round trip, so that writing a record back does not alter the fade.
    ASSERT_EQ(CPlayListRegion::FadeFromItemPrms(info.fadeIn, &back), 0);
    EXPECT_EQ(back.length, 400u);
    EXPECT_FLOAT_EQ(back.x, 0.2f);
    EXPECT_FLOAT_EQ(back.y, 0.9f);
    ASSERT_EQ(mPlayList->GetRegionInfo(2, info), 0);
    EXPECT_EQ(info.id, b);
    EXPECT_EQ(info.offset, 3000u);
    EXPECT_FLOAT_EQ(info.gain, 0.5f);
    EXPECT_EQ(info.fadeInManual, 0);
    EXPECT_EQ(info.fadeOutManual, 1);
    ASSERT_EQ(mPlayList->DoSetRegionName(b, CXString("")), 0);
    ASSERT_EQ(mPlayList->GetRegionInfo(2, info), 0);
    EXPECT_EQ(info.name.GetUTF8(), "Untitled");
    // Play orders run from 1 to the region count. With two regions, 0 and 3 lie just outside
    // either end, and -1 does not mean "last" here as it does when duplicating.
    for (std::int32_t order : {0, 3, -1})
        EXPECT_EQ(mPlayList->GetRegionInfo(order, info), kStatusAssertion) << order;
}

TEST_F(PlayListRegionCopiesTest, EffectWindowsAreShownThroughTheRegionsViews)
{
    // Added before the factory is installed, so this region has no view, while the three below get
    // one each.
    const std::int32_t bare = Add(File("bare.aif", 1000));
    CPlayList::InstallRegionViewFactory(&MakeCountingView);
    const std::int32_t ids[3] = {Add(File("a.aif", 1000)), Add(File("b.aif", 1000)), Add(File("c.aif", 1000))};
    // The factory is set for the class, so it is taken out as soon as the three views exist; later
    // tests would otherwise get counting views too.
    CPlayList::InstallRegionViewFactory(nullptr);
    ASSERT_GT(ids[2], 0);
    CountingRegionView::sShown = CountingRegionView::sHidden = 0;
    // The value field is the switch here: 1.0 shows and 0.0 hides.
    CPlayList::TrackValueParams show{ids[1], 1.0, 0.0}, hide{ids[1], 0.0, 0.0}, missing{9999, 1.0, 0.0},
        viewless{bare, 1.0, 0.0};
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdShowRegionEffects, &show), 0);
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdShowRegionEffects, &hide), 0);
    // A region without a view answers 0 and counts nothing, while an unknown region is an error.
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdShowRegionEffects, &viewless), 0);
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdShowRegionEffects, &missing), kStatusBadArgument);
    EXPECT_EQ(CountingRegionView::sShown, 1);
    EXPECT_EQ(CountingRegionView::sHidden, 1);
    // Two of the three selected (and the region without a view): the low
    // byte of the parameter is the flag.
    for (std::int32_t id : {ids[0], ids[2], bare})
        ASSERT_EQ(mPlayList->DoSelectRegion(id, true), 0);
    // The low byte of 0x101 is 1, so this shows. The two selected regions with views raise the
    // count from 1 to 3; the third selected one has no view to ask.
    std::uint32_t flag = 0x101;
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdShowSelectedEffects, &flag), 0);
    EXPECT_EQ(CountingRegionView::sShown, 3);
    // 0x100 is not zero as a whole, but its low byte is, so this must hide. Testing the full value
    // would show the windows again.
    flag = 0x100;
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdShowSelectedEffects, &flag), 0);
    EXPECT_EQ(CountingRegionView::sHidden, 3);
    // Showing, hiding and selecting leave no trace in the history.
    EXPECT_EQ(mUndo.GetActionCount(), 4u); // the four adds only
}

} // namespace
