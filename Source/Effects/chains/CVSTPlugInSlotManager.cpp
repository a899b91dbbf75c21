/*
 * Adapts the single CVSTPlugInManager to the interface that effect slots use. Each method looks
 * the manager up again at the time of the call, so nothing here caches it and the adapter can be
 * installed before the manager exists. Names, instrument flags and unique IDs are converted
 * between the two sides on the way through.
 */
#include "CVSTPlugInSlotManager.h"

#include <cstring>

#include "CVSTPlugIn.h"
#include "CVSTPlugInManager.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

// The slots pass any non-zero value for instruments; the manager's lists are selected with exactly
// 1 for instruments and 0 for effects.
std::int16_t ListKind(std::uint8_t inInstrument)
{
    return inInstrument != 0 ? 1 : 0;
}

OSStatus CopyName(const LStr255& inName, StringPtr outName)
{
    if (outName == nullptr)
        return kStatusBadArgument;
    // Copies the length byte and the characters, so a name of 5 characters takes 6 bytes.
    std::memcpy(outName, inName.GetStringPtr(), static_cast<std::size_t>(inName.Length()) + 1);
    return kStatusNoErr;
}

} // namespace

std::uint32_t CVSTPlugInSlotManager::GetNumOfEffects() const
{
    const CVSTPlugInManager* manager = CVSTPlugInManager::GetVSTPlugInManager();
    return manager != nullptr ? manager->GetNumOfEffects() : 0;
}

std::uint32_t CVSTPlugInSlotManager::GetNumOfSynths() const
{
    const CVSTPlugInManager* manager = CVSTPlugInManager::GetVSTPlugInManager();
    return manager != nullptr ? manager->GetNumOfSynths() : 0;
}

OSStatus CVSTPlugInSlotManager::GetEffectName(std::uint32_t inIndex, StringPtr outName) const
{
    const CVSTPlugInManager* manager = CVSTPlugInManager::GetVSTPlugInManager();
    if (manager == nullptr)
        return kStatusMissingObject;
    LStr255 name;
    const OSStatus status = manager->GetEffectName(inIndex, name);
    return status != kStatusNoErr ? status : CopyName(name, outName);
}

OSStatus CVSTPlugInSlotManager::GetSynthName(std::uint32_t inIndex, StringPtr outName) const
{
    const CVSTPlugInManager* manager = CVSTPlugInManager::GetVSTPlugInManager();
    if (manager == nullptr)
        return kStatusMissingObject;
    LStr255 name;
    const OSStatus status = manager->GetSynthName(inIndex, name);
    return status != kStatusNoErr ? status : CopyName(name, outName);
}

bool CVSTPlugInSlotManager::GetPlugInIndexByUniqueID(std::uint8_t inInstrument, std::int32_t inUniqueID,
                                                     std::uint32_t* outIndex) const
{
    const CVSTPlugInManager* manager = CVSTPlugInManager::GetVSTPlugInManager();
    return manager != nullptr && outIndex != nullptr &&
           manager->GetPlugInIndexByUniqueID(ListKind(inInstrument), static_cast<OSType>(inUniqueID), outIndex) == 1;
}

OSStatus CVSTPlugInSlotManager::GetPlugInUniqueIDByIndex(std::uint8_t inInstrument, std::uint32_t inIndex,
                                                         std::int32_t* outUniqueID) const
{
    const CVSTPlugInManager* manager = CVSTPlugInManager::GetVSTPlugInManager();
    if (manager == nullptr)
        return kStatusMissingObject;
    if (outUniqueID == nullptr)
        return kStatusBadArgument;
    // The ID goes through a local, so the caller's variable changes only on success.
    OSType id = 0;
    const OSStatus status = manager->GetPlugInUniqueIDByIndex(ListKind(inInstrument), inIndex, &id);
    if (status == kStatusNoErr)
        *outUniqueID = static_cast<std::int32_t>(id);
    return status;
}

CAudioEffect* CVSTPlugInSlotManager::CreatePlugInInstance(std::uint8_t inInstrument, std::uint32_t inIndex,
                                                          float inSampleRate)
{
    CVSTPlugInManager* manager = CVSTPlugInManager::GetVSTPlugInManager();
    return manager != nullptr ? manager->CreateVSTPlugInInstance(ListKind(inInstrument), inIndex, inSampleRate)
                              : nullptr;
}

void CVSTPlugInSlotManager::DisposePlugInInstance(CAudioEffect** ioEffect)
{
    if (ioEffect == nullptr || *ioEffect == nullptr)
        return;
    // The manager takes back only its own type of plug-in. Another kind of effect, or one that
    // outlives the manager, just loses the reference held here.
    auto* plugIn = dynamic_cast<CVSTPlugIn*>(*ioEffect);
    CVSTPlugInManager* manager = CVSTPlugInManager::GetVSTPlugInManager();
    if (plugIn != nullptr && manager != nullptr) {
        // This passes the address of the local pointer, which is why the caller's pointer is
        // nulled separately at the end.
        manager->DisposeVSTPlugInInstance(&plugIn);
    } else {
        (*ioEffect)->Release(nullptr);
    }
    *ioEffect = nullptr;
}

const CPlugInFolder* CVSTPlugInSlotManager::GetEffectFolders() const
{
    const CVSTPlugInManager* manager = CVSTPlugInManager::GetVSTPlugInManager();
    return manager != nullptr ? manager->GetEffxPluginFolder() : nullptr;
}

void InstallVSTPlugInsInSlots()
{
    // The adapter is a function static, so the installed pointer stays valid after this returns,
    // and a second call installs the same object again.
    static CVSTPlugInSlotManager sManager;
    CSlotPlugInManager::SetVSTPlugInManager(&sManager);
}
