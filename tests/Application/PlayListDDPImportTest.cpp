// The PlayList document's DDP import: an exported image imports as the same
// tracks and plays the same audio (the pauses' own audio included), and a
// folder that cannot be imported leaves the PlayList as it was.

#include <string>
#include <vector>

#include "../AudioEngine/EngineTestDoubles.h"
#include "CAudioCDROMBurner.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListDoc.h"
#include "CPlayListRegion.h"
#include "DocumentTestSupport.h"

namespace {

using namespace doctest;

// Thirteen digits whose last one is a valid check digit: the odd places sum to 20 and the even
// places to 23, so 20 + 3 * 23 = 89, and 1 more reaches 90.
constexpr const char* kEAN = "4006381333931";

// Holds one document and its PlayList for each test. The EAN is the exception: it is static in
// CAudioCDROMBurner and outlives the document, so the fixture takes its value at the start and
// puts it back at the end. Otherwise a test's code would leak into the next one.
class PlayListDDPImportTest : public DocumentTest {
protected:
    PlayListDDPImportTest()
    {
        mDoc = new CPlayListDoc();
        EXPECT_EQ(mDoc->Initialize(mManager->GetAudioManager(), nullptr, 0), 0);
        mPlayList = mDoc->GetPlayList();
        mEAN = CAudioCDROMBurner::GetEAN_UPCCode();
    }
    ~PlayListDDPImportTest() override { CAudioCDROMBurner::SetEAN_UPCCode(mEAN, false); }

    // A ramp, so that every frame of the image is told apart.
    std::string Sound(const std::string& inName, std::size_t inFrames, float inFrom)
    {
        SoundData data;
        data.rate = 44100;
        data.channels = 2;
        data.frames = static_cast<sf_count_t>(inFrames);
        // The right channel mirrors the left, so swapped channels would show as well as shifted
        // frames. The ramp rises by just under 0.4: from -0.5 it ends just below -0.1, well inside
        // full scale, so nothing clips.
        for (std::size_t n = 0; n < inFrames; ++n) {
            const float v = inFrom + 0.4f * static_cast<float>(n) / static_cast<float>(inFrames);
            data.samples.push_back(v);
            data.samples.push_back(-v);
        }
        const std::string path = Path(inName);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return without a value
        // and so cannot stand in a function that returns one.
        EXPECT_TRUE(WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        return path;
    }

    // Adds the whole file as a region. A failed ASSERT here returns from this helper only; the
    // calling test runs on.
    void Add(const std::string& inPath)
    {
        auto* sample = new CAudioSample();
        ASSERT_EQ(sample->Initialize(FSRef{inPath}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
        CPLNewTrackPrms request(sample, -1, 1, 0, 0, 0, 1, 0);
        // Gives up this helper's own hold on the sample only once the request has been built, as
        // the command below still works from that request.
        sample->Release(nullptr);
        ASSERT_EQ(mPlayList->DoCommand(kPLCmdAddRegion, &request), 0);
    }

    // Three tracks; the second and third have pauses cut from the audio
    // before them, the first a lead of silence.
    void BuildDisc()
    {
        Add(Sound("a.wav", 340 * 588, -0.5f)); // whole sectors: the image keeps every position
        Add(Sound("b.wav", 320 * 588, -0.1f));
        Add(Sound("c.wav", 300 * 588, 0.2f));
        ASSERT_EQ(mPlayList->GetCDTracksCount(), 3u);
        // The setters take a track's ID, not its place on the disc, so the index counted from 1 is
        // turned into an ID for each call.
        const auto id = [this](int inIndex) { return mPlayList->CDIndexToCDTrackID(inIndex); };
        // The pauses are whole sectors of 588 frames too: 88200 is 150 sectors or two seconds,
        // 44100 is 75 sectors or one second, and the third is 50 sectors.
        ASSERT_EQ(mPlayList->DoSetCDTrackPause(id(1), 88200, false), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackPause(id(2), 44100, false), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackPause(id(3), 50 * 588, false), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackISRCCode(id(2), CXString("USRC17607839"), true), 0);
        // The accented letter makes the title's text encoding part of the round trip. The flags
        // around it differ from track to track, so values landing on the wrong track would show.
        ASSERT_EQ(mPlayList->DoSetCDTrackTitle(id(2), CXString("Café noir")), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackEmphasis(id(3), 1), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackCopyProt(id(1), 1), 0);
        ASSERT_EQ(mPlayList->DoSetCDTrackCopyProt(id(2), 0), 0);
        ASSERT_EQ(CAudioCDROMBurner::SetEAN_UPCCode(kEAN, true), 0);
    }

    // What a track must keep through export and import. The defaulted comparison covers every
    // field, so a field added here is compared without further code, but PrintTo has to be
    // extended by hand.
    struct TrackFacts {
        std::uint32_t pause, length;
        std::string isrc, title;
        std::uint8_t emphasis, copyProtected;
        bool operator==(const TrackFacts&) const = default;
        // GoogleTest finds this by argument lookup and uses it in failure messages. The flags are
        // widened to int because a stream would write a std::uint8_t as a character.
        friend void PrintTo(const TrackFacts& inFacts, std::ostream* outStream)
        {
            *outStream << "{pause " << inFacts.pause << ", length " << inFacts.length << ", " << inFacts.isrc << ", "
                       << inFacts.title << ", " << int{inFacts.emphasis} << int{inFacts.copyProtected} << "}";
        }
    };
    std::vector<TrackFacts> Tracks() const
    {
        std::vector<TrackFacts> facts;
        for (std::int32_t n = 1; n <= static_cast<std::int32_t>(mPlayList->GetCDTracksCount()); ++n) {
            const CPlayListCDTrackPrms* t = mPlayList->GetCDTrackPrmsByCDIndex(n);
            // The first track's pause is kept by the PlayList itself, so it is read from there and
            // not from the track.
            facts.push_back({n == 1 ? mPlayList->GetFirstCDTrackPause() : t->GetCDTrackPause(), t->GetCDTrackLength(),
                             t->GetCDTrackISRCCode(), t->GetCDTrackTitle().GetUTF8(), t->HasCDTrackEmphasis(),
                             t->IsCDTrackCopyProtected()});
        }
        return facts;
    }

    // Returns the folder even when the export fails; the failure is recorded and the caller goes
    // on with whatever was written.
    std::string Export(const std::string& inName)
    {
        const std::string folder = Path(inName);
        fs::create_directories(folder);
        EXPECT_EQ(mDoc->DoExportPlayListAsDDP(folder), 0);
        return folder;
    }

    CPlayListDoc* mDoc = nullptr; // deleted with the document list
    CPlayList* mPlayList = nullptr;
    std::string mEAN;
};

TEST_F(PlayListDDPImportTest, AnExportedImageImportsAsTheSameTracksAndAudio)
{
    BuildDisc();
    const std::vector<TrackFacts> before = Tracks();
    const std::string first = Export("first");
    // Cleared after the export, so the code found after the import can only have come from the
    // image.
    CAudioCDROMBurner::SetEAN_UPCCode("", false);
    Add(Sound("other.wav", 50000, 0.0f)); // replaced by the import

    ASSERT_EQ(mDoc->DoImportDDP(first), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(mPlayList->GetRegionsCount(), 3u);
    EXPECT_EQ(Tracks(), before);
    EXPECT_EQ(CAudioCDROMBurner::GetEAN_UPCCode(), kEAN);
    // Each region starts where its track's pause starts.
    for (std::int32_t n = 2; n <= 3; ++n) {
        const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByCDIndex(n);
        // The first track is left out because its pause is silence, not audio of its region. For
        // the others the pause lies inside the region: with a pause of 44100, the region starts
        // 44100 frames before the track does.
        EXPECT_EQ(mPlayList->GetRegionStart(n), track->GetCDTrackStart() - track->GetCDTrackPause()) << n;
    }
    EXPECT_TRUE(mDoc->IsModified());

    // Exported again, the image holds the same samples, pauses and all.
    const std::string second = Export("second");
    // This export reads its audio from the first image, so equal bytes mean that neither samples
    // nor positions changed on the way through the regions.
    EXPECT_EQ(ReadBytes(second + "/IMAGE.DAT"), ReadBytes(first + "/IMAGE.DAT"));
    EXPECT_EQ(ReadBytes(second + "/PQDESCR"), ReadBytes(first + "/PQDESCR"));
}

// The image the imported regions read is never written over: an export into
// the folder it came from is refused, and the image stays as it was.
TEST_F(PlayListDDPImportTest, AnExportOverTheImageItsRegionsReadIsRefused)
{
    BuildDisc();
    const std::string folder = Export("imported");
    const std::string image = ReadBytes(folder + "/IMAGE.DAT");
    ASSERT_EQ(mDoc->DoImportDDP(folder), 0);
    // Changes the document but not its audio, so the export to another folder can still be
    // expected to give identical image bytes.
    ASSERT_EQ(mPlayList->DoSetCDTrackTitle(mPlayList->CDIndexToCDTrackID(1), CXString("Changed")), 0);
    mAlerts.ClearRecords();
    EXPECT_EQ(mDoc->DoExportPlayListAsDDP(folder), kStatusFileLoadedCannotDelete);
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_NE(mAlerts.GetLast().request.message.find("already loaded"), std::string::npos);
    EXPECT_EQ(ReadBytes(folder + "/IMAGE.DAT"), image);
    // Another folder takes the image.
    EXPECT_EQ(ReadBytes(Export("elsewhere") + "/IMAGE.DAT"), image);
}

TEST_F(PlayListDDPImportTest, AFolderThatCannotBeImportedLeavesThePlayListAsItWas)
{
    BuildDisc();
    const std::string good = Export("good");
    const std::vector<TrackFacts> before = Tracks();
    // Each damaged case gets its own copy, so one case's damage cannot reach another.
    const auto copy = [&](const std::string& inName) {
        const std::string folder = Path(inName);
        fs::copy(good, folder, fs::copy_options::recursive);
        return folder;
    };
    struct Case {
        const char* what;
        std::string folder;
    };
    std::vector<Case> cases;
    cases.push_back({"a file, not a folder", good + "/IMAGE.DAT"});
    cases.push_back({"a missing folder", Path("nowhere")});
    {
        const std::string folder = copy("no image");
        fs::remove(folder + "/IMAGE.DAT");
        cases.push_back({"no image", folder});
    }
    {
        const std::string folder = copy("short image");
        // A frame is two channels of 16 bits, or 4 bytes, so this leaves 1000 frames: less than
        // two sectors, where the tracks need hundreds.
        fs::resize_file(folder + "/IMAGE.DAT", 4 * 1000);
        cases.push_back({"an image shorter than its tracks", folder});
    }
    {
        const std::string folder = copy("damaged map");
        std::string map = ReadBytes(folder + "/DDPMS");
        map.replace(0, 4, "ZZZZ");
        // The temporary stream is closed at the end of this statement, so the damaged map is on
        // disk before the import reads it. Its length is unchanged; only the first four bytes
        // differ.
        std::ofstream(folder + "/DDPMS", std::ios::binary | std::ios::trunc) << map;
        cases.push_back({"a damaged stream map", folder});
    }
    {
        const std::string folder = copy("no descriptors");
        fs::remove(folder + "/PQDESCR");
        cases.push_back({"no PQ descriptors", folder});
    }
    // The cases share one document without rebuilding it, which works only because each failed
    // import must leave it untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mAlerts.ClearRecords();
        const OSStatus status = mDoc->DoImportDDP(c.folder);
        EXPECT_NE(status, 0);
        EXPECT_EQ(mPlayList->GetRegionsCount(), 3u);
        EXPECT_EQ(Tracks(), before);
        // The number of alerts is checked only for real folders with damaged contents; for the
        // file and the missing folder just the status and the unchanged PlayList count.
        if (c.folder != good + "/IMAGE.DAT" && c.folder != Path("nowhere")) {
            EXPECT_EQ(mAlerts.GetCount(), 1u);
        }
    }
}

} // namespace

namespace {

// The import command asks before it clears a modified PlayList; the
// answer Cancel leaves it, Proceed imports the folder chosen.
TEST_F(PlayListDDPImportTest, TheImportCommandAsksBeforeClearingAModifiedPlayList)
{
    BuildDisc();
    const std::string folder = Export("disc");
    // A fourth region tells the outcomes apart: four remain after Cancel, three after the import.
    Add(Sound("extra.wav", 20 * 588, 0.1f));
    ASSERT_TRUE(mDoc->IsModified());

    // Answer 2 is Cancel. It must end the command before the folder dialog, hence no dialog on
    // record below.
    mAlerts.QueueAnswer(2);
    EXPECT_EQ(mDoc->DoImportPlayListAsDDP(), kStatusUserCanceled);
    EXPECT_TRUE(mDialogs.GetAsked().empty());
    EXPECT_EQ(mPlayList->GetRegionsCount(), 4u);

    mAlerts.QueueAnswer(1);
    // Both answers are queued before the command, which asks for them while it runs. The single
    // dialog counted afterwards belongs to this second attempt.
    mDialogs.QueueChooseFolder(folder);
    ASSERT_TRUE(mDoc->ObeyCommand(CPlayListDoc::kCmdImportDDP, nullptr));
    ASSERT_EQ(mDialogs.GetAsked().size(), 1u);
    EXPECT_EQ(mDialogs.GetAsked()[0].message, "Please select the source folder for DDP Files:");
    EXPECT_EQ(mPlayList->GetRegionsCount(), 3u);
}

} // namespace
