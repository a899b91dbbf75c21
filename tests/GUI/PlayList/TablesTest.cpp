// The region list and the CD-track table: their rows and texts in every
// time display mode, their clicks, and the playing mark that follows
// playback without touching the selection.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include <QWidget>

#include "CNumericalUtilities.h"
#include "CXPlayListCDTracksGUI.h"
#include "CXPlayListRegionListGUI.h"
#include "PlayListGUITestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace plgui;

// A frame count as the tables must show it, formatted here on its own.
std::string Expected(std::uint64_t inFrames, double inRate, int inMode)
{
    char text[64];
    // Cuts to whole milliseconds, so it suits times that fall on one: 66150 frames at 44100 Hz
    // give exactly 1500. A frame between two milliseconds would be cut down here, not rounded.
    const long ms = static_cast<long>(std::trunc(static_cast<double>(inFrames) * 1000.0 / inRate));
    switch (inMode) {
    // Hours, minutes, seconds and milliseconds, with the remainders keeping each part in its
    // range: 3661500 ms gives 01:01:01:500.
    case 0:
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%03ld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                      ms % 1000);
        break;
    // Plain frames; the rate plays no part.
    case 1:
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(inFrames));
        break;
    case 2:
        std::snprintf(text, sizeof text, "%0.2lf", static_cast<double>(inFrames) / inRate);
        break;
    // Mode 3, the last of the modes the tests use, ends here: whole milliseconds without padding.
    default:
        std::snprintf(text, sizeof text, "%ld", ms);
        break;
    }
    return text;
}

// Puts both tables on one PlayList in a shared parent, so a test can change the PlayList, or click
// in a table, and compare what the other side shows. The destructor takes them apart again in a
// fixed order.
class TablesTest : public PlayListWindowTest {
protected:
    TablesTest()
    {
        mParent = std::make_unique<QWidget>();
        mParent->resize(1400, 400);
        // The parent widget owns both tables; the plain pointers kept here only refer to them.
        mRegions = new CXPlayListRegionListGUI(mParent.get());
        mRegions->setGeometry(0, 0, 1000, 200);
        mTracks = new CXPlayListCDTracksGUI(mParent.get());
        mTracks->setGeometry(0, 200, 1000, 200);
        // From here on the tables show the PlayList's content and follow its changes.
        EXPECT_EQ(mRegions->SetManager(mPlayList), 0);
        EXPECT_EQ(mTracks->SetManager(mPlayList), 0);
    }
    ~TablesTest() override
    {
        // The tables let go of the PlayList first, then the parent deletes them. This body runs
        // before the base class is destroyed, so no table outlives what it was showing.
        mRegions->SetManager(nullptr);
        mTracks->SetManager(nullptr);
        mParent.reset();
    }

    // Counts the header row too: an empty table has 1 row and three items make 4.
    std::uint32_t Rows(const CXTableView* inTable) const
    {
        std::uint32_t rows = 0, cols = 0;
        inTable->GetTableSize(rows, cols);
        return rows;
    }

    std::int32_t TrackID(std::int32_t inIndex) const { return mPlayList->CDIndexToCDTrackID(inIndex); }
    // Tracks are numbered from 1, and the index must exist, as the track is used unchecked.
    bool TrackSelected(std::int32_t inIndex) const
    {
        return mPlayList->GetCDTrackPrmsByCDIndex(inIndex)->IsItemSelected() != 0;
    }

    std::unique_ptr<QWidget> mParent;
    CXPlayListRegionListGUI* mRegions = nullptr;
    CXPlayListCDTracksGUI* mTracks = nullptr;
};

TEST_F(TablesTest, AnEmptyPlayListShowsOnlyTheHeaders)
{
    EXPECT_EQ(Rows(mRegions), 1u);
    EXPECT_EQ(Rows(mTracks), 1u);
    const char* regionHeaders[] = {"", "", "ID", "Start", "Name", "Length", "Gain", "FadeIn", "Mode", "FadeOut",
                                   "Mode", "Comment"};
    // Cells count from 1 and the array from 0, hence col - 1. Row 1 is the header.
    for (std::uint32_t col = 1; col <= 12; ++col)
        EXPECT_EQ(mRegions->GetCellText({1, col}), regionHeaders[col - 1]) << col;
    const char* trackHeaders[] = {"", "ID", "Pause", "Start", "Title", "Length", "Mode", "CP", "PE", "ISRC",
                                  "Comment"};
    for (std::uint32_t col = 1; col <= 11; ++col)
        EXPECT_EQ(mTracks->GetCellText({1, col}), trackHeaders[col - 1]) << col;
}

TEST_F(TablesTest, RowsFollowTheRegionsAndShowTheirTimesInEveryMode)
{
    AddThree();
    ASSERT_EQ(Rows(mRegions), 4u);
    ASSERT_EQ(Rows(mTracks), 4u);
    // The texts must change with the mode by themselves; the rows are not rebuilt by the test.
    for (int mode = 0; mode <= 3; ++mode) {
        SetTimeMode(static_cast<std::int16_t>(mode));
        for (std::int32_t order = 1; order <= 3; ++order) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " order " + std::to_string(order));
            // The header takes row 1, so the item at order 1 stands in row 2.
            const auto row = static_cast<std::uint32_t>(order + 1);
            // Start and length are asked by play order, the fade lengths by region ID, where 0 is
            // the fade-in and 1 the fade-out.
            const std::int32_t id = mPlayList->PlayOrderToRegionID(order);
            const std::string number = "00" + std::to_string(order);
            EXPECT_EQ(mRegions->GetCellText({row, 3}), number);
            EXPECT_EQ(mRegions->GetCellText({row, 4}), Expected(mPlayList->GetRegionStart(order), kRate, mode));
            EXPECT_EQ(mRegions->GetCellText({row, 6}), Expected(mPlayList->GetRegionLength(order), kRate, mode));
            EXPECT_EQ(mRegions->GetCellText({row, 8}), Expected(mPlayList->GetRegionFadeLength(0, id), kRate, mode));
            EXPECT_EQ(mRegions->GetCellText({row, 10}), Expected(mPlayList->GetRegionFadeLength(1, id), kRate, mode));
            EXPECT_EQ(mTracks->GetCellText({row, 2}), number);
        }
    }
    // The lengths are the files' (1.5, 2 and 3 s) in seconds mode.
    SetTimeMode(2);
    EXPECT_EQ(mRegions->GetCellText({2, 6}), "1.50");
    EXPECT_EQ(mRegions->GetCellText({3, 6}), "2.00");
    EXPECT_EQ(mRegions->GetCellText({4, 6}), "3.00");
    EXPECT_EQ(mRegions->GetCellText({2, 7}), "0.00") << "unity gain in dB";
    EXPECT_EQ(mRegions->GetCellText({2, 5}), "one");

    // A region removed takes its row with it in both tables.
    std::int32_t second = mPlayList->PlayOrderToRegionID(2);
    // This command takes a pointer to the bare ID, not the parameter block the value commands use.
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdDeleteRegion, &second), 0);
    EXPECT_EQ(Rows(mRegions), 3u);
    // The third region moves up into the row the second one had.
    EXPECT_EQ(mRegions->GetCellText({3, 5}), "three");
    EXPECT_EQ(Rows(mTracks), 3u);
}

TEST_F(TablesTest, OrderNumbersArePaddedToThreeDigits)
{
    // Three digits are the least, not the most: 1234 is shown whole.
    const std::pair<std::int32_t, const char*> cases[] = {{7, "007"}, {42, "042"}, {123, "123"}, {1234, "1234"}};
    for (const auto& [number, text] : cases)
        EXPECT_EQ(CXPlayListTableGUI::OrderText(number), text);
    EXPECT_EQ(CXPlayListTableGUI::TimeText(88200, 0.0, 2), "") << "no rate, no time";
    EXPECT_EQ(CXPlayListTableGUI::TimeText(88200, -1.0, 0), "");
    // 24983 frames are 566.508 ms: shown as 567, as the editor's status
    // line and rulers show such a time.
    EXPECT_EQ(CXPlayListTableGUI::TimeText(24983, 44100.0, 3), "567");
    // Seconds to the hundredth: 1.005 s reads 1.01 (its double lies below).
    EXPECT_EQ(CXPlayListTableGUI::TimeText(201, 200.0, 2), "1.01");
}

TEST_F(TablesTest, CDTrackTimesHaveTrueDecimalsAndFlagsShowAsX)
{
    AddThree();
    // 66150 frames at 44100 Hz are 1.5 s, a time that shows whether the decimals are real: a
    // whole-number division would give 1 s.
    CPlayList::TrackValueParams pause{TrackID(2), 66150.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetCDTrackPause, &pause), 0);
    CPlayList::TrackValueParams copy{TrackID(3), 1.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetCDTrackCopyProt, &copy), 0);
    SetTimeMode(2);
    EXPECT_EQ(mTracks->GetCellText({3, 3}), "1.50");
    SetTimeMode(3);
    EXPECT_EQ(mTracks->GetCellText({3, 3}), "1500");
    SetTimeMode(0);
    EXPECT_EQ(mTracks->GetCellText({3, 3}), "00:00:01:500");
    // Row 4 is track 3. Its CP column shows the flag just set, while the PE column beside it stays
    // empty, so the two flags are not mixed up.
    EXPECT_EQ(mTracks->GetCellText({4, 2}), "003");
    EXPECT_EQ(mTracks->GetCellText({4, 8}), "X");
    EXPECT_EQ(mTracks->GetCellText({4, 9}), "");
}

// A PlayList of an old 22254.545 Hz file: the CD tracks time their frames at
// that rate, as the region list does, not at a rate cut to whole hertz.
TEST_F(TablesTest, AtAFractionalRateCDTracksAndRegionsShowTheSameTimes)
{
    const std::string path = Path("fractional.aif");
    // The file is made by the sox program, which must be installed for this test. The quotes keep
    // a path with spaces in one piece.
    const std::string command = "sox -n -r 22254.545454 -c 2 -b 16 '" + path + "' synth 60 sine 440 vol -12dB";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_GT(Add(path), 0);
    // Makes sure the rate really has a fraction; with a whole one the test would pass without
    // proving anything.
    ASSERT_NE(mPlayList->GetCurrentSampleRate(), std::trunc(mPlayList->GetCurrentSampleRate()));
    // At a rate cut to 22254 Hz the minute would read about 60001 ms, so mode 3 is the one that
    // shows the error; two decimals of a second would hide it.
    const std::pair<std::int16_t, const char*> modes[] = {{3, "60000"}, {0, "00:01:00:000"}, {2, "60.00"}};
    for (const auto& [mode, text] : modes) {
        SetTimeMode(mode);
        EXPECT_EQ(mRegions->GetCellText({2, 6}), text) << mode;
        EXPECT_EQ(mTracks->GetCellText({2, 6}), text) << mode;
    }
}

TEST_F(TablesTest, CDTrackClicksSelectPlainShiftAndCtrl)
{
    AddThree();
    ASSERT_EQ(mPlayList->GetCDTracksCount(), 3u);
    struct Step {
        std::uint32_t row;
        std::uint32_t modifiers;
        bool selected[3];
    };
    // A shift-click before any plain click ranges from the header row.
    const Step fromHeader{3, CXPlayListCDTracksGUI::kShiftKey, {true, true, false}};
    // The click carries its position, the number of clicks and the modifier keys. With the anchor
    // still at row 1, the range runs to row 3 and takes in tracks 1 and 2.
    mTracks->ClickCell({fromHeader.row, 5}, {QPointF(), 1, fromHeader.modifiers});
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(TrackSelected(n + 1), fromHeader.selected[n]) << n;

    const Step steps[] = {
        {4, 0, {false, false, true}},                                   // plain click: track 3 alone
        {2, CXPlayListCDTracksGUI::kShiftKey, {true, true, true}},      // shift: 1 to 3
        {3, CXPlayListCDTracksGUI::kControlKey, {true, false, true}},   // ctrl toggles track 2
        {3, CXPlayListCDTracksGUI::kCommandKey, {true, true, true}},    // and back
        {1, 0, {true, true, true}},                                     // the header changes nothing
    };
    // The steps build on each other. The plain click sets the anchor at row 4, so the shift-click
    // on row 2 spans rows 2 to 4; Ctrl then takes out track 2 alone and Command puts it back.
    for (const Step& step : steps) {
        SCOPED_TRACE("row " + std::to_string(step.row) + " modifiers " + std::to_string(step.modifiers));
        mTracks->ClickCell({step.row, 5}, {QPointF(), 1, step.modifiers});
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(TrackSelected(n + 1), step.selected[n]) << n;
    }
    // The shift, Ctrl and header clicks came after the click on row 4, and none of them moved the
    // anchor.
    EXPECT_EQ(mTracks->GetAnchorRow(), 4u) << "only plain clicks move the anchor";
}

TEST_F(TablesTest, CDTrackModeColumnSwitchesThePauseMode)
{
    AddThree();
    const std::int32_t id = TrackID(2);
    // The starting mode is read and not assumed, since what may happen depends on it: going to
    // manual is free, while going to automatic can be refused with an alert.
    const std::uint8_t before = mPlayList->GetCDTrackPrmsByID(id)->GetPauseAutoModeOn();
    mTracks->ClickCell({3, 7}, {QPointF(), 1, 0});
    const std::uint8_t after = mPlayList->GetCDTrackPrmsByID(id)->GetPauseAutoModeOn();
    if (before != 0) {
        EXPECT_EQ(after, 0) << "automatic becomes manual without a check";
    } else if (mAlerts.GetCount() == 0) {
        EXPECT_NE(after, 0);
    } else {
        EXPECT_EQ(after, 0) << "a refused automatic mode keeps the manual one";
    }
    // Whatever the outcome, the cell has to show the mode the track is really in.
    EXPECT_EQ(mTracks->GetCellText({3, 7}), after != 0 ? "Auto" : "Man");
}

TEST_F(TablesTest, RegionClicksSelectOneRegionMovePlaybackAndSwitchFades)
{
    AddThree();
    // A quick click in the name column selects the region alone and moves
    // playback to its start.
    mRegions->ClickCell({3, 5}, {QPointF(), 1, 0});
    EXPECT_TRUE(mPlayList->IsRegionSelected(mPlayList->PlayOrderToRegionID(2)));
    EXPECT_EQ(mPlayList->GetSelectedRegionCount(), 1u);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), mPlayList->GetRegionStart(2));
    // Modifiers make no difference: still one region.
    mRegions->ClickCell({4, 5}, {QPointF(), 1, CXPlayListCDTracksGUI::kShiftKey});
    EXPECT_EQ(mPlayList->GetSelectedRegionCount(), 1u);
    EXPECT_TRUE(mPlayList->IsRegionSelected(mPlayList->PlayOrderToRegionID(3)));

    // The fade-mode columns switch automatic and manual length both ways.
    const std::int32_t id = mPlayList->PlayOrderToRegionID(1);
    // Column 9 is the fade-in's mode and column 11 the fade-out's.
    for (const std::uint32_t col : {9u, 11u}) {
        SCOPED_TRACE(col);
        // Looks the region up anew on each call, so it gives the mode after the latest click.
        const auto manual = [&] {
            const CPlayListRegionPrms* prms = mPlayList->GetRegionPrmsByID(id);
            return col == 9 ? prms->GetFadeInLengthManualModeOn() : prms->GetFadeOutLengthManualModeOn();
        };
        const bool before = manual();
        mRegions->ClickCell({2, col}, {QPointF(), 1, 0});
        // The first click must flip the mode, whichever it was, and the second must bring it back,
        // so the next column starts from an unchanged region.
        EXPECT_NE(manual(), before);
        EXPECT_EQ(mRegions->GetCellText({2, col}), manual() ? "Man" : "Auto");
        mRegions->ClickCell({2, col}, {QPointF(), 1, 0});
        EXPECT_EQ(manual(), before);
    }

    // Header clicks do nothing; a double click in the playing column moves
    // playback to the region.
    const std::uint32_t selected = mPlayList->GetSelectedRegionCount();
    // A header click is not an error: it answers 0 and leaves the selection alone.
    EXPECT_EQ(mRegions->ClickCell({1, 5}, {QPointF(), 1, 0}), 0);
    EXPECT_EQ(mPlayList->GetSelectedRegionCount(), selected);
    // The 2 is the click count, which makes this a double click.
    EXPECT_EQ(mRegions->ClickCell({4, 2}, {QPointF(), 2, 0}), 0);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), mPlayList->GetRegionStart(3));
}

TEST_F(TablesTest, PlaybackMarksThePlayingRowsAndLeavesTheSelection)
{
    AddThree();
    // Selects the first region and the first track, so there is a selection that playback could
    // disturb.
    mRegions->ClickCell({2, 5}, {QPointF(), 1, 0});
    mTracks->ClickCell({2, 5}, {QPointF(), 1, 0});
    // The whole PlayList in a cycle: 30 s pass every region several times.
    std::uint32_t on = 1;
    mPlayList->DoCommand(kTransportCmdSetCycle, &on);
    // The cycle runs from 0 to the total length, so playback starts over at the end and does not
    // stop there.
    ASSERT_EQ(mPlayList->SetCycleMode(3, 0, mPlayList->GetTotalLength()), 0);
    ASSERT_TRUE(mPlayList->IsCycleON());
    // Sets of the rows seen marked; row 0 means no mark and may turn up among them.
    std::set<std::uint32_t> regionRows, trackRows;
    mPlayList->DoCommand(kTransportCmdPlay, nullptr);
    // The number of ticks that make up 30 s of audio at this rate.
    const auto ticks = static_cast<int>(30.0 * kRate / kTickFrames);
    // The order within a tick matters: the block moves playback on, the poll lets the tables
    // follow, and only then are the marks read.
    for (int tick = 0; tick < ticks; ++tick) {
        Block(kTickFrames, static_cast<float>(kRate));
        mPlayList->DoTimePoll(nullptr);
        regionRows.insert(mRegions->GetPlayingRow());
        trackRows.insert(mTracks->GetPlayingRow());
    }
    EXPECT_NE(mPlayList->GetPlayingState(), 0);
    // Asks only that rows 2 to 4 turned up, in whatever order and however often.
    EXPECT_TRUE(regionRows.count(2) && regionRows.count(3) && regionRows.count(4)) << "every region was marked";
    EXPECT_TRUE(trackRows.count(2) && trackRows.count(3) && trackRows.count(4));
    // The marks have passed over the other rows, yet the region and the track clicked before
    // playback are still the only ones selected.
    EXPECT_EQ(mPlayList->GetSelectedRegionCount(), 1u);
    EXPECT_TRUE(mPlayList->IsRegionSelected(mPlayList->PlayOrderToRegionID(1)));
    EXPECT_TRUE(TrackSelected(1));
    EXPECT_FALSE(TrackSelected(2));
    EXPECT_FALSE(TrackSelected(3));
    mPlayList->DoCommand(kTransportCmdStop, nullptr);
    EXPECT_EQ(mRegions->GetPlayingRow(), 0u) << "no playing mark while stopped";
}

} // namespace
