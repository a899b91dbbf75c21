/*
 * Keeps a text as UTF-8 and builds it from other encodings, numbers, times and raw bytes. Input
 * text is decoded first, then stored by SetText, which replaces, or AppendText, which adds. These
 * two apply the maximum length, so a new operation should end in one of them rather than write
 * mText itself. Formatted numbers and times are built as a std::string and take the same path.
 */
#include "CXString.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "RoundedNumbers.h"

namespace {

// Widths and digit counts beyond this are cut to it: no display holds more.
constexpr long kMaxFormatWidth = 255;
// Fraction digits computed as one integer; further digits are written as 0.
constexpr unsigned long kMaxFractionIntegerDigits = 18;
// Magnitudes above this are written as this value.
constexpr double kMaxFixedLayoutMagnitude = 9.0e18;
constexpr std::size_t kMaxHexBytes = 256;

std::string Format(const char* inFormat, ...) __attribute__((format(printf, 1, 2)));

// The first vsnprintf only measures and the second writes. The first uses up the argument list it
// gets, hence the copy. The extra byte holds the terminating zero and is dropped afterwards; a
// failed format gives an empty string.
std::string Format(const char* inFormat, ...)
{
    va_list args;
    va_start(args, inFormat);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, inFormat, copy);
    va_end(copy);
    std::string result;
    if (length > 0) {
        result.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(result.data(), result.size(), inFormat, args);
        result.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    return result;
}

// A double truncated toward zero as a long; not-a-number gives 0 and values
// beyond the range of long give its limits.
long TruncateToLong(double inValue)
{
    if (std::isnan(inValue))
        return 0;
    // With a 64-bit long the maximum becomes 2^63 as a double, which is itself out of range, so
    // equality must be caught before the cast.
    if (inValue >= static_cast<double>(std::numeric_limits<long>::max()))
        return std::numeric_limits<long>::max();
    if (inValue <= static_cast<double>(std::numeric_limits<long>::min()))
        return std::numeric_limits<long>::min();
    return static_cast<long>(inValue);
}

// Changes bytes one for one, so a position found in the folded text is valid in the original;
// FindAndReplace depends on this.
std::string FoldASCII(std::string_view inText)
{
    std::string folded(inText);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

} // namespace

// 90061007 ms gives 25 hours, 1 minute, 1 second and 7 ms; a negative time leaves all parts at 0.
ClockParts SplitMilliseconds(long long inMilliseconds)
{
    ClockParts parts;
    if (inMilliseconds < 0)
        return parts;
    parts.hours = static_cast<long>(inMilliseconds / 3600000);
    parts.minutes = static_cast<long>((inMilliseconds / 60000) % 60);
    parts.seconds = static_cast<long>((inMilliseconds / 1000) % 60);
    parts.milliseconds = static_cast<long>(inMilliseconds % 1000);
    return parts;
}

// The fill goes between sign and digits: -3.14159 with 3 integer and 2 fraction digits gives
// "-003.14". A longer integer part is written in full, and a zero one adds no digit of its own, so
// 0.5 with no integer digits starts at the point. Not-a-number is written as zero with a minus
// sign.
std::string FormatFixedLayoutNumber(double inValue, unsigned long inIntegerDigits, unsigned long inFractionDigits,
                                    bool inPlusSign, bool inBlankFill)
{
    const unsigned long integerDigits = std::min<unsigned long>(inIntegerDigits, kMaxFormatWidth);
    const unsigned long fractionDigits = std::min<unsigned long>(inFractionDigits, kMaxFormatWidth);
    std::string text;

    double x = inValue;
    if (inValue < 0.0 || std::isnan(inValue)) {
        text += '-';
        x = std::isnan(inValue) ? 0.0 : -inValue;
    } else if (inPlusSign) {
        text += '+';
    }
    // The cap, which also catches infinity, keeps the cast of the integer part within long long.
    x = std::min(x, kMaxFixedLayoutMagnitude);

    unsigned long digits = 0;
    for (double rest = x; rest >= 1.0; rest /= 10.0)
        ++digits;
    if (digits < integerDigits)
        text.append(integerDigits - digits, inBlankFill ? ' ' : '0');

    const double integerPart = std::trunc(x);
    if (integerPart > 0.0)
        text += Format("%lld", static_cast<long long>(integerPart));

    if (fractionDigits == 0)
        return text;
    text += '.';

    double fraction = x - integerPart;
    if (fraction <= 0.0) {
        text.append(fractionDigits, '0');
        return text;
    }
    unsigned long written = 0;
    // Zeros after the point are written singly because "%lld" would lose them: 0.05 with 3 digits
    // writes "0" here, then 0.5 scaled by 100 gives "50", together "050".
    while (written < fractionDigits && fraction < 0.1) {
        fraction *= 10.0;
        text += '0';
        ++written;
    }
    const unsigned long remaining = fractionDigits - written;
    if (remaining > 0) {
        const unsigned long computed = std::min(remaining, kMaxFractionIntegerDigits);
        for (unsigned long i = 0; i < computed; ++i)
            fraction *= 10.0;
        text += Format("%lld", static_cast<long long>(fraction));
        text.append(remaining - computed, '0');
    }
    return text;
}

CXString::CXString(std::size_t inMaxLength) : mMaxLength(inMaxLength) {}

// The maximum is set before the body runs because SetText cuts by it. The length byte gives the
// size, so a zero byte does not end the text.
CXString::CXString(ConstStringPtr inString, std::size_t inMaxLength, CFStringEncoding inEncoding)
    : mMaxLength(inMaxLength)
{
    if (inString != nullptr)
        SetText(DecodeToUTF8(std::string_view(reinterpret_cast<const char*>(inString + 1), inString[0]), inEncoding));
}

CXString::CXString(const char* inString, std::size_t inMaxLength, CFStringEncoding inEncoding)
    : mMaxLength(inMaxLength)
{
    if (inString != nullptr)
        SetText(DecodeToUTF8(inString, inEncoding));
}

CXString::CXString(const std::string& inUTF8)
{
    SetText(DecodeToUTF8(inUTF8, kCFStringEncodingUTF8));
}

// Expects text already decoded to UTF-8, as the cut is counted in code points and then turned into
// a byte size.
void CXString::SetText(std::string inUTF8)
{
    mText = std::move(inUTF8);
    if (mMaxLength > 0)
        mText.resize(PrefixCodePoints(mText, mMaxLength).size());
}

// With a maximum of 5 and 3 characters present, 2 more are taken and the rest is dropped.
void CXString::AppendText(std::string_view inUTF8)
{
    if (mMaxLength == 0) {
        mText.append(inUTF8);
        return;
    }
    const std::size_t have = CountCodePoints(mText);
    if (have < mMaxLength)
        mText.append(PrefixCodePoints(inUTF8, mMaxLength - have));
}

std::size_t CXString::GetLength() const
{
    return CountCodePoints(mText);
}

bool CXString::IsEmpty() const
{
    return mText.empty();
}

LStr255 CXString::ToStr255() const
{
    return LStr255(std::string_view(mText));
}

void CXString::GetPString(StringPtr outString) const
{
    if (outString == nullptr)
        return;
    const LStr255 text = ToStr255();
    std::copy(text.GetStringPtr(), text.GetStringPtr() + text.Length() + 1, outString);
}

void CXString::Clear()
{
    mText.clear();
}

CXString& CXString::Assign(const CXString* inString)
{
    if (inString == nullptr) {
        Clear();
        return *this;
    }
    return Assign(*inString);
}

// Keeps this object's own maximum and cuts to it, whereas the defaulted operator= takes over the
// other's maximum with its text.
CXString& CXString::Assign(const CXString& inString)
{
    if (&inString != this)
        SetText(inString.mText);
    return *this;
}

CXString& CXString::Assign(ConstStringPtr inString)
{
    Clear();
    return Append(inString);
}

// The old text is cleared before the argument is read, so the argument must not point into this
// object's text. AssignUTF8 decodes first and does not have this restriction.
CXString& CXString::Assign(const char* inString)
{
    Clear();
    return Append(inString);
}

CXString& CXString::AssignUTF8(std::string_view inUTF8)
{
    SetText(DecodeToUTF8(inUTF8, kCFStringEncodingUTF8));
    return *this;
}

CXString& CXString::Assign(long inValue, long inDigits)
{
    if (inDigits == 1) {
        SetText(Format("%ld", inValue));
        return *this;
    }
    const long digits = std::clamp(inDigits, -kMaxFormatWidth, kMaxFormatWidth);
    // The width includes the sign: with 3 digits, 7 gives "007" and -7 gives "-07". A negative
    // count becomes a minus flag, which aligns left and pads with blanks.
    const std::string format = "%0" + std::to_string(digits) + "ld";
    SetText(Format(format.c_str(), inValue)); // the format is built here from a number, never from input text
    return *this;
}

CXString& CXString::Assign(short inValue, long inDigits)
{
    return Assign(static_cast<long>(inValue), inDigits);
}

CXString& CXString::Assign(double inValue, long inDecimals)
{
    // Decimals are rounded but 0 truncates: 2.96 gives "3.0" with 1 and "2" with 0. Other counts,
    // 5 and negative ones included, give six decimals.
    switch (inDecimals) {
    case 0: SetText(Format("%ld", TruncateToLong(inValue))); break;
    // Written with a point in every locale, as "%0.<n>lf" writes it in C.
    case 1:
    case 2:
    case 3:
    case 4: SetText(FormatFixed(inValue, static_cast<int>(inDecimals))); break;
    default: SetText(FormatFixed(inValue, 6)); break;
    }
    return *this;
}

CXString& CXString::Assign(double inValue, unsigned long inIntegerDigits, unsigned long inFractionDigits,
                           unsigned char inPlusSign, unsigned char inBlankFill)
{
    SetText(FormatFixedLayoutNumber(inValue, inIntegerDigits, inFractionDigits, inPlusSign != 0, inBlankFill != 0));
    return *this;
}

CXString& CXString::AssignTime(long inHours, long inMinutes, long inSeconds, long inMilliseconds)
{
    // One negative part clears all four. Parts are not carried over, so 75 minutes stay 75.
    if (inHours < 0 || inMinutes < 0 || inSeconds < 0 || inMilliseconds < 0)
        inHours = inMinutes = inSeconds = inMilliseconds = 0;
    SetText(Format("%02ld:%02ld:%02ld:%03ld", inHours, inMinutes, inSeconds, inMilliseconds));
    return *this;
}

CXString& CXString::AssignTime(long inMilliseconds)
{
    const ClockParts parts = SplitMilliseconds(inMilliseconds);
    return AssignTime(parts.hours, parts.minutes, parts.seconds, parts.milliseconds);
}

CXString& CXString::AssignHex(const void* inBytes, std::size_t inCount)
{
    std::string text;
    if (inBytes != nullptr) {
        // Read as signed, a byte of 0x80 or more would be widened to a negative int and print as
        // more than two digits.
        const auto* bytes = static_cast<const unsigned char*>(inBytes);
        const std::size_t count = std::min(inCount, kMaxHexBytes);
        text.reserve(count * 2);
        for (std::size_t i = 0; i < count; ++i)
            text += Format("%02x", bytes[i]);
    }
    SetText(std::move(text));
    return *this;
}

CXString& CXString::AppendSInt32(std::int32_t inValue)
{
    AppendText(Format("%ld", static_cast<long>(inValue)));
    return *this;
}

CXString& CXString::Append(const CXString& inString)
{
    // AppendText takes a view, and appending may move the storage it looks at, so a string added
    // to itself is copied first.
    if (&inString == this) {
        const std::string copy = mText;
        AppendText(copy);
    } else {
        AppendText(inString.mText);
    }
    return *this;
}

CXString& CXString::Append(ConstStringPtr inString)
{
    if (inString != nullptr)
        AppendText(MacRomanToUTF8(std::string_view(reinterpret_cast<const char*>(inString + 1), inString[0])));
    return *this;
}

CXString& CXString::Append(const char* inString)
{
    if (inString != nullptr)
        AppendText(DecodeToUTF8(inString, kCFStringEncodingUTF8));
    return *this;
}

CXString& CXString::AppendUTF8(std::string_view inUTF8)
{
    AppendText(DecodeToUTF8(inUTF8, kCFStringEncodingUTF8));
    return *this;
}

// The character range is turned into byte offsets. The search may run on folded copies, but
// unreplaced text is taken from mText and keeps its case. The position moves through the old text
// only, so replacing "a" by "aa" comes to an end. The count includes replacements that SetText
// then cuts off.
long CXString::FindAndReplace(const char* inFind, const char* inReplace, std::size_t inRangeStart,
                              std::size_t inRangeLength, CFStringCompareFlags inOptions)
{
    // An empty find text would match without moving the position, and the loop would not end.
    if (inFind == nullptr || inReplace == nullptr || *inFind == '\0')
        return 0;
    const std::string find = DecodeToUTF8(inFind, kCFStringEncodingUTF8);
    const std::string replace = DecodeToUTF8(inReplace, kCFStringEncodingUTF8);

    const std::size_t begin = PrefixCodePoints(mText, inRangeStart).size();
    // Keeps start plus length from wrapping, so the largest std::size_t can be passed to mean up
    // to the end.
    const std::size_t rangeChars = std::min(inRangeLength, std::numeric_limits<std::size_t>::max() - inRangeStart);
    const std::size_t end = PrefixCodePoints(mText, inRangeStart + rangeChars).size();

    const bool ignoreCase = (inOptions & kCFCompareCaseInsensitive) != 0;
    const std::string haystack = ignoreCase ? FoldASCII(mText) : mText;
    const std::string needle = ignoreCase ? FoldASCII(find) : find;

    std::string result = mText.substr(0, begin);
    long count = 0;
    std::size_t pos = begin;
    while (pos < end) {
        const std::size_t hit = haystack.find(needle, pos);
        // A match must lie wholly inside the range: in "aXbXc" with start 0 and length 3, only the
        // first X is replaced.
        if (hit == std::string::npos || hit + needle.size() > end)
            break;
        result.append(mText, pos, hit - pos);
        result += replace;
        pos = hit + needle.size();
        ++count;
    }
    result.append(mText, pos, std::string::npos);
    SetText(std::move(result));
    return count;
}

bool CXString::StartsWith(const char* inPrefix) const
{
    // Tested before the prefix, so an empty text answers false even for a null prefix.
    if (mText.empty())
        return false;
    if (inPrefix == nullptr)
        return true;
    const std::string prefix = DecodeToUTF8(inPrefix, kCFStringEncodingUTF8);
    return prefix.size() <= mText.size() && mText.compare(0, prefix.size(), prefix) == 0;
}
