/*
 * Typed reads of the stored values: a tag stored as another type reads as absent, with no
 * conversion, so a short is not found by GetLong.
 */
#include "ParamBag.h"

std::optional<std::int32_t> ParamBag::GetLong(OSType inTag) const { return Get<std::int32_t>(inTag); }
std::optional<std::int16_t> ParamBag::GetShort(OSType inTag) const { return Get<std::int16_t>(inTag); }
std::optional<bool> ParamBag::GetBool(OSType inTag) const { return Get<bool>(inTag); }
std::optional<double> ParamBag::GetDouble(OSType inTag) const { return Get<double>(inTag); }
std::optional<std::string> ParamBag::GetPStr(OSType inTag) const { return Get<std::string>(inTag); }

std::string ParamBag::CutText(const std::string& inText)
{
    constexpr std::size_t kMaxBytes = 255;
    if (inText.size() <= kMaxBytes)
        return inText;
    // This is the first byte dropped. If a two-byte character fills bytes 254 and 255, the cut
    // moves back to 254 and drops it whole.
    std::size_t end = kMaxBytes;
    // Step back over continuation bytes so the cut lands on a code point.
    while (end > 0 && (static_cast<unsigned char>(inText[end]) & 0xC0) == 0x80)
        --end;
    return inText.substr(0, end);
}
