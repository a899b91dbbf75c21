/*
 * Holds the two installed managers, one for VST and one for plug-in units, as plain pointers
 * without ownership; an installed manager must therefore stay alive until it is replaced or
 * removed.
 */
#include "CSlotPlugInManager.h"

namespace {
CSlotPlugInManager* gVSTManager = nullptr;
CSlotPlugInManager* gAUManager = nullptr;
}

CSlotPlugInManager* CSlotPlugInManager::GetVSTPlugInManager()
{
    return gVSTManager;
}

CSlotPlugInManager* CSlotPlugInManager::GetAUPlugInManager()
{
    return gAUManager;
}

CSlotPlugInManager* CSlotPlugInManager::SetVSTPlugInManager(CSlotPlugInManager* inManager)
{
    CSlotPlugInManager* previous = gVSTManager;
    gVSTManager = inManager;
    return previous;
}

CSlotPlugInManager* CSlotPlugInManager::SetAUPlugInManager(CSlotPlugInManager* inManager)
{
    CSlotPlugInManager* previous = gAUManager;
    gAUManager = inManager;
    return previous;
}
