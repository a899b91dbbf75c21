// Sound Designer II files: the format resources written from and read into
// the parameters, the loop record, markers, regions and CD information in
// their resources, damaged resources refused, and files exchanged with
// libsndfile, which reads and writes the resource fork in the "._" companion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppleDouble.h"
#include "CAppSpecificChunk.h"
#include "CAudioCDTrackInfo.h"
#include "CAudioFilePrms.h"
#include "CAudioFileSDIIHeader.h"
#include "CAudioFileSDIISampleData.h"
#include "CAudioLoop.h"
#include "CFile.h"
#include "CResourceFork.h"
#include "FileSystem.h"
#include "LString.h"
#include "StatusCodes.h"
#include "StoredName.h"

#if __has_include(<sndfile.h>)
#include <sndfile.h>
// Defined only when the libsndfile header is found. Without it the two exchange tests at the end
// are left out of the build, so a passing run doesn't show that they ran.
#define VELMORA_HAS_SNDFILE 1
#endif

namespace {

using SD2 = CAudioFileSDIIHeader;

// Builds the body of a Pascal string resource: one length byte, then the characters without a
// terminator, so "2" becomes the bytes 1, '2'. The length has one byte to fit in, so a text can
// have at most 255 characters.
std::vector<std::uint8_t> StringData(const std::string& inText)
{
    std::vector<std::uint8_t> data(inText.size() + 1);
    data[0] = static_cast<std::uint8_t>(inText.size());
    std::copy(inText.begin(), inText.end(), data.begin() + 1);
    return data;
}

// Parameters are given up through Release rather than delete, so a plain unique_ptr can't own
// them.
struct PrmsReleaser {
    void operator()(CAudioFilePrms* inPrms) const { inPrms->Release(nullptr); }
};
using PrmsHolder = std::unique_ptr<CAudioFilePrms, PrmsReleaser>;

// Gives each test a folder of its own with one path in it. The samples lie at mPath and the
// resources in its companion, and the helpers write the two separately. The usual order is to make
// the data fork, then the resource fork, then call OpenHeader, which needs the data fork to exist.
class SDIIFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("VELMORA_HOME");
        std::string folder = std::string(home != nullptr ? home : "/tmp") + "/sd2-XXXXXX";
        // mkdtemp replaces the six X in the buffer itself, so the string must be writable, and it
        // holds the real folder name afterwards. A failed assertion in SetUp keeps the test body
        // from running without a folder.
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        mFolder = folder;
        mPath = mFolder + "/take.sd2";
    }

    // The data fork with these bytes, without a resource fork.
    void MakeDataFork(const std::vector<std::uint8_t>& inBytes)
    {
        // Truncating drops the bytes of an earlier pass but leaves the companion as it is. The
        // stream closes at the end of the method, so the bytes are written out before a test opens
        // the path.
        std::ofstream out(mPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(inBytes.data()), static_cast<std::streamsize>(inBytes.size()));
    }

    // A file of inBytes data bytes with the three format resources.
    void MakeFile(std::size_t inBytes, const std::string& inSize, const std::string& inRate,
                  const std::string& inChannels)
    {
        // The content is zeros because the tests using this helper look only at the length, from
        // which the frame count is worked out.
        MakeDataFork(std::vector<std::uint8_t>(inBytes, 0));
        CResourceFork fork;
        // An empty text leaves the resource out altogether instead of storing an empty one. The
        // tests for missing resources depend on this.
        if (!inSize.empty())
            fork.Add(SD2::kStringType, SD2::kSampleSizeID, nullptr, StringData(inSize));
        if (!inRate.empty())
            fork.Add(SD2::kStringType, SD2::kSampleRateID, nullptr, StringData(inRate));
        if (!inChannels.empty())
            fork.Add(SD2::kStringType, SD2::kChannelsID, nullptr, StringData(inChannels));
        // The fork is built from nothing, so a loop or marker resource added in an earlier pass of
        // a test isn't carried into the next one.
        WriteFork(fork);
    }

    // Turns the fork into an image first and stores it beside mPath only if that worked. A failed
    // assertion here marks the test as failed but returns only from this helper, so the calling
    // test goes on.
    void WriteFork(const CResourceFork& inFork)
    {
        std::vector<std::uint8_t> image;
        ASSERT_EQ(inFork.Write(image), 0);
        ASSERT_EQ(AppleDouble::WriteResourceFork(mPath, image), 0);
    }

    // Gives a snapshot of what is on disk now; a later Save doesn't show in it. EXPECT is used
    // because the ASSERT macros can't return from a function that has a result.
    CResourceFork ReadFork()
    {
        std::vector<std::uint8_t> image;
        EXPECT_EQ(AppleDouble::ReadResourceFork(mPath, image), 0);
        CResourceFork fork;
        EXPECT_EQ(fork.Read(image), 0);
        return fork;
    }

    std::string StringResource(std::int16_t inID)
    {
        const CResourceFork fork = ReadFork();
        const CResourceFork::Resource* resource = fork.Find(SD2::kStringType, inID);
        if (resource == nullptr || resource->data.empty())
            return "<none>";
        return std::string(resource->data.begin() + 1, resource->data.begin() + 1 + resource->data[0]);
    }

    // A header bound to fresh parameters and to the file (data fork open).
    void OpenHeader()
    {
        // May be called again within a test. The new header and parameters then know nothing of
        // the earlier ones, so what Load puts into them must come from the disk and not from
        // values set before Save.
        mFile = std::make_unique<CFile>(FSRef{mPath});
        ASSERT_EQ(mFile->OpenDataFork(1), 0);
        mHeader = std::make_unique<SD2>();
        // Resetting also releases the parameters of an earlier call, through PrmsReleaser.
        mPrms.reset(new CAudioFilePrms);
        ASSERT_EQ(mHeader->Initialize(mPrms.get(), nullptr), 0);
        // The header gets a plain pointer while the fixture keeps ownership, so mFile has to stay
        // alive for as long as this header is used.
        mHeader->SetDiskFile(mFile.get());
    }

    std::string mFolder;
    std::string mPath;
    // Members are destroyed in reverse order: the parameters first, then the header, then the
    // file. Keep the file declared before the header that points to it.
    std::unique_ptr<CFile> mFile;
    std::unique_ptr<SD2> mHeader;
    PrmsHolder mPrms;
};

// Unlike the parameters, a record is freed with plain delete. The holder takes both the records
// made in the tests and those that LoadAppChunk returns.
struct ChunkDeleter {
    void operator()(CAppSpecificChunk* inChunk) const { delete inChunk; }
};
using ChunkHolder = std::unique_ptr<CAppSpecificChunk, ChunkDeleter>;

// Turns a stored name into text that compares with the literals here, so the byte 0x8E at the end
// of a stored "Café" has to come back as é.
std::string RecordName(const unsigned char* inName)
{
    return NameText(inName);
}

} // namespace

// ---- Format resources ------------------------------------------------------------------------

TEST_F(SDIIFileTest, ParametersAreWrittenAsTheFormatTextsAndReadBack)
{
    // The first three values are set before Save, the texts are what the fork must then hold, and
    // the last two are what Load gives back. These differ from the input where the format can't
    // hold it, as with 20 bits or 6 channels.
    struct Case {
        std::uint16_t bits, channels;
        float rate;
        const char *sizeText, *rateText, *channelsText;
        std::uint16_t bitsBack, channelsBack;
    };
    const Case cases[] = {
        {16, 2, 44100.0f, "2", "44100.0000", "2", 16, 2},
        {8, 1, 22050.0f, "1", "22050.0000", "1", 8, 1},
        {20, 2, 48000.0f, "3", "48000.0000", "2", 24, 2}, // 20 bits are stored in 3 bytes
        {24, 6, 96000.5f, "3", "96000.0000", "2", 24, 2}, // more than 2 channels are written as 2
        {32, 1, 192000.0f, "4", "192000.0000", "1", 32, 1},
    };
    for (const Case& c : cases) {
        // 1200 is a multiple of each frame size read back: 4, 1, 6, 6 and 4 bytes give 300, 1200,
        // 200, 200 and 300 frames. Only the first pass starts without a companion. Later passes
        // find the one left by the pass before, so they also test the replacing of existing texts.
        MakeDataFork(std::vector<std::uint8_t>(1200, 0));
        OpenHeader();
        mPrms->SetBitPerSample(c.bits);
        mPrms->SetNumOfChannels(c.channels);
        mPrms->SetSamplingFreq(c.rate);
        ASSERT_EQ(mHeader->Save(), 0) << c.bits; // makes the missing resource fork
        EXPECT_EQ(StringResource(SD2::kSampleSizeID), c.sizeText);
        EXPECT_EQ(StringResource(SD2::kSampleRateID), c.rateText);
        EXPECT_EQ(StringResource(SD2::kChannelsID), c.channelsText);

        OpenHeader();
        ASSERT_EQ(mHeader->Load(), 0) << c.bits;
        EXPECT_EQ(mPrms->GetBitPerSample(), c.bitsBack);
        EXPECT_EQ(mPrms->GetNumOfChannels(), c.channelsBack);
        // The fraction is already lost when the text is written: 96000.5 is stored as "96000.0000"
        // and read back as 96000.
        EXPECT_EQ(mPrms->GetSamplingFreq(), std::trunc(c.rate));
        // The frame count isn't set here and has to come from the length of the data fork. For the
        // 20-bit case this is 1200 / 3 / 2 = 200, with the stored width of 3 bytes and not the
        // width asked for.
        EXPECT_EQ(mPrms->GetNumOfFrames(), 1200u / (c.bitsBack / 8) / c.channelsBack);
        EXPECT_EQ(mPrms->GetByteOrder(), kByteOrderBigEndian);
        // The data fork holds nothing but samples, as the description of the sound is in the
        // resources, so the sound starts at byte 0.
        EXPECT_EQ(mHeader->GetSoundStartMarker(), 0u);
    }
}

TEST_F(SDIIFileTest, NewStringResourcesHaveTheirFixedSizesAndExistingOnesAreResized)
{
    MakeDataFork({});
    OpenHeader();
    ASSERT_EQ(mHeader->Save(), 0);
    CResourceFork fork = ReadFork();
    // One length byte and one digit. The rate below gets 12 bytes, one more than a text such as
    // "44100.0000" needs with its length byte, so its size is fixed and not taken from the text.
    EXPECT_EQ(fork.Find(SD2::kStringType, SD2::kSampleSizeID)->data.size(), 2u);
    EXPECT_EQ(fork.Find(SD2::kStringType, SD2::kSampleRateID)->data.size(), 12u);
    EXPECT_EQ(fork.Find(SD2::kStringType, SD2::kChannelsID)->data.size(), 2u);
    EXPECT_EQ(fork.Find(SD2::kStringType, SD2::kSampleRateID)->name, "sample-rate");
    // Save writes a loop record as well, though this test sets no loop.
    EXPECT_EQ(fork.Find(SD2::kLoopType, SD2::kLoopID)->data.size(), SD2::kLoopRecordSize);
    EXPECT_EQ(fork.Find(SD2::kLoopType, SD2::kLoopID)->name, "Loops");

    // An existing rate resource of another size takes exactly the new text.
    fork.SetData(SD2::kStringType, SD2::kSampleRateID, StringData("8000"));
    fork.Add(TypeCode("keep"), 7, nullptr, {1, 2, 3}); // not the program's: kept
    // The fork changes on disk while the header stays open. The next Save must therefore work on
    // what is stored now; with a copy kept from the first Save, the "keep" resource would be lost.
    WriteFork(fork);
    mPrms->SetSamplingFreq(8000.0f);
    ASSERT_EQ(mHeader->Save(), 0);
    fork = ReadFork();
    // Compares the whole body. "8000.0000" takes 10 bytes with its length byte, against the 5 of
    // the resource found there and the 12 of a new one, so neither old size may survive.
    EXPECT_EQ(fork.Find(SD2::kStringType, SD2::kSampleRateID)->data, StringData("8000.0000"));
    ASSERT_NE(fork.Find(TypeCode("keep"), 7), nullptr);
    EXPECT_EQ(fork.Find(TypeCode("keep"), 7)->data, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(SDIIFileTest, RateTextsAreReadUpToTheirFirstNonDigit)
{
    // The fraction is cut off and not rounded, so "44100.5" gives 44100, and a text without a
    // decimal point is read as well.
    for (const auto& [text, rate] : {std::pair{"48000.0000", 48000.0f}, std::pair{"22050", 22050.0f},
                                     std::pair{"44100.5", 44100.0f}}) {
        MakeFile(400, "2", text, "2");
        OpenHeader();
        ASSERT_EQ(mHeader->Load(), 0) << text;
        EXPECT_EQ(mPrms->GetSamplingFreq(), rate) << text;
    }
}

TEST_F(SDIIFileTest, MissingOrUnreadableFormatResourcesAreRefused)
{
    // An empty text means that MakeFile leaves this resource out, so the first three cases each
    // lack one of the three.
    struct Case {
        const char *size, *rate, *channels;
        OSStatus expected;
    };
    // The sample size is a count of bytes, not bits, which is why "16" is refused just like "5".
    // Channel counts of 0 and 3 are refused with a status of their own, so a caller can tell the
    // two apart.
    const Case cases[] = {
        {"", "44100.0000", "2", SD2::kStatusSDIIResourceMissing},
        {"2", "", "2", SD2::kStatusSDIIResourceMissing},
        {"2", "44100.0000", "", SD2::kStatusSDIIResourceMissing},
        {"5", "44100.0000", "2", 11560},
        {"16", "44100.0000", "2", 11560},
        {"2", "44100.0000", "3", 11561},
        {"2", "44100.0000", "0", 11561},
    };
    for (const Case& c : cases) {
        MakeFile(400, c.size, c.rate, c.channels);
        OpenHeader();
        EXPECT_EQ(mHeader->Load(), c.expected) << c.size << "/" << c.rate << "/" << c.channels;
    }

    // No companion at all, and a damaged resource map.
    MakeDataFork(std::vector<std::uint8_t>(8, 0));
    ::unlink(AppleDouble::CompanionPath(mPath).c_str());
    // The same header is used for both calls of Load below, although the companion is absent at
    // the first and damaged at the second. Load therefore has to read the resource fork anew at
    // each call.
    OpenHeader();
    EXPECT_EQ(mHeader->Load(), -193);
    ASSERT_EQ(AppleDouble::WriteResourceFork(mPath, std::vector<std::uint8_t>(40, 0xEE)), 0);
    EXPECT_EQ(mHeader->Load(), CResourceFork::kMapReadErr);
}

TEST_F(SDIIFileTest, DamagedResourceForkIsNeverWrittenOver)
{
    MakeDataFork(std::vector<std::uint8_t>(8, 0));
    // Forty equal bytes don't form a resource map, so the fork can be fetched from the companion
    // but not parsed.
    const std::vector<std::uint8_t> damaged(40, 0xEE);
    ASSERT_EQ(AppleDouble::WriteResourceFork(mPath, damaged), 0);
    OpenHeader();
    // Saving has to read the existing fork first, because resources of other programs are kept. If
    // that reading fails, it must stop there with the error, since writing would replace
    // everything the fork held.
    EXPECT_EQ(mHeader->Save(), CResourceFork::kMapReadErr);
    CAppSpecificChunk record(0);
    EXPECT_EQ(mHeader->SaveAppChunk(&record), CResourceFork::kMapReadErr);
    // Compares the raw image. ReadFork can't serve here, as it expects the image to parse.
    std::vector<std::uint8_t> stored;
    ASSERT_EQ(AppleDouble::ReadResourceFork(mPath, stored), 0);
    EXPECT_EQ(stored, damaged);
}

// ---- Loop ----------------------------------------------------------------------------------------

TEST_F(SDIIFileTest, LoopRecordCarriesForwardAndAlternateLoopsOnly)
{
    // Pairs the type set before Save with the loop count and mode found in the record, and with
    // the type and bounds that Load gives. Reverse loops have no mode of their own in the record,
    // so they come back as no loop.
    struct Case {
        std::int16_t type;
        std::int16_t storedLoops;
        std::uint16_t storedMode;
        std::int16_t typeBack;
        std::uint32_t startBack, endBack;
    };
    // 1000 frames of 16-bit stereo.
    const Case cases[] = {
        {kLoopForward, 1, 117, kLoopForward, 100, 900},
        {kLoopAlternate, 1, 118, kLoopAlternate, 100, 900},
        {kLoopReverse, 0, 117, kLoopNone, 0, 1000}, // written as no loop
        {kLoopNone, 0, 117, kLoopNone, 0, 1000},
    };
    for (const Case& c : cases) {
        // Width and channel count aren't set, so the test relies on fresh parameters being 16-bit
        // stereo: 4000 bytes / 4 = 1000 frames, the end expected where no loop is read.
        MakeDataFork(std::vector<std::uint8_t>(4000, 0));
        OpenHeader();
        mPrms->SetLoopType(static_cast<std::uint16_t>(c.type));
        mPrms->SetLoopStart(100);
        mPrms->SetLoopEnd(900);
        ASSERT_EQ(mHeader->Save(), 0);
        // The fork is a temporary that is gone after this statement, so the bytes are copied and
        // not kept by reference.
        const std::vector<std::uint8_t> record = ReadFork().Find(SD2::kLoopType, SD2::kLoopID)->data;
        // Numbers are big-endian: bytes 6 and 7 hold the loop count, 8 to 11 the start and 12 to
        // 15 the end, where 3, 132 is 3 * 256 + 132 = 900. The bounds are stored even when the
        // count is 0.
        const std::vector<std::uint8_t> expectedHead{0, 1, 0, 1, 0, 9, 0, static_cast<std::uint8_t>(c.storedLoops),
                                                     0, 0, 0, 100, 0, 0, 3, 132, 0, 1};
        EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.begin() + 18), expectedHead) << c.type;
        // The mode stands in bytes 18 and 19: 118 for an alternate loop, 117 for a forward one and
        // also where no loop is stored. The mode alone therefore doesn't tell whether there is a
        // loop.
        EXPECT_EQ((record[18] << 8) | record[19], c.storedMode) << c.type;

        OpenHeader();
        ASSERT_EQ(mHeader->Load(), 0);
        EXPECT_EQ(mPrms->GetLoopType(), static_cast<std::uint16_t>(c.typeBack)) << c.type;
        // With a stored count of 0, Load ignores the 100 and 900 in the record and gives the whole
        // sound, from 0 to 1000.
        EXPECT_EQ(mPrms->GetLoopStart(), c.startBack) << c.type;
        EXPECT_EQ(mPrms->GetLoopEnd(), c.endBack) << c.type;
    }
}

TEST_F(SDIIFileTest, LoopIsCheckedAgainstTheFramesOfTheDataFork)
{
    // The record is given as raw bytes because Save wouldn't write such contents. The type and
    // bounds are what Load must make of them, not what is stored.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> record; // empty: no 'sdLL' resource
        std::int16_t type;
        std::uint32_t start, end;
    };
    // 250 frames of 16-bit stereo.
    const Case cases[] = {
        {"no loop resource", {}, kLoopNone, 0, 250},
        {"end beyond the last frame", {0, 1, 0, 1, 0, 9, 0, 1, 0, 0, 0, 10, 0, 0, 1, 0, 0, 1, 0, 117, 0, 0},
         kLoopForward, 10, 250},
        {"start after the end", {0, 1, 0, 1, 0, 9, 0, 1, 0, 0, 0, 200, 0, 0, 0, 100, 0, 1, 0, 118, 0, 0},
         kLoopAlternate, 0, 100},
        {"unknown mode", {0, 1, 0, 1, 0, 9, 0, 1, 0, 0, 0, 10, 0, 0, 0, 20, 0, 1, 0, 99, 0, 0}, kLoopNone, 10, 20},
        {"record cut short", {0, 1, 0, 1, 0, 9, 0, 1, 0, 0}, kLoopNone, 0, 250},
    };
    // An end of 256 is cut to the 250 frames. A start of 200 after an end of 100 becomes 0, while
    // the end stays. Mode 99 gives no loop but keeps the bounds 10 and 20. A record of 10 bytes
    // counts as if there were none.
    for (const Case& c : cases) {
        MakeFile(1000, "2", "44100.0000", "2");
        if (!c.record.empty()) {
            CResourceFork fork = ReadFork();
            fork.Add(SD2::kLoopType, SD2::kLoopID, nullptr, c.record);
            WriteFork(fork);
        }
        OpenHeader();
        // A bad loop record doesn't make the file unreadable: Load succeeds in each of these cases
        // and only corrects the loop.
        ASSERT_EQ(mHeader->Load(), 0) << c.what;
        EXPECT_EQ(mPrms->GetLoopType(), static_cast<std::uint16_t>(c.type)) << c.what;
        EXPECT_EQ(mPrms->GetLoopStart(), c.start) << c.what;
        EXPECT_EQ(mPrms->GetLoopEnd(), c.end) << c.what;
    }
}

// ---- Markers, regions, CD information ---------------------------------------------------------------

namespace {

// Two markers, three regions (one with a 40-character name), one track
// description and a catalogue code.
ChunkHolder SampleRecord()
{
    ChunkHolder record(new CAppSpecificChunk(0));
    // The parameter structures take only a pointer to the name, so the strings are kept in locals
    // that outlive the calls using them.
    const LStr255 first = LStr255::FromUTF8Bytes("Intro");
    const LStr255 second = LStr255::FromUTF8Bytes("Café");
    MarkerPositionParams marker;
    marker.position = 100;
    marker.name = first.GetStringPtr();
    EXPECT_EQ(record->AddMarkerData(marker), 0);
    marker.position = 5000;
    marker.name = second.GetStringPtr();
    EXPECT_EQ(record->AddMarkerData(marker), 0);

    // Longer than the 31 characters a region name may have in its resource, so that saving has to
    // shorten it.
    const LStr255 longName = LStr255::FromUTF8Bytes(std::string(40, 'r'));
    const LStr255 shortName = LStr255::FromUTF8Bytes("Verse");
    AudioRegionParams region;
    region.start = 10;
    region.end = 20;
    region.name = longName.GetStringPtr();
    EXPECT_EQ(record->AddRegionData(region), 0);
    region.start = 30;
    region.end = 40;
    region.name = shortName.GetStringPtr();
    EXPECT_EQ(record->AddRegionData(region), 0);
    // Only the bounds change; the name pointer still points to "Verse". The second and third
    // regions therefore share that name, as the test of the loaded record expects.
    region.start = 50;
    region.end = 60;
    EXPECT_EQ(record->AddRegionData(region), 0);

    DiscImageTrackInfo track;
    // Both flags are the opposite of what regions without a description get, so a loaded default
    // can't be mistaken for this description.
    track.preEmphasis = 1;
    track.copyPermitted = 0;
    const char* isrc = "USABC1234567";
    // ISRC and catalogue code are stored with a length byte in front and no terminator: here 12,
    // and 13 for the catalogue code below.
    track.isrc[0] = static_cast<unsigned char>(std::strlen(isrc));
    std::memcpy(track.isrc + 1, isrc, std::strlen(isrc));
    EXPECT_EQ(record->SDII_AddDiscImageTrackInfo(track), 0);
    DiscImageDiscInfo disc;
    const char* code = "0123456789012";
    disc.catalogCode[0] = 13;
    std::memcpy(disc.catalogCode + 1, code, 13);
    EXPECT_EQ(record->SDII_SetDiscImageDiscInfo(disc), 0);
    return record;
}

} // namespace

TEST_F(SDIIFileTest, MarkersRegionsAndCDInformationComeBackFromTheirResources)
{
    MakeFile(4000, "2", "44100.0000", "2");
    OpenHeader();
    ChunkHolder saved = SampleRecord();
    ASSERT_EQ(mHeader->SaveAppChunk(saved.get()), 0);

    // Loading builds a second record from the fork, which the caller owns, so the checks below
    // don't look at the object that was saved.
    ChunkHolder loaded(mHeader->LoadAppChunk());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsDirtyFlagOn());
    ASSERT_EQ(loaded->GetMarkersCount(), 2u);
    MarkerPositionParams marker;
    // Markers, regions and tracks are numbered from 1, so 2 is the last marker here.
    ASSERT_EQ(loaded->GetMarkerData(2, marker), 0);
    EXPECT_EQ(marker.position, 5000u);
    EXPECT_EQ(marker.channelCode, 2u);
    EXPECT_EQ(RecordName(marker.name), "Café");

    ASSERT_EQ(loaded->GetRegionsCount(), 3u);
    AudioRegionParams region;
    ASSERT_EQ(loaded->GetRegionData(1, region), 0);
    EXPECT_EQ(region.start, 10u);
    EXPECT_EQ(region.end, 20u);
    EXPECT_EQ(RecordName(region.name), std::string(31, 'r'));
    ASSERT_EQ(loaded->GetRegionData(3, region), 0);
    EXPECT_EQ(region.start, 50u);
    EXPECT_EQ(RecordName(region.name), "Verse");

    // One track description for three regions: 'TAit' 2 and 3 carry 0, 1
    // and an empty ISRC.
    ASSERT_EQ(loaded->GetDiscImageTrackInfoCount(), 3u);
    DiscImageTrackInfo track;
    ASSERT_EQ(loaded->SDII_GetDiscImageTrackInfo(1, track), 0);
    EXPECT_EQ(track.preEmphasis, 1);
    EXPECT_EQ(track.copyPermitted, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(track.isrc + 1), track.isrc[0]), "USABC1234567");
    const CResourceFork fork = ReadFork();
    for (std::int16_t id : {2, 3}) {
        // A track description takes 16 bytes: pre-emphasis, copy permission, the ISRC's length
        // byte and then its characters. With no ISRC, only the copy permission in byte 1 differs
        // from 0.
        std::vector<std::uint8_t> expected(16, 0);
        expected[1] = 1;
        EXPECT_EQ(fork.Find(SD2::kTrackInfoType, id)->data, expected) << id;
    }
    DiscImageDiscInfo disc;
    ASSERT_EQ(loaded->SDII_GetDiscImageDiscInfo(disc), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(disc.catalogCode + 1), disc.catalogCode[0]),
              "0123456789012");
    // The resource has a fixed size: the length byte and 13 digits fill 14 of its 16 bytes.
    EXPECT_EQ(fork.Find(SD2::kDiscInfoType, SD2::kDiscInfoID)->data.size(), 16u);
}

TEST_F(SDIIFileTest, MarkerAndRegionBodiesHaveTheStoredLayout)
{
    // Filling the bodies works in memory only, so this header needs neither parameters nor a disk
    // file.
    SD2 header;
    ChunkHolder record = SampleRecord();
    ASSERT_EQ(header.FillMarkersDataChunk(record.get()), 0);
    // After a head of 8 bytes, each marker takes 20 bytes and its name: the position at offset 4,
    // the marker's number at 14 and the name length at 16. The position 5000 is 0x1388. Names
    // aren't padded, so the second marker follows right after the 5 characters of "Intro".
    const std::vector<std::uint8_t> expectedMarkers{
        0, 1, 0, 0, 0, 0, 0, 2,                                                          // version, 0, count
        0, 1, 0, 1, 0, 0, 0, 100, 0, 0, 0, 0, 0x5F, 0x6E, 0, 1, 0, 0, 0, 5, 'I', 'n', 't', 'r', 'o', // marker 1
        0, 1, 0, 1, 0, 0, 0x13, 0x88, 0, 0, 0, 0, 0x5F, 0x6E, 0, 2, 0, 0, 0, 4, 'C', 'a', 'f', 0x8E}; // Mac Roman é
    EXPECT_EQ(header.GetMarkersBody(), expectedMarkers);

    ASSERT_EQ(header.FillRegionsDataChunk(record.get()), 0);
    const std::vector<std::uint8_t>& regions = header.GetRegionsBody();
    // A head of 18 bytes is followed by records of 56 bytes each, whatever the length of the
    // names. Bytes 6 to 9 of the head hold that record size. The comparisons leave out bytes 10 to
    // 13.
    ASSERT_EQ(regions.size(), 18u + 3 * 56);
    const std::vector<std::uint8_t> head{0, 1, 0, 0, 0, 12, 0, 0, 0, 56};
    EXPECT_EQ(std::vector<std::uint8_t>(regions.begin(), regions.begin() + 10), head);
    EXPECT_EQ(std::vector<std::uint8_t>(regions.begin() + 14, regions.begin() + 18),
              (std::vector<std::uint8_t>{0, 0, 0, 4})); // R + 1
    const std::vector<std::uint8_t> second{0, 0, 0, 2, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0, 0,
                                           0x03, 0x5C, 0xBA, 0xF0, 0x03, 0x5C, 0xBA, 0x30, 5, 'V', 'e', 'r', 's', 'e'};
    // The second record starts at 18 + 56 = 74. The 30 bytes compared are its number, start and
    // end, the fields up to offset 24, then the length byte and the 5 letters of the name.
    EXPECT_EQ(std::vector<std::uint8_t>(regions.begin() + 18 + 56, regions.begin() + 18 + 56 + 30), second);
    // The name length is at offset 24 of a record and the characters start at 25, so 31 of them
    // end exactly at the record size of 56.
    EXPECT_EQ(regions[18 + 24], 31u); // the 40-character name cut to 31
}

TEST_F(SDIIFileTest, SavingWithoutRegionsRemovesTheRegionsAndWritesNoCDInformation)
{
    MakeFile(4000, "2", "44100.0000", "2");
    CResourceFork fork = ReadFork();
    // Room for the head and one region. It is there so that saving a record without regions has
    // something to remove.
    fork.Add(SD2::kRegionsType, SD2::kRegionsID, nullptr, std::vector<std::uint8_t>(18 + 56, 0));
    WriteFork(fork);
    OpenHeader();
    CAppSpecificChunk record(0);
    ASSERT_EQ(mHeader->SaveAppChunk(&record), 0);
    fork = ReadFork();
    EXPECT_EQ(fork.Find(SD2::kRegionsType, SD2::kRegionsID), nullptr);
    // Markers are treated differently from regions: their resource is written even when the record
    // has none.
    EXPECT_NE(fork.Find(SD2::kMarkersType, SD2::kMarkersID), nullptr);
    EXPECT_EQ(fork.CountResources(SD2::kDiscInfoType), 0u);
    EXPECT_EQ(fork.CountResources(SD2::kTrackInfoType), 0u);
    // A null record is accepted and answered with success.
    EXPECT_EQ(mHeader->SaveAppChunk(nullptr), 0);
}

TEST_F(SDIIFileTest, FewerRegionsThanBeforeLeaveNoStaleTrackDescriptions)
{
    MakeFile(4000, "2", "44100.0000", "2");
    OpenHeader();
    ChunkHolder record = SampleRecord();
    ASSERT_EQ(mHeader->SaveAppChunk(record.get()), 0);
    // The first save stored three track descriptions. After this the record has a single region,
    // so the next save must remove the second and third 'TAit' and not just rewrite the first.
    record->ClearRegionsData();
    const LStr255 name = LStr255::FromUTF8Bytes("Only");
    AudioRegionParams region;
    region.end = 5;
    region.name = name.GetStringPtr();
    ASSERT_EQ(record->AddRegionData(region), 0);
    ASSERT_EQ(mHeader->SaveAppChunk(record.get()), 0);
    EXPECT_EQ(ReadFork().CountResources(SD2::kTrackInfoType), 1u);
    ChunkHolder loaded(mHeader->LoadAppChunk());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDiscImageTrackInfoCount(), 1u);
}

TEST_F(SDIIFileTest, FileWithoutApplicationResourcesGivesAnEmptyRecord)
{
    MakeFile(400, "2", "44100.0000", "2");
    OpenHeader();
    ChunkHolder loaded(mHeader->LoadAppChunk());
    // Missing markers, regions and CD information aren't an error as long as the fork itself can
    // be read. A null result is kept for a fork that is missing or damaged.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetMarkersCount(), 0u);
    EXPECT_EQ(loaded->GetRegionsCount(), 0u);
    EXPECT_EQ(loaded->GetDiscImageTrackInfoCount(), 0u);

    ::unlink(AppleDouble::CompanionPath(mPath).c_str());
    EXPECT_EQ(mHeader->LoadAppChunk(), nullptr); // no resource fork at all
}

TEST_F(SDIIFileTest, DamagedApplicationResourcesAreReadWithinTheirLength)
{
    // An 8-byte head with the count in bytes 6 and 7, then one marker at position 7 named "ab".
    // Its name length is in bytes 24 to 27, and the 30 bytes end right after the name. The damaged
    // variants below each change this one.
    const std::vector<std::uint8_t> oneMarker{0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0,
                                              0x5F, 0x6E, 0, 1, 0, 0, 0, 2, 'a', 'b'};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> markers;
        OSStatus status; // of ReadMarkersDataChunk
        ArrayIndex count;
    };
    std::vector<std::uint8_t> countTooLarge = oneMarker;
    // The resource holds one marker but claims 200. The expected count is 0, so the intact first
    // marker isn't kept either.
    countTooLarge[7] = 200;
    std::vector<std::uint8_t> nameBeyondEnd = oneMarker;
    nameBeyondEnd[27] = 9;
    std::vector<std::uint8_t> nameTooLong = oneMarker;
    // A length of 256 also runs past the end of the resource, yet the status must be the one for a
    // bad argument. The limit of 255 is therefore checked before the bytes left.
    nameTooLong[26] = 1; // 256 characters
    nameTooLong[27] = 0;
    std::vector<std::uint8_t> otherVersion = oneMarker;
    otherVersion[1] = 2;
    std::vector<std::uint8_t> negativeCount = oneMarker;
    // The count is a signed 16-bit number, so 0xFF01 is read as -255. It gives an empty record
    // with success, as an unknown version does.
    negativeCount[6] = 0xFF;
    const Case cases[] = {
        {"one marker", oneMarker, 0, 1},
        {"count beyond the resource", countTooLarge, kStatusEndOfFile, 0},
        {"name beyond the resource", nameBeyondEnd, kStatusEndOfFile, 0},
        {"name longer than 255", nameTooLong, kStatusBadArgument, 0},
        {"head cut short", {0, 1, 0}, kStatusEndOfFile, 0},
        {"other version", otherVersion, 0, 0},
        {"negative count", negativeCount, 0, 0},
    };
    for (const Case& c : cases) {
        CAppSpecificChunk record(0);
        // The reader is called on the bare bytes first, which shows its exact status. Through
        // LoadAppChunk below, a failure is seen only as a null record.
        EXPECT_EQ(SD2::ReadMarkersDataChunk(c.markers.data(), c.markers.size(), &record), c.status) << c.what;
        EXPECT_EQ(record.GetMarkersCount(), c.count) << c.what;

        // Through the file: a damaged resource gives no record; the file is unchanged.
        MakeFile(400, "2", "44100.0000", "2");
        CResourceFork fork = ReadFork();
        fork.Add(SD2::kMarkersType, SD2::kMarkersID, nullptr, c.markers);
        WriteFork(fork);
        OpenHeader();
        ChunkHolder loaded(mHeader->LoadAppChunk());
        EXPECT_EQ(loaded == nullptr, c.status != 0) << c.what;
    }

    // Regions: whole records up to the end of the resource, the head's count unused.
    std::vector<std::uint8_t> regions(18 + 56 + 30, 0);
    regions[1] = 1;
    // Byte 17 is the low byte of the count in the head. If the reader followed it, it would look
    // for far more regions than the resource holds.
    regions[17] = 99;
    regions[18 + 24] = 200; // a name length beyond the field is cut to 31
    CAppSpecificChunk record(0);
    EXPECT_EQ(SD2::ReadRegionsDataChunk(regions.data(), regions.size(), &record), 0);
    // Of the 104 bytes, 86 follow the head: one whole record of 56, and 30 that are too few for
    // another and are dropped.
    ASSERT_EQ(record.GetRegionsCount(), 1u);
    AudioRegionParams region;
    ASSERT_EQ(record.GetRegionData(1, region), 0);
    EXPECT_EQ(region.name[0], 31u);
    EXPECT_EQ(SD2::ReadRegionsDataChunk(regions.data(), 17, &record), kStatusEndOfFile);

    // A 'TAit' shorter than its record is skipped; the others are read.
    MakeFile(400, "2", "44100.0000", "2");
    CResourceFork fork = ReadFork();
    // Three bytes where a description needs 16. The disc information added below is too short as
    // well, and neither keeps the rest of the record from loading.
    fork.Add(SD2::kTrackInfoType, 1, nullptr, {1, 0, 2});
    fork.Add(SD2::kTrackInfoType, 2, nullptr, {1, 0, 2, 'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    fork.Add(SD2::kDiscInfoType, SD2::kDiscInfoID, nullptr, {5});
    WriteFork(fork);
    OpenHeader();
    ChunkHolder loaded(mHeader->LoadAppChunk());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDiscImageTrackInfoCount(), 1u);
}

// ---- Exchange with libsndfile -----------------------------------------------------------------------

#ifdef VELMORA_HAS_SNDFILE

namespace {

// Interleaved stereo with a sine on the left and a stepped ramp from -10000 to 9999 on the right.
// The channels differ, so swapped or shifted samples can't pass the comparison.
std::vector<std::int16_t> TestSignal(std::size_t inFrames)
{
    std::vector<std::int16_t> samples(inFrames * 2);
    for (std::size_t frame = 0; frame < inFrames; ++frame) {
        samples[2 * frame] = static_cast<std::int16_t>(12000.0 * std::sin(0.01 * static_cast<double>(frame)));
        samples[2 * frame + 1] = static_cast<std::int16_t>((frame * 37) % 20000) - 10000;
    }
    return samples;
}

} // namespace

TEST_F(SDIIFileTest, LibsndfileReadsAStereoFileWrittenHere)
{
    const std::size_t frames = 3000;
    const std::vector<std::int16_t> signal = TestSignal(frames);
    std::vector<std::uint8_t> bytes;
    for (const std::int16_t sample : signal) {
        // Samples are stored with the high byte first, so -10000, which is 0xD8F0, becomes D8, F0.
        // The cast to unsigned keeps the sign out of the shift.
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
        bytes.push_back(static_cast<std::uint8_t>(sample));
    }
    MakeDataFork(bytes);
    OpenHeader();
    mPrms->SetNumOfChannels(2);
    mPrms->SetBitPerSample(16);
    mPrms->SetSamplingFreq(44100.0f);
    mPrms->SetNumOfFrames(frames);
    ASSERT_EQ(mHeader->Save(), 0);
    ChunkHolder record = SampleRecord();
    // Markers, regions and CD information go into the same fork before libsndfile sees it, so the
    // test also shows that they don't disturb its reading of the format.
    ASSERT_EQ(mHeader->SaveAppChunk(record.get()), 0);
    // Closes our access to the data fork before libsndfile opens the same path.
    mFile->CloseDataFork();

    SF_INFO info{};
    SNDFILE* peer = sf_open(mPath.c_str(), SFM_READ, &info);
    ASSERT_NE(peer, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_SD2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(frames));
    std::vector<std::int16_t> read(signal.size());
    EXPECT_EQ(sf_readf_short(peer, read.data(), static_cast<sf_count_t>(frames)), static_cast<sf_count_t>(frames));
    sf_close(peer);
    EXPECT_EQ(read, signal);
}

TEST_F(SDIIFileTest, FileWrittenByLibsndfileOpensWithItsSamples)
{
    struct Case {
        int channels, subformat, rate;
        std::uint16_t bits;
    };
    // Besides 16-bit stereo, a 24-bit mono file covers a frame of 3 bytes and a single channel.
    for (const Case& c : {Case{2, SF_FORMAT_PCM_16, 44100, 16}, Case{1, SF_FORMAT_PCM_24, 48000, 24}}) {
        const std::size_t frames = 2000;
        std::vector<float> signal(frames * static_cast<std::size_t>(c.channels));
        for (std::size_t i = 0; i < signal.size(); ++i)
            signal[i] = static_cast<float>(0.5 * std::sin(0.003 * static_cast<double>(i)));
        SF_INFO info{};
        info.samplerate = c.rate;
        info.channels = c.channels;
        info.format = SF_FORMAT_SD2 | c.subformat;
        ::unlink(mPath.c_str());
        ::unlink(AppleDouble::CompanionPath(mPath).c_str());
        // Both forks of an earlier pass were removed just before, so the companion read below is
        // the one libsndfile makes here.
        SNDFILE* peer = sf_open(mPath.c_str(), SFM_WRITE, &info);
        ASSERT_NE(peer, nullptr) << sf_strerror(nullptr);
        ASSERT_EQ(sf_writef_float(peer, signal.data(), static_cast<sf_count_t>(frames)),
                  static_cast<sf_count_t>(frames));
        sf_close(peer);

        OpenHeader();
        ASSERT_EQ(mHeader->Load(), 0) << c.bits;
        EXPECT_EQ(mPrms->GetNumOfChannels(), c.channels);
        EXPECT_EQ(mPrms->GetBitPerSample(), c.bits);
        EXPECT_EQ(mPrms->GetSamplingFreq(), static_cast<float>(c.rate));
        // An assertion and not an expectation, because the buffers and loops below are sized by
        // this frame count.
        ASSERT_EQ(mPrms->GetNumOfFrames(), frames);

        // The samples through the file's sample codec.
        CAudioFileSDIISampleData codec;
        ASSERT_EQ(codec.Initialize(mPrms.get()), 0);
        // Gives 2000 * 2 * 2 = 8000 bytes in the first case and 2000 * 1 * 3 = 6000 in the second.
        const std::size_t byteCount = frames * static_cast<std::size_t>(c.channels) * (c.bits / 8);
        std::vector<char> bytes(byteCount);
        std::int64_t count = static_cast<std::int64_t>(byteCount);
        ASSERT_EQ(mFile->SetMarker(0, 1), 0);
        ASSERT_EQ(mFile->GetBytes(bytes.data(), count), 0);
        std::vector<std::vector<float>> planes(static_cast<std::size_t>(c.channels), std::vector<float>(frames));
        std::vector<float*> buffers;
        for (auto& plane : planes)
            buffers.push_back(plane.data());
        unsigned long framesRead = 0;
        codec.GetData(buffers.data(), static_cast<unsigned long>(c.channels), frames, 0, bytes.data(), byteCount, 0,
                      &framesRead, 0);
        ASSERT_EQ(framesRead, frames);
        // One step of the stored width: 1/32768 for 16 bits, 1/8388608 for 24. The samples were
        // given to libsndfile as floats, so each may be off by up to one step, with a little room
        // for float arithmetic.
        const double step = 1.0 / (1 << (c.bits - 1));
        for (std::size_t frame = 0; frame < frames; ++frame)
            for (std::size_t channel = 0; channel < planes.size(); ++channel)
                ASSERT_NEAR(planes[channel][frame], signal[frame * planes.size() + channel], 1.01 * step)
                    << frame << "/" << channel;

        // Its companion holds a bare resource fork: saving markers here turns
        // it into an AppleDouble companion that libsndfile still reads.
        ChunkHolder loaded(mHeader->LoadAppChunk());
        ASSERT_NE(loaded, nullptr);
        ChunkHolder record = SampleRecord();
        ASSERT_EQ(mHeader->SaveAppChunk(record.get()), 0);
        loaded.reset(mHeader->LoadAppChunk());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetMarkersCount(), 2u);
        SF_INFO again{};
        peer = sf_open(mPath.c_str(), SFM_READ, &again);
        ASSERT_NE(peer, nullptr) << sf_strerror(nullptr);
        // Adding resources must leave the samples alone, so the frame count libsndfile finds is
        // the one it wrote.
        EXPECT_EQ(again.frames, static_cast<sf_count_t>(frames));
        EXPECT_EQ(again.samplerate, c.rate);
        sf_close(peer);
    }
}

#endif
