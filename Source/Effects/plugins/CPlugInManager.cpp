/*
 * Supplies the defaults of a manager that finds no plug-ins, together with the tree building that
 * a real manager uses. A derived scan empties both trees with ResetPlugInFolders, then files its
 * plug-ins one at a time through AddToVendorFolder.
 */
#include "CPlugInManager.h"

#include <new>

#include "StatusCodes.h"

CPlugInManager::~CPlugInManager() = default;

OSStatus CPlugInManager::Initialize()
{
    return BuildPlugInList();
}

OSStatus CPlugInManager::BuildPlugInList()
{
    return kStatusUnsupported;
}

std::uint32_t CPlugInManager::GetNumOfSynths() const
{
    return 0;
}

std::uint32_t CPlugInManager::GetNumOfEffects() const
{
    return 0;
}

OSStatus CPlugInManager::GetSynthName(std::uint32_t, LString&) const
{
    return kStatusUnsupported;
}

OSStatus CPlugInManager::GetEffectName(std::uint32_t, LString&) const
{
    return kStatusUnsupported;
}

CPlugInFolder* CPlugInManager::GetEffxPluginFolder() const
{
    return mEffxRootFolder.get();
}

CPlugInFolder* CPlugInManager::GetInstPluginFolder() const
{
    return mInstRootFolder.get();
}

OSStatus CPlugInManager::BuildEffxPlugInFolder()
{
    return kStatusUnsupported;
}

OSStatus CPlugInManager::BuildInstPlugInFolder()
{
    return kStatusUnsupported;
}

OSStatus CPlugInManager::ResetPlugInFolders()
{
    // Folder pointers taken from the old trees dangle from here on.
    mEffxRootFolder.reset();
    mInstRootFolder.reset();
    const LStr255 root("Root");
    mEffxRootFolder.reset(new (std::nothrow) CPlugInFolder(root));
    mInstRootFolder.reset(new (std::nothrow) CPlugInFolder(root));
    // One root may exist although the other could not be made; the status covers both.
    return mEffxRootFolder && mInstRootFolder ? kStatusNoErr : kStatusNilPointer;
}

OSStatus CPlugInManager::AddToVendorFolder(CPlugInFolder* inRoot, ConstStringPtr inVendor,
                                           const CPlugInFolder::PlugInFolderItem& inItem)
{
    if (inRoot == nullptr)
        return kStatusNilPointer;
    // Looking first keeps one folder per vendor: the second plug-in of a vendor finds the folder
    // that the first one made.
    CPlugInFolder* folder = inRoot->FetchFolderByName(inVendor);
    if (folder == nullptr)
        folder = inRoot->AddFolderItem(inVendor);
    if (folder == nullptr)
        return kStatusNilPointer;
    folder->AddPlugInItem(inItem);
    return kStatusNoErr;
}
