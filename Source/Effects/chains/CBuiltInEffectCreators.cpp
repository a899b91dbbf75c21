/*
 * Keeps one process-wide creator function and makes built-in effects through it: CreateEffect
 * screens the ID, calls the creator, and answers a status with a null effect when that fails or
 * runs out of memory.
 */
#include "CBuiltInEffectCreators.h"

#include <new>

#include "CAudioEffect.h"
#include "StatusCodes.h"

namespace {
CBuiltInEffectCreators::Create gTable = nullptr;
}

bool CBuiltInEffectCreators::IsBuiltInID(std::int32_t inID)
{
    if (inID < 6 || inID > 38)
        return false;
    // 10 and 21 to 36 are holes in the range: 25 passes the first test but is refused here.
    return inID != 10 && (inID <= 20 || inID >= 37);
}

CBuiltInEffectCreators::Create CBuiltInEffectCreators::SetTable(Create inTable)
{
    Create previous = gTable;
    gTable = inTable;
    return previous;
}

CBuiltInEffectCreators::Create CBuiltInEffectCreators::GetTable()
{
    return gTable;
}

OSStatus CBuiltInEffectCreators::CreateEffect(std::int32_t inID, std::uint32_t inSampleRate, CAudioEffect** outEffect)
{
    if (outEffect == nullptr)
        return kStatusBadArgument;
    *outEffect = nullptr;
    if (!IsBuiltInID(inID) || gTable == nullptr)
        return kStatusUnknownEffectID;
    try {
        const OSStatus status = gTable(inID, inSampleRate, outEffect);
        if (status != kStatusNoErr) {
            // A failing creator may still have handed out an effect, so its reference is dropped.
            if (*outEffect != nullptr)
                (*outEffect)->Release(nullptr);
            *outEffect = nullptr;
            return status;
        }
    } catch (const std::bad_alloc&) {
        *outEffect = nullptr;
        return kStatusMemFull;
    }
    return *outEffect != nullptr ? kStatusNoErr : ToShortStatus(kStatusNilPointer);
}
