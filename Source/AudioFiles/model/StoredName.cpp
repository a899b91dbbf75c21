/*
 * Converts marker and region names between the length-byte UTF-8 strings used in memory and the
 * Mac Roman strings stored on a stream, with NameText as the step that both directions share.
 */
#include "StoredName.h"

#include <string>

#include "AppResources.h"
#include "CXStream.h"
#include "TextEncoding.h"

LStr255 ReadStoredName(CXStream& inStream)
{
    Str255 stored = {};
    inStream.ReadPString(stored);
    return LStr255::FromUTF8Bytes(MacRomanToUTF8(NameText(stored)));
}

void WriteStoredName(CXStream& inStream, const LString& inName)
{
    LStr255 stored;
    const std::string macRoman = UTF8ToMacRoman(NameText(inName.GetStringPtr()));
    stored.AssignBytes(macRoman.data(), macRoman.size());
    inStream.WritePString(stored.GetStringPtr());
}

std::string NameText(ConstStringPtr inName)
{
    // A null name counts as an empty one, so WriteStoredName still writes a valid string.
    if (inName == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(inName + 1), inName[0]);
}

std::string StringListEntry(std::int16_t inListID, std::int16_t inIndex, const char* inFallback)
{
    std::string entry = AppResources::GetIndString(inListID, inIndex);
    return entry.empty() ? std::string(inFallback) : entry;
}
