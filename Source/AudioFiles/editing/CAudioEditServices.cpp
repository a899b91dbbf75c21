/*
 * Keeps one process-wide pointer, null until Set swaps in services that the caller goes on owning.
 */
#include "CAudioEditServices.h"

namespace {
CAudioEditServices* gServices = nullptr;
}

CAudioEditServices* CAudioEditServices::Get()
{
    return gServices;
}

CAudioEditServices* CAudioEditServices::Set(CAudioEditServices* inServices)
{
    CAudioEditServices* previous = gServices;
    gServices = inServices;
    return previous;
}
