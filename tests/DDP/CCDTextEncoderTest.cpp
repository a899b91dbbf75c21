/*
 * Turns track texts into CD-Text packs and back, and checks the bytes on the way. The helpers fill
 * a CDDPCDTextManager, run the encoder over it and cut the 18-byte packs into header, payload and
 * CRC; decoding then fills a second manager, either from a stream or from an array of packs. Some
 * packs are built or damaged by hand, and these have to be sealed with a new CRC after their last
 * change, or the CRC check would hide the one being tested. Refused input must leave the receiving
 * side empty. One test gives the packs to cdrskin, if it is installed, as an independent reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../Foundation/MemoryStream.h"
#include "CCDTextEncoder.h"
#include "CCDTextItem.h"
#include "CDDPCDTextManager.h"
#include "DDPStatus.h"
#include "DDPTestSupport.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

using Pack = CCDTextEncoder::Pack;

// The texts go into block 0. A failed ASSERT here leaves only this helper, so the calling test
// runs on with the text missing.
void AddText(CDDPCDTextManager& ioManager, std::uint32_t inTrack, std::uint8_t inType, const std::string& inUTF8)
{
    ASSERT_EQ(ioManager.AddCDTextItem(inTrack, CCDTextItem::FromUTF8(inType, 0, inUTF8)), kStatusNoErr);
}

// A pack has 4 header bytes, 12 payload bytes and 2 CRC bytes. The payload is taken with its
// zeros, so comparisons see terminators and padding too.
std::string Payload(const Pack& inPack)
{
    return std::string(inPack.begin() + 4, inPack.begin() + 16);
}

std::string TextOf(const CDDPCDTextManager& inManager, std::uint32_t inTrack, std::uint8_t inType)
{
    const CCDTextItem* item = inManager.GetCDTextItem(inTrack, 0, inType);
    return item != nullptr ? item->UTF8Text() : "<none>";
}

// The pack with its CRC made right.
Pack Sealed(Pack inPack)
{
    // The CRC covers the 16 bytes before it and is stored high byte first. Any later change to the
    // header or the payload makes it wrong again.
    const std::uint16_t crc = CCDTextEncoder::PackCRC(inPack.data());
    inPack[16] = static_cast<std::uint8_t>(crc >> 8);
    inPack[17] = static_cast<std::uint8_t>(crc);
    return inPack;
}

std::vector<Pack> Encoded(const CDDPCDTextManager& inManager)
{
    CCDTextEncoder encoder;
    EXPECT_EQ(encoder.Encode(inManager), kStatusNoErr);
    // The encoder ends with this function, so its packs are answered as a copy.
    return encoder.Packs();
}

} // namespace

TEST(CCDTextEncoder, EveryPackCarriesTheBitwiseCRC)
{
    CDDPCDTextManager manager;
    AddText(manager, 0, CCDTextItem::kTitle, "Été à Paris");
    AddText(manager, 1, CCDTextItem::kTitle, "Première");
    // This title is longer than the 12 payload bytes of one pack, so packs that continue a text
    // are checked as well.
    AddText(manager, 2, CCDTextItem::kTitle, "A much longer second title that spans packs");
    AddText(manager, 1, CCDTextItem::kCode, "FRZ039800212");
    AddText(manager, 2, CCDTextItem::kCode, "FRZ039800213");
    const auto packs = Encoded(manager);
    ASSERT_FALSE(packs.empty());
    for (const Pack& pack : packs) {
        // The expected CRC comes from the test support's own bitwise calculation, not from
        // PackCRC, so an error in the encoder's version cannot confirm itself.
        const std::uint16_t crc = DDPTest::BitwiseCRC(pack.data(), 16);
        EXPECT_EQ(pack[16], crc >> 8);
        EXPECT_EQ(pack[17], crc & 0xFF);
    }
}

TEST(CCDTextEncoder, ShortTextsShareOnePackPerTypeThenThreeSizePacks)
{
    CDDPCDTextManager manager;
    AddText(manager, 0, CCDTextItem::kTitle, "D");
    AddText(manager, 1, CCDTextItem::kTitle, "A");
    AddText(manager, 0, CCDTextItem::kPerformer, "X");
    AddText(manager, 1, CCDTextItem::kPerformer, "Y");
    const auto packs = Encoded(manager);
    // One title pack, one performer pack and three size packs.
    ASSERT_EQ(packs.size(), 5u);
    EXPECT_EQ(packs[0][0], 0x80);
    EXPECT_EQ(packs[0][1], 0);
    EXPECT_EQ(packs[0][2], 0);
    // The length 4 is needed: without it the string would end at the first zero inside the
    // literal. Each text takes its characters and one zero, and the rest of the 12 bytes is filled
    // with zeros.
    EXPECT_EQ(Payload(packs[0]), std::string("D\0A\0", 4) + std::string(8, '\0'));
    EXPECT_EQ(packs[1][0], 0x81);
    // The sequence number runs on across the types; it does not start again with the performers.
    EXPECT_EQ(packs[1][2], 1);
    EXPECT_EQ(Payload(packs[1]), std::string("X\0Y\0", 4) + std::string(8, '\0'));
    // The three payloads are joined to 36 bytes, so the fields below can be addressed by their
    // place in the whole table.
    std::vector<std::uint8_t> size;
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(packs[i][0], 0x8F);
        // In a size pack byte 1 counts the three parts 0, 1 and 2 and does not name a track.
        EXPECT_EQ(packs[i][1], i - 2);
        EXPECT_EQ(packs[i][2], i);
        size.insert(size.end(), packs[i].begin() + 4, packs[i].begin() + 16);
    }
    EXPECT_EQ(size[1], 1);      // first track
    EXPECT_EQ(size[2], 1);      // last track
    // The pack counts start at byte 4, one for each type, placed by the low four bits of the type:
    // 0x80 is at 4, 0x81 at 5 and 0x8F at 19.
    EXPECT_EQ(size[4 + 0], 1);  // TITLE packs
    EXPECT_EQ(size[4 + 1], 1);  // PERFORMER packs
    EXPECT_EQ(size[4 + 15], 3); // SIZE_INFO packs
    // Five packs numbered from 0 end at 4.
    EXPECT_EQ(size[20], 4);     // last sequence number of block 0
    EXPECT_EQ(size[28], 9);     // English
}

TEST(CCDTextEncoder, ALongTextRunsOnWithTrackAndCharacterPositions)
{
    CDDPCDTextManager manager;
    AddText(manager, 0, CCDTextItem::kTitle, "ABCDE");
    AddText(manager, 1, CCDTextItem::kTitle, std::string(30, 't'));
    const auto packs = Encoded(manager);
    ASSERT_GE(packs.size(), 4u);
    EXPECT_EQ(Payload(packs[0]), std::string("ABCDE\0", 6) + std::string(6, 't'));
    // A position says how many characters of the text came in earlier packs. The first pack has
    // room for 6 of the 30 letters, so the second starts at 6. The third starts at 18 and the
    // fourth at 30, and both are written as 15, the most that four bits hold.
    const int positions[] = {0, 6, 15, 15};
    const int tracks[] = {0, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(packs[i][1], tracks[i]) << i;
        EXPECT_EQ(packs[i][3] & 0x0F, positions[i]) << i;
    }
    // 6 + 12 + 12 uses up the 30 letters exactly, so the terminator needs a pack of its own.
    EXPECT_EQ(Payload(packs[3]), std::string(12, '\0')); // only the terminating zero
}

TEST(CCDTextEncoder, DecodingGivesEachTextToTheTrackItsPackNames)
{
    CDDPCDTextManager manager;
    AddText(manager, 0, CCDTextItem::kTitle, "Disque d'été");
    AddText(manager, 1, CCDTextItem::kTitle, "Ouverture");
    // An empty title still takes its place among the strings. It must come back as an empty text,
    // and must not push the title of track 3 forward.
    AddText(manager, 2, CCDTextItem::kTitle, "");
    AddText(manager, 3, CCDTextItem::kTitle, "Señorita — «final»");
    AddText(manager, 1, CCDTextItem::kCode, "FRZ039800212");
    AddText(manager, 3, CCDTextItem::kCode, "FRZ039800214"); // track 2 has no ISRC
    MemoryStream stream;
    CCDTextEncoder encoder;
    ASSERT_EQ(encoder.Encode(manager, &stream), kStatusNoErr);

    CDDPCDTextManager decoded;
    // The stream is handed over just as Encode left it, without setting the marker back first.
    ASSERT_EQ(CCDTextEncoder::Decode(decoded, &stream), kStatusNoErr);
    EXPECT_EQ(decoded.GetNumOfTracks(), 3u);
    EXPECT_EQ(TextOf(decoded, 0, CCDTextItem::kTitle), "Disque d'été");
    EXPECT_EQ(TextOf(decoded, 1, CCDTextItem::kTitle), "Ouverture");
    EXPECT_EQ(TextOf(decoded, 2, CCDTextItem::kTitle), "");
    // The em dash is outside ISO-8859-1.
    EXPECT_EQ(TextOf(decoded, 3, CCDTextItem::kTitle), "Señorita ? «final»");
    EXPECT_EQ(TextOf(decoded, 1, CCDTextItem::kCode), "FRZ039800212");
    // Track 2 was given no code, yet after decoding it has an empty one: its place between tracks
    // 1 and 3 is kept in the packs.
    EXPECT_EQ(TextOf(decoded, 2, CCDTextItem::kCode), "");
    EXPECT_EQ(TextOf(decoded, 3, CCDTextItem::kCode), "FRZ039800214");
    EXPECT_EQ(decoded.GetCDTextLanguage(0), 9);
    // Only block 0 was written, so block 1 answers -1 for its language.
    EXPECT_EQ(decoded.GetCDTextLanguage(1), -1);
}

TEST(CCDTextEncoder, DecodingUsesPackTrackNumbersNotTheOrderOfStrings)
{
    // A full first pack "Disc", "One" and three empty texts (tracks 0 to 4),
    // then a pack that names track 7: counting strings would make it track 5.
    const auto makePack = [](std::uint8_t inTrack, std::uint8_t inSequence, const std::string& inPayload) {
        // The pack starts as zeros, so a payload shorter than 12 bytes is padded by itself.
        Pack pack{};
        pack[0] = 0x80;
        pack[1] = inTrack;
        pack[2] = inSequence;
        std::copy(inPayload.begin(), inPayload.end(), pack.begin() + 4);
        return Sealed(pack);
    };
    // The 12 bytes divide into "Disc" with its zero (5), "One" with its zero (4) and three single
    // zeros, each an empty text. Five strings end exactly at the end of the pack, so nothing
    // carries over into the next one.
    const std::vector<Pack> packs = {makePack(0, 0, std::string("Disc\0One\0\0\0\0", 12)),
                                     makePack(7, 1, std::string("Seven\0", 6))};
    CDDPCDTextManager decoded;
    ASSERT_EQ(CCDTextEncoder::Decode(packs.data(), packs.size(), decoded), kStatusNoErr);
    EXPECT_EQ(TextOf(decoded, 0, CCDTextItem::kTitle), "Disc");
    EXPECT_EQ(TextOf(decoded, 1, CCDTextItem::kTitle), "One");
    EXPECT_EQ(TextOf(decoded, 4, CCDTextItem::kTitle), "");
    EXPECT_EQ(TextOf(decoded, 5, CCDTextItem::kTitle), "<none>");
    EXPECT_EQ(TextOf(decoded, 7, CCDTextItem::kTitle), "Seven");
    // The number of tracks is the highest track number met, here 7, although tracks 5 and 6 have
    // no text.
    EXPECT_EQ(decoded.GetNumOfTracks(), 7u);
}

TEST(CCDTextEncoder, MoreThan253PacksInABlockIsRefusedBothWays)
{
    // Encoding: 90 tracks of 40 characters need some 300 packs.
    CDDPCDTextManager manager;
    // With track 0 there are 91 texts of 40 characters and a zero each: 3731 bytes, or 311 packs
    // of 12 bytes, well over the limit of 253.
    for (std::uint32_t track = 0; track <= 90; ++track)
        AddText(manager, track, CCDTextItem::kTitle, std::string(40, 'a' + track % 26));
    CCDTextEncoder encoder;
    EXPECT_EQ(encoder.Encode(manager), kStatusCDTextTooManyPacks);
    // A refused encoding leaves no packs that could be taken for a result, and below nothing has
    // gone to the stream either.
    EXPECT_TRUE(encoder.Packs().empty());
    MemoryStream stream;
    EXPECT_EQ(encoder.Encode(manager, &stream), kStatusCDTextTooManyPacks);
    EXPECT_TRUE(stream.Bytes().empty());

    // Decoding: a stream of 300 valid text packs in block 0.
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 300; ++i) {
        Pack pack{};
        pack[0] = 0x80;
        // The sequence number has one byte and starts again at 0 after 255, so it cannot reveal
        // that there are 300 packs; they have to be counted.
        pack[2] = static_cast<std::uint8_t>(i);
        std::fill(pack.begin() + 4, pack.begin() + 16, 'x');
        // Each pack is sealed, so the CRC check passes and the number of packs is what gets the
        // stream refused.
        pack = Sealed(pack);
        bytes.insert(bytes.end(), pack.begin(), pack.end());
    }
    MemoryStream hostile(bytes);
    CDDPCDTextManager decoded;
    EXPECT_EQ(CCDTextEncoder::Decode(decoded, &hostile), kStatusCDTextTooManyPacks);
    // The limit is checked before any text is handed over: the manager has not even the first
    // title.
    EXPECT_EQ(decoded.GetCDTextItem(0, 0, CCDTextItem::kTitle), nullptr);
}

TEST(CCDTextEncoder, DamagedPacksAreRefusedBeforeAnythingIsAdded)
{
    CDDPCDTextManager manager;
    AddText(manager, 0, CCDTextItem::kTitle, "Disc");
    AddText(manager, 1, CCDTextItem::kTitle, "One");
    CCDTextEncoder encoder;
    ASSERT_EQ(encoder.Encode(manager), kStatusNoErr);
    const std::vector<Pack> good = encoder.Packs();

    const struct {
        const char* what;
        std::size_t pack;
        std::size_t byte;
        std::uint8_t value;
        // When the damage should be found by a check other than the CRC, the pack is sealed again
        // after the change. Otherwise each case would end as a bad CRC.
        bool fixCRC;
        OSStatus expected;
    } cases[] = {
        {"a payload bit flipped", 0, 5, 0x01, false, kStatusCDTextBadCRC},
        {"a CRC byte changed", 1, 17, 0xFF, false, kStatusCDTextBadCRC},
        {"a type outside 0x80-0x8F", 0, 0, 0x90, true, kStatusCDTextBadPack},
        {"double-byte characters", 0, 3, 0x80, true, kStatusCDTextBadPack},
    };
    for (const auto& c : cases) {
        // Each case damages a fresh copy, so the cases do not add up.
        std::vector<Pack> packs = good;
        Pack& pack = packs[c.pack];
        // Byte 5 is the "i" of "Disc"; the XOR with 1 turns 0x69 into 0x68. In the other cases the
        // byte is simply overwritten.
        pack[c.byte] = c.byte == 5 ? static_cast<std::uint8_t>(pack[c.byte] ^ c.value) : c.value;
        if (c.fixCRC)
            pack = Sealed(pack);
        CDDPCDTextManager decoded;
        EXPECT_EQ(CCDTextEncoder::Decode(packs.data(), packs.size(), decoded), c.expected) << c.what;
        EXPECT_EQ(decoded.GetCDTextItem(0, 0, CCDTextItem::kTitle), nullptr) << c.what;
    }
    CDDPCDTextManager decoded;
    MemoryStream empty;
    EXPECT_EQ(CCDTextEncoder::Decode(decoded, &empty), kStatusAssertion);
    // 17 bytes are one short of a single pack.
    MemoryStream shortPack(std::vector<unsigned char>(17, 0x80));
    EXPECT_EQ(CCDTextEncoder::Decode(decoded, &shortPack), kStatusAssertion);
}

TEST(CCDTextEncoder, CdrskinReadsOurPacksWithTheirAccentedTitles)
{
    // The tool is an outside program, so a machine without it skips the test and does not fail it.
    if (!DDPTest::HaveCommand("cdrskin"))
        GTEST_SKIP() << "cdrskin missing";
    CDDPCDTextManager manager;
    AddText(manager, 0, CCDTextItem::kTitle, "Chansons d'été");
    AddText(manager, 0, CCDTextItem::kPerformer, "Zoë Brûlé");
    AddText(manager, 1, CCDTextItem::kTitle, "Ouverture");
    AddText(manager, 1, CCDTextItem::kPerformer, "Zoë Brûlé");
    AddText(manager, 2, CCDTextItem::kTitle, "Café au lait, très long titre pour déborder");
    AddText(manager, 2, CCDTextItem::kPerformer, "Zoë Brûlé");
    AddText(manager, 1, CCDTextItem::kCode, "FRZ039800212");
    AddText(manager, 2, CCDTextItem::kCode, "FRZ039800213");
    AddText(manager, 0, CCDTextItem::kCode, "");
    MemoryStream stream;
    CCDTextEncoder encoder;
    ASSERT_EQ(encoder.Encode(manager, &stream), kStatusNoErr);
    const auto folder = DDPTest::FreshFolder("cdrskin");
    const auto file = folder / "CDTEXT.BIN";
    DDPTest::WriteAll(file, std::string(stream.Bytes().begin(), stream.Bytes().end()));

    // The sheet comes back in Latin-1 while the expected titles are UTF-8, so it is converted
    // before the search; otherwise no accented title would match.
    const std::string sheet =
        Latin1ToUTF8(DDPTest::CommandOutput("cdrskin textfile_to_v07t='" + file.string() + "' 2>/dev/null"));
    EXPECT_NE(sheet.find("Text Code           = 8859"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("Album Title         = Chansons d'été"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("Artist Name         = Zoë Brûlé"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("Track 01 Title      = Ouverture"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("Track 02 Title      = Café au lait, très long titre pour déborder"), std::string::npos)
        << sheet;
    EXPECT_NE(sheet.find("ISRC 02             = FRZ039800213"), std::string::npos) << sheet;
}

// The packs of a block follow each other by ascending type, the size packs
// last, as libburn's encoder orders them; a file written with the codes
// (0x8E) before the table of contents (0x88) still reads.
TEST(CCDTextEncoder, PacksGoByAscendingTypeAndEitherOrderReads)
{
    CDDPCDTextManager manager;
    AddText(manager, 0, CCDTextItem::kTitle, "Disque");
    AddText(manager, 1, CCDTextItem::kTitle, "Un");
    AddText(manager, 2, CCDTextItem::kTitle, "Deux");
    AddText(manager, 0, CCDTextItem::kPerformer, "Zoë");
    AddText(manager, 0, CCDTextItem::kCode, "4006381333931");
    AddText(manager, 1, CCDTextItem::kCode, "FRZ039800212");
    AddText(manager, 2, CCDTextItem::kCode, "FRZ039800213");
    // Twelve bytes fill the payload of one pack.
    const std::uint8_t toc[] = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(manager.AddCDTextItem(0, CCDTextItem(CCDTextItem::kTOCInfo1, 0, toc, sizeof toc)), kStatusNoErr);
    const auto packs = Encoded(manager);
    ASSERT_FALSE(packs.empty());
    std::vector<std::uint8_t> types;
    for (const Pack& pack : packs)
        types.push_back(pack[0]);
    // Several packs may share a type, so the order has to be ascending but not strictly so.
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end())) << ::testing::PrintToString(types);
    EXPECT_EQ(types.back(), CCDTextItem::kSizeInfo);
    // Without a table of contents pack the reordering below would move nothing past it and prove
    // nothing.
    ASSERT_NE(std::find(types.begin(), types.end(), CCDTextItem::kTOCInfo1), types.end());

    // The codes moved before the table of contents, renumbered and sealed.
    std::vector<Pack> older;
    // Within one type the packs keep their order, which texts running over several packs need.
    for (std::uint8_t type : {0x80, 0x81, 0x8E, 0x88, 0x8F})
        for (const Pack& pack : packs)
            if (pack[0] == type)
                older.push_back(pack);
    // Equal sizes show that the list of types missed none of the packs.
    ASSERT_EQ(older.size(), packs.size());
    for (std::size_t n = 0; n < older.size(); ++n) {
        // The sequence number lies within the bytes that the CRC covers, so it has to be set
        // before the pack is sealed.
        older[n][2] = static_cast<std::uint8_t>(n);
        older[n] = Sealed(older[n]);
    }
    CDDPCDTextManager decoded;
    ASSERT_EQ(CCDTextEncoder::Decode(older.data(), older.size(), decoded), kStatusNoErr);
    EXPECT_EQ(TextOf(decoded, 0, CCDTextItem::kTitle), "Disque");
    EXPECT_EQ(TextOf(decoded, 2, CCDTextItem::kTitle), "Deux");
    EXPECT_EQ(TextOf(decoded, 0, CCDTextItem::kPerformer), "Zoë");
    EXPECT_EQ(TextOf(decoded, 0, CCDTextItem::kCode), "4006381333931");
    EXPECT_EQ(TextOf(decoded, 2, CCDTextItem::kCode), "FRZ039800213");
}
