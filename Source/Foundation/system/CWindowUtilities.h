#pragma once
// CWindowUtilities: where new windows go when nothing else is known.

#include <cstdint>

class CWindowUtilities {
public:
    // The default window position: 148 and 48, in that order.
    static void GetDefaultWindPos(std::int16_t& outFirst, std::int16_t& outSecond);
};
