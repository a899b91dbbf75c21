// The format header base: binding to parameters, the answers of the base
// operations, and CD track descriptions to and from the stored CD-Text block.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../Foundation/MemoryStream.h"
#include "CAudioCDTrackInfo.h"
#include "CAudioFileHeader.h"
#include "CAudioFilePrms.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// The least concrete header: counts the rebuilds of its image.
class PlainHeader : public CAudioFileHeader {
public:
    OSStatus InitializeAudioFilePrms(CAudioFilePrms* inPrms) override
    {
        // Null or the record already bound leaves the binding as it is, so only a different record
        // goes through SetAudioFilePrms.
        if (inPrms != nullptr && inPrms != GetAudioFilePrms())
            SetAudioFilePrms(inPrms);
        // Counted on each call, whether or not the binding changed, so a test can tell if
        // Initialize got as far as this override.
        ++rebuilds;
        return rebuildAnswer;
    }
    OSStatus Load() override { return 0; }
    OSStatus Save() override { return 0; }
    OSStatus SaveTo(CFile*) override { return 0; }
    OSType GetAudioFileHeaderType() override { return TypeCode("TEST"); }

    int rebuilds = 0;
    // Tests set this before Initialize to see how a failing rebuild is passed on.
    OSStatus rebuildAnswer = 0;
};

std::string Text(const Str255& inField)
{
    return std::string(reinterpret_cast<const char*>(inField + 1), inField[0]);
}

} // namespace

TEST(AudioFileHeaderTest, InitializeWithoutParametersAnswersNilAndChangesNothing)
{
    PlainHeader header;
    auto* prms = new CAudioFilePrms;
    ASSERT_EQ(header.Initialize(prms, nullptr), 0);
    EXPECT_EQ(header.Initialize(nullptr, nullptr), ToShortStatus(kErrNilPointer));
    EXPECT_EQ(header.GetAudioFilePrms(), prms);
    // Still 1 from the first Initialize: the null call returned before reaching the rebuild.
    EXPECT_EQ(header.rebuilds, 1);
    // Gives up the test's own reference; the header's reference lasts until the header is
    // destroyed at the end of the scope.
    prms->Release(nullptr);
}

TEST(AudioFileHeaderTest, HeaderHoldsOneReferenceOnItsParametersUntilDestroyedOrReplaced)
{
    auto* first = new CAudioFilePrms;
    auto* second = new CAudioFilePrms;
    {
        // The inner scope ends the header's life early, so that the count it leaves on the second
        // record can be read afterwards.
        PlainHeader header;
        ASSERT_EQ(header.Initialize(first, nullptr), 0);
        // One reference belongs to the test that created the record, the other to the header.
        EXPECT_EQ(first->GetNumOfReferences(), 2);
        header.SetAudioFilePrms(first); // the same record: no second reference
        EXPECT_EQ(first->GetNumOfReferences(), 2);
        header.SetAudioFilePrms(second);
        EXPECT_EQ(first->GetNumOfReferences(), 1);
        EXPECT_EQ(second->GetNumOfReferences(), 2);
    }
    EXPECT_EQ(second->GetNumOfReferences(), 1);
    first->Release(nullptr);
    second->Release(nullptr);
}

TEST(AudioFileHeaderTest, InitializeAnswersTheFormatsRebuildAndKeepsTheNewParameters)
{
    PlainHeader header;
    header.rebuildAnswer = 11100;
    auto* prms = new CAudioFilePrms;
    EXPECT_EQ(header.Initialize(prms, nullptr), 11100);
    // A failed rebuild does not undo the binding, so the caller still finds the new record here.
    EXPECT_EQ(header.GetAudioFilePrms(), prms);
    prms->Release(nullptr);
}

TEST(AudioFileHeaderTest, BaseAnswers)
{
    PlainHeader header;
    // PlainHeader overrides none of the operations checked here, so the answers are inherited
    // ones.
    EXPECT_EQ(header.SaveAppChunk(nullptr), kStatusUnsupported);
    EXPECT_EQ(header.LoadAppChunk(), nullptr);
    EXPECT_EQ(header.GetMyAudioFileHeaderDefLength(), 0u);
    EXPECT_FALSE(header.IsOrgAudioFileHeaderCompatible());
    EXPECT_FALSE(header.IsOrgAppSpecificChunkCompatible());
    EXPECT_TRUE(header.IsSaveSupported());
    EXPECT_EQ(header.GetSoundStartMarker(), 0u);
}

TEST(AudioFileHeaderTest, SetCDTextWithoutRecordOrISRCGivesEmptyTextsAndGenreOne)
{
    CAudioFileHeader::CDText block;
    // Filled with nonzero bytes first, so a field that SetCDText left untouched would show up as a
    // length of 85 instead of 0.
    for (Str255& text : block.texts)
        std::memset(text, 0x55, sizeof text);
    block.genreCode = 0x55;
    ASSERT_EQ(CAudioFileHeader::SetCDText(nullptr, 1, 0, nullptr, &block), 0);
    for (const Str255& text : block.texts)
        EXPECT_EQ(text[0], 0);
    EXPECT_EQ(block.genreCode, 1);
    EXPECT_EQ(block.preEmphasis, 1);
    EXPECT_EQ(block.copyPermitted, 0);
}

TEST(AudioFileHeaderTest, ConversionsRefuseMissingArguments)
{
    CAudioFileHeader::CDText block;
    CAudioCDTrackInfo track;
    EXPECT_EQ(CAudioFileHeader::SetCDText(nullptr, 0, 0, nullptr, nullptr), kStatusBadArgument);
    EXPECT_EQ(CAudioFileHeader::CAudioCDTrackInfoToCDText(nullptr, &block), kStatusBadArgument);
    EXPECT_EQ(CAudioFileHeader::CAudioCDTrackInfoToCDText(&track, nullptr), kStatusBadArgument);
    EXPECT_EQ(CAudioFileHeader::CDTextToCAudioCDTrackInfo(nullptr), nullptr);
}

TEST(AudioFileHeaderTest, TrackSurvivesTheBlockAndTheStoredBytes)
{
    struct Case {
        std::int32_t genre;
        std::int32_t genreBack;
    };
    // The genre is stored in a single byte: 255 still fits and comes back unsigned, while 265
    // keeps only its low eight bits, 265 - 256 = 9.
    for (const Case c : {Case{7, 7}, Case{255, 255}, Case{256 + 9, 9}}) {
        const CXString title("Café"), performer("Band"), songwriter("Song W"), composer("Comp"), arranger("Arr"),
            message("Msg");
        // A Pascal string: the leading byte 12 is the number of ISRC characters after it.
        const unsigned char isrc[] = "\x0C" "USRC17607839";
        CAudioCDTrackInfo track(nullptr, 0, 0, 0, isrc, 1, 0, &title, &performer, &songwriter, &composer, &arranger,
                                &message, c.genre);
        CAudioFileHeader::CDText block;
        ASSERT_EQ(CAudioFileHeader::CAudioCDTrackInfoToCDText(&track, &block), 0);
        EXPECT_EQ(Text(block.texts[0]), "Caf\x8E"); // Mac Roman é

        MemoryStream stream;
        ASSERT_EQ(block.WriteToStream(stream), 0);
        ASSERT_EQ(stream.Bytes().size(), CAudioFileHeader::CDText::kStoredSize);
        // Six text fields of 256 bytes come first, 6 * 256 = 1536; the ISRC field takes another
        // 256, which puts the pre-emphasis byte at 1792.
        EXPECT_EQ(stream.Bytes()[1536], 12); // the ISRC field's length byte
        EXPECT_EQ(stream.Bytes()[1792], 1);  // pre-emphasis
        EXPECT_EQ(stream.Bytes()[1794], c.genreBack);

        MemoryStream input(stream.Bytes());
        CAudioFileHeader::CDText readBack;
        ASSERT_EQ(readBack.ReadFromStream(input), 0);
        // The track is reference counted, so the deleter calls Release rather than delete. The
        // conversion hands over a single reference, and unique_ptr skips the deleter for a null
        // result.
        std::unique_ptr<CAudioCDTrackInfo, void (*)(CAudioCDTrackInfo*)> back(
            CAudioFileHeader::CDTextToCAudioCDTrackInfo(&readBack), [](CAudioCDTrackInfo* p) { p->Release(nullptr); });
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetNumOfReferences(), 1);
        const CDTextRecord* text = back->GetCDTextRecord();
        EXPECT_EQ(text->title, "Café");
        EXPECT_EQ(text->performer, "Band");
        EXPECT_EQ(text->songwriter, "Song W");
        EXPECT_EQ(text->composer, "Comp");
        EXPECT_EQ(text->arranger, "Arr");
        EXPECT_EQ(text->message, "Msg");
        EXPECT_EQ(text->genreCode, c.genreBack);
        EXPECT_EQ(back->GetISRC(), "USRC17607839");
        EXPECT_EQ(back->GetPreEmphasis(), 1);
        EXPECT_EQ(back->GetCopyPermitted(), 0);
    }
}

TEST(AudioFileHeaderTest, LongAndForeignTextsAreCutAndReplacedInTheBlock)
{
    CDTextRecord record;
    // One length byte can count to 255 at most, so 45 of the 300 characters are dropped.
    record.title = CXString(std::string(300, 'x'));
    // Neither character exists in Mac Roman. Each becomes one question mark, counted per character
    // and not per encoded byte.
    record.performer = CXString("日本");
    CAudioFileHeader::CDText block;
    ASSERT_EQ(CAudioFileHeader::SetCDText(nullptr, 0, 0, &record, &block), 0);
    EXPECT_EQ(block.texts[0][0], 255);
    EXPECT_EQ(Text(block.texts[1]), "??");
}

TEST(AudioFileHeaderTest, ShortStoredBlockAnswersEndOfFile)
{
    // With 256 bytes to a text field, 1000 bytes run out inside the fourth one, which spans 768 to
    // 1023.
    MemoryStream input(std::vector<unsigned char>(1000, 0));
    CAudioFileHeader::CDText block;
    EXPECT_EQ(block.ReadFromStream(input), kStatusEndOfFile);
}
