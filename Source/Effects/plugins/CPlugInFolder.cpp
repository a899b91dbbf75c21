/*
 * Stores one level of a plug-in tree as two separate lists, plug-ins and owned sub-folders, and
 * reaches deeper levels by recursion. Callers read the lists by 1-based index and get copies of
 * plug-in items but borrowed pointers to folders. Such a pointer is good until the parent folder
 * is destroyed.
 */
#include "CPlugInFolder.h"

#include <cstring>
#include <new>

#include "DeveloperLog.h"

CPlugInFolder::CPlugInFolder(ConstStringPtr inName)
    : mName(inName)
{
}

CPlugInFolder::~CPlugInFolder()
{
    // Depth first: each sub-folder deletes its own tree before the next.
    for (auto& folder : mFolders)
        folder.reset();
}

std::uint32_t CPlugInFolder::GetNumOfItemsInFolder() const
{
    return GetNumOfPlugInsInThisFolder() + GetNumOfFoldersInThisFolder();
}

std::uint32_t CPlugInFolder::GetNumOfPlugInsInThisFolder() const
{
    return static_cast<std::uint32_t>(mItems.size());
}

std::uint32_t CPlugInFolder::GetNumOfFoldersInThisFolder() const
{
    return static_cast<std::uint32_t>(mFolders.size());
}

bool CPlugInFolder::GetPlugInItemAt(std::uint32_t inIndex, PlugInFolderItem* outItem) const
{
    // Index 0 has to be refused before the subtraction, where it would wrap around to a huge
    // position.
    if (outItem == nullptr || inIndex < 1 || inIndex > mItems.size())
        return false;
    *outItem = mItems[inIndex - 1];
    return true;
}

bool CPlugInFolder::GetFolderItemAt(std::uint32_t inIndex, CPlugInFolder** outFolder) const
{
    if (outFolder == nullptr || inIndex < 1 || inIndex > mFolders.size())
        return false;
    *outFolder = mFolders[inIndex - 1].get();
    return true;
}

void CPlugInFolder::AddPlugInItem(const PlugInFolderItem& inItem)
{
    mItems.push_back(inItem);
}

CPlugInFolder* CPlugInFolder::AddFolderItem(ConstStringPtr inName)
{
    try {
        // A folder's address survives growth of the vector, which moves the owning pointers and
        // not the folders, so the pointer answered here stays good after later additions.
        mFolders.push_back(std::make_unique<CPlugInFolder>(inName));
        return mFolders.back().get();
    } catch (const std::bad_alloc&) {
        Log_Message(-2, " CPlugInFolder::AddFolderItem failed");
        return nullptr;
    }
}

CPlugInFolder* CPlugInFolder::FetchFolderByName(ConstStringPtr inName) const
{
    if (inName == nullptr)
        return nullptr;
    for (const auto& folder : mFolders)
        if (folder->mName == inName)
            return folder.get();
    // The recursion ends at folders without sub-folders, where both loops run zero times.
    for (const auto& folder : mFolders)
        if (CPlugInFolder* found = folder->FetchFolderByName(inName))
            return found;
    return nullptr;
}

OSStatus CPlugInFolder::GetPlugInFolderName(LString& outName) const
{
    outName.Assign(mName);
    return 0;
}
