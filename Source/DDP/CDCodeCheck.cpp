/*
 * Tests length and character classes only; no check digit is calculated for an EAN.
 */
#include "CDCodeCheck.h"

#include <algorithm>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

} // namespace

bool CDCodeCheck::IsValidISRC(std::string_view inCode)
{
    // Comes first because the fixed positions below need all 12 characters. The letter and digit
    // tests are plain ASCII ranges, independent of the locale.
    if (inCode.size() != 12)
        return false;
    return IsCapital(inCode[0]) && IsCapital(inCode[1]) &&
           std::all_of(inCode.begin() + 2, inCode.begin() + 5, [](char c) { return IsCapital(c) || IsDigit(c); }) &&
           std::all_of(inCode.begin() + 5, inCode.end(), IsDigit);
}

bool CDCodeCheck::IsValidEAN(std::string_view inCode)
{
    return (inCode.size() == 12 || inCode.size() == 13) && std::all_of(inCode.begin(), inCode.end(), IsDigit);
}
