/*
 * Checks the fixed-width ASCII records of a DDP fileset and the CD-Text that goes with them.
 * Records are compared as whole strings, so a field one column off fails. Values that do not fit
 * must be refused with a status, not cut. The later cases pass texts and track times through the
 * manager and look at what it stored in its CD-Text items or wrote to a stream in memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "../Foundation/MemoryStream.h"
#include "CAudioCDTrackInfo.h"
#include "CCDTextItem.h"
#include "CDDPFileManager.h"
#include "StatusCodes.h"

namespace {

// The records are plain character arrays without a terminating zero, so the string is built from
// the array's bounds.
template <std::size_t N>
std::string Text(const std::array<char, N>& inRecord)
{
    return std::string(inRecord.begin(), inRecord.end());
}

} // namespace

TEST(CDDPFileManager, DDPIDKeepsItsFieldsAndTakesCodesOf1To13Characters)
{
    CDDPFileManager manager;
    // The lengths add up to one record of 128 characters: 8 + 79 + 2 + 39, which puts "CD" at
    // offset 87.
    const std::string initial = "DDP 2.00" + std::string(79, ' ') + "CD" + std::string(39, ' ');
    EXPECT_EQ(Text(manager.GetDDPIDRecord()), initial);
    manager.SetEANUPCCode("123456789012");
    EXPECT_EQ(Text(manager.GetDDPIDRecord()).substr(8, 13), "123456789012 ");
    // Neither an empty code nor one of 14 characters replaces the code already set, so the 12
    // digits and their padding blank remain.
    manager.SetEANUPCCode("");
    manager.SetEANUPCCode("12345678901234");
    EXPECT_EQ(manager.GetEANUPCCode(), "123456789012 ");
    manager.Reset();
    EXPECT_EQ(Text(manager.GetDDPIDRecord()), initial);
}

TEST(CDDPFileManager, RecordsRefuseWhatTheirFieldsCannotHold)
{
    char buffer[4];
    EXPECT_EQ(CDDPFileManager::NumToASCIIBuffer(42, buffer, 4), kStatusNoErr);
    EXPECT_EQ(std::string(buffer, 4), "0042");
    // 10000 needs five digits and the field has four; 42 above was filled up with leading zeros.
    EXPECT_EQ(CDDPFileManager::NumToASCIIBuffer(10000, buffer, 4), kStatusBadArgument);
    EXPECT_EQ(CDDPFileManager::NumToASCIIBuffer(1, buffer, 0), kStatusBadArgument);

    CDDPFileManager::DDPMSRecord map;
    EXPECT_EQ(CDDPFileManager::InitDDPMSMainRecord(map, 4, 1, 0, "IMAGE.DAT", 0), kStatusBadArgument);
    EXPECT_EQ(CDDPFileManager::InitDDPMSSubcodeRecord(map, 1, 0, 12, "X", 0), kStatusBadArgument);
    EXPECT_EQ(CDDPFileManager::InitDDPMSMainRecord(map, 0, 1, 0, "A NAME", 0), kStatusBadArgument);
    EXPECT_EQ(CDDPFileManager::InitDDPMSMainRecord(map, 0, 1, 0, "EIGHTEEN_CHARS.BIN", 0), kStatusBadArgument);
    EXPECT_EQ(CDDPFileManager::InitDDPMSMainRecord(map, 0, 100000000, 0, "IMAGE.DAT", 0), kStatusBadArgument);
    ASSERT_EQ(CDDPFileManager::InitDDPMSSubcodeRecord(map, 64, 0, 3, "RW", 0), kStatusNoErr);
    // Offsets 22 to 29 stay blank, and the six characters RW24PI start at offset 30.
    EXPECT_EQ(Text(map).substr(22, 16), "        RW24PI  ");
    EXPECT_EQ(CDDPFileManager::GetDataStreamIdentifier(map), "RW");

    for (const char* name : {"", "..", "a/b", "..IMAGE", "A B", "IMAGE\x01"})
        EXPECT_FALSE(CDDPFileManager::IsSafeStreamName(name)) << name;
    EXPECT_TRUE(CDDPFileManager::IsSafeStreamName("IMAGE.DAT"));

    CDDPFileManager::PQDescriptorRecord pq;
    ASSERT_EQ(CDDPFileManager::InitPQDescriptorRecord(pq, false, 3, 1, 2, 5, 7, 0, "", ""), kStatusNoErr);
    // After VVVS come pairs of digits: track 03, index 01, hours 00, minutes 02, seconds 05,
    // frames 07, then 01 for the control digit 0 and the digit after it. With 46 blanks the record
    // has 64 characters.
    EXPECT_EQ(Text(pq), "VVVS03010002050701" + std::string(46, ' '));
    // Seconds end at 59, frames at 74 and tracks at 99, so each of these three calls is one step
    // beyond a limit.
    EXPECT_EQ(CDDPFileManager::InitPQDescriptorRecord(pq, false, 1, 1, 0, 60, 0, 0, "", ""), kStatusBadArgument);
    EXPECT_EQ(CDDPFileManager::InitPQDescriptorRecord(pq, false, 1, 1, 0, 0, 75, 0, "", ""), kStatusBadArgument);
    EXPECT_EQ(CDDPFileManager::InitPQDescriptorRecord(pq, false, 100, 1, 0, 0, 0, 0, "", ""), kStatusBadArgument);
}

TEST(CDDPFileManager, CDTextIsWrittenOnlyWithTracksAndTheTableOfContentsNeedsOneTo99)
{
    CDDPFileManager manager;
    MemoryStream stream;
    // A text for the disc alone creates no track, so the write below succeeds and leaves the
    // stream empty.
    ASSERT_EQ(manager.AddCDTextRecord("Disc", 0, CCDTextItem::kTitle), kStatusNoErr);
    EXPECT_EQ(manager.WriteCDTEXTToFile(&stream), kStatusNoErr);
    EXPECT_TRUE(stream.Bytes().empty());
    ASSERT_EQ(manager.AddCDTextRecord("", 1, CCDTextItem::kTitle), kStatusNoErr);
    // The empty title is still stored, as its terminating zero.
    EXPECT_EQ(manager.CDTextManager().GetCDTextItem(1, 0, CCDTextItem::kTitle)->dataLen(), 1u);
    EXPECT_EQ(manager.WriteCDTEXTToFile(&stream), kStatusNoErr);
    EXPECT_FALSE(stream.Bytes().empty());
    EXPECT_EQ(manager.WriteCDTEXTToFile(nullptr), kStatusNilPointer);

    // A hundred entries, so that the refusal of 100 tracks comes from the count itself and not
    // from a short vector.
    std::vector<CDDPFileManager::TOC_INFORecord> tracks(100);
    EXPECT_EQ(manager.AddCDTextTOC_INFORecords({0, 1, 2, 3}, tracks), kStatusAssertion);
    EXPECT_EQ(manager.AddCDTextTOC_INFORecords({100, 1, 2, 3}, tracks), kStatusAssertion);
    tracks[0] = {1, 0, 2, 0};
    ASSERT_EQ(manager.AddCDTextTOC_INFORecords({1, 3, 0, 0}, tracks), kStatusNoErr);
    const CCDTextItem* disc = manager.CDTextManager().GetCDTextItem(0, 0, CCDTextItem::kTOCInfo1);
    ASSERT_NE(disc, nullptr);
    // The item starts with first track 1, last track 1 and a zero, followed by the lead-out time
    // 3:00:00 and zeros up to 12 bytes. The start of track 1, at 2 seconds, is not part of it.
    EXPECT_EQ(std::vector<std::uint8_t>(disc->data(), disc->data() + disc->dataLen()),
              (std::vector<std::uint8_t>{1, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(manager.SetMainDDPMSRecordStreamLength(5), kStatusAssertion);
}

TEST(CDDPFileManager, TrackTextsTakeTheGenreCodeOnlyWhenItIsKnown)
{
    const struct {
        std::uint8_t high, low;
        // The two bytes form one number, high byte first. Codes up to 28 are taken; 0, 29 and 261
        // (bytes 1 and 5) give 1 instead.
        std::int32_t genre;
    } cases[] = {{0, 0, 1}, {0, 29, 1}, {0, 5, 5}, {1, 5, 1}, {0, 28, 28}};
    for (const auto& c : cases) {
        CDDPFileManager manager;
        const std::uint8_t bytes[] = {c.high, c.low, 'J', 'a', 'z', 'z', 0};
        ASSERT_EQ(manager.AddCDTextRecord(0, CCDTextItem(CCDTextItem::kGenre, 0, bytes, sizeof bytes)), kStatusNoErr);
        ASSERT_EQ(manager.AddCDTextRecord("Titre", 0, CCDTextItem::kTitle), kStatusNoErr);
        CAudioCDTrackInfo info;
        manager.GetTrackCDTexts(0, info);
        EXPECT_EQ(info.GetCDTextRecord()->genreCode, c.genre) << int(c.low);
        EXPECT_EQ(info.GetCDTextRecord()->title, "Titre");
    }
}
