#pragma once
// What an effect slot asks of a plug-in manager: the lists of effects and
// instruments, names, identities, and the making and handing back of
// instances. The VST manager and the plug-in-unit manager (LV2 plug-ins in
// the Audio Unit role) each serve a slot through this interface; they live
// outside the slot and install themselves (SetVSTPlugInManager,
// SetAUPlugInManager). With none installed the accessors answer null and
// slots act as for a missing manager: creating answers 0 and leaves the slot
// empty, stored plug-ins are not found.
//
// List positions (index) are the manager's own, as its menus number them.
// Main thread only.

#include <cstdint>

#include "MacTypes.h"

class CAudioEffect;
class CPlugInFolder;

class CSlotPlugInManager {
public:
    // The five words that identify a plug-in unit (type, subtype,
    // manufacturer, flags, flags mask).
    struct UnitDescription {
        std::uint32_t words[5] = {};
    };

    virtual ~CSlotPlugInManager() = default;

    virtual std::uint32_t GetNumOfEffects() const = 0;
    virtual std::uint32_t GetNumOfSynths() const = 0;
    virtual OSStatus GetEffectName(std::uint32_t inIndex, StringPtr outName) const = 0;
    virtual OSStatus GetSynthName(std::uint32_t inIndex, StringPtr outName) const = 0;

    // VST unique IDs: true when found.
    virtual bool GetPlugInIndexByUniqueID(std::uint8_t inInstrument, std::int32_t inUniqueID,
                                          std::uint32_t* outIndex) const = 0;
    virtual OSStatus GetPlugInUniqueIDByIndex(std::uint8_t inInstrument, std::uint32_t inIndex,
                                              std::int32_t* outUniqueID) const = 0;
    // Plug-in units: the description of a list entry and back.
    virtual OSStatus GetPlugInDescriptionByIndex(std::uint8_t, std::uint32_t, UnitDescription*) const
    {
        return kStatusUnsupportedHere;
    }
    virtual bool GetPlugInIndexByDescription(std::uint8_t, const UnitDescription&, std::uint32_t*) const
    {
        return false;
    }

    // The effects grouped in vendor folders as the plug-in menus show them
    // (each item's ID is the plug-in's 0-based place in the effect
    // list, whatever base the manager's list positions count from), or null when the
    // manager keeps no folders.
    virtual const CPlugInFolder* GetEffectFolders() const { return nullptr; }

    // A new loaded instance (one reference, the caller's), or null.
    virtual CAudioEffect* CreatePlugInInstance(std::uint8_t inInstrument, std::uint32_t inIndex,
                                               float inSampleRate) = 0;
    // Takes an instance back and nulls the pointer.
    virtual void DisposePlugInInstance(CAudioEffect** ioEffect) = 0;

    static CSlotPlugInManager* GetVSTPlugInManager();
    static CSlotPlugInManager* GetAUPlugInManager();
    // Install (not owned; null removes); answer the previous one.
    static CSlotPlugInManager* SetVSTPlugInManager(CSlotPlugInManager* inManager);
    static CSlotPlugInManager* SetAUPlugInManager(CSlotPlugInManager* inManager);

private:
    static constexpr OSStatus kStatusUnsupportedHere = 2394;
};
