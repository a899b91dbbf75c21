#pragma once
// CSIMDUtilities: whether the processor has a vector unit, asked once at
// start-up.

#include <cstdint>

extern std::int32_t gAvailableSIMD; // 1 when the vector unit is present

class CSIMDUtilities {
public:
    // Sets gAvailableSIMD from the processor features.
    static void Initialize();
    static bool AltivecAvailable();
};
