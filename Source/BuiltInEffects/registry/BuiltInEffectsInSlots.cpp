/*
 * Passes CBuiltInEffectTable::Create on as a function pointer; no effect is made yet.
 */
#include "BuiltInEffectsInSlots.h"

#include "CBuiltInEffectCreators.h"
#include "CBuiltInEffectTable.h"

void InstallBuiltInEffectsInSlots()
{
    CBuiltInEffectCreators::SetTable(&CBuiltInEffectTable::Create);
}
