#pragma once
// Shared pieces of the alert tests: a scripted presenter installed for the
// test's lifetime, a resources folder of the test's own, and a command
// handler that records what it was told.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "AppResources.h"
#include "CCommandHandler.h"
#include "ScriptedAlertPresenter.h"

class ScriptedAlertsTest : public ::testing::Test {
protected:
    ScriptedAlertPresenter mAlerts;
    AlertPresenter::Installer mInstaller{mAlerts};
};

// A Resources folder written by the test; the real one is restored after.
class TemporaryResources {
public:
    TemporaryResources()
    {
        const char* home = std::getenv("VELMORA_HOME");
        mFolder = std::filesystem::path(home != nullptr ? home : "/tmp") /
                  ("resources-" + std::to_string(sCounter++));
        std::filesystem::create_directories(mFolder / "Strings");
        std::filesystem::create_directories(mFolder / "StringLists");
        AppResources::SetResourcesFolder(mFolder.string());
    }
    ~TemporaryResources()
    {
        AppResources::SetResourcesFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    void WriteTable(const std::string& inName, const std::string& inContents)
    {
        std::ofstream(mFolder / "Strings" / (inName + ".strings")) << inContents;
    }
    void WriteList(int inID, const std::string& inContents)
    {
        std::ofstream(mFolder / "StringLists" / (std::to_string(inID) + ".txt")) << inContents;
    }

private:
    static inline int sCounter = 0;
    std::filesystem::path mFolder;
};

class RecordingCommandHandler : public CCommandHandler {
public:
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        commands.emplace_back(inCommand, ioParam);
        return true;
    }
    std::vector<std::pair<std::int32_t, void*>> commands;
};
