#pragma once
// CMacOSUtilities: tests of the system version and of the vector unit, and
// the comparison of plug-in component descriptions.

#include <cstdint>

#include "MacTypes.h"

extern std::uint8_t gIsAltiVecAvailable;

// A plug-in component's identity.
struct ComponentDescription {
    OSType componentType = 0;
    OSType componentSubType = 0;
    OSType componentManufacturer = 0;
    std::uint32_t componentFlags = 0;
    std::uint32_t componentFlagsMask = 0;
};

class CMacOSUtilities {
public:
    // True for a system version of 0x1000 or above; false when it is unknown.
    static bool RunningOnCarbonX();
    // True for 0x1030 or above.
    static bool GetRunningOnPantherOrNewer();
    // 0 unknown; 5 for 0x1030 and above; 4 for 0x1020 to 0x102F; 3 for
    // 0x1000 to 0x101F; below: 2 inside a compatibility environment, else 1.
    static std::int16_t GetRunningSystem();
    // Bit 4 of the processor features (false when they are unknown).
    static bool IsAltiVecAvailable();
    static void InitIsAltiVecAvailable();
    // Type, subtype and manufacturer equal; with the full flag also the flags
    // and the flags mask.
    static bool CompareComponentDescription(const ComponentDescription& inA, const ComponentDescription& inB,
                                            bool inFull);
};
