// Length-byte string handling and the small text formats.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "CStrUtilities.h"
#include "LString.h"
#include "StLocale.h"

namespace {
// Takes the length from byte 0 and copies that many bytes after it, so no terminating zero is
// needed and a zero inside the text would be kept.
std::string Bytes(ConstStringPtr inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}
} // namespace

// The maximum limits the length of the whole result, not of the added part. 250 and 10 characters
// would make 260 and stop at 255, the most a length byte can hold. A destination already over the
// maximum is shortened: 10 and 5 with a maximum of 8 leave 8, and a maximum of 0 empties it.
TEST(CStrUtilities, PstrcatCutsToTheMaximum)
{
    struct Case {
        std::size_t have;
        std::size_t add;
        std::int16_t max;
        std::size_t length;
    };
    const Case cases[] = {{250, 10, 255, 255}, {3, 4, 255, 7}, {10, 5, 8, 8}, {0, 0, 255, 0}, {5, 5, 0, 0}};
    for (const Case& c : cases) {
        Str255 destination;
        const LStr255 start(std::string_view(std::string(c.have, 'd')));
        CStrUtilities::Pstrcpy(start, destination);
        const LStr255 source(std::string_view(std::string(c.add, 's')));
        CStrUtilities::Pstrcat(destination, source, c.max);
        EXPECT_EQ(destination[0], c.length) << c.have << "+" << c.add << " max " << c.max;
    }
}

TEST(CStrUtilities, CopiesBetweenCAndLengthByteStrings)
{
    Str255 pascal;
    CStrUtilities::C2PStrCpy("abcdef", pascal, 4);
    EXPECT_EQ(Bytes(pascal), "abcd");
    const std::string longText(400, 'x');
    // The limit of 1000 is more than a length byte can state, so the copy has to stop at 255
    // whatever the caller allows.
    CStrUtilities::C2PStrCpy(longText.c_str(), pascal, 1000);
    EXPECT_EQ(pascal[0], 255);

    const LStr255 text("hello");
    // Three characters and the terminating zero. The limit passed to P2CStrCpy counts characters
    // only, so a buffer needs one byte more than the limit.
    char cString[4];
    EXPECT_STREQ(CStrUtilities::P2CStrCpy(text, cString, 3), "hel");
    char full[256];
    EXPECT_STREQ(CStrUtilities::P2CStrCpy(text, full, 255), "hello");

    CStrUtilities::Pstrcpy(text, pascal, 2);
    EXPECT_EQ(Bytes(pascal), "he");
    // True means equal, the reverse of strcmp. Length and case both count, as the two checks after
    // this one show.
    EXPECT_TRUE(CStrUtilities::Pstrcompare(text, LStr255("hello")));
    EXPECT_FALSE(CStrUtilities::Pstrcompare(text, LStr255("hell")));
    EXPECT_FALSE(CStrUtilities::Pstrcompare(text, LStr255("hellO")));
}

// Asking for more characters than the text has gives the whole text: 10 from "abc" is "abc".
TEST(CStrUtilities, GetLastNChars)
{
    Str255 out;
    CStrUtilities::GetLastNChars(LStr255("abcdef"), out, 2);
    EXPECT_EQ(Bytes(out), "ef");
    CStrUtilities::GetLastNChars(LStr255("abc"), out, 10);
    EXPECT_EQ(Bytes(out), "abc");
}

TEST(CStrUtilities, ClockTypeAndNumberTexts)
{
    Str255 out;
    const std::uint32_t hour = 3600000;
    struct Case {
        std::uint32_t milliseconds;
        const char* text;
    };
    // Hours are not wrapped at 24 and may take more than two digits. The largest value, 4294967295
    // ms, is 1193 hours (4294800000 ms) with 167295 ms left, which is 2 minutes and 47.295
    // seconds.
    const Case cases[] = {
        {hour + 2 * 60000 + 3000 + 4, "01:02:03:004"}, {25 * hour, "25:00:00:000"}, {0, "00:00:00:000"},
        {0xFFFFFFFFu, "1193:02:47:295"},
    };
    for (const Case& c : cases) {
        CStrUtilities::MSec2Clock(c.milliseconds, out);
        EXPECT_EQ(Bytes(out), c.text);
    }

    CStrUtilities::OSType2Str(TypeCode("AIFF"), out);
    EXPECT_EQ(Bytes(out), "'AIFF'");
    // Two decimals, rounded. The float nearest to 2.345 lies slightly above it, so the result goes
    // up to 2.35.
    CStrUtilities::Float2String(2.345f, out);
    EXPECT_EQ(Bytes(out), "2.35");

    // Each parenthesis becomes one space in place, so the length stays 10 and two spaces follow
    // "Fade".
    LStr255 menu("Fade (Log)");
    CStrUtilities::CheckMenuName(menu);
    EXPECT_EQ(menu.GetBytes(), "Fade  Log ");

    EXPECT_EQ(CStrUtilities::Num2String(-12).GetUTF8(), "-12");
    EXPECT_EQ(CStrUtilities::Double2String(0.5).GetUTF8(), "0.500000");
}

TEST(CStrUtilities, StringToNumbers)
{
    struct Case {
        const char* text;
        std::int32_t number;
        double real;
    };
    // Leading blanks are skipped and reading stops at the first character that does not fit, so
    // text without a number gives 0. The integer reading stops at the point, and a number too
    // large for 32 bits is held at 2147483647 while the double keeps its value.
    const Case cases[] = {
        {"42", 42, 42.0}, {"  -7x", -7, -7.0}, {"abc", 0, 0.0}, {"", 0, 0.0}, {"2.5", 2, 2.5},
        {"99999999999", 2147483647, 99999999999.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CStrUtilities::String2Num(CXString(c.text)), c.number) << c.text;
        EXPECT_DOUBLE_EQ(CStrUtilities::String2Double(CXString(c.text)), c.real) << c.text;
    }
}

// Qt gives the C library the user's locale; under de_DE printf would write
// "0,500000" and strtod stop reading "2.5" at the point. Typed numbers read
// the same in every locale, and a comma (the decimal key of many keyboards)
// counts as the point.
TEST(CStrUtilities, NumbersKeepThePointInACommaLocale)
{
    const StLocale locale = StLocale::DecimalComma();
    // Without such a locale the checks would pass even for code that follows the C library's
    // decimal sign, so the test skips instead of reporting success.
    if (!locale.IsSet())
        GTEST_SKIP() << "no locale with a decimal comma is generated on this machine";
    EXPECT_EQ(CStrUtilities::Double2String(0.5).GetUTF8(), "0.500000");
    EXPECT_EQ(CStrUtilities::Double2String(-1234.5678).GetUTF8(), "-1234.567800");
    LStr255 out;
    CStrUtilities::Float2String(2.345f, out);
    EXPECT_EQ(Bytes(out), "2.35");

    struct Case {
        const char* text;
        double value;
    };
    // Only the first point or comma counts, so "1.2.3" gives 1.2. Digits before it are optional,
    // as in "-,5", but a second sign ends the number before it starts. Too large an exponent gives
    // infinity and too small a one gives 0.
    const Case cases[] = {
        {"2.5", 2.5},     {"2,5", 2.5},    {"  -1.25dB", -1.25}, {"+3.5", 3.5},   {"-,5", -0.5},
        {"1.5e3", 1500.0}, {"44100", 44100.0}, {"1.2.3", 1.2},    {"abc", 0.0},    {"", 0.0},
        {"-", 0.0},       {"--5", 0.0},    {"1e999", std::numeric_limits<double>::infinity()},     {"1e-999", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CStrUtilities::String2Double(CXString(c.text)), c.value) << c.text;
}

// Names sort and compare without regard to ASCII case in every locale;
// under tr_TR the C library's lower case of "I" is not "i".
TEST(CStrUtilities, CompareIgnoringCaseUnderATurkishLocale)
{
    const StLocale locale = StLocale::Turkish();
    if (!locale.IsSet())
        GTEST_SKIP() << "no Turkish locale is generated on this machine";
    struct Case {
        const char* first;
        const char* second;
        int order;
    };
    // The result is exactly -1, 0 or 1. "Intro" against "abc" shows that case is ignored in
    // sorting too: by plain bytes "I" (0x49) comes before "a" (0x61) and the order would be -1. A
    // text that is the beginning of the other sorts first.
    const Case cases[] = {
        {"INTRO.AIF", "intro.aif", 0}, {"Intro", "abc", 1}, {"Intro", "jazz", -1}, {"mix", "MIX 2", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStrUtilities::CompareIgnoringCase(c.first, c.second), c.order) << c.first << " " << c.second;
}
