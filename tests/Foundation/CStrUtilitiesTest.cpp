// Length-byte string handling and the small text formats.
#include <gtest/gtest.h>

#include <string>

#include "CStrUtilities.h"
#include "LString.h"

namespace {
std::string Bytes(ConstStringPtr inText)
{
    return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]);
}
} // namespace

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
    CStrUtilities::C2PStrCpy(longText.c_str(), pascal, 1000);
    EXPECT_EQ(pascal[0], 255);

    const LStr255 text("hello");
    char cString[4];
    EXPECT_STREQ(CStrUtilities::P2CStrCpy(text, cString, 3), "hel");
    char full[256];
    EXPECT_STREQ(CStrUtilities::P2CStrCpy(text, full, 255), "hello");

    CStrUtilities::Pstrcpy(text, pascal, 2);
    EXPECT_EQ(Bytes(pascal), "he");
    EXPECT_TRUE(CStrUtilities::Pstrcompare(text, LStr255("hello")));
    EXPECT_FALSE(CStrUtilities::Pstrcompare(text, LStr255("hell")));
    EXPECT_FALSE(CStrUtilities::Pstrcompare(text, LStr255("hellO")));
}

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
    CStrUtilities::Float2String(2.345f, out);
    EXPECT_EQ(Bytes(out), "2.35");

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
    const Case cases[] = {
        {"42", 42, 42.0}, {"  -7x", -7, -7.0}, {"abc", 0, 0.0}, {"", 0, 0.0}, {"2.5", 2, 2.5},
        {"99999999999", 2147483647, 99999999999.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CStrUtilities::String2Num(CXString(c.text)), c.number) << c.text;
        EXPECT_DOUBLE_EQ(CStrUtilities::String2Double(CXString(c.text)), c.real) << c.text;
    }
}
