// The PlayList's records and transport: CD-track records, new-track
// requests, region descriptors, play, stop, cycle ranges and navigation.

#include "../Foundation/MemoryStream.h"
#include "PlayListTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace pltest;

TEST(PlayListCDTrackRecordTest, StartAndPauseKeepFromWithinTheTimeline)
{
    CPlayListCDTrackPrms record(100, 300, 1000, CXString("t"), 0, "", 1, 0);
    EXPECT_EQ(record.GetCDTrackFrom(), 0u);
    EXPECT_EQ(record.GetCDTrackPause(), 100u);
    CPlayListCDTrackPrms other(200000, 44100, 1000, CXString("t"), 0, "", 1, 0);
    other.SetCDTrackStart(1000);
    EXPECT_EQ(other.GetCDTrackPause(), 1000u);
    other.SetCDTrackStart(100000);
    EXPECT_EQ(other.GetCDTrackPause(), 1000u);
    // A copy has the same data and a new ID.
    CDTextRecord texts;
    texts.performer = CXString("Zoë");
    texts.title = CXString("not taken");
    other.SetCDTextRecord(texts);
    EXPECT_EQ(other.GetCDTrackTitle().GetUTF8(), "t");
    const CPlayListCDTrackPrms copy(&other);
    EXPECT_NE(copy.GetCDTrackItemID(), other.GetCDTrackItemID());
    EXPECT_EQ(copy.GetCDTrackStart(), 100000u);
    EXPECT_EQ(copy.GetCDTextRecord().performer.GetUTF8(), "Zoë");
}

TEST(PlayListCDTrackRecordTest, ReadingKeepsTheStoredIDAndMovesTheSeedPastIt)
{
    CPlayListCDTrackPrms record(5000, 300, 1000, CXString("Café"), 7, "FRZ039800212", 0, 1, CXString("note"));
    MemoryStream stream;
    ASSERT_EQ(record.WriteInternalDataToStream(&stream), 0);
    // The stored ID lies ahead of the counter.
    std::vector<unsigned char> bytes = stream.Bytes();
    const std::int32_t stored = CPlayListCDTrackPrms::PeekNextTrackID() + 1000;
    bytes[0] = static_cast<unsigned char>(stored >> 24);
    bytes[1] = static_cast<unsigned char>(stored >> 16);
    bytes[2] = static_cast<unsigned char>(stored >> 8);
    bytes[3] = static_cast<unsigned char>(stored);
    MemoryStream in(bytes);
    CPlayListCDTrackPrms read(nullptr);
    ASSERT_EQ(read.ReadInternalDataFromStream(&in), 0);
    EXPECT_EQ(read.GetCDTrackItemID(), stored);
    EXPECT_EQ(read.GetCDTrackStart(), 5000u);
    EXPECT_EQ(read.GetCDTrackPause(), 300u);
    EXPECT_EQ(read.GetCDTrackTitle().GetUTF8(), "Café");
    EXPECT_EQ(read.GetCDTrackISRCCode(), "FRZ039800212");
    EXPECT_EQ(read.GetOwnerID(), 7);
    const CPlayListCDTrackPrms fresh(nullptr);
    EXPECT_GT(fresh.GetCDTrackItemID(), stored);
    // A truncated record is refused.
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + 10);
    MemoryStream short_(cut);
    CPlayListCDTrackPrms other(nullptr);
    EXPECT_NE(other.ReadInternalDataFromStream(&short_), 0);
}

TEST(PlayListCDTrackRecordTest, ProjectDataRoundTripsAndAForeignOrShortBlockChangesNothing)
{
    CPlayListCDTrackPrms record(9000, 600, 2000, CXString("Été"), 3, "USRC17607839", 1, 0, CXString("c"));
    CDTextRecord texts;
    texts.performer = CXString("Zoë");
    texts.songwriter = CXString("S");
    texts.composer = CXString("C");
    texts.arranger = CXString("A");
    texts.message = CXString("M");
    record.SetCDTextRecord(texts);
    MemoryStream stream;
    std::uint32_t written = 0;
    ASSERT_EQ(record.WriteProjectData(&stream, &written), 0);
    const std::vector<unsigned char> bytes = stream.Bytes();
    ASSERT_EQ(written, bytes.size());
    // Client header: '????' and 1.1 as a big-endian float.
    const std::vector<unsigned char> header{'?', '?', '?', '?', 0x3F, 0x8C, 0xCC, 0xCD};
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8), header);
    // The internal data follows whole, then the five texts (Mac Roman).
    MemoryStream internal;
    ASSERT_EQ(record.WriteInternalDataToStream(&internal), 0);
    const std::vector<unsigned char> inner = internal.Bytes();
    EXPECT_TRUE(std::equal(inner.begin(), inner.end(), bytes.begin() + 8));
    const std::vector<unsigned char> tail{3, 'Z', 'o', 0x91, 1, 'S', 1, 'C', 1, 'A', 1, 'M'};
    EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 12, bytes.end()), tail);

    MemoryStream in(bytes);
    CPlayListCDTrackPrms read(nullptr);
    std::uint32_t got = 0;
    ASSERT_EQ(read.ReadProjectData(&in, &got), 0);
    EXPECT_EQ(got, bytes.size());
    EXPECT_EQ(read.GetCDTrackItemID(), record.GetCDTrackItemID());
    EXPECT_EQ(read.GetCDTrackStart(), 9000u);
    EXPECT_EQ(read.GetCDTrackPause(), 600u);
    EXPECT_EQ(read.GetCDTrackLength(), 2000u);
    EXPECT_EQ(read.GetCDTrackISRCCode(), "USRC17607839");
    EXPECT_EQ(read.GetCDTextRecord().performer.GetUTF8(), "Zoë");
    EXPECT_EQ(read.GetCDTextRecord().message.GetUTF8(), "M");
    EXPECT_EQ(read.GetCDTrackTitle().GetUTF8(), "Été");

    // Another client's block, a cut block and no stream leave the record as it was.
    std::vector<unsigned char> foreign = bytes;
    foreign[0] = 'X';
    const std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 3);
    struct Case {
        const std::vector<unsigned char>* data;
        OSStatus answer;
    };
    for (const Case& c : {Case{&foreign, 5923}, Case{&cut, 1}}) {
        CPlayListCDTrackPrms target(100, 0, 50, CXString("keep"), 0, "", 0, 0);
        MemoryStream block(*c.data);
        const OSStatus status = target.ReadProjectData(&block, nullptr);
        if (c.answer == 5923)
            EXPECT_EQ(status, 5923);
        else
            EXPECT_NE(status, 0);
        EXPECT_EQ(target.GetCDTrackTitle().GetUTF8(), "keep");
        EXPECT_EQ(target.GetCDTrackStart(), 100u);
        EXPECT_EQ(target.GetCDTextRecord().performer.GetUTF8(), "");
    }
    EXPECT_EQ(read.ReadProjectData(nullptr, nullptr), kStatusBadArgument);
}

TEST(PlayListRequestTest, PausesCodesAndRegions)
{
    CPLNewTrack request(nullptr, -1, 1, 0, 0, -1, 1, 0);
    EXPECT_TRUE(request.GetMustUseDefaultPauseValue());
    EXPECT_EQ(request.GetPauseValue(), 0u);
    ASSERT_EQ(request.SetPauseValue(4410), 0);
    EXPECT_FALSE(request.GetMustUseDefaultPauseValue());
    EXPECT_EQ(request.GetPauseValue(), 4410u);
    std::string isrc = "x";
    std::uint8_t emphasis = 9, copyProtected = 9;
    ASSERT_EQ(request.GetTrackPQCodes(&isrc, &emphasis, &copyProtected), 0);
    EXPECT_EQ(isrc, "");
    EXPECT_EQ(emphasis, 0);
    EXPECT_EQ(copyProtected, 0) << "copying is permitted until the preferences say otherwise";
    // The descriptor without a region answers 0.
    const CPlayListRegionPrms empty(500, nullptr, nullptr, nullptr);
    EXPECT_EQ(empty.GetTrackLength(), 0u);
    EXPECT_EQ(empty.GetTrackID(), 0);
    EXPECT_EQ(empty.GetTrackEnd(), 500u);
}

class PlayListTransportTest : public PlayListTest {};

// The window's factory gives every new region its view; the descriptor holds it.
TEST_F(PlayListTransportTest, NewRegionsGetTheirViewFromTheInstalledFactory)
{
    static int made = 0;
    struct View : CReferenceable {};
    CPlayList::InstallRegionViewFactory([](CPlayListRegion*) -> CReferenceable* {
        ++made;
        return new View();
    });
    const std::string f = Path("f.aif");
    edtest::WriteFile(f, std::vector<float>(1000, 0.1f), 1);
    const std::int32_t id = Add(f);
    CPlayList::InstallRegionViewFactory(nullptr);
    EXPECT_EQ(made, 1);
    ASSERT_NE(mPlayList->GetRegionPrmsByID(id)->GetPlayListItemGUI(), nullptr);
    Add(f);
    EXPECT_EQ(mPlayList->GetRegionPrmsByPlayOrder(2)->GetPlayListItemGUI(), nullptr);
}

TEST_F(PlayListTransportTest, PlayStopCycleAndNavigation)
{
    const std::string f = Path("f.aif");
    edtest::WriteFile(f, std::vector<float>(100000, 0.1f), 1);
    Add(f);
    Add(f);
    Add(f);
    ASSERT_EQ(mPlayList->GetTotalLength(), 300000u);
    struct GoTo {
        std::uint32_t frame;
        std::uint32_t expected;
    };
    for (const GoTo& g : {GoTo{5000, 5000}, GoTo{400000, 300000}, GoTo{300000, 300000}}) {
        std::uint32_t frame = g.frame;
        mPlayList->DoCommand(kTransportCmdGoTo, &frame);
        EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), g.expected) << g.frame;
    }
    // Play at the end of the range starts again at its start.
    mPlayList->DoCommand(kTransportCmdPlay, nullptr);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 0u);
    std::uint32_t frame = 150000;
    mPlayList->DoCommand(kTransportCmdGoTo, &frame);
    // Stop keeps the position, a second stop goes to 0.
    mPlayList->DoStop(0);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 150000u);
    mPlayList->DoStop(0);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 0u);
    // Cycle ranges are ordered and cut to the PlayList.
    ASSERT_EQ(mPlayList->SetCycleMode(3, 500000, 100000), 0);
    std::uint32_t start = 0, end = 0;
    mPlayList->CTransportUser::GetCycle(&start, &end);
    EXPECT_EQ(start, 100000u);
    EXPECT_EQ(end, 300000u);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 100000u);
    ASSERT_EQ(mPlayList->SetCycleMode(0, 0, 0), 0);
    // Next and previous region; a region start goes straight back one region.
    EXPECT_EQ(mPlayList->DoSetTransportTimeDisplayMode(0), 0);
    EXPECT_EQ(mPlayList->DoSetTransportTimeDisplayMode(2), kStatusBadArgument);
    mPlayList->DoCommand(kTransportCmdGoToNextMarker, nullptr);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 200000u);
    mPlayList->DoCommand(kTransportCmdGoToPrevMarker, nullptr);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 100000u);
    frame = 150000;
    mPlayList->DoCommand(kTransportCmdGoTo, &frame);
    mPlayList->DoCommand(kTransportCmdGoToPrevMarker, nullptr);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 100000u);
    EXPECT_EQ(mPlayList->DoGoToRegion(4), kStatusBadArgument);
    // CD tracks: next on the last track goes to its pause start.
    EXPECT_EQ(mPlayList->DoSetTransportTimeDisplayMode(1), 0);
    frame = 250000;
    mPlayList->DoCommand(kTransportCmdGoTo, &frame);
    mPlayList->DoCommand(kTransportCmdGoToNextMarker, nullptr);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 200000u);
    // A cycle on a region, extended by the earlier range.
    ASSERT_EQ(mPlayList->SetCycleMode(3, 0, 1000), 0);
    ASSERT_EQ(mPlayList->DoSetPlaybackCycleOnRegion(mPlayList->PlayOrderToRegionID(2), true), 0);
    mPlayList->CTransportUser::GetCycle(&start, &end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 200000u);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 0u);
}

} // namespace
