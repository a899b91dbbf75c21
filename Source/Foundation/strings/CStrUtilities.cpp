/*
 * Moves text between C strings and length-byte strings and turns numbers and times into text and
 * back. Functions that build a length-byte string settle a length of at most 255, move the
 * characters and store the length byte last; the formatters do this through SetPString. Decimals
 * are written by FormatFixed and clock parts come from SplitMilliseconds. The two parsers answer a
 * value even when the text holds no number.
 */
#include "CStrUtilities.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "RoundedNumbers.h"
#include "TextEncoding.h"

namespace {

constexpr std::size_t kMaxPString = 255;

// Without the test for zero and below, -1 would become a huge std::size_t and pass as 255.
std::size_t Limit(std::int16_t inMax)
{
    return inMax <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(inMax), kMaxPString);
}

// The cut keeps the length within its one byte, where 256 would be stored as 0. memmove allows
// inBytes to lie inside outText, as when GetLastNChars gets one buffer for both.
void SetPString(StringPtr outText, const char* inBytes, std::size_t inLength)
{
    const std::size_t length = std::min(inLength, kMaxPString);
    std::memmove(outText + 1, inBytes, length);
    outText[0] = static_cast<unsigned char>(length);
}

} // namespace

void CStrUtilities::C2PStrCpy(const char* inCString, StringPtr outPString, std::int16_t inMax)
{
    if (outPString == nullptr)
        return;
    if (inCString == nullptr) {
        outPString[0] = 0;
        return;
    }
    const std::size_t limit = Limit(inMax);
    SetPString(outPString, inCString, ::strnlen(inCString, limit));
}

char* CStrUtilities::P2CStrCpy(ConstStringPtr inPString, char* outCString, std::int16_t inMax)
{
    if (outCString == nullptr)
        return nullptr;
    // inMax does not count the terminating zero, so a maximum of 0 still writes one byte. The
    // length is read before anything is written, so converting in place works.
    const std::size_t length =
        inPString == nullptr ? 0 : std::min<std::size_t>(inPString[0], inMax < 0 ? 0 : static_cast<std::size_t>(inMax));
    if (length > 0)
        std::memmove(outCString, inPString + 1, length);
    outCString[length] = '\0';
    return outCString;
}

void CStrUtilities::Pstrcpy(ConstStringPtr inSource, StringPtr outDestination, std::int16_t inMax)
{
    if (inSource == nullptr || outDestination == nullptr)
        return;
    const std::size_t length = std::min<std::size_t>(inSource[0], Limit(inMax));
    std::memmove(outDestination + 1, inSource + 1, length);
    outDestination[0] = static_cast<unsigned char>(length);
}

void CStrUtilities::Pstrcat(StringPtr ioDestination, ConstStringPtr inSource, std::int16_t inMax)
{
    if (ioDestination == nullptr)
        return;
    const std::size_t limit = Limit(inMax);
    // With a maximum of 10, a destination of 8 and a source of 5, have is 8 and add is 2. Capping
    // have first keeps limit - have from wrapping when the destination is already longer.
    const std::size_t have = std::min<std::size_t>(ioDestination[0], limit);
    const std::size_t add = inSource == nullptr ? 0 : std::min<std::size_t>(inSource[0], limit - have);
    if (add > 0)
        std::memmove(ioDestination + 1 + have, inSource + 1, add);
    ioDestination[0] = static_cast<unsigned char>(have + add);
}

bool CStrUtilities::Pstrcompare(ConstStringPtr inA, ConstStringPtr inB)
{
    if (inA == nullptr || inB == nullptr)
        return inA == inB;
    return inA[0] == inB[0] && std::memcmp(inA + 1, inB + 1, inA[0]) == 0;
}

int CStrUtilities::CompareIgnoringCase(const std::string& inFirst, const std::string& inSecond)
{
    const std::size_t common = std::min(inFirst.size(), inSecond.size());
    for (std::size_t index = 0; index < common; ++index) {
        // Compared as unsigned, the bytes of non-ASCII characters sort after ASCII even where char
        // is signed.
        const int first = static_cast<unsigned char>(ASCIILower(inFirst[index]));
        const int second = static_cast<unsigned char>(ASCIILower(inSecond[index]));
        if (first != second)
            return first < second ? -1 : 1;
    }
    if (inFirst.size() == inSecond.size())
        return 0;
    return inFirst.size() < inSecond.size() ? -1 : 1;
}

void CStrUtilities::GetLastNChars(ConstStringPtr inSource, StringPtr outText, std::uint8_t inCount)
{
    if (inSource == nullptr || outText == nullptr)
        return;
    const std::size_t count = std::min<std::size_t>(inCount, inSource[0]);
    // For 5 characters and a count of 2 the copy starts at offset 4, since offset 0 is the length
    // byte.
    SetPString(outText, reinterpret_cast<const char*>(inSource + 1 + inSource[0] - count), count);
}

void CStrUtilities::MSec2Clock(std::uint32_t inMilliseconds, StringPtr outText)
{
    if (outText == nullptr)
        return;
    // 3725042 ms gives 01:02:05:042; the largest 32-bit value gives 1193 hours, so the hours can
    // take more than two digits.
    const ClockParts parts = SplitMilliseconds(inMilliseconds);
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%03ld", parts.hours, parts.minutes,
                                     parts.seconds, parts.milliseconds);
    SetPString(outText, text, length < 0 ? 0 : static_cast<std::size_t>(length));
}

void CStrUtilities::OSType2Str(OSType inType, StringPtr outText)
{
    if (outText == nullptr)
        return;
    // Shifting puts the high byte first on every machine: 0x41424344 gives 'ABCD'. The array has
    // no terminating zero, so its size is the text length.
    const char text[6] = {'\'',
                          static_cast<char>(inType >> 24),
                          static_cast<char>(inType >> 16),
                          static_cast<char>(inType >> 8),
                          static_cast<char>(inType),
                          '\''};
    SetPString(outText, text, sizeof text);
}

void CStrUtilities::Float2String(float inValue, StringPtr outText)
{
    if (outText == nullptr)
        return;
    const std::string text = FormatFixed(static_cast<double>(inValue), 2);
    SetPString(outText, text.data(), std::min(text.size(), kMaxPString));
}

void CStrUtilities::CheckMenuName(StringPtr ioText)
{
    if (ioText == nullptr)
        return;
    // The index is wider than the length byte; an unsigned char could never pass a length of 255,
    // and the loop would not end.
    for (std::size_t i = 1; i <= ioText[0]; ++i) {
        if (ioText[i] == '(' || ioText[i] == ')')
            ioText[i] = ' ';
    }
}

CXString CStrUtilities::Num2String(std::int32_t inValue)
{
    CXString text;
    text.Assign(static_cast<long>(inValue), 1L);
    return text;
}

CXString CStrUtilities::Double2String(double inValue)
{
    CXString result;
    result.AssignUTF8(FormatFixed(inValue, 6));
    return result;
}

std::int32_t CStrUtilities::String2Num(const CXString& inText)
{
    errno = 0;
    // strtoll stops at the first non-digit, so "12abc" gives 12. On overflow it returns its own
    // limit, which the clamp brings to the 32-bit limit of the same sign.
    const long long value = std::strtoll(inText.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

double CStrUtilities::String2Double(const CXString& inText)
{
    // Read the same on every machine: strtod would follow LC_NUMERIC, so
    // that under de_DE "2.5" stopped at the point and gave 2. A comma, the
    // decimal key of many keyboards, counts as the point.
    std::string text = inText.c_str();
    // from_chars skips no blanks and takes no plus sign, so both are handled before it is called.
    std::size_t first = 0;
    while (first < text.size() && std::string_view(" \t\n\v\f\r").find(text[first]) != std::string_view::npos)
        ++first;
    bool negative = false;
    if (first < text.size() && (text[first] == '+' || text[first] == '-'))
        negative = text[first++] == '-';
    // from_chars would accept a second minus, and "--5" would come out as 5.
    if (first < text.size() && (text[first] == '+' || text[first] == '-'))
        return 0.0; // one sign only
    // Only the first comma is changed: "1,234,5" gives 1.234.
    if (const std::size_t comma = text.find(',', first); comma != std::string::npos)
        text[comma] = '.';
    double value = 0.0;
    const char* begin = text.data() + first;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    // from_chars leaves value untouched here, so it is set by the exponent's sign: 1e400 gives
    // infinity, 1e-400 gives 0.
    if (error == std::errc::result_out_of_range) {
        // Beyond a double: infinity, or zero for a negative exponent, as strtod gives it.
        const std::string_view number(begin, static_cast<std::size_t>(end - begin));
        const std::size_t exponent = number.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < number.size() &&
                          number[exponent + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}
