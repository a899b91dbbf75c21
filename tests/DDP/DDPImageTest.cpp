/*
 * Writes a small three-track disc as a DDP image and checks it from several sides: byte for byte,
 * with outside tools, and by reading it back. The fixture holds the track descriptions, the disc's
 * own description, the audio and a fresh folder; tests change these before writing. Times go in as
 * audio frames and are stored as sectors of 588 frames, 75 to the second, behind 150 sectors of
 * silence, and most expected numbers follow from that. Further tests damage a written image and
 * expect a definite status, and the last one completes or discards an export that was interrupted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../Foundation/AlertTestSupport.h"
#include "../Foundation/MemoryStream.h"
#include "CAudioCDTrackInfo.h"
#include "CCDTextItem.h"
#include "CDDPFileManager.h"
#include "CDDPImageWriter.h"
#include "DDPStatus.h"
#include "DDPTestSupport.h"
#include "StatusCodes.h"
#include "TPPArray.h"
#include "TextEncoding.h"

namespace fs = std::filesystem;

namespace {

using DDPTest::MSF;
using DDPTest::Record;

// The three-track disc: track 1 without a pause at the start of the audio,
// track 2 with two seconds of pause audio at 10 s (plus 300 frames), track 3
// with pre-emphasis at 20 s (plus 100 frames); the audio lasts 30 s plus 250
// frames.
constexpr std::uint64_t kAudioFrames = 30 * 44100 + 250;
// The odd frames keep the positions off the sector grid, so that rounding is tested: 441300 / 588
// gives sector 750 with a remainder, and track 3 falls in sector 1500 the same way. The audio
// fills 2250 sectors and part of another.
constexpr std::uint64_t kTrack2Start = 10 * 44100 + 300;
constexpr std::uint64_t kTrack2Pause = 2 * 44100;
constexpr std::uint64_t kTrack3Start = 20 * 44100 + 100;
constexpr const char* kEAN = "3760123456789";


// The caller owns the new object. Those put in an array are released together by
// ReleaseCDTrackFileInfoArray, so they must not be deleted one by one.
CAudioCDTrackInfo* Track(std::uint64_t inPause, std::uint64_t inStart, const char* inISRC, std::uint8_t inPreEmphasis,
                         std::uint8_t inCopyPermitted, const char* inTitle)
{
    const LStr255 isrc(inISRC);
    const CXString title(inTitle), performer("Zoë Brûlé"), empty("");
    return new CAudioCDTrackInfo(nullptr, inPause, inStart, 0, isrc.GetStringPtr(), inPreEmphasis, inCopyPermitted,
                                 &title, &performer, &empty, &empty, &empty, &empty, 1);
}

// Holds the input of one export. The base class supplies the scripted alerts, through which a test
// can see what the user would have been told.
class DDPImageTest : public ScriptedAlertsTest {
protected:
    void SetUp() override
    {
        // The order of adding is the track numbering, and the array counts from 1: mTracks[3] is
        // the track added last.
        mTracks.AddItem(Track(0, 0, "FRZ039800212", 0, 1, "Ouverture"));
        mTracks.AddItem(Track(kTrack2Pause, kTrack2Start, "FRZ039800213", 0, 0, "Café noir"));
        mTracks.AddItem(Track(0, kTrack3Start, "FRZ039800214", 1, 1, "À bientôt"));
        const LStr255 ean(kEAN);
        const CXString title("Chansons d'été"), performer("Zoë Brûlé"), empty("");
        mDisc = new CAudioCDTrackInfo(nullptr, 0, 0, 0, ean.GetStringPtr(), 0, 0, &title, &performer, &empty, &empty,
                                      &empty, &empty, 1);
        // Four bytes for each frame, two channels of 16 bits.
        std::vector<unsigned char> audio(kAudioFrames * 4);
        // The first term repeats every 256 bytes. The second shifts the pattern at each 4096-byte
        // step, so a block copied to the wrong place does not look like the right one.
        for (std::size_t i = 0; i < audio.size(); ++i)
            audio[i] = static_cast<unsigned char>(i * 7 + i / 4096);
        mAudio = std::make_unique<MemoryStream>(std::move(audio));
        mFolder = DDPTest::FreshFolder("image");
    }

    void TearDown() override
    {
        // The array releases only the tracks it holds. The disc's description is not among them
        // and needs its own release.
        CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&mTracks);
        mDisc->Release(nullptr);
    }

    // The length passed is that of the real audio. The tests with a wrong length or another source
    // call the writer directly.
    OSStatus Write(CDDPImageWriter& ioWriter)
    {
        return ioWriter.WriteImage(mFolder.string(), mAudio.get(), *mDisc, mTracks, kAudioFrames, true);
    }

    TPPArray<CAudioCDTrackInfo*> mTracks;
    CAudioCDTrackInfo* mDisc = nullptr;
    std::unique_ptr<MemoryStream> mAudio;
    fs::path mFolder;
};


} // namespace

TEST_F(DDPImageTest, DescriptionFilesEqualTheRecordsWrittenByHand)
{
    CDDPImageWriter writer;
    ASSERT_EQ(Write(writer), kStatusNoErr);
    // Track 1 has no pause of its own, so this disc gives one warning even when nothing is wrong.
    // Other tests therefore count from one, not from zero.
    ASSERT_EQ(writer.GetWarnings().size(), 1u);
    EXPECT_NE(writer.GetWarnings()[0].find("lengthened to 2 seconds"), std::string::npos);

    // Positions in sectors: 150 sectors of silence go in front of the audio.
    const std::uint64_t lead = 150;
    // Starts are rounded down and the end is rounded up. That gives sector 750 for the pause of
    // track 2, 900 for track 2, 1650 for track 3 and 2401 for the end.
    const std::uint64_t track2Pause = lead + (kTrack2Start - kTrack2Pause) / 588;
    const std::uint64_t track2 = lead + kTrack2Start / 588;
    const std::uint64_t track3 = lead + kTrack3Start / 588;
    const std::uint64_t end = lead + (kAudioFrames + 587) / 588;

    EXPECT_EQ(DDPTest::ReadText(mFolder / "DDPID"), Record(128, {{0, "DDP 2.00"}, {8, kEAN}, {87, "CD"}}));

    const std::string pq = DDPTest::ThreeTrackPQ(lead, track2Pause, track2, track3, end, kEAN);
    EXPECT_EQ(DDPTest::ReadText(mFolder / "PQDESCR"), pq);

    const auto cdTextSize = fs::file_size(mFolder / "CDTEXT.BIN");
    // CD-Text is made of packs of 18 bytes. The size goes into the expected map below, so a wrong
    // one should stop the test here.
    ASSERT_EQ(cdTextSize % 18, 0u);
    const std::string map = DDPTest::ThreeTrackMap(cdTextSize, end);
    EXPECT_EQ(DDPTest::ReadText(mFolder / "DDPMS"), map);

    // The image: the silence, the audio unchanged, zeros to the whole sector.
    const auto image = DDPTest::ReadAll(mFolder / "IMAGE.DAT");
    // The size is checked with ASSERT because the comparisons below step through the image by
    // offsets that a shorter file would not have.
    ASSERT_EQ(image.size(), end * 2352);
    EXPECT_TRUE(std::all_of(image.begin(), image.begin() + lead * 2352, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::equal(mAudio->Bytes().begin(), mAudio->Bytes().end(), image.begin() + lead * 2352));
    // The last sector is filled up with 338 frames of zeros: 2251 * 588 is 1323588, and the audio
    // has 1323250.
    EXPECT_TRUE(std::all_of(image.begin() + lead * 2352 + kAudioFrames * 4, image.end(), [](auto b) { return b == 0; }));
}

TEST_F(DDPImageTest, ChecksumFileListsTheMd5sumOfEveryFile)
{
    if (!DDPTest::HaveCommand("md5sum"))
        GTEST_SKIP() << "md5sum missing";
    CDDPImageWriter writer;
    ASSERT_EQ(Write(writer), kStatusNoErr);
    std::string expected;
    // The order of the names is that of the lines in the checksum file, which does not list
    // itself.
    for (const char* name : {"IMAGE.DAT", "PQDESCR", "CDTEXT.BIN", "DDPMS", "DDPID"}) {
        const std::string sum = DDPTest::CommandOutput("md5sum < '" + (mFolder / name).string() + "'").substr(0, 32);
        // The line break goes in front of each entry but the first, so the expected text has none
        // at its end.
        expected += (expected.empty() ? "" : "\n") + sum + " - " + name;
    }
    EXPECT_EQ(DDPTest::ReadText(mFolder / "CHECKSUM.MD5"), expected);
}

TEST_F(DDPImageTest, CdrskinReadsTheImagesCDText)
{
    // An outside program reads the packs here, so a mistake shared by this library's writer and
    // reader would still show.
    if (!DDPTest::HaveCommand("cdrskin"))
        GTEST_SKIP() << "cdrskin missing";
    CDDPImageWriter writer;
    ASSERT_EQ(Write(writer), kStatusNoErr);
    // The tool prints the texts in ISO-8859-1, while the literals below are UTF-8. Without the
    // conversion the accented lines would not be found.
    const std::string sheet = Latin1ToUTF8(
        DDPTest::CommandOutput("cdrskin textfile_to_v07t='" + (mFolder / "CDTEXT.BIN").string() + "' 2>/dev/null"));
    for (const char* line : {"Album Title         = Chansons d'été", "Artist Name         = Zoë Brûlé",
                             "UPC / EAN           = 3760123456789", "Last Track Number   = 3",
                             "Track 01 Title      = Ouverture", "Track 02 Title      = Café noir",
                             "Track 03 Title      = À bientôt", "ISRC 03             = FRZ039800214"})
        EXPECT_NE(sheet.find(line), std::string::npos) << line << "\n" << sheet;
}

TEST_F(DDPImageTest, ReadingBackGivesTheSameDescriptions)
{
    CDDPImageWriter writer;
    ASSERT_EQ(Write(writer), kStatusNoErr);
    CDDPFileManager reader;
    CAudioCDTrackInfo* disc = nullptr;
    TPPArray<CAudioCDTrackInfo*> tracks;
    ASSERT_EQ(reader.ReadDDPFiles(mFolder.string(), &disc, &tracks), kStatusNoErr);
    EXPECT_EQ(reader.GetCDTextReadStatus(), kStatusNoErr);
    ASSERT_NE(disc, nullptr);
    const std::string image = (mFolder / "IMAGE.DAT").string();
    // Positions read back are in frames again but always whole sectors, so they differ from the
    // ones written: track 2 went in at 441300 and comes back at 88200 + 441000 = 529200.
    const std::uint64_t lead = 150 * 588;
    const std::uint64_t end = lead + (kAudioFrames + 587) / 588 * 588;
    EXPECT_EQ(disc->GetFile().path, image);
    EXPECT_EQ(disc->GetPause(), lead);
    EXPECT_EQ(disc->GetEnd(), end);
    // For the disc, the ISRC field carries the EAN.
    EXPECT_EQ(disc->GetISRC(), kEAN);
    EXPECT_EQ(disc->GetCDTextRecord()->title, "Chansons d'été");
    EXPECT_EQ(disc->GetCDTextRecord()->performer, "Zoë Brûlé");
    EXPECT_EQ(disc->GetCDTextRecord()->songwriter, "");

    // A track ends where the pause of the next one begins, not at the next start: track 1 ends at
    // frame 441000, and track 2 starts at 529200 after a pause of 88200 frames. Track 1 begins
    // after the silence, which is read as its pause.
    const struct {
        std::uint64_t pause, start, end;
        const char* isrc;
        std::uint8_t preEmphasis, copyPermitted;
        const char* title;
    } expected[] = {
        {lead, lead, lead + (kTrack2Start - kTrack2Pause) / 588 * 588, "FRZ039800212", 0, 1, "Ouverture"},
        {kTrack2Start / 588 * 588 - (kTrack2Start - kTrack2Pause) / 588 * 588, lead + kTrack2Start / 588 * 588,
         lead + kTrack3Start / 588 * 588, "FRZ039800213", 0, 0, "Café noir"},
        {0, lead + kTrack3Start / 588 * 588, end, "FRZ039800214", 1, 1, "À bientôt"},
    };
    ASSERT_EQ(tracks.GetCount(), 3u);
    for (ArrayIndex i = 1; i <= 3; ++i) {
        // The table counts from 0 and the track array from 1.
        const auto& e = expected[i - 1];
        const CAudioCDTrackInfo* track = tracks[i];
        EXPECT_EQ(track->GetFile().path, image);
        EXPECT_EQ(track->GetPause(), e.pause) << i;
        EXPECT_EQ(track->GetStart(), e.start) << i;
        EXPECT_EQ(track->GetEnd(), e.end) << i;
        EXPECT_EQ(track->GetISRC(), e.isrc) << i;
        EXPECT_EQ(track->GetPreEmphasis(), e.preEmphasis) << i;
        EXPECT_EQ(track->GetCopyPermitted(), e.copyPermitted) << i;
        EXPECT_EQ(track->GetCDTextRecord()->title, e.title) << i;
        EXPECT_EQ(track->GetCDTextRecord()->performer, "Zoë Brûlé") << i;
        EXPECT_EQ(track->GetCDTextRecord()->genreCode, 1) << i;
    }
    // Reading created these objects for the caller, who has to release the tracks and the disc.
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    disc->Release(nullptr);
}

// The last track of the 30-second audio, moved: told when it lasts less
// than 4 seconds with its pause.
TEST_F(DDPImageTest, ATrackShorterThanFourSecondsIsToldAndStillWritten)
{
    struct Case {
        std::uint64_t pause, start;
        bool told;
    };
    // The padded audio ends at sector 2251 and the limit is 300 sectors. 27 seconds is sector
    // 2025, which leaves 226 sectors; the 150 of a 2-second pause make that 376 and the warning
    // goes away. The last two cases lie on either side of the limit, with 300 and 299.
    const Case cases[] = {
        {0, 27 * 44100, true},          // 3 s
        {2 * 44100, 27 * 44100, false}, // 3 s after a 2-second pause
        {0, 1951 * 588, false},         // 300 sectors to the padded end: 4 s
        {0, 1952 * 588, true},          // a sector less
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // The same object is set up anew for each case, so the fixture still owns it. An empty
        // ISRC and missing texts add no warning of their own, which the count below relies on.
        mTracks[3]->Init(nullptr, c.pause, c.start, 0, LStr255("").GetStringPtr(), 0, 0, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, 1);
        CDDPImageWriter writer;
        ASSERT_EQ(Write(writer), kStatusNoErr);
        // Only warnings about this track are counted here; the total further down catches
        // unexpected ones.
        std::size_t told = 0;
        for (const std::string& warning : writer.GetWarnings())
            told += warning.find("Track 3 is shorter than 4 seconds") != std::string::npos ? 1 : 0;
        EXPECT_EQ(told, c.told ? 1u : 0u);
        EXPECT_EQ(writer.GetWarnings().size(), c.told ? 2u : 1u) << "with the first pause's";
        EXPECT_TRUE(fs::exists(mFolder / "IMAGE.DAT"));
    }
}

TEST_F(DDPImageTest, InvalidCodesNeverReachTheRecords)
{
    // Without its hyphens and in capitals this would have the form of an ISRC. It is not repaired
    // but left out, as the empty value read back shows.
    const LStr255 badISRC("fr-z03-98-00212");
    mTracks[2]->Init(nullptr, kTrack2Pause, kTrack2Start, 0, badISRC.GetStringPtr(), 0, 0, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, 1);
    const LStr255 badEAN("12345");
    mDisc->Init(nullptr, 0, 0, 0, badEAN.GetStringPtr(), 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
    CDDPImageWriter writer;
    ASSERT_EQ(Write(writer), kStatusNoErr);
    // One warning for each of the two codes, and the one for the pause of track 1.
    EXPECT_EQ(writer.GetWarnings().size(), 3u);
    const std::string pq = DDPTest::ReadText(mFolder / "PQDESCR");
    EXPECT_EQ(pq.find("12345"), std::string::npos);
    EXPECT_EQ(pq.find("fr-z03"), std::string::npos);
    // A refused code leaves the 13 columns of its field blank.
    EXPECT_EQ(DDPTest::ReadText(mFolder / "DDPID").substr(8, 13), std::string(13, ' '));
    CDDPFileManager reader;
    TPPArray<CAudioCDTrackInfo*> tracks;
    // A caller that does not want the disc's description may pass a null pointer for it.
    ASSERT_EQ(reader.ReadDDPFiles(mFolder.string(), nullptr, &tracks), kStatusNoErr);
    EXPECT_EQ(tracks[2]->GetISRC(), "");
    const CCDTextItem* code = reader.CDTextManager().GetCDTextItem(0, 0, CCDTextItem::kCode);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->dataLen(), 1u); // an empty string, not the bad code or a blank
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
}

// A CD-Text text beyond what the packs hold is written cut or with '?' for
// the characters ISO-8859-1 lacks, and the user is told which text it was.
TEST_F(DDPImageTest, CDTextCutOrNotCarriedIsTold)
{
    struct Case {
        std::uint32_t track; // 0: the disc
        std::string title;
        std::string written;
        const char* told; // nullptr: nothing told
    };
    const std::string longest(79, 'x');
    // One question mark replaces one character, not one byte of its UTF-8 form: the two Japanese
    // characters become two marks. The é stays, because ISO-8859-1 has it, and the euro sign does
    // not. The first two cases stand on either side of the limit, at 79 and 80 characters.
    const Case cases[] = {
        {2, longest, longest, nullptr},
        {2, longest + "y", longest, "Track 2: the title is longer than the 79 characters"},
        {2, "Café noir", "Café noir", nullptr},
        {2, "Tōkyō 日本", "T?ky? ??", "Track 2: the title holds characters that CD-Text cannot carry"},
        {0, "Live € 2026", "Live ? 2026", "The disc's title holds characters that CD-Text cannot carry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const CXString plain("Plain"), title(c.title), empty("");
        // The disc and track 2 keep a plain title but for the one of the case.
        for (const std::uint32_t track : {0u, 2u}) {
            CAudioCDTrackInfo* info = track == 0 ? mDisc : mTracks[track];
            // Copied out before Init, which sets the code anew along with everything else. The
            // pause and the start are passed back in the same way, so only the texts and flags
            // change.
            const std::string code = info->GetISRC().GetUTF8();
            info->Init(nullptr, info->GetPause(), info->GetStart(), 0, LStr255(code.c_str()).GetStringPtr(), 0, 1,
                       track == c.track ? &title : &plain, &empty, &empty, &empty, &empty, &empty, 1);
        }
        CDDPImageWriter writer;
        ASSERT_EQ(Write(writer), kStatusNoErr);
        std::size_t told = 0;
        for (const std::string& warning : writer.GetWarnings())
            told += c.told != nullptr && warning.find(c.told) != std::string::npos ? 1 : 0;
        EXPECT_EQ(told, c.told != nullptr ? 1u : 0u);
        EXPECT_EQ(writer.GetWarnings().size(), c.told != nullptr ? 2u : 1u) << "with the first pause's";
        CDDPFileManager reader;
        CAudioCDTrackInfo* disc = nullptr;
        TPPArray<CAudioCDTrackInfo*> tracks;
        ASSERT_EQ(reader.ReadDDPFiles(mFolder.string(), &disc, &tracks), kStatusNoErr);
        // Track 0 in the table means the disc, which is read into its own object and not into the
        // array.
        const CAudioCDTrackInfo* read = c.track == 0 ? disc : tracks[c.track];
        EXPECT_EQ(read->GetCDTextRecord()->title.GetUTF8(), c.written);
        CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
        disc->Release(nullptr);
    }
}

TEST_F(DDPImageTest, LayoutsThatCannotBeWrittenAreRefused)
{
    CDDPImageWriter writer;
    CDDPFileManager manager;
    // Track 3 before track 2.
    mTracks[3]->Init(nullptr, 0, kTrack2Start - 588, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, 1);
    // BuildRecords only lays out the records and needs no audio. Track 3 lies exactly one sector
    // before track 2, so the fault is still there after rounding to sectors.
    EXPECT_EQ(writer.BuildRecords(manager, *mDisc, mTracks, kAudioFrames, true), kStatusDDPTimeOrder);
    // A track past the end of the audio.
    mTracks[3]->Init(nullptr, 0, kAudioFrames + 1, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, 1);
    EXPECT_EQ(writer.BuildRecords(manager, *mDisc, mTracks, kAudioFrames, true), kStatusDDPTimeOrder);
    // Audio beyond 99:59:74.
    mTracks[3]->Init(nullptr, 0, kTrack3Start, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
    // 100 minutes are 450000 sectors, one more than the time 99:59:74 can address. Track 3 was put
    // back in its place first, or its position would give the status instead.
    EXPECT_EQ(writer.BuildRecords(manager, *mDisc, mTracks, 100ull * 60 * 44100, true), kStatusDDPBadTime);
    TPPArray<CAudioCDTrackInfo*> none;
    // An empty list gets the same status as one with too many tracks.
    EXPECT_EQ(writer.BuildRecords(manager, *mDisc, none, kAudioFrames, true), kStatusDDPTooManyTracks);
    // CD-Text that needs more than 253 packs (twenty tracks with six texts of
    // 79 characters): refused before any file is written.
    TPPArray<CAudioCDTrackInfo*> wordy;
    // Each text takes 80 bytes with its terminating zero, so 20 tracks with six texts need 9600
    // bytes. At 12 bytes of text in a pack that is 800 packs, far beyond the limit.
    const CXString text(std::string(79, 'x'));
    for (std::uint64_t i = 0; i < 20; ++i)
        wordy.AddItem(new CAudioCDTrackInfo(nullptr, 0, i * 44100, 0, nullptr, 0, 1, &text, &text, &text, &text, &text,
                                            &text, 1));
    EXPECT_EQ(writer.WriteImage(mFolder.string(), mAudio.get(), *mDisc, wordy, kAudioFrames, true),
              kStatusCDTextTooManyPacks);
    // This works because the calls before it only built records. A successful export earlier in
    // this test would leave files here.
    EXPECT_TRUE(fs::is_empty(mFolder));
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&wordy);
    // An audio source shorter than it claims.
    MemoryStream shortAudio(std::vector<unsigned char>(1000));
    // The source has 1000 bytes where the stated length needs 5293000, so the shortage appears
    // only while the audio is being copied.
    EXPECT_EQ(writer.WriteImage(mFolder.string(), &shortAudio, *mDisc, mTracks, kAudioFrames, true), kStatusEndOfFile);
}

namespace {

// Overwrites as many bytes as the text has and leaves the size unchanged, provided the text fits
// before the end of the file. A position past the end makes replace throw.
void ReplaceInFile(const fs::path& inPath, std::size_t inAt, const std::string& inText)
{
    std::string bytes = DDPTest::ReadText(inPath);
    bytes.replace(inAt, inText.size(), inText);
    DDPTest::WriteAll(inPath, bytes);
}

} // namespace

TEST_F(DDPImageTest, HostileFoldersGiveAClearStatusAndNoReadOutside)
{
    CDDPImageWriter writer;
    ASSERT_EQ(Write(writer), kStatusNoErr);
    // The written image becomes the master copy under another name, and each case damages a copy
    // of it. SECRET lies beside those folders, where a name starting with ../ would lead.
    const fs::path good = mFolder.string() + "-good";
    fs::rename(mFolder, good);
    DDPTest::WriteAll(good.parent_path() / "SECRET", "outside the image");

    // Map records have 128 characters, with the file name at offset 74. The third record names the
    // image and the first names the PQ file.
    const std::size_t mainRecord = 2 * 128;
    const std::size_t pqRecord = 0;
    // PQ records have 64 characters, with minutes at offset 10, seconds at 12 and frames at 14.
    // Track 2 starts at sector 900, or 00:12:00, so writing 75 over its frames gives the time
    // named in the table. CHECKSUM.MD5 stays in place while PQDESCR is changed, yet the expected
    // status is that of the bad record: it has to be reported ahead of the digest that no longer
    // matches.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> damage;
        OSStatus expected;
    } cases[] = {
        {"image named with ..", [&](const fs::path& f) { ReplaceInFile(f / "DDPMS", mainRecord + 74, "../SECRET        "); },
         kStatusDDPBadName},
        {"PQ file named with a slash", [&](const fs::path& f) { ReplaceInFile(f / "DDPMS", pqRecord + 74, "/etc/passwd"); },
         kStatusDDPBadName},
        {"image that is a link out of the folder",
         [&](const fs::path& f) {
             // The real image has to go first, since a link cannot be created under a name that
             // exists.
             fs::remove(f / "IMAGE.DAT");
             fs::create_symlink(good.parent_path() / "SECRET", f / "IMAGE.DAT");
         },
         kStatusDDPBadName},
        {"track 2's index 01 before its index 00",
         [&](const fs::path& f) {
             // Records 3 and 4 are index 00 and index 01 of track 2. Swapping them whole keeps
             // each record well formed, so only their order can be refused.
             std::string pq = DDPTest::ReadText(f / "PQDESCR");
             const std::string index00 = pq.substr(3 * 64, 64), index01 = pq.substr(4 * 64, 64);
             pq.replace(3 * 64, 64, index01);
             pq.replace(4 * 64, 64, index00);
             DDPTest::WriteAll(f / "PQDESCR", pq);
         },
         kStatusDDPTimeOrder},
        {"lead-out past the image", [&](const fs::path& f) { ReplaceInFile(f / "PQDESCR", 7 * 64 + 10, "45"); },
         kStatusDDPTimePastImage},
        {"a time of 00:12:75", [&](const fs::path& f) { ReplaceInFile(f / "PQDESCR", 4 * 64 + 14, "75"); },
         kStatusDDPBadTime},
        {"a time with letters", [&](const fs::path& f) { ReplaceInFile(f / "PQDESCR", 4 * 64 + 12, "1x"); },
         kStatusDDPBadTime},
        {"a changed image byte", [&](const fs::path& f) { ReplaceInFile(f / "IMAGE.DAT", 500000, "\x01"); },
         kStatusDDPChecksumMismatch},
        {"a checksum naming a file outside",
         [&](const fs::path& f) { DDPTest::WriteAll(f / "CHECKSUM.MD5", std::string(32, '0') + " - ../SECRET"); },
         kStatusDDPBadName},
        {"a malformed checksum line", [&](const fs::path& f) { DDPTest::WriteAll(f / "CHECKSUM.MD5", "not a digest"); },
         kStatusDDPBadChecksumFile},
        {"no DDPID", [&](const fs::path& f) { fs::remove(f / "DDPID"); }, kStatusDDPFileMissing},
        {"a DDPID of another version", [&](const fs::path& f) { ReplaceInFile(f / "DDPID", 4, "1.01"); },
         kStatusAssertion},
        {"a map without records", [&](const fs::path& f) { DDPTest::WriteAll(f / "DDPMS", std::string(127, 'V')); },
         kStatusAssertion},
    };
    for (const auto& c : cases) {
        const fs::path folder = DDPTest::FreshFolder("hostile");
        // The copy then creates the folder itself. This remove works only on an empty folder,
        // which a fresh one is.
        fs::remove(folder);
        fs::copy(good, folder);
        c.damage(folder);
        mAlerts.ClearRecords();
        CDDPFileManager reader;
        CAudioCDTrackInfo* disc = nullptr;
        TPPArray<CAudioCDTrackInfo*> tracks;
        EXPECT_EQ(reader.ReadDDPFiles(folder.string(), &disc, &tracks), c.expected) << c.what;
        // A failed read hands out nothing, neither a disc nor part of the tracks, so there is
        // nothing to release here.
        EXPECT_EQ(disc, nullptr) << c.what;
        EXPECT_EQ(tracks.GetCount(), 0u) << c.what;
    }
}

TEST_F(DDPImageTest, MissingDDPIDIsReportedAndABadCDTextLeavesTheRestReadable)
{
    CDDPImageWriter writer;
    ASSERT_EQ(Write(writer), kStatusNoErr);
    // A CD-Text pack with a bad CRC: the image reads without its texts.
    ReplaceInFile(mFolder / "CDTEXT.BIN", 5, "\x7f");
    // With the checksum file present, the changed byte would fail the whole read as a mismatch
    // before the CRC of the pack could matter. An image without that file is still read.
    fs::remove(mFolder / "CHECKSUM.MD5");
    CDDPFileManager reader;
    TPPArray<CAudioCDTrackInfo*> tracks;
    ASSERT_EQ(reader.ReadDDPFiles(mFolder.string(), nullptr, &tracks), kStatusNoErr);
    // The bad texts have a status of their own, apart from the result of the read. A caller who
    // looks only at the latter will not learn that the texts are missing.
    EXPECT_EQ(reader.GetCDTextReadStatus(), kStatusCDTextBadCRC);
    ASSERT_EQ(tracks.GetCount(), 3u);
    EXPECT_EQ(tracks[1]->GetCDTextRecord()->title, "");
    EXPECT_EQ(tracks[1]->GetISRC(), "FRZ039800212"); // from the PQ record
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);

    fs::remove(mFolder / "DDPID");
    // Empties the record of alerts, so the count of one below belongs to the missing DDPID alone.
    mAlerts.ClearRecords();
    EXPECT_EQ(reader.ReadDDPFiles(mFolder.string(), nullptr, &tracks), kStatusDDPFileMissing);
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(mAlerts.GetLast().request.message,
              "ERROR: it was not possible to locate the DDPID file in the given folder.");
}

TEST_F(DDPImageTest, TheControlDigitAndAnOldProtectedMarkGiveTheFlags)
{
    CDDPImageWriter writer;
    ASSERT_EQ(Write(writer), kStatusNoErr);
    // The records are edited below, and the old digests would no longer match them.
    fs::remove(mFolder / "CHECKSUM.MD5");
    const struct {
        // The first character is a hexadecimal digit: its bit of value 1 is pre-emphasis and its
        // bit of value 2 is copying permitted, so "b", which is 8 + 2 + 1, sets both. An S in
        // second place withdraws the permission even when the digit grants it, as in "2S".
        const char* field; // offsets 16 and 17 of track 1's index 01 record
        std::uint8_t preEmphasis, copyPermitted;
    } cases[] = {{"21", 0, 1}, {"01", 0, 0}, {"31", 1, 1}, {"11", 1, 0}, {"2S", 0, 0}, {"0S", 0, 0}, {"b1", 1, 1}};
    for (const auto& c : cases) {
        // The edits go into the same file one after another. Each replaces both characters, so
        // nothing of the previous case remains.
        ReplaceInFile(mFolder / "PQDESCR", 2 * 64 + 16, c.field);
        CDDPFileManager reader;
        TPPArray<CAudioCDTrackInfo*> tracks;
        ASSERT_EQ(reader.ReadDDPFiles(mFolder.string(), nullptr, &tracks), kStatusNoErr) << c.field;
        EXPECT_EQ(tracks[1]->GetPreEmphasis(), c.preEmphasis) << c.field;
        EXPECT_EQ(tracks[1]->GetCopyPermitted(), c.copyPermitted) << c.field;
        CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    }
    // G is not a hexadecimal digit, and the record is refused. Both results may be null when only
    // the status is wanted.
    ReplaceInFile(mFolder / "PQDESCR", 2 * 64 + 16, "G1");
    CDDPFileManager reader;
    EXPECT_EQ(reader.ReadDDPFiles(mFolder.string(), nullptr, nullptr), kStatusDDPBadRecord);
}

// What a stopped export left in the delivery folder, finished: a ready
// fileset moved in whatever part of it was moved already, a partial one
// removed, and nothing but the image's own names taken from the list.
TEST(DDPInterruptedExport, TheFolderEndsWithOneImage)
{
    // The order matters: a case with three files moved has the first three of these in the
    // delivery folder and the others still waiting.
    const std::vector<std::string> names = {"IMAGE.DAT", "PQDESCR", "CHECKSUM.MD5", "DDPMS", "DDPID"};
    struct Case {
        const char* what;
        bool ready;              // the new set reached the ready folder
        std::size_t movedBefore; // how many of its files were moved in
        std::string list;        // the list beside them
        bool oldCDText;          // the old image had a CD-Text file
        bool expectNew;
    };
    // The list names the complete set even when some files have already been moved, so a name
    // missing from the ready folder does not stop the rest.
    const std::string fullList = "IMAGE.DAT\nPQDESCR\nCHECKSUM.MD5\nDDPMS\nDDPID\n";
    const Case cases[] = {
        {"partial new set", false, 0, fullList, false, false},
        {"ready, nothing moved", true, 0, fullList, false, true},
        {"ready, three moved", true, 3, fullList, false, true},
        {"ready, the old CD-Text goes", true, 1, fullList, true, true},
        {"ready without a list", true, 0, "", false, false},
        {"hostile list", true, 0, "../outside\nIMAGE.DAT\n/etc/passwd\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = DDPTest::FreshFolder("interrupted");
        const fs::path folder = root / "master";
        fs::create_directories(folder);
        // The contents tell old files from new ones, so the checks below can see for each name
        // which image it came from.
        for (const std::string& name : names)
            DDPTest::WriteAll(folder / name, "old " + name);
        if (c.oldCDText)
            DDPTest::WriteAll(folder / "CDTEXT.BIN", "old CDTEXT.BIN");
        // This is the file that ../outside in the hostile list would name, seen from the delivery
        // folder.
        DDPTest::WriteAll(root / "outside", "untouched");
        // The folder's name alone marks how far the export came: files under the ready name may be
        // moved in, while those under the staging name are dropped, even with a full list beside
        // them.
        const fs::path set = folder / (c.ready ? CDDPImageWriter::kReadyFolderName : CDDPImageWriter::kStagingFolderName);
        fs::create_directories(set);
        for (std::size_t n = 0; n < names.size(); ++n)
            DDPTest::WriteAll((n < c.movedBefore ? folder : set) / names[n], "new " + names[n]);
        // An empty text here means no list file at all. A ready folder without one is removed and
        // the old image stays.
        if (!c.list.empty())
            DDPTest::WriteAll(set / CDDPImageWriter::kFilesetListName, c.list);

        ASSERT_EQ(CDDPImageWriter::FinishInterruptedExport(folder.string()), 0);
        EXPECT_FALSE(fs::exists(set));
        EXPECT_EQ(DDPTest::ReadText(root / "outside"), "untouched");
        // The other new files were in the set too, but the list did not name them, so they went
        // away with it. The general checks below would not fit this mixture and are skipped.
        if (c.list.find("../outside") != std::string::npos) {
            // Only IMAGE.DAT was a name of the image: it alone moved in.
            EXPECT_EQ(DDPTest::ReadText(folder / "IMAGE.DAT"), "new IMAGE.DAT");
            continue;
        }
        for (std::size_t n = 0; n < names.size(); ++n) {
            const bool moved = n < c.movedBefore;
            // A file moved before the interruption is new whatever happens afterwards; the others
            // are new only if the export is completed.
            EXPECT_EQ(DDPTest::ReadText(folder / names[n]), (c.expectNew || moved ? "new " : "old ") + names[n]) << names[n];
        }
        // The new set has no CD-Text. Once it is complete the old CDTEXT.BIN must go, or the
        // folder would mix two images.
        EXPECT_EQ(fs::exists(folder / "CDTEXT.BIN"), c.oldCDText && !c.expectNew);
    }
}
