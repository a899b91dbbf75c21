#pragma once

// The folder of one benchmark's files: under VELMORA_HOME (a run by hand gets
// a new temporary home), made on the first call and removed when the run ends.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

inline std::string MakeBenchFolder(const std::string& inName)
{
    if (std::getenv("VELMORA_HOME") == nullptr) {
        char pattern[] = "/tmp/velmora-bench-XXXXXX";
        if (const char* made = ::mkdtemp(pattern); made != nullptr)
            ::setenv("VELMORA_HOME", made, 1);
    }
    const std::string home = std::getenv("VELMORA_HOME") != nullptr ? std::getenv("VELMORA_HOME") : "/tmp";
    const std::string folder = home + "/" + inName;
    std::filesystem::create_directories(folder);
    static std::vector<std::string> sMade;
    if (sMade.empty())
        std::atexit([] {
            std::error_code error;
            for (const std::string& each : sMade)
                std::filesystem::remove_all(each, error);
        });
    sMade.push_back(folder);
    return folder;
}
