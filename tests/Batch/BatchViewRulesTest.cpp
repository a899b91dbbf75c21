// The batch window's arithmetic without widgets: table texts, drop lines,
// selection moves, progress and the sheets' mappings.

#include <gtest/gtest.h>

#include <utility>

#include "BatchViewRules.h"

using namespace BatchViewRules;

TEST(BatchViewRulesTest, TableTexts)
{
    EXPECT_EQ(ItemNumberText(7), "007");
    EXPECT_EQ(ItemNumberText(42), "042");
    EXPECT_EQ(ItemNumberText(123), "123");
    struct Case {
        std::uint32_t frames;
        float rate;
        int mode;
        const char* text;
    };
    const Case cases[] = {
        {44100, 44100.0f, 3, "1000"},         {44100, 44100.0f, 2, "1.00"},
        {44100, 44100.0f, 0, "00:00:01:000"}, {44100, 44100.0f, 1, "44100"},
        {44100, 0.0f, 0, ""},                 {44100, -1.0f, 3, ""},
        {4294967295u, 48000.0f, 0, "24:51:18:485"},
        // Half-way points round away from zero, as every time display does.
        {24, 48000.0f, 3, "1"},               {24, 48000.0f, 0, "00:00:00:001"},
        {201, 200.0f, 2, "1.01"},             {23, 48000.0f, 3, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeText(c.frames, c.rate, c.mode), c.text) << c.frames << " " << c.rate << " " << c.mode;
}

TEST(BatchViewRulesTest, DropLinesAndShiftRanges)
{
    // Header and first item: 1; below the last row: the row count.
    for (int y : {0, 10, 17, 31})
        EXPECT_EQ(DropLine(y, 6), 1) << y;
    EXPECT_EQ(DropLine(40, 6), 2);
    EXPECT_EQ(DropLine(500, 6), 6);
    EXPECT_EQ(ShiftRange(5, 2), (std::vector<std::int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(ShiftRange(3, 3), (std::vector<std::int32_t>{3}));
}

TEST(BatchViewRulesTest, KeyboardMoves)
{
    struct Case {
        Move move;
        std::int32_t first, last, count, newFirst, newLast;
    };
    const Case cases[] = {
        {Move::kUp, 1, 1, 5, 1, 1},         // up at the top stays
        {Move::kExtendDown, 2, 3, 5, 2, 4}, // Shift-Down
        {Move::kExtendDown, 2, 5, 5, 2, 5},
        {Move::kExtendUp, 2, 3, 5, 1, 3},
        {Move::kDown, 2, 3, 5, 4, 4},
        {Move::kDown, 0, 0, 5, 1, 1},       // nothing selected: item 1
    };
    for (const Case& c : cases) {
        std::int32_t first = 0, last = 0;
        MoveSelection(c.move, c.first, c.last, c.count, &first, &last);
        EXPECT_EQ(first, c.newFirst);
        EXPECT_EQ(last, c.newLast);
    }
}

TEST(BatchViewRulesTest, ProgressThousandthsTruncate)
{
    EXPECT_EQ(ProgressThousandths(0.5f), 500);
    EXPECT_EQ(ProgressThousandths(0.9999f), 999);
    EXPECT_EQ(ProgressThousandths(-1.0f), 0);
    EXPECT_EQ(ProgressThousandths(2.0f), 1000);
}

TEST(BatchViewRulesTest, OutFileSheetItemsBothWays)
{
    BatchOutFilePrms kept; // all kept
    OutFileItems items = ItemsOfOutFile(kept);
    EXPECT_EQ(items.format, 5);
    EXPECT_EQ(items.bits, 7);
    EXPECT_EQ(items.channels, 6);
    EXPECT_FALSE(items.customRate);
    EXPECT_EQ(items.rate, kKeepRateItem);
    // What the sheet sends back for what it shows: every setting kept, the
    // rate too (no file is resampled unless the user asks).
    BatchOutFilePrms back = OutFileOfItems(items);
    EXPECT_EQ(back, kept);
    // An unlisted rate shows in the custom field and comes back as it was.
    BatchOutFilePrms odd;
    odd.sampleRate = 37800;
    items = ItemsOfOutFile(odd);
    EXPECT_TRUE(items.customRate);
    EXPECT_EQ(items.customValue, 37800);
    EXPECT_EQ(OutFileOfItems(items).sampleRate, 37800);
    items = ItemsOfOutFile(kept);

    items.bits = 5;
    items.channels = 3;
    items.format = 2;
    items.customRate = false;
    items.rate = 9;
    back = OutFileOfItems(items);
    EXPECT_EQ(back.bits, 32);
    EXPECT_EQ(back.float32, 1);
    EXPECT_EQ(back.channels, 1);
    EXPECT_EQ(back.monoSource, 2);
    EXPECT_EQ(back.fileFormat, 2);
    EXPECT_EQ(back.sampleRate, 48000);
    EXPECT_EQ(ItemsOfOutFile(back).bits, 5);
    EXPECT_EQ(ItemsOfOutFile(back).channels, 3);
}

TEST(BatchViewRulesTest, SliderTablesAndTexts)
{
    EXPECT_DOUBLE_EQ(NormalizeLevelOfTravel(0.0), -96.0);
    EXPECT_EQ(NormalizeText(NormalizeLevelOfTravel(0.0)), "-INF");
    EXPECT_DOUBLE_EQ(NormalizeLevelOfTravel(1.0), 6.0);
    EXPECT_NEAR(NormalizeLevelOfTravel(NormalizeTravelOfLevel(-1.0)), -1.0, 1e-9);
    const std::pair<double, const char*> levels[] = {{-1.0, "-1.0"}, {-0.25, "-0.3"}, {-6.0205, "-6.0"}, {-0.04, "0.0"}};
    for (const auto& [level, text] : levels)
        EXPECT_EQ(NormalizeText(level), text) << level;
    EXPECT_NEAR(RatioOfSemitones(12.0), 2.0, 1e-12);
    EXPECT_NEAR(PitchRatioOfTravel(1.0), 2.0, 1e-12);
    EXPECT_NEAR(PitchRatioOfTravel(0.0), 0.0625, 1e-12);
    EXPECT_NEAR(PitchRatioOfTravel(PitchTravelOfRatio(1.5)), 1.5, 1e-9);
    EXPECT_EQ(CurveExponentOfItem(3), 0.25);
    EXPECT_EQ(CurveItemOfExponent(0.5), 2);
}
