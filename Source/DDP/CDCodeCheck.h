#pragma once
// Checks of the disc's and the tracks' codes before they reach a PQ record,
// a CD-Text pack or a burner: an ISRC is 12 characters (country, two capital
// letters; registrant, three capitals or digits; year, two digits;
// designation, five digits); a UPC/EAN (the media catalogue number) is 12 or
// 13 digits.

#include <string_view>

namespace CDCodeCheck {

bool IsValidISRC(std::string_view inCode);
bool IsValidEAN(std::string_view inCode);

} // namespace CDCodeCheck
