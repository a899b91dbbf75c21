#include "BuiltInEffectCreators.h"

void RegisterBuiltInEffectCreators(const BuiltInEffectRegistrar&)
{
}
