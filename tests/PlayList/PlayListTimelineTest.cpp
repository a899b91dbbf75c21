// The region timeline and the CD tracks laid over it: edits named in tables,
// and thousands of random edits that keep both sets of rules at every step.

#include <random>
#include <sstream>

#include "PlayListTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace pltest;

// Shared fixture for the plain tests and the two parameterised suites below. It builds input files
// and prints the whole timeline, so a failed check can show the state it failed in.
class PlayListTimelineTest : public PlayListTest {
protected:
    // A file of inFrames frames.
    std::string File(const std::string& inName, std::size_t inFrames)
    {
        const std::string path = Path(inName);
        // A constant mono signal is enough, because these tests compare only positions, lengths
        // and names, never the audio itself.
        edtest::WriteFile(path, std::vector<float>(inFrames, 0.1f), 1);
        return path;
    }

    // Regions print as half-open ranges in play order, and tracks as (from|start-to oOwner). Two
    // regions of 1000 frames give "regions: [0,1000) [1000,2000) total 2000". Both loops start at
    // 1, since play orders and CD indexes are 1-based.
    std::string Describe() const
    {
        std::ostringstream text;
        text << "regions:";
        for (std::uint32_t n = 1; n <= mPlayList->GetRegionsCount(); ++n)
            text << " [" << mPlayList->GetRegionStart(static_cast<std::int32_t>(n)) << ","
                 << mPlayList->GetRegionEnd(static_cast<std::int32_t>(n)) << ")";
        text << " total " << mPlayList->GetTotalLength() << " tracks:";
        for (std::uint32_t i = 1; i <= mPlayList->GetCDTracksCount(); ++i) {
            const CPlayListCDTrackPrms* t = mPlayList->GetCDTrackPrmsByCDIndex(static_cast<std::int32_t>(i));
            text << " (" << t->GetCDTrackFrom() << "|" << t->GetCDTrackStart() << "-" << t->GetCDTrackTo() << " o"
                 << t->GetOwnerID() << ")";
        }
        return text.str();
    }
};

TEST_F(PlayListTimelineTest, AddingPlacesRegionsAndMakesTheirTracks)
{
    const std::string a = File("a.aif", 1000), b = File("b.aif", 1000), c = File("c.aif", 1000);
    const std::int32_t idA = Add(a), idB = Add(b);
    EXPECT_EQ(mPlayList->GetRegionStart(1), 0u);
    EXPECT_EQ(mPlayList->GetRegionStart(2), 1000u);
    // A second add of the same file gets a numbered name.
    const std::int32_t idA2 = Add(a);
    EXPECT_EQ(mPlayList->GetRegionPrmsByID(idA)->GetPlayListRegionRef()->GetItemName().GetUTF8(), "a");
    EXPECT_EQ(mPlayList->GetRegionPrmsByID(idA2)->GetPlayListRegionRef()->GetItemName().GetUTF8(), "a - 1");
    ASSERT_EQ(mPlayList->GetCDTracksCount(), 3u);
    // The track between the two uses of file a belongs to b's region, so tracks follow play order
    // and ownership goes by region ID, not by file.
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByCDIndex(2)->GetOwnerID(), idB);
    ExpectRules();
    // Inserted at play order 2: the rest moves right by its length.
    const std::int32_t idC = Add(c, true, 0, -1, -1, 2);
    EXPECT_EQ(mPlayList->RegionIDToPlayOrder(idC), 2);
    // Region 3 is now b, pushed from 1000 to 2000 by the 1000 frames of c. Four regions of 1000
    // without gaps give the total of 4000.
    EXPECT_EQ(mPlayList->GetRegionStart(3), 2000u);
    EXPECT_EQ(mPlayList->GetTotalLength(), 4000u);
    ExpectRules();
    // Another sample rate is refused with its alert.
    const std::string other = Path("other.aif");
    edtest::WriteFile(other, std::vector<float>(1000, 0.1f), 1, 48000);
    OSStatus status = 0;
    // Add returns 0 on failure, so the status comes out through the last parameter. The region
    // count below must still be 4, which shows that the refused file left nothing behind.
    EXPECT_EQ(Add(other, true, 0, -1, -1, -1, &status), 0);
    EXPECT_EQ(status, kStatusAssertion);
    EXPECT_EQ(mPlayList->GetRegionsCount(), 4u);
}

TEST_F(PlayListTimelineTest, TheDefaultPauseOpensSilenceBeforeALaterTrack)
{
    const std::string a = File("a.aif", 100000), b = File("b.aif", 100000);
    // A pause of -1 asks for the PlayList's default pause instead of a length in frames.
    Add(a, true, -1);
    Add(b, true, -1);
    // The first track's pause is the PlayList's; the second region moves right.
    EXPECT_EQ(mPlayList->GetFirstCDTrackPause(), 88200u);
    // The pause of 88200 frames is 2 seconds at 44100 Hz. It lies between the end of region 1 at
    // 100000 and the start of region 2 at 188200.
    EXPECT_EQ(mPlayList->GetRegionStart(2), 100000u + 88200u);
    const CPlayListCDTrackPrms* second = mPlayList->GetCDTrackPrmsByCDIndex(2);
    EXPECT_EQ(second->GetCDTrackStart(), 188200u);
    EXPECT_EQ(second->GetCDTrackPause(), 88200u);
    ExpectRules();
}

// Whole files added one after the other with the default pause, as the editor's
// add-file-to-PlayList command asks: every track starts at its region, however
// many regions the later pauses move, and stays there when all pauses go to 0.
struct DefaultPauseCase {
    // At most 3, since the test takes each file's length from a table of three entries.
    std::size_t files;
    std::uint32_t pauseMs;
};

class PlayListDefaultPauseTest : public PlayListTimelineTest, public ::testing::WithParamInterface<DefaultPauseCase> {
protected:
    // The default pause is static in CPlayList and outlives a single test, so the old value is put
    // back for the tests that follow.
    ~PlayListDefaultPauseTest() override { CPlayList::SetPLDefaultPauseValue(mSavedPause); }

    // Read while the fixture is constructed, which is before the test body sets its own value.
    const std::uint32_t mSavedPause = CPlayList::GetPLDefaultPauseValue();
};

TEST_P(PlayListDefaultPauseTest, FilesAddedWithTheDefaultPauseKeepATrackOnEachRegion)
{
    const DefaultPauseCase k = GetParam();
    // Three different lengths, so a track laid over the wrong region shows up as a wrong length as
    // well as a wrong start.
    const std::uint32_t lengths[] = {44100, 33075, 22050};
    CPlayList::SetPLDefaultPauseValue(k.pauseMs);
    std::vector<std::int32_t> ids;
    for (std::size_t n = 0; n < k.files; ++n) {
        CAudioSample* sample = Open(File("f" + std::to_string(n) + ".aif", lengths[n]));
        ASSERT_NE(sample, nullptr);
        CPLNewTrackPrms request(sample, CPLNewTrack::kAfterLast, 1, 0, sample->GetNumOfFrames(), -1, 1, 0);
        sample->Release(nullptr);
        ASSERT_EQ(mPlayList->DoCommand(kPLCmdAddRegion, &request), 0);
        // IDs are kept in the order of adding, which is also the play order here, so ids[n] is the
        // expected owner of track n + 1.
        ids.push_back(request.GetTrackRef()->GetItemID());
    }
    // Walks the list and adds up where each region must start. Three files with a pause of 88200
    // frames start at 0, 132300 and 253575. The ASSERT in here leaves only the lambda, so the test
    // body goes on after it.
    const auto expectTracksOnRegions = [&](std::uint32_t inPause) {
        SCOPED_TRACE(Describe());
        ASSERT_EQ(mPlayList->GetCDTracksCount(), k.files);
        EXPECT_EQ(mPlayList->GetFirstCDTrackPause(), inPause);
        std::uint32_t start = 0;
        for (std::size_t n = 0; n < k.files; ++n) {
            const auto order = static_cast<std::int32_t>(n + 1);
            const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByCDIndex(order);
            EXPECT_EQ(mPlayList->GetRegionStart(order), start) << "region " << order;
            EXPECT_EQ(track->GetCDTrackStart(), start) << "track " << order;
            // The first track reports no pause of its own, because the pause before it is kept by
            // the PlayList and was checked above through GetFirstCDTrackPause.
            EXPECT_EQ(track->GetCDTrackPause(), n == 0 ? 0 : inPause) << "track " << order;
            EXPECT_EQ(track->GetCDTrackLength(), lengths[n]) << "track " << order;
            EXPECT_EQ(track->GetOwnerID(), ids[n]) << "track " << order;
            start += lengths[n] + inPause;
        }
        ExpectRules();
    };
    // Milliseconds to frames at 44100 Hz. Multiplying before dividing keeps the integer result
    // exact here: 2000 * 441 / 10 is 88200.
    expectTracksOnRegions(k.pauseMs * 441 / 10);
    // Set all pauses to 0 by moving the regions.
    CPlayList::PlayListSetAllPauseMsg none{0, 1, 1};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetAllPauses, &none), 0);
    // With the pauses gone the regions must close up, so three files now start at 0, 44100 and
    // 77175, each still with its track on it.
    expectTracksOnRegions(0);
}

// The name generator gives readable test names such as 3Files2000ms. They must be unique within
// the suite and hold only characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(FilesAndPauses, PlayListDefaultPauseTest,
                         ::testing::Values(DefaultPauseCase{2, 0}, DefaultPauseCase{2, 2000}, DefaultPauseCase{3, 0},
                                           DefaultPauseCase{3, 2000}),
                         [](const ::testing::TestParamInfo<DefaultPauseCase>& inInfo) {
                             return std::to_string(inInfo.param.files) + "Files" +
                                    std::to_string(inInfo.param.pauseMs) + "ms";
                         });

TEST_F(PlayListTimelineTest, MoveLimitsKeepTheRules)
{
    const std::string f = File("f.aif", 1000);
    const std::int32_t a = Add(f), b = Add(f), c = Add(f);
    (void)a;
    (void)c;
    struct Case {
        std::int32_t delta;
        bool follow;
        std::int32_t expected;
    };
    // The regions lie at 0, 1000 and 2000, and b is the middle one. It may go left as far as the
    // start of a, so -1500 becomes -1000, and right as far as the start of c, so 2500 becomes
    // 1000.
    const Case cases[] = {{-500, false, -500}, {-1500, false, -1000}, {700, false, 700}, {700, true, 700}, {2500, false, 1000}};
    for (const Case& k : cases) {
        std::int32_t delta = k.delta;
        // The delta goes in as the wish and comes back as what is allowed. The list itself is not
        // edited in this loop, so each case is measured from the same layout.
        ASSERT_EQ(mPlayList->GetMaximunTrackDeltaX(b, &delta, k.follow), 0);
        EXPECT_EQ(delta, k.expected) << k.delta << " follow " << k.follow;
    }
    // The second value is the follow flag, off here, so c stays at 2000 while b moves to
    // [500,1500).
    CPlayList::TrackValueParams move{b, -500.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveRegionBy, &move), 0);
    EXPECT_EQ(mPlayList->GetRegionStart(2), 500u);
    // Automatic cross-fade over the overlap, none over the gap.
    EXPECT_EQ(mPlayList->GetRegionFadeLength(1, a), 500u);
    // Side 0 is a region's start and side 1 its end. The overlap of a and b runs from 500 to 1000,
    // so both fades are 500 frames long, while c has a gap of 500 before it and gets no fade.
    EXPECT_EQ(mPlayList->GetRegionFadeLength(0, b), 500u);
    EXPECT_EQ(mPlayList->GetRegionFadeLength(0, c), 0u);
    ExpectRules();
}

TEST_F(PlayListTimelineTest, CutRemoveAndReorder)
{
    const std::string f = File("f.aif", 1000), g = File("g.aif", 3000);
    const std::int32_t a = Add(f);
    const std::int32_t b = Add(g);
    // The cut position counts from the region's own start, not from the timeline's. Region b
    // starts at 1000, so 400 cuts it at 1400 into 400 and 2600 frames.
    CPlayList::TrackValueParams cut{b, 400.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdCutRegion, &cut), 0);
    ASSERT_EQ(mPlayList->GetRegionsCount(), 3u);
    EXPECT_EQ(mPlayList->GetRegionStart(2), 1000u);
    EXPECT_EQ(mPlayList->GetRegionLength(2), 400u);
    EXPECT_EQ(mPlayList->GetRegionStart(3), 1400u);
    EXPECT_EQ(mPlayList->GetRegionLength(3), 2600u);
    EXPECT_EQ(mPlayList->GetCDTracksCount(), 3u);
    // The right-hand part got a CD track of its own, which is why the count above rose to three.
    EXPECT_TRUE(mPlayList->IsItACDTrackStart(1400));
    ExpectRules();
    // Cutting at 0 or past the end changes nothing.
    CPlayList::TrackValueParams none{a, 0.0, 0.0};
    EXPECT_EQ(mPlayList->DoCommand(kPLCmdCutRegion, &none), 0);
    EXPECT_EQ(mPlayList->GetRegionsCount(), 3u);
    // A new play order keeps the gap before the region.
    CPlayList::TrackValueParams order{a, 99.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetRegionPlayOrder, &order), 0);
    EXPECT_EQ(mPlayList->RegionIDToPlayOrder(a), 3);
    EXPECT_EQ(mPlayList->GetRegionStart(1), 0u);
    EXPECT_EQ(mPlayList->GetTotalLength(), 4000u);
    ExpectRules();
    // Removing the first region when it starts late takes the leading silence too.
    std::int32_t first = mPlayList->PlayOrderToRegionID(1);
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdDeleteRegion, &first), 0);
    EXPECT_EQ(mPlayList->GetRegionStart(1), 0u);
    ExpectRules();
    // An ID that is not in the list is reported as an error, unlike the cut at 0 above, which
    // succeeds without doing anything.
    EXPECT_EQ(mPlayList->DoRemovePlayListRegion(12345, true), kStatusBadArgument);
}

TEST_F(PlayListTimelineTest, CDTrackListEdits)
{
    const std::string f = File("f.aif", 30000);
    Add(f);
    // The last track of a PlayList with audio stays.
    EXPECT_EQ(mPlayList->DoRemovePlayListCDTrack(mPlayList->CDIndexToCDTrackID(1), true, true), kStatusPLLastCDTrack);
    std::uint32_t at = 10000;
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSplitCDTrack, &at), 0);
    at = 20000;
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSplitCDTrack, &at), 0);
    ASSERT_EQ(mPlayList->GetCDTracksCount(), 3u);
    ExpectRules();
    // Both splits are refused: a track already starts at 20000, and 40000 lies beyond the 30000
    // frames of audio.
    EXPECT_EQ(mPlayList->DoSplitPlayListCDTrack(20000), kStatusBadArgument);
    EXPECT_EQ(mPlayList->DoSplitPlayListCDTrack(40000), kStatusBadArgument);
    // A manual pause longer than the room is cut to it; the previous track follows.
    const std::int32_t second = mPlayList->CDIndexToCDTrackID(2);
    CPlayList::TrackValueParams pause{second, 50000.0, 0.0};
    mPlayList->DoCommand(kPLCmdSetCDTrackPause, &pause);
    // Track 2 starts at 10000 and track 1 at 0, so only 10000 of the 50000 frames fit. Track 1
    // gives up all its length to them but stays in the list.
    EXPECT_EQ(mPlayList->GetCDTrackPause(second), 10000u);
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByCDIndex(1)->GetCDTrackLength(), 0u);
    ExpectRules();
    // A shorter pause gives the next step a lower bound that differs from 0.
    pause.value = 2000.0;
    mPlayList->DoCommand(kPLCmdSetCDTrackPause, &pause);
    // Track 2's start moves within its bounds.
    CPlayList::TrackValueParams start{second, 25000.0, 0.0};
    mPlayList->DoCommand(kPLCmdSetCDTrackStart, &start);
    // The wish of 25000 stops at 20000, where track 3 starts.
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByCDIndex(2)->GetCDTrackStart(), 20000u);
    start.value = 100.0;
    mPlayList->DoCommand(kPLCmdSetCDTrackStart, &start);
    // The wish of 100 stops at 2000, because the track's pause of 2000 frames must still fit
    // between 0 and its start.
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByCDIndex(2)->GetCDTrackStart(), 2000u);
    ExpectRules();
    // Removing the first of three leaves the old second at 0 without a pause.
    ASSERT_EQ(mPlayList->DoRemovePlayListCDTrack(mPlayList->CDIndexToCDTrackID(1), true, true), 0);
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByCDIndex(1)->GetCDTrackStart(), 0u);
    EXPECT_EQ(mPlayList->GetCDTrackPrmsByCDIndex(1)->GetCDTrackPause(), 0u);
    ExpectRules();
    // ISRC codes are checked.
    EXPECT_EQ(mPlayList->DoSetCDTrackISRCCode(second, CXString("frz039800212"), true), kStatusAssertion);
    EXPECT_EQ(mPlayList->DoSetCDTrackISRCCode(second, CXString("FRZ039800212"), true), 0);
    EXPECT_EQ(mPlayList->DoSetCDTrackISRCCode(second, CXString(""), true), 0);
}

// Thousands of random adds, moves, trims, cuts, removals, reorders and CD-track
// edits: the timeline and CD-track rules hold after every one.
class PlayListRandomEditsTest : public PlayListTimelineTest, public ::testing::WithParamInterface<std::uint32_t> {};

// Each step picks an edit, applies it and checks both rule sets. Most command results are ignored
// on purpose: an edit may be refused or limited, but it must never leave the list in a state that
// breaks the rules.
TEST_P(PlayListRandomEditsTest, KeepTheRulesAtEveryStep)
{
    const std::vector<std::string> files = {File("r1.aif", 3000), File("r2.aif", 5000), File("r3.aif", 8000),
                                            File("r4.aif", 1200)};
    // The seed fixes the whole sequence, so a failing step can be run again with the same standard
    // library.
    std::mt19937 random(GetParam());
    const auto pick = [&](int inLow, int inHigh) { return std::uniform_int_distribution<int>(inLow, inHigh)(random); };
    int done[10] = {};
    for (int step = 0; step < 3000; ++step) {
        // Taken before the edit, so that a failure message shows the state on both sides of it.
        const std::string before = Describe();
        const auto count = static_cast<std::int32_t>(mPlayList->GetRegionsCount());
        // With fewer than two regions the step is always an add. The other edits can therefore
        // rely on a valid region ID, and the list cannot stay empty.
        const int op = count < 2 ? 0 : pick(0, 9);
        const std::int32_t order = count > 0 ? pick(1, count) : 0;
        const std::int32_t id = mPlayList->PlayOrderToRegionID(order);
        std::string what;
        switch (op) {
        case 0:
            // Adds and cuts both stop at 12 regions, which keeps the list, and the cost of
            // checking it, small.
            if (count < 12) {
                // One add in three goes to a random place, where count + 1 means after the last
                // region. The others pass -1 to append.
                const std::int32_t at = pick(0, 2) == 0 ? pick(1, count + 1) : -1;
                const std::int64_t pause = std::vector<std::int64_t>{0, 441, -1}[static_cast<std::size_t>(pick(0, 2))];
                const std::string& file = files[static_cast<std::size_t>(pick(0, 3))];
                // One add in four makes no CD track, so a list with regions but no tracks can
                // occur.
                const bool cdTrack = pick(0, 3) != 0;
                Add(file, cdTrack, pause, -1, -1, at);
                what = "add at " + std::to_string(at);
            }
            break;
        case 1: {
            // Moves reach 6000 frames either way, longer than most of the files, so the limits set
            // by the neighbours are often hit.
            CPlayList::TrackValueParams move{id, static_cast<double>(pick(-6000, 6000)), static_cast<double>(pick(0, 1))};
            mPlayList->DoCommand(kPLCmdMoveRegionBy, &move);
            what = "move " + std::to_string(order) + " by " + std::to_string(move.value) + " follow " +
                   std::to_string(move.value2);
            break;
        }
        case 2: {
            CPlayList::TrackValueParams trim{id, static_cast<double>(pick(-3000, 3000)), 0.0};
            mPlayList->DoCommand(pick(0, 1) == 0 ? kPLCmdTrimRegionStart : kPLCmdTrimRegionEnd, &trim);
            what = "trim " + std::to_string(order) + " by " + std::to_string(trim.value);
            break;
        }
        case 3: {
            // The range includes 0 and the full length, the two positions at which there is
            // nothing to cut off.
            CPlayList::TrackValueParams cut{id, static_cast<double>(pick(0, static_cast<int>(mPlayList->GetRegionLength(order)))), 0.0};
            if (count < 12)
                mPlayList->DoCommand(kPLCmdCutRegion, &cut);
            what = "cut " + std::to_string(order) + " at " + std::to_string(cut.value);
            break;
        }
        case 4:
            // With three regions or fewer, only one removal in four is carried out, so the list
            // does not keep draining to the point where only adds are possible.
            if (count > 3 || pick(0, 3) == 0) {
                std::int32_t remove = id;
                mPlayList->DoCommand(kPLCmdDeleteRegion, &remove);
                what = "remove " + std::to_string(order);
            }
            break;
        case 5: {
            // Reaches from 0 to two past the last place, so orders outside 1 to count are tried as
            // well.
            CPlayList::TrackValueParams reorder{id, static_cast<double>(pick(0, count + 2)), 0.0};
            mPlayList->DoCommand(kPLCmdSetRegionPlayOrder, &reorder);
            what = "play order " + std::to_string(order) + " to " + std::to_string(reorder.value);
            break;
        }
        case 6: {
            std::uint32_t at = static_cast<std::uint32_t>(pick(0, static_cast<int>(mPlayList->GetTotalLength())));
            mPlayList->DoCommand(kPLCmdSplitCDTrack, &at);
            what = "split at " + std::to_string(at);
            break;
        }
        case 7: {
            // A distribution from 1 to 0 would be undefined, so a list without tracks must be left
            // alone here.
            if (mPlayList->GetCDTracksCount() == 0)
                break; // regions added without the CD-track flag make none
            std::int32_t track = mPlayList->CDIndexToCDTrackID(pick(1, static_cast<int>(mPlayList->GetCDTracksCount())));
            mPlayList->DoCommand(kPLCmdDeleteCDTrack, &track);
            what = "remove track";
            break;
        }
        case 8: {
            if (mPlayList->GetCDTracksCount() == 0)
                break;
            const std::int32_t index = pick(1, static_cast<int>(mPlayList->GetCDTracksCount()));
            // The same range serves as a start and as a pause, so many values are out of bounds
            // and must be limited or refused.
            CPlayList::TrackValueParams values{mPlayList->CDIndexToCDTrackID(index),
                                               static_cast<double>(pick(0, static_cast<int>(mPlayList->GetTotalLength()))), 0.0};
            mPlayList->DoCommand(pick(0, 1) == 0 ? kPLCmdSetCDTrackStart : kPLCmdSetCDTrackPause, &values);
            what = "track " + std::to_string(index) + " start/pause " + std::to_string(values.value);
            break;
        }
        case 9: {
            CPlayList::TrackValueParams manual{id, static_cast<double>(pick(0, 1)), 0.0};
            mPlayList->DoCommand(pick(0, 1) == 0 ? kPLCmdSetFadeInManual : kPLCmdSetFadeOutManual, &manual);
            what = "fade manual";
            break;
        }
        }
        ++done[op];
        const std::string timeline = mPlayList->CheckTimelineRules();
        const std::string tracks = mPlayList->CheckCDTrackRules();
        // Stops at the first broken step, since later steps would only build on a list that is
        // already wrong.
        ASSERT_EQ(timeline, "") << "step " << step << ": " << what << "\nbefore " << before << "\nafter  " << Describe();
        ASSERT_EQ(tracks, "") << "step " << step << ": " << what << "\nbefore " << before << "\nafter  " << Describe();
    }
    // Shows that each kind of edit was drawn at least once with this seed.
    for (int op = 0; op < 10; ++op)
        EXPECT_GT(done[op], 0) << op;
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayListRandomEditsTest, ::testing::Values(20261214u, 7u, 1234567u));

} // namespace
