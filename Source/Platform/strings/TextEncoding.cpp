/*
 * Converts text between UTF-8 and the single-byte encodings Mac Roman and ISO-8859-1, and
 * validates, counts and cuts UTF-8 text. UTF-8 is decoded through DecodeSequence, whose answer 0
 * leaves each caller to decide what a malformed byte means: the converters keep it or read it as
 * Mac Roman, the validity test fails. Single bytes become UTF-8 through AppendCodePoint. The
 * functions share nothing but the constant Mac Roman table, so they can be called in any order.
 */
#include "TextEncoding.h"

#include <array>

namespace {

// Unicode code points of the Mac Roman bytes 0x80 to 0xFF.
constexpr std::array<char32_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Picks the shortest form for the value, with six bits in each continuation byte: 0x20AC becomes
// E2 82 AC. The value is not checked, so a caller must not pass surrogates or values above
// 0x10FFFF.
void AppendCodePoint(std::string& ioText, char32_t inCode)
{
    if (inCode < 0x80) {
        ioText += static_cast<char>(inCode);
    } else if (inCode < 0x800) {
        ioText += static_cast<char>(0xC0 | (inCode >> 6));
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    } else if (inCode < 0x10000) {
        ioText += static_cast<char>(0xE0 | (inCode >> 12));
        ioText += static_cast<char>(0x80 | ((inCode >> 6) & 0x3F));
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    } else {
        ioText += static_cast<char>(0xF0 | (inCode >> 18));
        ioText += static_cast<char>(0x80 | ((inCode >> 12) & 0x3F));
        ioText += static_cast<char>(0x80 | ((inCode >> 6) & 0x3F));
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    }
}

void AppendMacRomanByte(std::string& ioText, unsigned char inByte)
{
    if (inByte < 0x80)
        ioText += static_cast<char>(inByte);
    else
        AppendCodePoint(ioText, kMacRomanHigh[inByte - 0x80]);
}

// Length of the well-formed UTF-8 sequence at inPos (1 to 4) with its code
// point, or 0 when the bytes there are not a well-formed sequence.
std::size_t DecodeSequence(std::string_view inText, std::size_t inPos, char32_t& outCode)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(inText[i]); };
    const unsigned char lead = byte(inPos);
    if (lead < 0x80) {
        outCode = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // C0 and C1 could only start overlong two-byte forms, and F5 to FF start no sequence up to
    // 0x10FFFF. These and stray continuation bytes fall through to the answer 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Tested before the loop reads on, so that a sequence cut short by the end of the text answers
    // 0 instead of being read past the end.
    if (inPos + length > inText.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(inPos + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        // For E2 82 AC the code grows from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // The lead byte alone does not exclude E0 80 80 (overlong), ED A0 80 (the surrogate 0xD800) or
    // F4 90 80 80 (0x110000).
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    outCode = code;
    return length;
}

// Searches the table for the inverse mapping: 0x20AC is found at index 0x5B and gives the byte
// 0xDB.
unsigned char MacRomanByteOf(char32_t inCode)
{
    if (inCode < 0x80)
        return static_cast<unsigned char>(inCode);
    for (std::size_t i = 0; i < kMacRomanHigh.size(); ++i) {
        if (kMacRomanHigh[i] == inCode)
            return static_cast<unsigned char>(0x80 + i);
    }
    return kMacRomanSubstitute;
}

// UTF-8 as the bytes of a single-byte encoding: each code point through the
// mapping; a byte that does not start a valid UTF-8 sequence is kept as it is.
template <typename ByteOf>
std::string UTF8ToSingleByte(std::string_view inText, ByteOf inByteOf)
{
    std::string result;
    // Each step writes one byte and consumes at least one, so the result never outgrows this
    // reservation.
    result.reserve(inText.size());
    std::size_t pos = 0;
    while (pos < inText.size()) {
        char32_t code = 0;
        const std::size_t length = DecodeSequence(inText, pos, code);
        if (length == 0) {
            // Advancing by a single byte lets decoding resume at the very next one: E2 41 gives E2
            // and then 'A'.
            result += inText[pos];
            ++pos;
        } else {
            result += static_cast<char>(inByteOf(code));
            pos += length;
        }
    }
    return result;
}

} // namespace

std::string MacRomanToUTF8(std::string_view inMacRoman)
{
    std::string result;
    // Only a lower bound, because a byte from 0x80 up takes two or three bytes in UTF-8.
    result.reserve(inMacRoman.size());
    for (char c : inMacRoman)
        AppendMacRomanByte(result, static_cast<unsigned char>(c));
    return result;
}

std::string UTF8ToMacRoman(std::string_view inText)
{
    return UTF8ToSingleByte(inText, MacRomanByteOf);
}

std::string Latin1ToUTF8(std::string_view inLatin1)
{
    std::string result;
    result.reserve(inLatin1.size());
    // Without the cast, a signed char such as E9 would widen to a huge code point instead of 0xE9.
    for (char c : inLatin1)
        AppendCodePoint(result, static_cast<unsigned char>(c));
    return result;
}

std::string UTF8ToLatin1(std::string_view inText)
{
    return UTF8ToSingleByte(inText, [](char32_t inCode) {
        return static_cast<unsigned char>(inCode <= 0xFF ? inCode : kMacRomanSubstitute);
    });
}

std::string DecodeToUTF8(std::string_view inBytes, CFStringEncoding inEncoding)
{
    if (inEncoding == kCFStringEncodingMacRoman)
        return MacRomanToUTF8(inBytes);
    if (inEncoding == kCFStringEncodingISOLatin1)
        return Latin1ToUTF8(inBytes);

    // Every other encoding value is treated as UTF-8, not just kCFStringEncodingUTF8.
    std::string result;
    result.reserve(inBytes.size());
    std::size_t pos = 0;
    while (pos < inBytes.size()) {
        char32_t code = 0;
        const std::size_t length = DecodeSequence(inBytes, pos, code);
        if (length == 0) {
            AppendMacRomanByte(result, static_cast<unsigned char>(inBytes[pos]));
            ++pos;
        } else {
            result.append(inBytes.substr(pos, length));
            pos += length;
        }
    }
    return result;
}

std::string EncodeFromUTF8(std::string_view inText, CFStringEncoding inEncoding)
{
    if (inEncoding == kCFStringEncodingMacRoman)
        return UTF8ToMacRoman(inText);
    if (inEncoding == kCFStringEncodingISOLatin1)
        return UTF8ToLatin1(inText);
    // Any other encoding value gets a plain copy, malformed bytes included.
    return std::string(inText);
}

bool IsValidUTF8(std::string_view inText)
{
    std::size_t pos = 0;
    while (pos < inText.size()) {
        char32_t code = 0;
        const std::size_t length = DecodeSequence(inText, pos, code);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

// The result is a view into the caller's buffer and is valid only as long as that buffer is.
std::string_view CutUTF8(std::string_view inText, std::size_t inMaxBytes)
{
    if (inText.size() <= inMaxBytes)
        return inText;
    // Step back to the start of the sequence that the limit cuts, if any; a
    // malformed run is cut at the limit itself.
    std::size_t start = inMaxBytes;
    // inText[start] is in range at first because the text is longer than the limit. Three steps
    // back are enough, since a sequence has at most three continuation bytes.
    while (start > 0 && inMaxBytes - start < 3 && (static_cast<unsigned char>(inText[start]) & 0xC0) == 0x80)
        --start;
    char32_t code = 0;
    const std::size_t length = DecodeSequence(inText, start, code);
    // Cutting 61 E2 82 AC at 3 bytes steps back to index 1, where a 3-byte sequence would end at
    // 4, so only the first byte is kept. A sequence that ends exactly at the limit stays whole.
    const std::size_t cut = (length != 0 && start + length > inMaxBytes) ? start : inMaxBytes;
    return inText.substr(0, cut);
}

// Counts the bytes that are not continuation bytes (10xxxxxx) without validating, so a stray lead
// byte counts as one and a stray continuation byte as none.
std::size_t CountCodePoints(std::string_view inText)
{
    std::size_t count = 0;
    for (char c : inText) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// Cuts in front of the lead byte that would exceed the maximum, which keeps the last sequence
// whole. With a maximum of 2, C3 A9 E2 82 AC 78 is cut at index 5. The view shares the caller's
// buffer.
std::string_view PrefixCodePoints(std::string_view inText, std::size_t inMaxCodePoints)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < inText.size(); ++pos) {
        if ((static_cast<unsigned char>(inText[pos]) & 0xC0) != 0x80) {
            if (count == inMaxCodePoints)
                return inText.substr(0, pos);
            ++count;
        }
    }
    return inText;
}

char ASCIILower(char inChar)
{
    return inChar >= 'A' && inChar <= 'Z' ? static_cast<char>(inChar - 'A' + 'a') : inChar;
}

char ASCIIUpper(char inChar)
{
    return inChar >= 'a' && inChar <= 'z' ? static_cast<char>(inChar - 'a' + 'A') : inChar;
}

// Bytes of multi-byte UTF-8 sequences lie outside 'A' to 'Z', so UTF-8 text stays intact and keeps
// its length.
std::string ASCIILower(std::string_view inText)
{
    std::string text(inText);
    for (char& c : text)
        c = ASCIILower(c);
    return text;
}

std::string ASCIIUpper(std::string_view inText)
{
    std::string text(inText);
    for (char& c : text)
        c = ASCIIUpper(c);
    return text;
}
