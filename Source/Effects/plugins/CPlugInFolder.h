#pragma once
// CPlugInFolder: a named node of a plug-in tree. A manager's root holds one
// folder per vendor, and each vendor folder the plug-ins of that vendor; the
// plug-in menus are built from these trees. Sub-folders are owned and die
// with their parent. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "LString.h"

class CPlugInFolder {
public:
    struct PlugInFolderItem {
        std::uint32_t plugInID = 0; // the plug-in's 0-based position in its manager's list
        Str255 name = {0};          // length-byte name
    };

    explicit CPlugInFolder(ConstStringPtr inName);
    CPlugInFolder(const CPlugInFolder&) = delete;
    CPlugInFolder& operator=(const CPlugInFolder&) = delete;
    virtual ~CPlugInFolder();

    // Plug-ins and sub-folders together.
    virtual std::uint32_t GetNumOfItemsInFolder() const;
    virtual std::uint32_t GetNumOfPlugInsInThisFolder() const;
    virtual std::uint32_t GetNumOfFoldersInThisFolder() const;
    // 1-based; false (nothing copied) for an index out of range.
    virtual bool GetPlugInItemAt(std::uint32_t inIndex, PlugInFolderItem* outItem) const;
    virtual bool GetFolderItemAt(std::uint32_t inIndex, CPlugInFolder** outFolder) const;
    virtual void AddPlugInItem(const PlugInFolderItem& inItem);
    // Makes, appends and answers a new sub-folder of that name; null when it
    // cannot be made.
    virtual CPlugInFolder* AddFolderItem(ConstStringPtr inName);
    // The first direct sub-folder whose name equals inName byte for byte
    // (case matters); when none does, each sub-folder's tree in order; else
    // null.
    virtual CPlugInFolder* FetchFolderByName(ConstStringPtr inName) const;
    virtual OSStatus GetPlugInFolderName(LString& outName) const;

private:
    LStr255 mName;
    std::vector<PlugInFolderItem> mItems;
    std::vector<std::unique_ptr<CPlugInFolder>> mFolders;
};
