/*
 * Adapts the 0-based list positions used by the effect slots to the 1-based positions of the
 * manager behind mManager. Each position going in is raised by one, and a position coming back is
 * lowered by one. Names leave as Pascal strings through one shared helper, and plug-in identities
 * are repacked between a ComponentDescription and five plain words. The object keeps no state of
 * its own beyond the reference, so that manager must outlive it.
 */
#include "CAUPlugInSlotManager.h"

#include <cstring>

#include "CAUPlugIn.h"
#include "StatusCodes.h"

namespace {

// Copies the length byte plus the text it counts, so "Abc" moves 4 bytes and the longest name 256;
// outName needs room for that. The name is copied whatever inStatus says, and the lookup's status
// is handed back unchanged.
OSStatus CopyName(const LString& inName, OSStatus inStatus, StringPtr outName)
{
    if (outName == nullptr)
        return kStatusNilPointer;
    std::memcpy(outName, inName.GetStringPtr(), static_cast<std::size_t>(inName.GetStringPtr()[0]) + 1);
    return inStatus;
}

} // namespace

OSStatus CAUPlugInSlotManager::GetEffectName(std::uint32_t inIndex, StringPtr outName) const
{
    LStr255 name;
    const OSStatus status = mManager.GetEffectName(inIndex + 1, name);
    return CopyName(name, status, outName);
}

OSStatus CAUPlugInSlotManager::GetSynthName(std::uint32_t inIndex, StringPtr outName) const
{
    LStr255 name;
    const OSStatus status = mManager.GetSynthName(inIndex + 1, name);
    return CopyName(name, status, outName);
}

OSStatus CAUPlugInSlotManager::GetPlugInDescriptionByIndex(std::uint8_t inInstrument, std::uint32_t inIndex,
                                                           UnitDescription* outDescription) const
{
    if (outDescription == nullptr)
        return kStatusNilPointer;
    ComponentDescription description;
    const OSStatus status = mManager.GetPlugInUniqueIDByIndex(inInstrument, inIndex + 1, &description);
    if (status != 0)
        return status;
    // The word order here must match GetPlugInIndexByDescription, which reads the same five words
    // back.
    outDescription->words[0] = description.componentType;
    outDescription->words[1] = description.componentSubType;
    outDescription->words[2] = description.componentManufacturer;
    outDescription->words[3] = description.componentFlags;
    outDescription->words[4] = description.componentFlagsMask;
    return 0;
}

bool CAUPlugInSlotManager::GetPlugInIndexByDescription(std::uint8_t inInstrument,
                                                       const UnitDescription& inDescription,
                                                       std::uint32_t* outIndex) const
{
    if (outIndex == nullptr)
        return false;
    ComponentDescription description;
    description.componentType = inDescription.words[0];
    description.componentSubType = inDescription.words[1];
    description.componentManufacturer = inDescription.words[2];
    description.componentFlags = inDescription.words[3];
    description.componentFlagsMask = inDescription.words[4];
    std::uint32_t position = 0;
    // Position 0 counts as not found, which also keeps the subtraction below from wrapping.
    // Position 1 becomes index 0. On failure *outIndex is left untouched.
    if (mManager.GetPlugInIndexByUniqueID(inInstrument, description, &position) != 1 || position == 0)
        return false;
    *outIndex = position - 1;
    return true;
}

CAudioEffect* CAUPlugInSlotManager::CreatePlugInInstance(std::uint8_t inInstrument, std::uint32_t inIndex,
                                                         float inSampleRate)
{
    return mManager.CreateAUPlugInInstance(inInstrument, inIndex + 1, inSampleRate);
}

void CAUPlugInSlotManager::DisposePlugInInstance(CAudioEffect** ioEffect)
{
    if (ioEffect == nullptr || *ioEffect == nullptr)
        return;
    // The address passed is that of the local, cast pointer, so the caller's own pointer has to be
    // cleared separately below. An effect of another class is released directly.
    if (auto* plugIn = dynamic_cast<CAUPlugIn*>(*ioEffect); plugIn != nullptr)
        mManager.DisposeAUPlugInInstance(&plugIn);
    else
        (*ioEffect)->Release(nullptr);
    *ioEffect = nullptr;
}
