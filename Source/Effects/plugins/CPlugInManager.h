#pragma once
// CPlugInManager: what every plug-in manager (VST, LV2) has in common: the
// lists of effects and instruments it found, and the two vendor trees the
// plug-in menus are built from. The base finds nothing; a manager overrides
// the scan and the list accessors. Main thread only.

#include <cstdint>
#include <memory>

#include "CPlugInFolder.h"
#include "CReferenceable.h"
#include "LString.h"

class CPlugInManager : public CReferenceable {
public:
    CPlugInManager() = default;
    ~CPlugInManager() override;

    // Runs BuildPlugInList and answers its status.
    virtual OSStatus Initialize();
    // The scan: 2394 in the base.
    virtual OSStatus BuildPlugInList();
    virtual std::uint32_t GetNumOfSynths() const;
    virtual std::uint32_t GetNumOfEffects() const;
    // The name of the plug-in at a 1-based index: 2394 in the base.
    virtual OSStatus GetSynthName(std::uint32_t inIndex, LString& outName) const;
    virtual OSStatus GetEffectName(std::uint32_t inIndex, LString& outName) const;
    // The roots of the two vendor trees (null before the first scan).
    virtual CPlugInFolder* GetEffxPluginFolder() const;
    virtual CPlugInFolder* GetInstPluginFolder() const;
    // Fill the trees from the lists: 2394 in the base.
    virtual OSStatus BuildEffxPlugInFolder();
    virtual OSStatus BuildInstPlugInFolder();

protected:
    // Deletes both trees and makes two empty roots named "Root"; 'nilP'
    // when a root cannot be made.
    OSStatus ResetPlugInFolders();
    // Puts a plug-in into the root's folder named after its vendor, making
    // that folder when missing; 'nilP' when no folder can be had.
    static OSStatus AddToVendorFolder(CPlugInFolder* inRoot, ConstStringPtr inVendor,
                                      const CPlugInFolder::PlugInFolderItem& inItem);

    std::unique_ptr<CPlugInFolder> mEffxRootFolder;
    std::unique_ptr<CPlugInFolder> mInstRootFolder;
};
