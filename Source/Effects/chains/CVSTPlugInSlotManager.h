#pragma once
// The VST manager as effect slots see it: the single CVSTPlugInManager's
// lists, names, identities and instances behind the slots' plug-in manager
// interface. List positions are the manager's own (1-based, as its menus
// number them). InstallVSTPlugInsInSlots puts it in place once the manager
// exists; without a manager every answer is "none".

#include "CSlotPlugInManager.h"

class CVSTPlugInSlotManager : public CSlotPlugInManager {
public:
    std::uint32_t GetNumOfEffects() const override;
    std::uint32_t GetNumOfSynths() const override;
    OSStatus GetEffectName(std::uint32_t inIndex, StringPtr outName) const override;
    OSStatus GetSynthName(std::uint32_t inIndex, StringPtr outName) const override;
    bool GetPlugInIndexByUniqueID(std::uint8_t inInstrument, std::int32_t inUniqueID,
                                  std::uint32_t* outIndex) const override;
    OSStatus GetPlugInUniqueIDByIndex(std::uint8_t inInstrument, std::uint32_t inIndex,
                                      std::int32_t* outUniqueID) const override;
    CAudioEffect* CreatePlugInInstance(std::uint8_t inInstrument, std::uint32_t inIndex,
                                       float inSampleRate) override;
    void DisposePlugInInstance(CAudioEffect** ioEffect) override;
    const CPlugInFolder* GetEffectFolders() const override;
};

// Makes the slots reach the VST manager (main thread, at start-up).
void InstallVSTPlugInsInSlots();
