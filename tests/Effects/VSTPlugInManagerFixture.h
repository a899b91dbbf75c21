#pragma once
// What every scan test needs: the support folder that holds the database, an
// empty database, the manager's settings at their defaults and scripted alerts
// (which answer "OK" unless told otherwise). VST_PATH is restored afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "CAudioFileFactory.h"
#include "CVSTPlugInManager.h"
#include "FileSystem.h"
#include "ScriptedAlertPresenter.h"

class VSTPlugInManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* path = std::getenv("VST_PATH"))
            mSavedPath = path;
        ASSERT_EQ(CAudioFileFactory::InitializeSuppFolderFSSpec(nullptr), 0);
        FSRef folder;
        ASSERT_EQ(CAudioFileFactory::GetSuppFolderFSRef(&folder), 0);
        FileSystem::Delete(FileSystem::Join(folder.path, CVSTPlugInManager::kDatabaseFileName));
        CVSTPlugInManager::SetUseVSTFlag(true);
        CVSTPlugInManager::SetSearchUserFolderFlag(true);
        CVSTPlugInManager::SetSearchSystemFolderFlag(true);
        CVSTPlugInManager::SetUseVST_DBFlag(true);
        CVSTPlugInManager::SetVSTPlugInFolderFSSpec(FSSpec());
    }
    void TearDown() override
    {
        if (mSavedPath)
            ::setenv("VST_PATH", mSavedPath->c_str(), 1);
        else
            ::unsetenv("VST_PATH");
        CVSTPlugInManager::SetUseVSTFlag(true);
        CVSTPlugInManager::SetSearchUserFolderFlag(true);
        CVSTPlugInManager::SetSearchSystemFolderFlag(true);
        CVSTPlugInManager::SetUseVST_DBFlag(true);
    }

    ScriptedAlertPresenter mAlerts;
    AlertPresenter::Installer mInstaller{mAlerts};
    std::optional<std::string> mSavedPath;
};
