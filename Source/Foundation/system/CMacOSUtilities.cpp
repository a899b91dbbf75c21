/*
 * Asks Gestalt for the system version, the compatibility environment and the processor features,
 * and turns the answers into plain flags and codes. The queries go to Gestalt on each call; only
 * the vector-unit answer can be kept, in a global that stays 0 until InitIsAltiVecAvailable has
 * run.
 */
#include "CMacOSUtilities.h"

#include "Gestalt.h"

std::uint8_t gIsAltiVecAvailable = 0;

namespace {

bool SystemVersion(std::int32_t& outVersion)
{
    return Gestalt(gestaltSystemVersion, &outVersion) == 0;
}

} // namespace

bool CMacOSUtilities::RunningOnCarbonX()
{
    std::int32_t version = 0;
    return SystemVersion(version) && version >= 0x1000;
}

bool CMacOSUtilities::GetRunningOnPantherOrNewer()
{
    std::int32_t version = 0;
    return SystemVersion(version) && version >= 0x1030;
}

std::int16_t CMacOSUtilities::GetRunningSystem()
{
    std::int32_t version = 0;
    if (!SystemVersion(version))
        return 0;
    // The tests run from the newest version down, so the first match decides: 0x1025 fails this
    // one and passes the next, giving 4.
    if (version >= 0x1030)
        return 5;
    if (version >= 0x1020)
        return 4;
    if (version >= 0x1000)
        return 3;
    // Reached only below 0x1000; a failed query counts as no compatibility environment and gives
    // 1.
    std::int32_t blueBox = 0;
    if (Gestalt(gestaltBlueBoxAttr, &blueBox) == 0 && (blueBox & 1) != 0)
        return 2;
    return 1;
}

bool CMacOSUtilities::IsAltiVecAvailable()
{
    std::int32_t features = 0;
    return Gestalt(gestaltPowerPCProcessorFeatures, &features) == 0 &&
           (features & (1 << gestaltPowerPCHasVectorInstructions)) != 0;
}

void CMacOSUtilities::InitIsAltiVecAvailable()
{
    gIsAltiVecAvailable = IsAltiVecAvailable() ? 1 : 0;
}

bool CMacOSUtilities::CompareComponentDescription(const ComponentDescription& inA, const ComponentDescription& inB,
                                                  bool inFull)
{
    if (inA.componentType != inB.componentType || inA.componentSubType != inB.componentSubType ||
        inA.componentManufacturer != inB.componentManufacturer)
        return false;
    return !inFull ||
           (inA.componentFlags == inB.componentFlags && inA.componentFlagsMask == inB.componentFlagsMask);
}
