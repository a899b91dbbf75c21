/*
 * Caches one Gestalt answer in a global: it is 0 before Initialize runs and again whenever the
 * query fails.
 */
#include "CSIMDUtilities.h"

#include "Gestalt.h"

std::int32_t gAvailableSIMD = 0;

void CSIMDUtilities::Initialize()
{
    std::int32_t features = 0;
    gAvailableSIMD = 0;
    if (Gestalt(gestaltPowerPCProcessorFeatures, &features) == 0 &&
        (features & (1 << gestaltPowerPCHasVectorInstructions)) != 0)
        gAvailableSIMD = 1;
}

bool CSIMDUtilities::AltivecAvailable()
{
    return gAvailableSIMD == 1;
}
