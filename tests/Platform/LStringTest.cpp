// Length-byte strings and the Mac Roman / UTF-8 boundary.
#include <gtest/gtest.h>

#include <string>

#include "LString.h"
#include "TextEncoding.h"

TEST(TextEncoding, MacRomanHighBytesRoundTripThroughUTF8)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string macRoman(1, static_cast<char>(byte));
        const std::string utf8 = MacRomanToUTF8(macRoman);
        EXPECT_TRUE(IsValidUTF8(utf8)) << byte;
        EXPECT_EQ(UTF8ToMacRoman(utf8), macRoman) << byte;
    }
}

TEST(TextEncoding, KnownMacRomanCharacters)
{
    EXPECT_EQ(MacRomanToUTF8("\x8E"), "\xC3\xA9");          // e acute
    EXPECT_EQ(MacRomanToUTF8("\xA5"), "\xE2\x80\xA2");      // bullet
    EXPECT_EQ(MacRomanToUTF8("\xDB"), "\xE2\x82\xAC");      // euro sign
    EXPECT_EQ(MacRomanToUTF8("\xF0"), "\xEF\xA3\xBF");      // the Apple logo (private use)
    EXPECT_EQ(UTF8ToMacRoman("caf\xC3\xA9"), "caf\x8E");
}

TEST(TextEncoding, CharactersOutsideMacRomanBecomeQuestionMarks)
{
    EXPECT_EQ(UTF8ToMacRoman("a\xE4\xB8\xAD" "b"), "a?b");       // a CJK character
    EXPECT_EQ(UTF8ToMacRoman("\xF0\x9F\x8E\xB5"), "?");          // a four-byte character
}

TEST(TextEncoding, InvalidUTF8BytesAreReadAsMacRoman)
{
    // A lone 0x8E is no UTF-8: it stays the Mac Roman e acute.
    EXPECT_EQ(UTF8ToMacRoman("caf\x8E"), "caf\x8E");
    EXPECT_EQ(DecodeToUTF8("caf\x8E", kCFStringEncodingUTF8), "caf\xC3\xA9");
    // Overlong forms and surrogates are not UTF-8 either.
    EXPECT_FALSE(IsValidUTF8("\xC0\xAF"));
    EXPECT_FALSE(IsValidUTF8("\xED\xA0\x80"));
    EXPECT_FALSE(IsValidUTF8("\xE2\x82"));
    EXPECT_TRUE(IsValidUTF8(DecodeToUTF8("\xC0\xAF\xED\xA0\x80\xE2\x82", kCFStringEncodingUTF8)));
}

TEST(TextEncoding, CutUTF8KeepsWholeCodePoints)
{
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    const std::string text = "ab" + euro + "c";
    struct Case {
        std::size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {0, ""}, {2, "ab"}, {3, "ab"}, {4, "ab"}, {5, "ab" + euro}, {6, text}, {100, text},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CutUTF8(text, c.max)), c.expected) << c.max;
    // A malformed run is cut at the limit, not emptied.
    EXPECT_EQ(std::string(CutUTF8("\x80\x80\x80\x80\x80\x80", 4)), "\x80\x80\x80\x80");
}

TEST(LStr255, AssignsAndAppendsUpTo255Bytes)
{
    LStr255 text("abc");
    EXPECT_EQ(text.Length(), 3);
    EXPECT_EQ(text[1], 'a');
    text += "def";
    EXPECT_EQ(text.GetBytes(), "abcdef");

    const std::string longText(300, 'x');
    LStr255 full(std::string_view{longText});
    EXPECT_EQ(full.Length(), 255);
    full += "more";
    EXPECT_EQ(full.Length(), 255);

    LStr255 fromNull(static_cast<const char*>(nullptr));
    EXPECT_TRUE(fromNull.IsEmpty());
}

TEST(LStr255, ConvertsUTF8ToMacRomanAndBack)
{
    LStr255 text("Caf\xC3\xA9 \xE2\x80\xA2");
    EXPECT_EQ(text.GetBytes(), "Caf\x8E \xA5");
    EXPECT_EQ(text.ToUTF8(), "Caf\xC3\xA9 \xE2\x80\xA2");
}

TEST(LStr255, StoredUTF8IsCutOnACodePointBoundary)
{
    // 254 ASCII bytes then a two-byte character: the character does not fit.
    std::string text(254, 'a');
    text += "\xC3\xA9";
    const LStr255 stored = LStr255::FromUTF8Bytes(text);
    EXPECT_EQ(stored.Length(), 254);
    EXPECT_TRUE(IsValidUTF8(stored.GetBytes()));
}

TEST(LStr255, CopiesAndComparesByValue)
{
    const unsigned char pascal[] = {3, 'a', 'b', 'c'};
    LStr255 a(pascal);
    LStr255 b(a);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == pascal);
    b += "d";
    EXPECT_FALSE(a == b);
    a = b;
    EXPECT_EQ(a.GetBytes(), "abcd");
    a.Append(a.GetStringPtr()); // appending itself
    EXPECT_EQ(a.GetBytes(), "abcdabcd");
}
