#pragma once
// A colour as the stored preference records keep it: three unsigned 16-bit
// components, full intensity 65535. Used by the display preferences and by the
// byte-order swaps of CNumericalUtilities.

#include <cstdint>

struct RGBColor {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    friend bool operator==(const RGBColor&, const RGBColor&) = default;
};
