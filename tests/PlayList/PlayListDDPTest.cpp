// The disc leaving the PlayList: the DDP image of a three-track PlayList
// against records written by hand, md5sum, the image cut at its PQ points by
// cuebreakpoints and shnsplit, read back; and the track listing.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cctype>

#include "../DDP/DDPTestSupport.h"
#include "../Foundation/MemoryStream.h"
#include "CAudioCDROMBurner.h"
#include "CAudioFileFactory.h"
#include "CDDPFileManager.h"
#include "CFile.h"
#include "FileSystem.h"
#include "PlayListDiscSupport.h"
#include "StLocale.h"
#include "UserFolders.h"

namespace {

using namespace pltest;
using DDPTest::MSF;
using DDPTest::Record;
namespace fs = std::filesystem;



// Builds the same three-track disc in each test, exports it or prints its listing, and compares
// the result with values worked out independently of the exporter. BuildDisc must come first: it
// fills the PlayList and also keeps the 16-bit source samples from which ExpectedImage makes the
// reference audio. The disc's EAN and CD-Text are static state of CAudioCDROMBurner, cleared by
// the fixture's destructor, and the temporary folder is a static setting that the test changing it
// puts back. Positions are counted in stereo frames in the PlayList and in sectors of 588 frames
// on the disc.
class PlayListDDPTest : public PlayListDiscTest {};

TEST_F(PlayListDDPTest, TheImageOfThreeTracksEqualsTheRecordsWrittenByHand)
{
    BuildDisc();
    const fs::path folder = Path("ddp");
    std::vector<std::string> warnings;
    // Track 1 has no pause of its own, so the export adds two seconds before it and reports that
    // as the one warning.
    ASSERT_EQ(mPlayList->DoExportAsDDP(folder.string(), &warnings), 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("lengthened to 2 seconds"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / ".velmora-image.tmp"));

    // 150 sectors at 75 a second are the two seconds of silence before track 1, so every later
    // position is shifted by them.
    const std::uint64_t lead = 150;
    // Start points round down to a sector: (441300 - 88200) / 588 is 600.5, giving 750 with the
    // lead. In the same way track 2 starts at 900 and track 3 at 1650.
    const std::uint64_t track2Pause = lead + (kTrack2Start - kTrack2Pause) / 588;
    const std::uint64_t track2 = lead + kTrack2Start / 588;
    const std::uint64_t track3 = lead + kTrack3Start / 588;
    // The end rounds up instead, so that the last partial sector is kept: 1323250 frames fill 2250
    // sectors and 250 frames of another, giving 150 + 2251 = 2401.
    const std::uint64_t end = lead + (kAudioFrames + 587) / 588;
    EXPECT_EQ(DDPTest::ReadText(folder / "DDPID"), Record(128, {{0, "DDP 2.00"}, {8, kEAN}, {87, "CD"}}));
    const std::string pq = DDPTest::ThreeTrackPQ(lead, track2Pause, track2, track3, end, kEAN);
    EXPECT_EQ(DDPTest::ReadText(folder / "PQDESCR"), pq);
    // The map states the size of the CD-Text file, which is taken from the disk because this test
    // does not work it out by hand.
    const std::string map = DDPTest::ThreeTrackMap(fs::file_size(folder / "CDTEXT.BIN"), end);
    EXPECT_EQ(DDPTest::ReadText(folder / "DDPMS"), map);

    // Every pack's CRC is the bitwise CRC-16 of its first 16 bytes.
    const auto packs = DDPTest::ReadAll(folder / "CDTEXT.BIN");
    // A pack is 16 bytes followed by a two-byte CRC, high byte first, so a remainder here would
    // make the loop read past the end.
    ASSERT_EQ(packs.size() % 18, 0u);
    for (std::size_t at = 0; at < packs.size(); at += 18) {
        const std::uint16_t crc = DDPTest::BitwiseCRC(packs.data() + at, 16);
        EXPECT_EQ(packs[at + 16], crc >> 8);
        EXPECT_EQ(packs[at + 17], crc & 0xFF);
    }

    // The image: silence, the three sources one after the other, zeros to the sector.
    const auto image = DDPTest::ReadAll(folder / "IMAGE.DAT");
    // A sector is 588 frames of two 16-bit samples, 2352 bytes.
    ASSERT_EQ(image.size(), end * 2352);
    const std::vector<std::int16_t> expected = ExpectedImage(lead * 588, end * 588);
    ASSERT_EQ(expected.size() * 2, image.size());
    // The bytes are compared as they lie in memory, so the match holds on a little-endian host,
    // the sample order of the image.
    EXPECT_EQ(std::memcmp(expected.data(), image.data(), image.size()), 0);

    if (Have("md5sum")) {
        std::ifstream checksums(folder / "CHECKSUM.MD5");
        std::string line;
        int lines = 0;
        while (std::getline(checksums, line)) {
            // The digest is the first 32 characters and the file name follows the last space.
            const std::string name = line.substr(line.rfind(' ') + 1);
            EXPECT_EQ(line.substr(0, 32), Shell("md5sum < '" + (folder / name).string() + "'").substr(0, 32)) << name;
            ++lines;
        }
        // An empty or missing checksum file would pass through the loop without a single
        // comparison; the count catches that.
        EXPECT_EQ(lines, 5);
    }

    // Read back: the same tracks.
    CDDPFileManager reader;
    CAudioCDTrackInfo* disc = nullptr;
    TPPArray<CAudioCDTrackInfo*> tracks;
    ASSERT_EQ(reader.ReadDDPFiles(folder.string(), &disc, &tracks), 0);
    // The array is indexed from 1, so tracks[2] is the second track. The disc record and the
    // tracks are the caller's to release.
    ASSERT_EQ(tracks.GetCount(), 3);
    EXPECT_EQ(tracks[2]->GetCDTextRecord()->title.GetUTF8(), "Café noir");
    EXPECT_EQ(tracks[3]->GetISRC().GetUTF8(), "FRZ039800214");
    EXPECT_EQ(tracks[3]->GetPreEmphasis(), 1);
    EXPECT_EQ(tracks[2]->GetCopyPermitted(), 0);
    EXPECT_EQ(disc->GetISRC().GetUTF8(), kEAN);
    disc->Release(nullptr);
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
}

// The disc image is rendered in the temporary folder the user chose: the
// export works while the program's own one cannot be made (a file is there).
TEST_F(PlayListDDPTest, TheImageIsRenderedInTheChosenTemporaryFolder)
{
    BuildDisc();
    const fs::path own = fs::path(UserFolders::GetDataRoot()) / UserFolders::kApplicationName /
                         UserFolders::kTemporaryFilesFolderName;
    const fs::path aside = Path("own temporary folder");
    std::error_code ignored;
    // Remembered so that the folder is put back only if there was one.
    const bool moved = fs::exists(own);
    if (moved)
        fs::rename(own, aside);
    // The parent has to exist, or the stream below could not create the blocking file.
    fs::create_directories(own.parent_path());
    std::ofstream(own) << "x";
    const fs::path chosen = Path("chosen temporary");
    fs::create_directories(chosen);
    FSSpec spec;
    spec.parent = chosen.string();
    ASSERT_EQ(CAudioFileFactory::SetTempFolderFSSpec(spec), 0);
    const fs::path folder = Path("ddp");
    EXPECT_EQ(mPlayList->DoExportAsDDP(folder.string(), nullptr), 0);
    EXPECT_GT(fs::file_size(folder / "IMAGE.DAT", ignored), 0u);
    EXPECT_TRUE(fs::is_empty(chosen)) << "the image's name goes as soon as it is open";
    // The blocking file has to go first, since a directory cannot be renamed onto a regular file.
    fs::remove(own);
    if (moved)
        fs::rename(aside, own);
    spec.parent = own.string(); // the program's own again, for the tests after
    EXPECT_EQ(CAudioFileFactory::SetTempFolderFSSpec(spec), 0);
}

// cuebreakpoints reads a cue sheet of the PQ index 01 times and shnsplit cuts
// the image there: every piece is the span of the sources it should hold.
TEST_F(PlayListDDPTest, TheImageCutAtItsPQPointsGivesTheSpansOfTheSources)
{
    if (!Have("cuebreakpoints") || !Have("shnsplit") || !Have("sox"))
        GTEST_SKIP() << "cuetools, shntool or sox missing";
    BuildDisc();
    const fs::path folder = Path("ddp");
    ASSERT_EQ(mPlayList->DoExportAsDDP(folder.string(), nullptr), 0);
    CDDPFileManager reader;
    ASSERT_EQ(reader.ReadDDPFiles(folder.string(), nullptr, nullptr), 0);
    // The cue sheet from the PQ records' index 01 times.
    std::string cue = "FILE \"image.wav\" WAVE\n";
    std::vector<std::uint64_t> points;
    // A track's records can include its pause as index 00; only index 01 marks where a piece
    // should begin.
    for (std::uint32_t track = 1; track <= 3; ++track)
        for (const CDDPFileManager::PQEntry& entry : reader.GetTrackPQDescriptorRecordList(track))
            if (entry.index == 1) {
                // Cue times are minutes, seconds and 75ths of a second, 4500 sectors to the
                // minute. Sector 900, the start of track 2, becomes 00:12:00.
                const std::uint64_t sector = entry.position / 588;
                char line[96];
                std::snprintf(line, sizeof line, "  TRACK %02u AUDIO\n    INDEX 01 %02u:%02u:%02u\n", track,
                              static_cast<unsigned>(sector / 4500), static_cast<unsigned>(sector / 75 % 60),
                              static_cast<unsigned>(sector % 75));
                cue += line;
                points.push_back(entry.position);
            }
    ASSERT_EQ(points.size(), 3u);
    DDPTest::WriteAll(Path("image.cue"), cue);
    const std::string wav = Path("image.wav");
    // The image has no header, so sox must be told the rate, sample format, channels and byte
    // order.
    Shell("sox -t raw -r 44100 -e signed -b 16 -c 2 -L '" + (folder / "IMAGE.DAT").string() + "' '" + wav + "'");
    const fs::path pieces = Path("pieces");
    fs::create_directories(pieces);
    // Run from inside the pieces folder so that shnsplit's output lands there and nothing else is
    // listed below.
    Shell("cd '" + pieces.string() + "' && cuebreakpoints '" + Path("image.cue") + "' 2>/dev/null | shnsplit -q -o wav '" +
          wav + "' 2>&1");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(pieces))
        files.push_back(entry.path());
    // Directory order is unspecified, while the comparison pairs the files with the bounds by
    // position.
    std::sort(files.begin(), files.end());
    // Pieces: [0, track 1), [track 1, track 2), [track 2, track 3), [track 3, end).
    std::vector<std::uint64_t> bounds{0};
    bounds.insert(bounds.end(), points.begin(), points.end());
    const std::uint64_t end = fs::file_size(folder / "IMAGE.DAT") / 4;
    bounds.push_back(end);
    // The split may give three or four pieces. With bounds 0, 88200, 529200, 970200 and 1411788,
    // three pieces mean the first runs from 0 to 529200, so 88200 is dropped.
    if (files.size() == 3)
        bounds.erase(bounds.begin() + 1); // no piece before track 1's index 01
    ASSERT_EQ(files.size() + 1, bounds.size()) << cue;
    const std::vector<std::int16_t> expected = ExpectedImage(150 * 588, end);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::vector<float> piece = edtest::ReadFile(files[i].string());
        // Checked before the samples, as the piece's length bounds the index into the expected
        // image. Both sides are interleaved, hence the factor 2.
        ASSERT_EQ(piece.size(), 2 * (bounds[i + 1] - bounds[i])) << files[i];
        for (std::size_t s = 0; s < piece.size(); ++s)
            ASSERT_EQ(static_cast<int>(std::lrint(piece[s] * 32768.0f)), expected[2 * bounds[i] + s])
                << files[i] << " sample " << s;
    }
}

TEST_F(PlayListDDPTest, TheTrackListingEqualsTheTextWrittenByHand)
{
    BuildDisc();
    const std::int32_t third = mPlayList->CDIndexToCDTrackID(3);
    ASSERT_EQ(mPlayList->DoSetCDTrackComment(third, CXString("fin")), 0);
    ASSERT_EQ(mPlayList->DoSetRegionGain(mPlayList->PlayOrderToRegionID(2), 0.5f), 0);
    // Prints afresh at each call, so the same check can be repeated under another locale. Its body
    // uses EXPECT because ASSERT returns void, which a lambda returning a string cannot do;
    // replaceLine returns nothing and may use ASSERT.
    const auto listingText = [&] {
        MemoryStream listing;
        EXPECT_EQ(mPlayList->PrintOnTextFile(&listing, CXString("Disque.txt")), 0);
        std::string text(listing.Bytes().begin(), listing.Bytes().end());
        // The date and time lines hold the moment of writing: digits and
        // their separators, replaced here by a mark.
        const auto replaceLine = [&](const std::string& inHead, const std::string& inSeparators, const char* inMark) {
            const std::size_t at = text.find(inHead);
            ASSERT_NE(at, std::string::npos) << text;
            const std::size_t end = text.find('\n', at);
            const std::string value = text.substr(at + inHead.size(), end - at - inHead.size());
            ASSERT_FALSE(value.empty());
            for (char c : value)
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || inSeparators.find(c) != std::string::npos)
                    << value;
            // The newline at the end stays, so the mark takes exactly one line.
            text.replace(at, end - at, inMark);
        };
        replaceLine("Date (YY-MM-DAY): \t", "-", "DATE");
        replaceLine("Time:             \t", ":", "TIME");
        return text;
    };
    // Times are cut to the millisecond, not rounded: track 2 lasts 440800 frames, 9.9955 s, listed
    // as 9:995. Track 1 ends where track 2's pause begins, at 353100 frames or 8.006 s. A gain of
    // 0.5 is -6.02 dB. Accented letters are single Mac Roman bytes, such as 8E for é.
    const std::string expected =
        "Velmora PlayList\n\n"
        "Title:            \tDisque.txt\n"
        "DATE\nTIME\n\n\n"
        "CD-Tracks:        \n"
        "ID \tPause       \tStart       \tLength      \tCP\tPE\tISRC        \tTitle       \tComments\n"
        "001\t00:00:00:000\t00:00:00:000\t00:00:08:006\tN\tN\tFRZ039800212\tOuverture\t\n"
        "002\t00:00:02:000\t00:00:10:006\t00:00:09:995\tY\tN\tFRZ039800213\tCaf\x8E noir\t\n"
        "003\t00:00:00:000\t00:00:20:002\t00:00:10:003\tN\tY\tFRZ039800214\t\xCB bient\x99t\tfin\n"
        "\n\n\nRegion List:      \n"
        "ID \tStart       \tLength      \tGain\tFadeIn      \tFadeOut     \tTitle       \tComments\n"
        "001\t00:00:00:000\t00:00:10:006\t0.00\t00:00:00:000\t00:00:00:000\tone\t\n"
        "002\t00:00:10:006\t00:00:09:995\t-6.02\t00:00:00:000\t00:00:00:000\ttwo\t\n"
        "003\t00:00:20:002\t00:00:10:003\t0.00\t00:00:00:000\t00:00:00:000\tthree\t\n";
    EXPECT_EQ(listingText(), expected);
    // Written the same for a user whose locale has a decimal comma.
    const StLocale locale = StLocale::DecimalComma();
    // The first comparison has already run, so skipping gives up only the second, where a decimal
    // comma could turn -6.02 into -6,02.
    if (!locale.IsSet())
        GTEST_SKIP() << "no locale with a decimal comma is generated on this machine";
    EXPECT_EQ(listingText(), expected);
}

} // namespace
