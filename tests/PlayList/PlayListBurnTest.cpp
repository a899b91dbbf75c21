// Burning the PlayList's disc: the layout the burner device receives, the
// libburn objects of that layout without a drive, cancel and a short read.

#include <libburn/libburn.h>

#include <filesystem>
#include <cstring>
#include <functional>

#include "../DDP/DDPTestSupport.h"
#include "CBurnDialogs.h"
#include "CBurnReadAhead.h"
#include "CLibburnDisc.h"
#include "CMD5Encoder.h"
#include "CRecordingBurnerDevice.h"
#include "PlayListDiscSupport.h"
#include "StatusCodes.h"

namespace {

using namespace pltest;
namespace fs = std::filesystem;

// Held at namespace scope because OneDevice is a plain function that the scanner calls without any
// context. The fixture makes a new device for each test, and the tests read back from it what the
// burner sent.
std::shared_ptr<CRecordingBurnerDevice> gDevice;

std::vector<std::shared_ptr<CDBurnerDevice>> OneDevice()
{
    return {gDevice};
}

// The user: picks speed 8, never cancels unless told when.
class ScriptedBurnDialogs : public CBurnDialogs {
public:
    // OneDevice lists a single device, so index 0 is the one to pick.
    int ChooseDevice(const std::vector<std::string>&, int) override { return 0; }
    void Show(const std::string& inName) override { shown = inName; }
    void Hide() override { hidden = true; }
    void SetTexts(const std::string& inStatus, const std::string&) override { statuses.push_back(inStatus); }
    void SetProgress(float) override {}
    // Answers from inside the burner's own callback. The speed goes first, so it is already set
    // when the start command arrives; it is passed by address as a 32-bit integer, while start and
    // cancel carry no argument.
    void OfferSpeeds(const std::vector<std::uint32_t>& inSpeeds) override
    {
        offered = inSpeeds;
        std::int32_t speed = 8;
        GetBurner()->DoCommand(kBurnerCmdSetSpeed, &speed);
        GetBurner()->DoCommand(cancelAtSpeed ? kBurnerCmdCancel : kBurnerCmdStart, nullptr);
    }
    // Returning false is the user's cancel. With cancelAtIdle at 3, the first two calls return
    // true and the third false; 0 never cancels. The hook runs after the count goes up and before
    // the answer, so it sees 1 on the first call.
    bool Idle() override
    {
        ++idles;
        if (onIdle)
            onIdle(idles);
        return cancelAtIdle == 0 || idles < cancelAtIdle;
    }
    void Alert(const std::string& inText, std::int32_t inCode) override { alerts.emplace_back(inText, inCode); }

    std::string shown;
    bool hidden = false;
    bool cancelAtSpeed = false;
    int cancelAtIdle = 0;
    // Runs on across burns, as nothing in this class sets it back. A test that burns more than
    // once has to clear it before cancelAtIdle can count from the new burn's start.
    int idles = 0;
    std::function<void(int)> onIdle;
    std::vector<std::uint32_t> offered;
    std::vector<std::string> statuses;
    std::vector<std::pair<std::string, std::int32_t>> alerts;
};

// Returns the digest as lower-case hex, two characters for each byte. Comparing these strings
// instead of the buffers keeps a failed expectation down to two short lines.
std::string MD5(const std::uint8_t* inBytes, std::size_t inCount)
{
    CMD5Encoder md5;
    md5.MD5Update(inBytes, inCount);
    md5.MD5Finalize();
    std::string hex;
    // Two hex digits and the terminating null.
    char digit[3];
    for (std::uint8_t b : md5.GetDigest()) {
        std::snprintf(digit, sizeof digit, "%02x", b);
        hex += digit;
    }
    return hex;
}

// An image held in memory that behaves like a file at its end. A read that crosses the end is
// shortened: on 10 bytes, asking for 4 at offset 8 copies 2 and returns 2.
class MemoryImage : public CDBurnImageSource {
public:
    explicit MemoryImage(std::vector<std::uint8_t> inBytes) : bytes(std::move(inBytes)) {}
    std::int64_t ReadAt(std::uint64_t inOffset, std::uint8_t* outBytes, std::size_t inCount) override
    {
        // Must come before the subtraction below, which is unsigned and would wrap to a huge count
        // for an offset past the end.
        if (inOffset >= bytes.size())
            return 0;
        const std::size_t count = std::min<std::size_t>(inCount, bytes.size() - inOffset);
        std::memcpy(outBytes, bytes.data() + inOffset, count);
        return static_cast<std::int64_t>(count);
    }
    std::uint64_t GetSize() const override { return bytes.size(); }
    std::vector<std::uint8_t> bytes;
};

class PlayListBurnTest : public PlayListDiscTest {
protected:
    PlayListBurnTest()
    {
        gDevice = std::make_shared<CRecordingBurnerDevice>();
        // The scanner is global, so the burner finds the recording device instead of a real drive.
        // The destructor has to take it out again, or later tests would still scan through
        // OneDevice.
        CDBurnerDeviceList::InstallScanner(&OneDevice);
        mBurner = new CAudioCDROMBurner();
        mBurner->SetDialogs(&mDialogs);
        mPlayList->SetAudioCDROMBurner(mBurner);
    }
    ~PlayListBurnTest() override
    {
        // Gives up the fixture's own reference, the one that came with new. The play list holds a
        // separate one.
        mBurner->Release(nullptr);
        CDBurnerDeviceList::InstallScanner(nullptr);
        // Cleared after the scanner is gone, since OneDevice would otherwise hand out a null
        // device.
        gDevice.reset();
    }

    // Sector positions of the disc on its image (150 sectors of silence first).
    struct Sectors {
        // A sector holds 588 stereo frames. kTrack2Pause is a length, not a position, so
        // subtracting it from the track's start gives the place where the pause begins.
        std::uint64_t track2Pause = 150 + (kTrack2Start - kTrack2Pause) / 588;
        std::uint64_t track2 = 150 + kTrack2Start / 588;
        std::uint64_t track3 = 150 + kTrack3Start / 588;
        // Rounds up, so a partly filled last sector counts as a whole one: 588 frames take 1
        // sector, 589 take 2.
        std::uint64_t end = 150 + (kAudioFrames + 587) / 588;
    } mSectors;

    CAudioCDROMBurner* mBurner = nullptr;
    ScriptedBurnDialogs mDialogs;
};

// Runs a complete burn, then checks the recorded layout and the recorded bytes separately, so a
// wrong position and wrong audio show up as different failures.
TEST_F(PlayListBurnTest, TheDeviceReceivesTheLayoutOfTheDDPImage)
{
    BuildDisc();
    ASSERT_EQ(mPlayList->DoBurnAudioCDROM(Path("image.cdr")), 0);
    EXPECT_EQ(mBurner->GetStatus(), CAudioCDROMBurner::kDone);
    // A warning does not stop the burn: the status is kDone and the result 0 although one was
    // raised.
    ASSERT_EQ(mBurner->GetWarnings().size(), 1u);
    EXPECT_NE(mBurner->GetWarnings()[0].find("lengthened to 2 seconds"), std::string::npos);
    const CDBurnLayout& layout = gDevice->layout;
    ASSERT_EQ(layout.tracks.size(), 3u);
    struct Expected {
        std::uint64_t first;
        std::uint64_t sectors;
        std::uint32_t index01;
        const char* isrc;
        bool emphasis;
        bool copy;
    };
    // The pause belongs to the track it precedes. Track 1 therefore ends where track 2's pause
    // begins, and track 2's index01 is the distance from there to its music: a pause from sector
    // 1000 with music at 1150 would give 150. Track 3 has no pause, so its index01 is 0 and track
    // 2 runs right up to it.
    const Expected expected[3] = {
        {150, mSectors.track2Pause - 150, 0, "FRZ039800212", false, true},
        {mSectors.track2Pause, mSectors.track3 - mSectors.track2Pause,
         static_cast<std::uint32_t>(mSectors.track2 - mSectors.track2Pause), "FRZ039800213", false, false},
        {mSectors.track3, mSectors.end - mSectors.track3, 0, "FRZ039800214", true, true}};
    for (std::size_t i = 0; i < 3; ++i) {
        const CDBurnTrack& t = layout.tracks[i];
        EXPECT_EQ(t.firstSector, expected[i].first) << i;
        EXPECT_EQ(t.sectors, expected[i].sectors) << i;
        EXPECT_EQ(t.index01Sector, expected[i].index01) << i;
        EXPECT_EQ(t.isrc, expected[i].isrc) << i;
        EXPECT_EQ(t.preEmphasis, expected[i].emphasis) << i;
        EXPECT_EQ(t.copyPermitted, expected[i].copy) << i;
    }
    EXPECT_EQ(layout.mcn, kEAN);
    EXPECT_EQ(layout.speed, 8u);
    EXPECT_EQ(mDialogs.offered, (std::vector<std::uint32_t>{4, 8, 16}));
    // The packs are those of the DDP image of the same disc.
    const fs::path folder = Path("ddp");
    ASSERT_EQ(mPlayList->DoExportAsDDP(folder.string(), nullptr), 0);
    const auto packs = DDPTest::ReadAll(folder / "CDTEXT.BIN");
    EXPECT_EQ(layout.cdTextPacks, packs);
    // Each track read from the image is its span of the sources.
    const std::vector<std::int16_t> image = ExpectedImage(150 * 588, mSectors.end * 588);
    // A sector is 588 frames of two 16-bit samples, 2352 bytes. The image includes the 150 leading
    // sectors, as firstSector does, so the sector number times 2352 is the byte offset with no
    // correction.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(gDevice->trackBytes[i].size(), expected[i].sectors * 2352) << i;
        EXPECT_EQ(MD5(gDevice->trackBytes[i].data(), gDevice->trackBytes[i].size()),
                  MD5(bytes + expected[i].first * 2352, expected[i].sectors * 2352))
            << i;
    }
    // The release has to be the last call the device sees, after the eject.
    EXPECT_EQ(gDevice->calls.back(), "release");
    EXPECT_EQ(gDevice->ejects, 1);
    EXPECT_TRUE(mDialogs.hidden);
    // A successful burn shows no alert; if one appears, its text and code go into the failure
    // message.
    for (const auto& [text, code] : mDialogs.alerts)
        ADD_FAILURE() << text << " " << code;
}

// The same layout as libburn objects without a drive: sectors and modes
// agree, and each track's source drained in 2352-byte reads is its span.
TEST_F(PlayListBurnTest, LibburnObjectsCarryTheLayout)
{
    BuildDisc();
    const std::vector<std::int16_t> samples = ExpectedImage(150 * 588, mSectors.end * 588);
    // Two bytes for each 16-bit sample, so the memory image matches the layout of the image file
    // byte for byte.
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    auto image = std::make_shared<MemoryImage>(bytes);
    TPPArray<CAudioCDTrackInfo*> tracks;
    const FSRef file{Path("image.cdr")};
    ASSERT_EQ(mPlayList->GetCDImageLayout(&file, 150 * 588, nullptr, &tracks), 0);
    CDBurnLayout layout;
    ASSERT_EQ(mBurner->MakeLayout(tracks, mSectors.end * 588, layout), 0);
    // The track infos are released before the layout is used, so the layout has to carry its own
    // copies of what it took from them.
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);

    CLibburnDisc disc;
    // Skips the test instead of failing it where the library cannot start.
    if (!CLibburnDisc::InitializeLibrary())
        GTEST_SKIP() << "libburn cannot be initialised here";
    ASSERT_TRUE(disc.Build(layout, image)) << disc.GetError();
    ASSERT_EQ(disc.GetTrackCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const CDBurnTrack& expected = layout.tracks[i];
        EXPECT_EQ(burn::burn_track_get_sectors(disc.GetTrack(i)), static_cast<int>(expected.sectors)) << i;
        const int mode = burn::burn_track_get_mode(disc.GetTrack(i));
        // Tests single bits, because the mode word combines several flags and comparing it whole
        // would tie the test to the others.
        EXPECT_NE(mode & BURN_AUDIO, 0) << i;
        EXPECT_EQ((mode & BURN_PREEMPHASIS) != 0, expected.preEmphasis) << i;
        EXPECT_EQ((mode & BURN_COPY) != 0, expected.copyPermitted) << i;
        burn::burn_source* source = disc.GetSource(i);
        std::vector<std::uint8_t> drained;
        std::uint8_t sector[2352];
        // Reads as libburn would: a source supplies either read or read_xt, and read is null when
        // the second is meant. Both the end (0) and an error (negative) leave the loop, so the
        // size check after it is what reveals a source that stopped too soon.
        for (;;) {
            const int got =
                source->read != nullptr ? source->read(source, sector, 2352) : source->read_xt(source, sector, 2352);
            if (got <= 0)
                break;
            drained.insert(drained.end(), sector, sector + got);
        }
        ASSERT_EQ(drained.size(), static_cast<std::size_t>(expected.sectors) * 2352) << i;
        EXPECT_EQ(MD5(drained.data(), drained.size()),
                  MD5(bytes.data() + expected.firstSector * 2352, drained.size()))
            << i;
    }
    // A track past the image is refused before libburn sees it.
    layout.tracks[2].sectors += 10;
    CLibburnDisc beyond;
    // The last track already reaches the end of the image, so ten more sectors cannot be backed by
    // data.
    EXPECT_FALSE(beyond.Build(layout, image));
}

// A track's read-ahead over spans of many pieces, read in sizes that straddle
// the pieces' ends: the bytes come in order and whole; an image that ends
// inside the span fails the read rather than ending the track short; a cancel
// fails the reads that follow; a reader may stop early.
TEST(BurnReadAheadTest, DeliversTheSpanInOrderOrFails)
{
    constexpr std::size_t kPiece = CBurnReadAhead::kPieceBytes;
    // Three whole pieces and a partial one, so the tail of the image does not fall on a piece
    // boundary.
    std::vector<std::uint8_t> bytes(3 * kPiece + 12345);
    // The first term alone repeats every 256 bytes, which would hide a piece delivered at the
    // wrong place. The second shifts the pattern as it goes: byte 0 is 0, but byte 256 is 1.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 251);
    auto image = std::make_shared<MemoryImage>(bytes);
    struct Case {
        const char* name;
        std::uint64_t offset;
        std::uint64_t size;
        int readSize;
        std::uint64_t cancelAfter; // bytes read before Cancel; 0 for none
        std::uint64_t stopAfter;   // bytes read before the reader leaves; 0 for none
        bool fails;
    };
    // In the fourth case the span starts one piece in and wants 2 pieces and 20000 bytes, while 2
    // pieces and 12345 bytes remain. The read must fail for the missing 7655 bytes, not report an
    // ordinary end.
    const Case cases[] = {
        {"sectors", 2352, 2 * kPiece + 2352 * 7, 2352, 0, 0, false},
        {"odd reads across the pieces' ends", 5, 3 * kPiece + 1000, 99991, 0, 0, false},
        {"one read larger than a piece", 0, 2 * kPiece, static_cast<int>(kPiece + 17), 0, 0, false},
        {"image ends inside the span", kPiece, 2 * kPiece + 20000, 2352, 0, 0, true},
        {"cancelled", 0, 3 * kPiece, 2352, kPiece + 2352, 0, true},
        {"reader leaves early", 0, 3 * kPiece, 2352, 0, 2352, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBurnReadAhead reader(image, c.offset, c.size);
        EXPECT_EQ(reader.GetSize(), c.size);
        std::vector<std::uint8_t> out;
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(c.readSize));
        int got = 0;
        for (;;) {
            // Checked before each read, so the first read after the cancel is already expected to
            // fail, whatever was fetched ahead.
            if (c.cancelAfter != 0 && out.size() >= c.cancelAfter)
                reader.Cancel();
            // Leaves with nearly the whole span unread, so the reader is destroyed at the end of
            // this pass while it still has work outstanding.
            if (c.stopAfter != 0 && out.size() >= c.stopAfter)
                break;
            got = reader.Read(piece.data(), c.readSize);
            if (got <= 0)
                break;
            out.insert(out.end(), piece.begin(), piece.begin() + got);
        }
        const std::uint64_t available = std::min<std::uint64_t>(c.size, bytes.size() - c.offset);
        // Has to stop the test on failure: the comparison below gives no end for the image's side
        // and would run past it if too much had been delivered.
        ASSERT_LE(out.size(), available);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset)));
        // An early leaver's last result is a positive count, so the checks on how the span ended
        // do not apply.
        if (c.stopAfter != 0)
            continue;
        EXPECT_EQ(got, c.fails ? -1 : 0);
        if (!c.fails) {
            EXPECT_EQ(out.size(), c.size);
            EXPECT_EQ(reader.Read(piece.data(), c.readSize), 0) << "the end stays the end";
        } else {
            EXPECT_EQ(reader.Read(piece.data(), c.readSize), -1) << "a failure stays a failure";
        }
    }
}

// Four burns in sequence on the same play list. The first three share the device and dialogs,
// whose counters and alerts carry over, so each step resets what it goes on to check and the order
// matters.
TEST_F(PlayListBurnTest, CancelAndAShortReadEndInTheirStatusAndAnEject)
{
    BuildDisc();
    // Cancel while the blank disc is awaited.
    gDevice->mediaSequence = {CDBurnerDevice::Media::kNotBlank, CDBurnerDevice::Media::kNone};
    mDialogs.cancelAtIdle = 3;
    EXPECT_EQ(mPlayList->DoBurnAudioCDROM(Path("image.cdr")), kStatusUserCanceled);
    EXPECT_EQ(gDevice->ejects, 2); // the written disc, then at the end
    // A cancel before writing begins ends without an alert, unlike the cancel during the burn
    // below. The message is built on failure alone, so alerts[0] is not touched while the list is
    // empty.
    EXPECT_TRUE(mDialogs.alerts.empty()) << mDialogs.alerts[0].first << " " << mDialogs.alerts[0].second;

    // Cancel during the burn: the device is told, the disc ejected, the abort shown.
    gDevice->mediaSequence = {CDBurnerDevice::Media::kBlank};
    // Slows the device down so that the burn is still running at the second Idle, where the cancel
    // comes.
    gDevice->sectorsPerPoll = 500;
    gDevice->ejects = 0;
    // The previous burn left this at 3; without the reset the first Idle would count 4 and cancel
    // at once.
    mDialogs.idles = 0;
    mDialogs.cancelAtIdle = 2;
    EXPECT_EQ(mPlayList->DoBurnAudioCDROM(Path("image.cdr")), kStatusUserCanceled);
    EXPECT_NE(std::find(gDevice->calls.begin(), gDevice->calls.end(), "cancel"), gDevice->calls.end());
    EXPECT_EQ(gDevice->ejects, 1);
    ASSERT_EQ(mDialogs.alerts.size(), 1u);
    EXPECT_EQ(mDialogs.alerts[0].second, kStatusUserCanceled);

    // The image shrinks under the burn: the short read fails it with -8020.
    gDevice->ejects = 0;
    mDialogs.idles = 0;
    mDialogs.cancelAtIdle = 0;
    mDialogs.alerts.clear();
    const std::string path = Path("image.cdr");
    // Cuts the file to 1000 sectors at the first Idle, after the burn's layout has been fixed at
    // the full length, so the burner later asks for data that is no longer there.
    mDialogs.onIdle = [&](int inIdle) {
        if (inIdle == 1)
            fs::resize_file(path, 1000 * 2352);
    };
    EXPECT_EQ(mPlayList->DoBurnAudioCDROM(path), kStatusBurnFailed);
    EXPECT_EQ(mBurner->GetStatus(), CAudioCDROMBurner::kFailed);
    EXPECT_NE(mBurner->GetErrorText().find("short read"), std::string::npos);
    EXPECT_EQ(gDevice->ejects, 1);
    ASSERT_EQ(mDialogs.alerts.size(), 1u);
    EXPECT_EQ(mDialogs.alerts[0].second, kStatusBurnFailed);

    // No device: the alert and no dialog.
    CDBurnerDeviceList::InstallScanner(nullptr);
    auto* fresh = new CAudioCDROMBurner();
    ScriptedBurnDialogs dialogs;
    fresh->SetDialogs(&dialogs);
    mPlayList->SetAudioCDROMBurner(fresh);
    // Drops the test's reference before the burn. The burn below still works because the play list
    // took its own when the burner was set.
    fresh->Release(nullptr);
    EXPECT_EQ(mPlayList->DoBurnAudioCDROM(path), kStatusBurnNoDevice);
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].second, kStatusBurnNoDevice);
}

TEST_F(PlayListBurnTest, CodesAreCheckedBeforeTheyReachTheDisc)
{
    struct Case {
        const char* code;
        bool isrc;
        bool valid;
    };
    // An ISRC needs exactly 12 characters, so 11 and 13 both fail, as do lower-case letters and a
    // letter among the closing digits. The EAN rows show 12 digits accepted, 11 refused and a
    // trailing letter refused.
    const Case cases[] = {{"FRZ039800212", true, true},   {"FRZ03980021", true, false}, {"FRZ0398002123", true, false},
                          {"frZ039800212", true, false},  {"FRZ0398002A2", true, false}, {"376012345678", false, true},
                          {"37601234567", false, false}, {"37601234567X", false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.isrc ? CAudioCDROMBurner::CheckISRCCode(c.code, false) : CAudioCDROMBurner::CheckEANCode(c.code, false),
                  c.valid)
            << c.code;
    // A 12-digit code becomes a catalogue number with a leading 0.
    BuildDisc();
    ASSERT_EQ(CAudioCDROMBurner::SetEAN_UPCCode("376012345678", true), 0);
    // A refused code must leave the stored one alone, which the getter on the next line confirms.
    EXPECT_EQ(CAudioCDROMBurner::SetEAN_UPCCode("12AB", true), kStatusAssertion);
    EXPECT_EQ(CAudioCDROMBurner::GetEAN_UPCCode(), "376012345678");
    ASSERT_EQ(mPlayList->DoBurnAudioCDROM(Path("image.cdr")), 0);
    EXPECT_EQ(gDevice->layout.mcn, "0376012345678");
}

} // namespace
