#pragma once
// CAUPlugInSlotManager: the LV2 manager as the effect slots see a plug-in
// manager (slot kinds 4 and 5): 0-based list positions, plug-ins named by
// their five identity words. It forwards to the manager it was made for.

#include "CAUPlugInManager.h"
#include "CSlotPlugInManager.h"
#include "StatusCodes.h"

class CAUPlugInSlotManager : public CSlotPlugInManager {
public:
    explicit CAUPlugInSlotManager(CAUPlugInManager& inManager) : mManager(inManager) {}

    std::uint32_t GetNumOfEffects() const override { return mManager.GetNumOfEffects(); }
    std::uint32_t GetNumOfSynths() const override { return mManager.GetNumOfSynths(); }
    OSStatus GetEffectName(std::uint32_t inIndex, StringPtr outName) const override;
    OSStatus GetSynthName(std::uint32_t inIndex, StringPtr outName) const override;
    // VST identities are not this manager's.
    bool GetPlugInIndexByUniqueID(std::uint8_t, std::int32_t, std::uint32_t*) const override { return false; }
    OSStatus GetPlugInUniqueIDByIndex(std::uint8_t, std::uint32_t, std::int32_t*) const override
    {
        return kStatusUnsupported;
    }
    OSStatus GetPlugInDescriptionByIndex(std::uint8_t inInstrument, std::uint32_t inIndex,
                                         UnitDescription* outDescription) const override;
    bool GetPlugInIndexByDescription(std::uint8_t inInstrument, const UnitDescription& inDescription,
                                     std::uint32_t* outIndex) const override;
    CAudioEffect* CreatePlugInInstance(std::uint8_t inInstrument, std::uint32_t inIndex,
                                       float inSampleRate) override;
    void DisposePlugInInstance(CAudioEffect** ioEffect) override;
    const CPlugInFolder* GetEffectFolders() const override { return mManager.GetEffxPluginFolder(); }

private:
    CAUPlugInManager& mManager;
};
