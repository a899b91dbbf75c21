// The application record and its 'APPL' chunk: sizes, round trips through the
// stored bytes, old versions, hostile counts, the short Sound Designer II
// forms and the hand-over of the records to the marker and region lists.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CAppSpecificChunk.h"
#include "CAudioCDTrackInfo.h"
#include "CAudioFileAIFFHeader.h"
#include "CMarkerManager.h"
#include "CRegionManager.h"
#include "LString.h"
#include "StoredName.h"

namespace {

using ByteVector = std::vector<std::uint8_t>;

// Offsets count from the chunk's ID: 4 is the length, 12 the version and 16 the marker count. The
// caller must keep all four bytes inside the vector.
std::uint32_t BE32At(const ByteVector& inBytes, std::size_t inOffset)
{
    return (std::uint32_t{inBytes[inOffset]} << 24) | (std::uint32_t{inBytes[inOffset + 1]} << 16) |
           (std::uint32_t{inBytes[inOffset + 2]} << 8) | inBytes[inOffset + 3];
}

// Overwrites four existing bytes, highest first, and never grows the vector, so a test can alter
// one field of a finished chunk while the rest keeps its place.
void PutBE32(ByteVector& ioBytes, std::size_t inOffset, std::uint32_t inValue)
{
    for (int index = 0; index < 4; ++index)
        ioBytes[inOffset + index] = static_cast<std::uint8_t>(inValue >> (24 - 8 * index));
}

// Positions and names are the caller's; the channel code is fixed at 0. A failed ASSERT leaves
// only this helper, so the calling test goes on with a shorter list.
void AddMarker(CAppSpecificChunk& ioRecord, std::uint32_t inPosition, const char* inUTF8Name)
{
    const LStr255 name = LStr255::FromUTF8Bytes(inUTF8Name);
    MarkerPositionParams marker;
    marker.channelCode = 0;
    marker.position = inPosition;
    // The parameter struct only points at the characters of the local string, so the record has to
    // copy the name before this function returns.
    marker.name = name.GetStringPtr();
    ASSERT_EQ(ioRecord.AddMarkerData(marker), 0);
}

void AddRegion(CAppSpecificChunk& ioRecord, std::uint32_t inStart, std::uint32_t inEnd, const char* inUTF8Name)
{
    const LStr255 name = LStr255::FromUTF8Bytes(inUTF8Name);
    AudioRegionParams region;
    region.start = inStart;
    region.end = inEnd;
    region.name = name.GetStringPtr();
    ASSERT_EQ(ioRecord.AddRegionData(region), 0);
}

// The ISRC goes in as a Pascal string and may be empty. The last Init argument is the genre code,
// 7 for tracks made here.
void AddTrack(CAppSpecificChunk& ioRecord, const char* inISRC, const char* inTitle, std::uint8_t inPreEmphasis)
{
    CAudioCDTrackInfo track;
    const CXString title(inTitle);
    const LStr255 isrc(inISRC);
    ASSERT_EQ(track.Init(nullptr, 0, 0, 0, isrc.GetStringPtr(), inPreEmphasis, 0, &title, nullptr, nullptr, nullptr,
                         nullptr, nullptr, 7),
              0);
    // The track is a local object, so what the tests read back later has to come from the record's
    // own storage.
    ASSERT_EQ(ioRecord.AddDiscImageTrackInfo(&track), 0);
}

ByteVector ChunkOf(CAppSpecificChunk& inRecord)
{
    ByteVector bytes;
    // EXPECT is used because ASSERT needs a function returning void; on failure the caller gets
    // whatever bytes were written so far.
    EXPECT_EQ(CAudioFileAIFFHeader::FillDataChunk(&inRecord, &bytes), 0);
    return bytes;
}

// The index counts from one, as in the record's own accessors.
std::string MarkerName(const CAppSpecificChunk& inRecord, ArrayIndex inIndex)
{
    MarkerPositionParams marker;
    EXPECT_EQ(inRecord.GetMarkerData(inIndex, marker), 0);
    return NameText(marker.name);
}

} // namespace

TEST(CAppSpecificChunkTest, ChunkSizesFollowTheCounts)
{
    struct Case {
        int markers, regions, tracks;
        std::uint32_t length;
    };
    // The length is 8 bytes of signature and version, three counts of 4, 262 per marker, 264 per
    // region and 1796 per CD description, where the disc always adds one. For 2, 1 and 2 that is 8
    // + 12 + 524 + 264 + 3 * 1796 = 6196; with empty lists it is 8 + 12 + 1796 = 1816.
    for (const Case& c : {Case{0, 0, 0, 1816}, Case{2, 1, 2, 6196}, Case{3, 0, 0, 20 + 786 + 1796}}) {
        CAppSpecificChunk record(1);
        for (int index = 0; index < c.markers; ++index)
            AddMarker(record, 10u * index, "m");
        for (int index = 0; index < c.regions; ++index)
            AddRegion(record, 0, 100, "r");
        for (int index = 0; index < c.tracks; ++index)
            AddTrack(record, "", "t", 0);
        const ByteVector bytes = ChunkOf(record);
        SCOPED_TRACE(c.markers);
        EXPECT_EQ(bytes.size(), c.length + 8u);
        EXPECT_EQ(BE32At(bytes, 4), c.length);
        EXPECT_EQ(std::memcmp(bytes.data(), "APPL", 4), 0);
        // The last four of these bytes are the version as a big-endian float, 4.5.
        EXPECT_EQ(std::memcmp(bytes.data() + 8, "QrM+\x40\x90\x00\x00", 8), 0);
        EXPECT_EQ(BE32At(bytes, 16), static_cast<std::uint32_t>(c.markers));
        // The CD descriptions end the chunk, so their count is found by stepping back from the
        // end. It includes the disc, hence tracks + 1 even when there are no tracks.
        EXPECT_EQ(BE32At(bytes, bytes.size() - 1796 * (c.tracks + 1) - 4), static_cast<std::uint32_t>(c.tracks + 1));
    }
}

TEST(CAppSpecificChunkTest, RoundTripKeepsMarkersRegionsAndCDDescriptions)
{
    CAppSpecificChunk record(0);
    AddMarker(record, 44100, "Intro");
    AddMarker(record, 88200, "Café");
    AddRegion(record, 100, 500, "Verse ∑"); // a character Mac Roman holds
    CAudioCDTrackInfo disc;
    const CXString performer("The Band");
    const LStr255 catalog("1234567890123");
    ASSERT_EQ(disc.Init(nullptr, 0, 0, 0, catalog.GetStringPtr(), 0, 1, nullptr, &performer, nullptr, nullptr,
                        nullptr, nullptr, 3),
              0);
    // The disc uses the same class as a track; its catalog number travels in the ISRC field and is
    // read back with GetISRC below.
    ASSERT_EQ(record.SetDiscImageDiscInfo(&disc), 0);
    AddTrack(record, "USRC17607839", "First", 1);
    AddTrack(record, "", "Second", 0);

    const ByteVector bytes = ChunkOf(record);
    // The stored names are Mac Roman: é is 0x8E.
    EXPECT_EQ(bytes[20 + 262 + 6], 4);
    // The second marker starts at 20 + 262. Six bytes on is the name's length byte, 4 because é
    // takes one byte in Mac Roman and not two as in UTF-8; the fourth character follows four bytes
    // after it.
    EXPECT_EQ(bytes[20 + 262 + 6 + 4], 0x8E);

    CAppSpecificChunk read(1);
    ASSERT_EQ(CAudioFileAIFFHeader::ReadDataChunk(bytes.data(), bytes.size(), &read), 0);
    ASSERT_EQ(read.GetMarkersCount(), 2u);
    MarkerPositionParams marker;
    ASSERT_EQ(read.GetMarkerData(2, marker), 0);
    EXPECT_EQ(marker.position, 88200u);
    EXPECT_EQ(marker.channelCode, 2u) << "markers read from a file sit on both channels";
    EXPECT_EQ(NameText(marker.name), "Café");
    EXPECT_EQ(MarkerName(read, 1), "Intro");
    ASSERT_EQ(read.GetRegionsCount(), 1u);
    AudioRegionParams region;
    ASSERT_EQ(read.GetRegionData(1, region), 0);
    EXPECT_EQ(region.start, 100u);
    EXPECT_EQ(region.end, 500u);
    EXPECT_EQ(NameText(region.name), "Verse ∑");
    EXPECT_EQ(read.GetDiscImageDiscInfo()->GetISRC(), "1234567890123");
    EXPECT_EQ(read.GetDiscImageDiscInfo()->GetCDTextRecord()->performer, "The Band");
    EXPECT_EQ(read.GetDiscImageDiscInfo()->GetCDTextRecord()->genreCode, 3);
    ASSERT_EQ(read.GetDiscImageTrackInfoCount(), 2u);
    EXPECT_EQ(read.GetDiscImageTrackInfo(1)->GetISRC(), "USRC17607839");
    EXPECT_EQ(read.GetDiscImageTrackInfo(1)->GetPreEmphasis(), 1);
    EXPECT_EQ(read.GetDiscImageTrackInfo(2)->GetCDTextRecord()->title, "Second");
    // Asking one past the last track gives a null pointer, not an error code.
    EXPECT_EQ(read.GetDiscImageTrackInfo(3), nullptr);
}

TEST(CAppSpecificChunkTest, OlderVersionsReadOnlyTheirParts)
{
    CAppSpecificChunk record(0);
    AddMarker(record, 5, "a");
    AddRegion(record, 1, 2, "r");
    AddTrack(record, "", "t", 0);
    CAudioCDTrackInfo disc;
    const LStr255 catalog("999");
    ASSERT_EQ(disc.Init(nullptr, 0, 0, 0, catalog.GetStringPtr(), 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, 1),
              0);
    record.SetDiscImageDiscInfo(&disc);
    ByteVector bytes = ChunkOf(record);

    // The regions appear from version 4.1 and the CD descriptions from 4.5; the markers are read
    // in each case. The disc object exists even when nothing was read for it, and then its code is
    // empty.
    struct Case {
        std::uint32_t versionBits;
        ArrayIndex regions;
        ArrayIndex tracks;
        const char* catalog;
    };
    for (const Case& c : {Case{0x40800000u /* 4.0 */, 0, 0, ""}, Case{0x40833333u /* 4.1 */, 1, 0, ""},
                          Case{0x40900000u /* 4.5 */, 1, 1, "999"}}) {
        // Only the version changes. The newer parts are still in the bytes, so a reader that
        // ignored the version would find them and fail the counts below.
        PutBE32(bytes, 12, c.versionBits);
        CAppSpecificChunk read(1);
        ASSERT_EQ(CAudioFileAIFFHeader::ReadDataChunk(bytes.data(), bytes.size(), &read), 0);
        EXPECT_EQ(read.GetMarkersCount(), 1u);
        EXPECT_EQ(read.GetRegionsCount(), c.regions);
        EXPECT_EQ(read.GetDiscImageTrackInfoCount(), c.tracks);
        EXPECT_EQ(read.GetDiscImageDiscInfo()->GetISRC(), c.catalog);
    }
}

TEST(CAppSpecificChunkTest, CountsBeyondTheChunkStopAtItsEnd)
{
    CAppSpecificChunk record(0);
    AddMarker(record, 1, "one");
    AddMarker(record, 2, "two");
    ByteVector bytes = ChunkOf(record);

    struct Case {
        // With two markers, 16 is the marker count, 20 + 2 * 262 the region count and 24 + 2 * 262
        // the count of CD descriptions, as there are no regions between them.
        std::size_t offset; // the count to make hostile
        // Zero hands over the whole chunk. Keeping 20 + 262 + 100 bytes cuts the second marker
        // short, so one marker remains.
        std::size_t keep;   // bytes of the chunk handed to the reader
        ArrayIndex markers;
    };
    // A marker count of 2^32 - 1 reads the rest of the chunk as markers
    // (eight records fit), and stops there.
    for (const Case& c : {Case{16, 0, 8}, Case{16, 20 + 262 + 100, 1}, Case{20 + 2 * 262, 0, 2},
                          Case{24 + 2 * 262, 0, 2}}) {
        ByteVector hostile = bytes;
        PutBE32(hostile, c.offset, 0xFFFFFFFFu);
        if (c.keep != 0)
            hostile.resize(c.keep);
        CAppSpecificChunk read(1);
        // The whole chunk has 2348 bytes, 2328 of them after the marker count, and 2328 / 262
        // gives 8 full records. The call reports the short data, yet the records read before the
        // stop stay in the list.
        EXPECT_EQ(CAudioFileAIFFHeader::ReadDataChunk(hostile.data(), hostile.size(), &read), -39);
        EXPECT_EQ(read.GetMarkersCount(), c.markers);
    }
    // Too short to hold even the header.
    CAppSpecificChunk read(1);
    EXPECT_EQ(CAudioFileAIFFHeader::ReadDataChunk(bytes.data(), 10, &read), -39);
    // A null source or a null record gives a different code from short data, so callers can tell
    // the two apart.
    EXPECT_EQ(CAudioFileAIFFHeader::ReadDataChunk(nullptr, 10, &read), 27728);
    EXPECT_EQ(CAudioFileAIFFHeader::FillDataChunk(nullptr, &bytes), 27728);
}

TEST(CAppSpecificChunkTest, ListAccessorsAnswerTheirCodesOutsideTheLists)
{
    CAppSpecificChunk record(1);
    // The constructor argument sets the starting state of the dirty flag.
    EXPECT_TRUE(record.IsDirtyFlagOn());
    EXPECT_FALSE(CAppSpecificChunk(0).IsDirtyFlagOn());
    AddMarker(record, 1, "one");
    AddMarker(record, 2, "two");
    MarkerPositionParams marker;
    // Valid indexes run from 1 to the count, so 0 and 3 both miss a list of two. Removing has its
    // own code for a miss, unlike reading and writing.
    EXPECT_EQ(record.GetMarkerData(0, marker), -1);
    EXPECT_EQ(record.GetMarkerData(3, marker), -1);
    EXPECT_EQ(record.SetMarkerData(3, marker), -1);
    EXPECT_EQ(record.RemoveMarkerData(3), 2397);
    AudioRegionParams region;
    EXPECT_EQ(record.GetRegionData(1, region), -1);
    EXPECT_EQ(record.SetDiscImageDiscInfo(nullptr), 27728);

    // The record keeps its own copy of each name.
    {
        LStr255 name("renamed");
        ASSERT_EQ(record.GetMarkerData(2, marker), 0);
        marker.name = name.GetStringPtr();
        ASSERT_EQ(record.SetMarkerData(2, marker), 0);
        // Changes the characters the parameter struct pointed at, and the string then goes out of
        // scope. A record that had kept the pointer would not answer "renamed" below.
        name = "scribbled";
    }
    EXPECT_EQ(MarkerName(record, 2), "renamed");
    // Removing the first marker moves the second down to index 1.
    ASSERT_EQ(record.RemoveMarkerData(1), 0);
    EXPECT_EQ(record.GetMarkersCount(), 1u);
    EXPECT_EQ(MarkerName(record, 1), "renamed");
}

TEST(CAppSpecificChunkTest, SoundDesignerFormsKeepOnlyCodesThatFit)
{
    // Codes of 12, 13 and 14 characters probe both limits: the disc form passes up to 13, the
    // track form up to 12. A code that is too long comes out empty, not cut off.
    struct Case {
        const char* code;
        const char* catalogOut; // through the disc's 14-byte field
        const char* isrcOut;    // through a track's 14-byte field
    };
    for (const Case& c : {Case{"123456789012", "123456789012", "123456789012"},
                          Case{"1234567890123", "1234567890123", ""}, Case{"12345678901234", "", ""}}) {
        SCOPED_TRACE(c.code);
        CAppSpecificChunk record(0);
        DiscImageDiscInfo disc;
        disc.catalogCode[0] = static_cast<unsigned char>(std::strlen(c.code));
        // The field holds a length byte and 13 characters, so the copy is capped at 13 to stay
        // inside it for the longest code.
        std::memcpy(disc.catalogCode + 1, c.code, std::min<std::size_t>(std::strlen(c.code), 13));
        if (std::strlen(c.code) <= 13) {
            ASSERT_EQ(record.SDII_SetDiscImageDiscInfo(disc), 0);
        } else {
            // Fourteen characters cannot be put into the short form, so this code enters through
            // the full description; only the way out is then tested.
            CAudioCDTrackInfo longDisc;
            const LStr255 code(c.code);
            longDisc.Init(nullptr, 0, 0, 0, code.GetStringPtr(), 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, 1);
            record.SetDiscImageDiscInfo(&longDisc);
        }
        DiscImageDiscInfo discOut;
        ASSERT_EQ(record.SDII_GetDiscImageDiscInfo(discOut), 0);
        EXPECT_EQ(NameText(discOut.catalogCode), c.catalogOut);

        // The track takes the code in full for each length; the limit shows only when the short
        // form is asked for.
        AddTrack(record, c.code, "t", 1);
        DiscImageTrackInfo track;
        ASSERT_EQ(record.SDII_GetDiscImageTrackInfo(1, track), 0);
        EXPECT_EQ(NameText(track.isrc), c.isrcOut);
        EXPECT_EQ(track.preEmphasis, 1);
        EXPECT_EQ(record.SDII_GetDiscImageTrackInfo(2, track), -1);
    }
    CAppSpecificChunk record(0);
    DiscImageTrackInfo track;
    track.preEmphasis = 1;
    track.copyPermitted = 0;
    track.isrc[0] = 3;
    std::memcpy(track.isrc + 1, "ABC", 3);
    ASSERT_EQ(record.SDII_AddDiscImageTrackInfo(track), 0);
    ASSERT_EQ(record.GetDiscImageTrackInfoCount(), 1u);
    EXPECT_EQ(record.GetDiscImageTrackInfo(1)->GetISRC(), "ABC");
    EXPECT_EQ(record.GetDiscImageTrackInfo(1)->GetCopyPermitted(), 0);
    // The short track sets no genre here, and the record's CD text comes out with genre code 1.
    EXPECT_EQ(record.GetDiscImageTrackInfo(1)->GetCDTextRecord()->genreCode, 1);
}

namespace {

// One logged call. For a marker, first and second hold the position and the channel code; for a
// region, the start and the end.
struct IssuedCommand {
    std::int32_t command;
    std::uint32_t first;
    std::uint32_t second;
    std::string name;
};

// Stands in for the marker list and logs each command instead of carrying it out. It reads every
// parameter as marker data, so it suits only commands that pass such a struct.
class RecordingMarkers : public CMarkerManager {
public:
    OSStatus IssueCommand(std::int32_t inCommand, void* inParam) override
    {
        const auto* marker = static_cast<const MarkerPositionParams*>(inParam);
        // The name is turned into a string at once, so the log does not depend on the caller's
        // pointer after the call.
        issued.push_back({inCommand, marker->position, marker->channelCode, NameText(marker->name)});
        return 0;
    }
    std::uint32_t GetNumOfFrames() override { return 1000000; }
    std::uint32_t GetCurrentRelativePosition() override { return 0; }
    std::vector<IssuedCommand> issued;
};

class RecordingRegions : public CRegionManager {
public:
    OSStatus IssueCommand(std::int32_t inCommand, void* inParam) override
    {
        const auto* region = static_cast<const AudioRegionParams*>(inParam);
        issued.push_back({inCommand, region->start, region->end, NameText(region->name)});
        // The call is logged before the answer is given, so a refused command still counts in the
        // log.
        return refusal;
    }
    std::uint32_t GetNumOfFrames() override { return 1000000; }
    std::vector<IssuedCommand> issued;
    OSStatus refusal = 0;
};

} // namespace

TEST(CAppSpecificChunkTest, RecordsGoToTheListsAsCommands)
{
    CAppSpecificChunk record(1);
    AddMarker(record, 10, "a");
    AddMarker(record, 20, "b");
    AddRegion(record, 30, 40, "r1");
    AddRegion(record, 50, 60, "r2");

    RecordingMarkers markers;
    // The list is filled through IssueCommand, one call per record and in record order.
    EXPECT_EQ(record.ReleaseMarkersData(&markers), 0);
    ASSERT_EQ(markers.issued.size(), 2u);
    EXPECT_EQ(markers.issued[1].command, 2005);
    EXPECT_EQ(markers.issued[1].first, 20u);
    EXPECT_EQ(markers.issued[1].name, "b");
    EXPECT_EQ(record.GetMarkersCount(), 2u) << "the records stay in the chunk";

    RecordingRegions regions;
    EXPECT_EQ(record.ReleaseRegionsData(&regions), 0);
    ASSERT_EQ(regions.issued.size(), 2u);
    EXPECT_EQ(regions.issued[0].command, 2501);
    EXPECT_EQ(regions.issued[0].second, 40u);
    EXPECT_EQ(regions.issued[1].name, "r2");

    RecordingRegions refusing;
    refusing.refusal = -14099;
    EXPECT_EQ(record.ReleaseRegionsData(&refusing), -14099);
    // The first refusal ends the loop and its code is passed on, so the second region is never
    // offered.
    EXPECT_EQ(refusing.issued.size(), 1u);

    // The two calls differ on a null list: markers report an error, while regions answer 0 even
    // though the record still holds two.
    EXPECT_EQ(record.ReleaseMarkersData(nullptr), 27728);
    EXPECT_EQ(record.ReleaseRegionsData(nullptr), 0);
}
