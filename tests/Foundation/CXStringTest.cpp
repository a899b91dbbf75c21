// The program's string: text forms, number, time and hex formats, search.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "CClockStr255.h"
#include "CDoubleStr255.h"
#include "CXString.h"
#include "StLocale.h"

// Checks the program's string class through its UTF-8 bytes, its character count and its Mac Roman
// length-byte form. GoogleTest finds the printing function by argument-dependent lookup, so a
// failed comparison shows the quoted text instead of raw object bytes. Most format tests run a
// table of values with their exact text, and several strings start as "old" so that an assign that
// appended would fail. The fixed number layout runs through both the string and its length-byte
// counterpart, which have to agree digit for digit.
void PrintTo(const CXString& inText, std::ostream* ioStream)
{
    *ioStream << '"' << inText.GetUTF8() << '"';
}

TEST(CXString, TakesLengthByteStringsAsMacRomanAndCStringsAsUTF8)
{
    // The leading 4 counts the bytes and no terminator follows; 0x8E is e acute in Mac Roman, two
    // bytes in UTF-8.
    const unsigned char pascal[] = {4, 'c', 'a', 'f', 0x8E};
    EXPECT_EQ(CXString(pascal).GetUTF8(), "caf\xC3\xA9");
    EXPECT_EQ(CXString("caf\xC3\xA9").GetUTF8(), "caf\xC3\xA9");
    EXPECT_EQ(CXString("caf\xC3\xA9", 0, kCFStringEncodingMacRoman).GetUTF8(), "caf\xE2\x88\x9A\xC2\xA9");
    EXPECT_EQ(CXString("caf\xC3\xA9").GetLength(), 4u);
    EXPECT_EQ(CXString("caf\xC3\xA9").ToStr255().GetBytes(), "caf\x8E");
}

TEST(CXString, NullTextsClearOrAppendNothing)
{
    CXString text("abc");
    text += static_cast<const char*>(nullptr);
    text += static_cast<ConstStringPtr>(nullptr);
    EXPECT_EQ(text, "abc");
    text.Assign(static_cast<const CXString*>(nullptr));
    EXPECT_TRUE(text.IsEmpty());
    text = "x";
    text.Assign(static_cast<const char*>(nullptr));
    EXPECT_TRUE(text.IsEmpty());
}

TEST(CXString, MaximumLengthCutsOnCharacters)
{
    CXString text(3);
    // The literal is split because a hex escape takes in following hex digits: c and d would
    // become part of \xA9.
    text = "ab\xC3\xA9" "cd";
    EXPECT_EQ(text.GetUTF8(), "ab\xC3\xA9");
    // The limit counts characters: four bytes already make three characters, so the z is dropped.
    text += "z";
    EXPECT_EQ(text.GetUTF8(), "ab\xC3\xA9");
}

TEST(CXString, AppendsNumbersAndOtherStrings)
{
    CXString text("n=");
    text += 42L;
    text += static_cast<short>(-3);
    text += CXString("!");
    EXPECT_EQ(text, "n=42-3!");
    // The source is the string being changed: the append has to read its old text although it
    // grows the same object.
    text += text;
    EXPECT_EQ(text, "n=42-3!n=42-3!");
    text = 7L;
    EXPECT_EQ(text, "7");
}

TEST(CXString, IntegerFormats)
{
    struct Case {
        long value;
        long digits;
        const char* expected;
    };
    // The digit count is a minimum that includes the minus sign: -7 in 3 gives "-07", while 123456
    // in 2 keeps its six digits.
    const Case cases[] = {
        {-5, 1, "-5"}, {42, 4, "0042"}, {7, 3, "007"}, {-7, 3, "-07"}, {123456, 2, "123456"},
    };
    for (const Case& c : cases) {
        CXString text("old");
        text.Assign(c.value, c.digits);
        EXPECT_EQ(text, c.expected) << c.value << " " << c.digits;
    }
    CXString shortText;
    shortText.Assign(static_cast<short>(9), 2L);
    EXPECT_EQ(shortText, "09");
}

TEST(CXString, DecimalFormats)
{
    struct Case {
        double value;
        long decimals;
        const char* expected;
    };
    // Zero decimals cut 2.75 to "2", whereas one decimal rounds it to "2.8". The counts 7 and -1
    // both give six decimals.
    const Case cases[] = {
        {2.75, 0, "2"},  {-2.75, 0, "-2"}, {2.75, 1, "2.8"},      {2.75, 2, "2.75"},
        {2.75, 4, "2.7500"}, {2.75, 7, "2.750000"}, {2.75, -1, "2.750000"},
    };
    for (const Case& c : cases) {
        CXString text;
        text.Assign(c.value, c.decimals);
        EXPECT_EQ(text, c.expected) << c.value << " " << c.decimals;
    }
    CXString text;
    text.Assign(std::numeric_limits<double>::quiet_NaN(), 0L);
    EXPECT_EQ(text, "0");
}

TEST(CXString, DecimalFormatsKeepThePointInACommaLocale)
{
    const StLocale locale = StLocale::DecimalComma();
    if (!locale.IsSet())
        GTEST_SKIP() << "no locale with a decimal comma is generated on this machine";
    const std::pair<long, const char*> cases[] = {{1, "-2.8"}, {2, "-2.75"}, {4, "-2.7500"}, {7, "-2.750000"}};
    for (const auto& [decimals, expected] : cases) {
        CXString text;
        text.Assign(-2.75, decimals);
        EXPECT_EQ(text, expected) << decimals;
    }
}

TEST(CXString, FixedLayoutNumber)
{
    struct Case {
        double value;
        unsigned long integerDigits;
        unsigned long fractionDigits;
        bool plus;
        bool blanks;
        const char* expected;
    };
    // Integer digits are a minimum, and 0 of them drops the leading zero. The cut works on the
    // stored double: 2.3 lies just below its decimal value and gives 2.29, 0.05 lies just above
    // and stays.
    const Case cases[] = {
        {3.5, 3, 2, false, false, "003.50"},
        {3.5, 3, 2, false, true, "  3.50"},
        {-0.25, 1, 2, false, false, "-0.25"},
        {0.25, 0, 2, false, false, ".25"},
        {7, 2, 0, true, false, "+07"},
        {2.3, 1, 2, false, false, "2.29"},    // truncated, never rounded
        {0.57, 1, 2, false, false, "0.56"},
        {3.14159, 1, 3, false, false, "3.141"},
        {2.05, 1, 2, true, false, "+2.04"},
        {0.05, 1, 2, false, false, "0.05"},
        {12345, 2, 1, false, false, "12345.0"},
        {0, 2, 2, false, false, "00.00"},
    };
    for (const Case& c : cases) {
        CXString text("old");
        text.Assign(c.value, c.integerDigits, c.fractionDigits, c.plus, c.blanks);
        EXPECT_EQ(text, c.expected) << c.value;
        CDoubleStr255 pascal;
        pascal.Assign(c.value, c.integerDigits, c.fractionDigits, c.plus, c.blanks);
        EXPECT_EQ(pascal.GetBytes(), c.expected) << c.value;
    }
}

TEST(CXString, FixedLayoutNumberSurvivesValuesWithoutDigits)
{
    CXString text;
    text.Assign(std::numeric_limits<double>::infinity(), 1, 2, 0, 0);
    EXPECT_FALSE(text.IsEmpty());
    text.Assign(std::numeric_limits<double>::quiet_NaN(), 1, 2, 0, 0);
    EXPECT_EQ(text, "-0.00");
    text.Assign(0.5, 1, 30, 0, 0);
    // 0.5 is exact in binary, so the 29 digits after the 5 must be zeros, far beyond a double's
    // precision.
    EXPECT_EQ(text.GetUTF8(), "0." + std::string("5") + std::string(29, '0'));
}

TEST(CXString, TimeFormats)
{
    struct Case {
        long milliseconds;
        const char* expected;
    };
    const long hour = 3600000;
    // The first value is 3723004 ms. Hours run past 24 instead of wrapping, and a negative time
    // reads as zero.
    const Case cases[] = {
        {hour + 2 * 60000 + 3 * 1000 + 4, "01:02:03:004"},
        {25 * hour, "25:00:00:000"},
        {-1, "00:00:00:000"},
        {0, "00:00:00:000"},
        {59999, "00:00:59:999"},
    };
    for (const Case& c : cases) {
        CXString text("old");
        text.AssignTime(c.milliseconds);
        EXPECT_EQ(text, c.expected) << c.milliseconds;
    }
    CXString text;
    text.AssignTime(1, 2, 3, 4);
    EXPECT_EQ(text, "01:02:03:004");
    // One negative part zeroes the whole time, not just the minutes.
    text.AssignTime(1, -2, 3, 4);
    EXPECT_EQ(text, "00:00:00:000");
}

TEST(CXString, HexFormat)
{
    const unsigned char bytes[] = {0x0A, 0xFF};
    CXString text("old");
    text.AssignHex(bytes, sizeof bytes);
    EXPECT_EQ(text, "0aff");
    text.AssignHex(nullptr, 4);
    EXPECT_TRUE(text.IsEmpty());
    // 300 bytes would need 600 digits; the text stops at 512, which is 256 bytes.
    const std::string many(300, '\x01');
    text.AssignHex(many.data(), many.size());
    EXPECT_EQ(text.GetByteLength(), 512u);
}

TEST(CXString, FindAndReplaceWithinARange)
{
    CXString text("a-b-c-d");
    // A length past the end of the seven characters is cut to the text.
    EXPECT_EQ(text.FindAndReplace("-", "+", 0, 100), 3);
    EXPECT_EQ(text, "a+b+c+d");

    text = "a-b-c-d";
    // The dashes at 1 and 5 lie outside the range and stay.
    EXPECT_EQ(text.FindAndReplace("-", "", 2, 3), 1); // the range is "b-c"
    EXPECT_EQ(text, "a-bc-d");

    text = "\xC3\xA9-\xC3\xA9-";
    // Counted in bytes, offset 2 would be the first dash and the wrong one would change.
    EXPECT_EQ(text.FindAndReplace("-", "/", 2, 2), 1); // ranges count characters, not bytes
    EXPECT_EQ(text, "\xC3\xA9-\xC3\xA9/");

    text = "Fade FADE fade";
    EXPECT_EQ(text.FindAndReplace("fade", "X", 0, 100, kCFCompareCaseInsensitive), 3);
    EXPECT_EQ(text, "X X X");

    text = "abc";
    // A null replacement is no deletion, unlike the empty one above, and an empty search text
    // matches nowhere.
    EXPECT_EQ(text.FindAndReplace("b", nullptr, 0, 3), 0);
    EXPECT_EQ(text.FindAndReplace("", "x", 0, 3), 0);
    EXPECT_EQ(text, "abc");
}

TEST(CXString, StartsWith)
{
    EXPECT_TRUE(CXString("abc").StartsWith("ab"));
    EXPECT_FALSE(CXString("a").StartsWith("ab"));
    EXPECT_FALSE(CXString("abc").StartsWith("b"));
    EXPECT_TRUE(CXString("abc").StartsWith(""));
    EXPECT_TRUE(CXString("abc").StartsWith(nullptr));
    // An empty string starts with nothing, not even the empty prefix that "abc" accepts.
    EXPECT_FALSE(CXString("").StartsWith(""));
    EXPECT_FALSE(CXString("").StartsWith("a"));
}

TEST(CClockStr255, KeepsTwelveCharacters)
{
    const long hour = 3600000;
    EXPECT_EQ(CClockStr255(hour + 2 * 60000 + 3 * 1000 + 4).GetBytes(), "01:02:03:004");
    // In full this would be "100:00:00:000", thirteen characters; the last one is cut.
    EXPECT_EQ(CClockStr255(100 * hour).GetBytes(), "100:00:00:00");
    EXPECT_EQ(CClockStr255(-5).GetBytes(), "00:00:00:000");
    EXPECT_EQ(CClockStr255().GetBytes(), "00:00:00:000");
}
