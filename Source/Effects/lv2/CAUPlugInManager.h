#pragma once
// CAUPlugInManager: the one object that knows which LV2 plug-ins the program
// can use. Its scan lists every plug-in of the lilv world as an effect
// ('aufx', 'aumf') or an instrument ('aumu'), each list sorted by its
// "Vendor: Name", builds the vendor trees the plug-in menus come from, and
// makes and disposes the plug-in hosts of the effect slots (slot kinds 4
// and 5 reach it through its slot manager). Nothing of the
// scan is stored: the lists are rebuilt at every start. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "CMacOSUtilities.h"
#include "CPlugInManager.h"
#include "LString.h"

class CAUPlugIn;
class CSlotPlugInManager;

// One row of a manager's list.
struct AUPlugInDescription {
    ComponentDescription description;
    Str255 name = {0};          // "Vendor: Name"
    std::uint8_t instrument = 0; // 1 for 'aumu'
};

class CAUPlugInManager : public CPlugInManager {
public:
    static OSStatus CreateAUPlugInManagerStaticInstance();
    static void DisposeAUPlugInManagerStaticInstance();
    static CAUPlugInManager* GetAUPlugInManager();
    // Whether plug-ins are listed at all (on by default).
    static void SetMacOSXSearchAUFlag(bool inOn);
    static bool GetMacOSXSearchAUFlag();

    CAUPlugInManager();
    ~CAUPlugInManager() override;

    // Sets the initialised flag and scans.
    OSStatus Initialize() override;
    OSStatus BuildPlugInList() override;
    std::uint32_t GetNumOfSynths() const override { return static_cast<std::uint32_t>(mSynths.size()); }
    std::uint32_t GetNumOfEffects() const override { return static_cast<std::uint32_t>(mEffects.size()); }
    // 1-based; "None" first; 2407 past the end.
    OSStatus GetSynthName(std::uint32_t inIndex, LString& outName) const override;
    OSStatus GetEffectName(std::uint32_t inIndex, LString& outName) const override;
    OSStatus BuildEffxPlugInFolder() override;
    OSStatus BuildInstPlugInFolder() override;

    // Kind 0 effects, other instruments; 1-based index; 2407 past the end.
    OSStatus GetPlugInUniqueIDByIndex(std::int16_t inKind, std::uint32_t inIndex,
                                      ComponentDescription* outDescription) const;
    // The 1-based position of the first row of that kind whose type, subtype
    // and manufacturer equal the given ones, and 1; else 0 and 0. 'nilP' for
    // no out.
    OSStatus GetPlugInIndexByUniqueID(std::int16_t inKind, const ComponentDescription& inDescription,
                                      std::uint32_t* outIndex) const;
    // A loaded host for the row (null for an index of 0 or past the end, or
    // when loading fails: the failure is shown to the user).
    CAUPlugIn* CreateAUPlugInInstance(std::int16_t inKind, std::uint32_t inIndex, float inSampleRate);
    // Releases the host and clears the caller's pointer.
    void DisposeAUPlugInInstance(CAUPlugIn** ioPlugIn);

    void AddEffectSortingByName(const AUPlugInDescription& inRow);
    void AddSynthSortingByName(const AUPlugInDescription& inRow);

    // Splits "Vendor: Name": vendor "Unknown" and name "Untitled" unless the
    // text has a colon with text before or after it.
    static OSStatus GetVendorAndPluginNames(ConstStringPtr inFullName, StringPtr outVendor, StringPtr outName);

    const std::vector<AUPlugInDescription>& GetEffects() const { return mEffects; }
    const std::vector<AUPlugInDescription>& GetSynths() const { return mSynths; }
    // This manager as the effect slots use it (installed for them by
    // CreateAUPlugInManagerStaticInstance).
    CSlotPlugInManager* GetSlotManager() const { return mSlotManager.get(); }

private:
    static void AddSortingByName(std::vector<AUPlugInDescription>& ioList, const AUPlugInDescription& inRow);
    OSStatus BuildFolder(const std::vector<AUPlugInDescription>& inList, CPlugInFolder* inRoot);
    OSStatus GetName(const std::vector<AUPlugInDescription>& inList, std::uint32_t inIndex, LString& outName) const;

    std::uint8_t mInitialized = 0;
    std::vector<AUPlugInDescription> mEffects;
    std::vector<AUPlugInDescription> mSynths;
    std::unique_ptr<CSlotPlugInManager> mSlotManager;
};
