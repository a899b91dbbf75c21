#include "CBuiltInEffectCreators.h"

#include <array>
#include <new>

#include "CAudioEffect.h"
#include "StatusCodes.h"

namespace {
std::array<CBuiltInEffectCreators::Creator, CBuiltInEffectCreators::kLastID + 1> gCreators{};
}

bool CBuiltInEffectCreators::IsBuiltInID(std::int32_t inID)
{
    if (inID < kFirstID || inID > kLastID)
        return false;
    return inID != 10 && (inID <= 20 || inID >= 37);
}

CBuiltInEffectCreators::Creator CBuiltInEffectCreators::SetCreator(std::int32_t inID, Creator inCreator)
{
    if (!IsBuiltInID(inID))
        return nullptr;
    Creator previous = gCreators[static_cast<std::size_t>(inID)];
    gCreators[static_cast<std::size_t>(inID)] = inCreator;
    return previous;
}

CBuiltInEffectCreators::Creator CBuiltInEffectCreators::GetCreator(std::int32_t inID)
{
    return IsBuiltInID(inID) ? gCreators[static_cast<std::size_t>(inID)] : nullptr;
}

void CBuiltInEffectCreators::ClearAll()
{
    gCreators.fill(nullptr);
}

OSStatus CBuiltInEffectCreators::Create(std::int32_t inID, std::uint32_t inSampleRate, CAudioEffect** outEffect)
{
    if (outEffect == nullptr)
        return kStatusBadArgument;
    *outEffect = nullptr;
    Creator creator = GetCreator(inID);
    if (creator == nullptr)
        return kStatusUnknownEffectID;
    try {
        const OSStatus status = creator(inSampleRate, outEffect);
        if (status != kStatusNoErr) {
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
