#pragma once
// The plug-in folders a test runs the program with: a VST folder and an LV2
// folder under a root of the test's own, named by VST_PATH and LV2_PATH, the
// LV2 one holding links to the installed bundles named, with VST and LV2 on
// and searched whatever a test before left in the running settings; the
// settings given back at the end.

#include <cstdlib>
#include <filesystem>
#include <initializer_list>

#include "CAUPlugInManager.h"
#include "CLV2World.h"
#include "CVSTPlugInManager.h"

class StPlugInFolders {
public:
    StPlugInFolders(const std::filesystem::path& inRoot, std::initializer_list<const char*> inLV2Bundles)
        : mRoot(inRoot)
    {
        namespace fs = std::filesystem;
        fs::remove_all(mRoot); // a test before left its own
        fs::create_directories(VSTFolder());
        fs::create_directories(LV2Folder());
        for (const char* bundle : inLV2Bundles)
            if (fs::exists(fs::path("/usr/lib/lv2") / bundle))
                fs::create_directory_symlink(fs::path("/usr/lib/lv2") / bundle, LV2Folder() / bundle);
        ::setenv("VST_PATH", VSTFolder().c_str(), 1);
        ::setenv("LV2_PATH", LV2Folder().c_str(), 1);
        CLV2World::Reload();
        mUsedVST = CVSTPlugInManager::GetUseVSTFlag();
        mSearchedUserFolder = CVSTPlugInManager::GetSearchUserFolderFlag();
        mSearchedLV2 = CAUPlugInManager::GetMacOSXSearchAUFlag();
        CVSTPlugInManager::SetUseVSTFlag(true);
        CVSTPlugInManager::SetSearchUserFolderFlag(true);
        CAUPlugInManager::SetMacOSXSearchAUFlag(true);
    }
    ~StPlugInFolders()
    {
        CVSTPlugInManager::SetUseVSTFlag(mUsedVST);
        CVSTPlugInManager::SetSearchUserFolderFlag(mSearchedUserFolder);
        CAUPlugInManager::SetMacOSXSearchAUFlag(mSearchedLV2);
        CLV2World::Reload();
    }
    StPlugInFolders(const StPlugInFolders&) = delete;
    StPlugInFolders& operator=(const StPlugInFolders&) = delete;

    std::filesystem::path VSTFolder() const { return mRoot / "vst"; }
    std::filesystem::path LV2Folder() const { return mRoot / "lv2"; }

private:
    std::filesystem::path mRoot;
    bool mUsedVST = true;
    bool mSearchedUserFolder = true;
    bool mSearchedLV2 = true;
};
