/*
 * Keeps one map from built-in ID to creator for the whole process and makes effects through it.
 * The map fills itself at the first call of any function here, so a Register call replaces or
 * removes a default entry and is not overwritten later.
 */
#include "CBuiltInEffectTable.h"

#include <map>

#include "BuiltInEffectCreators.h"
#include "CAudioEffect.h"
#include "StatusCodes.h"

namespace {

std::map<std::int32_t, CBuiltInEffectTable::Creator>& Table()
{
    static std::map<std::int32_t, CBuiltInEffectTable::Creator> table = [] {
        std::map<std::int32_t, CBuiltInEffectTable::Creator> entries;
        // Fills a local map directly; going through Register would enter Table() again while its
        // static is still being initialised, which is undefined.
        RegisterBuiltInEffectCreators(
            [&entries](std::int32_t inID, CBuiltInEffectTable::Creator inCreator) { entries[inID] = inCreator; });
        return entries;
    }();
    return table;
}

} // namespace

void CBuiltInEffectTable::Register(std::int32_t inID, Creator inCreator)
{
    if (inCreator == nullptr)
        Table().erase(inID);
    else
        Table()[inID] = inCreator;
}

bool CBuiltInEffectTable::IsRegistered(std::int32_t inID)
{
    return Table().count(inID) != 0;
}

OSStatus CBuiltInEffectTable::Create(std::int32_t inID, std::uint32_t inSampleRate, CAudioEffect** outEffect)
{
    if (outEffect == nullptr)
        return kStatusNilPointer;
    *outEffect = nullptr;
    const auto entry = Table().find(inID);
    if (entry == Table().end())
        return kStatusUnknownBuiltInEffect;
    CAudioEffect* effect = nullptr;
    const OSStatus status = entry->second(inID, inSampleRate, &effect);
    if (status != 0) {
        // A creator that fails but still hands out an effect would otherwise leak it.
        if (effect != nullptr)
            effect->Release(nullptr);
        return status;
    }
    // Success without an object counts as an unknown effect, so a status of 0 means a usable
    // pointer.
    if (effect == nullptr)
        return kStatusUnknownBuiltInEffect;
    *outEffect = effect;
    return 0;
}
