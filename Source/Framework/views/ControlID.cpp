/*
 * Turns a signature and number into text and back. The two written forms differ only in the
 * separator, and Parse takes both.
 */
#include "ControlID.h"

#include <charconv>

std::string ControlID::SignatureText(OSType inSignature)
{
    std::string text(4, ' ');
    // The highest byte comes first: 0x6342746E gives "cBtn".
    for (int i = 0; i < 4; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>((inSignature >> (24 - 8 * i)) & 0xFF);
    return text;
}

std::string ControlID::ToString() const
{
    return SignatureText(signature) + ":" + std::to_string(id);
}

std::string ControlID::ToObjectName() const
{
    return SignatureText(signature) + "_" + std::to_string(id);
}

bool ControlID::Parse(const std::string& inText, ControlID& outID)
{
    // Six is four signature characters, the separator and at least one digit.
    if (inText.size() < 6 || (inText[4] != ':' && inText[4] != '_'))
        return false;
    std::int32_t number = 0;
    const char* first = inText.data() + 5;
    const char* last = inText.data() + inText.size();
    const auto [end, error] = std::from_chars(first, last, number);
    // The number must fill the rest of the text and fit 32 bits: "cBtn:12x" fails, with outID
    // untouched.
    if (error != std::errc() || end != last)
        return false;
    OSType signature = 0;
    for (int i = 0; i < 4; ++i)
        signature = (signature << 8) | static_cast<unsigned char>(inText[static_cast<std::size_t>(i)]);
    outID = {signature, number};
    return true;
}
