#include "CStrUtilities.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kMaxPString = 255;

std::size_t Limit(std::int16_t inMax)
{
    return inMax <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(inMax), kMaxPString);
}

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
        const int first = std::tolower(static_cast<unsigned char>(inFirst[index]));
        const int second = std::tolower(static_cast<unsigned char>(inSecond[index]));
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
    SetPString(outText, reinterpret_cast<const char*>(inSource + 1 + inSource[0] - count), count);
}

void CStrUtilities::MSec2Clock(std::uint32_t inMilliseconds, StringPtr outText)
{
    if (outText == nullptr)
        return;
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
    char text[384];
    const int length = std::snprintf(text, sizeof text, "%1.2f", static_cast<double>(inValue));
    SetPString(outText, text, length < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1));
}

void CStrUtilities::CheckMenuName(StringPtr ioText)
{
    if (ioText == nullptr)
        return;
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
    char text[384];
    const int length = std::snprintf(text, sizeof text, "%f", inValue);
    CXString result;
    result.AssignUTF8(std::string_view(text, length < 0 ? 0 : std::min<std::size_t>(length, sizeof text - 1)));
    return result;
}

std::int32_t CStrUtilities::String2Num(const CXString& inText)
{
    errno = 0;
    const long long value = std::strtoll(inText.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

double CStrUtilities::String2Double(const CXString& inText)
{
    return std::strtod(inText.c_str(), nullptr);
}
