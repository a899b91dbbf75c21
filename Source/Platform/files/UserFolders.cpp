/*
 * Works out the root folders from environment variables and maps Folder Manager types onto them.
 * VELMORA_HOME is asked first and bypasses the XDG lookup; otherwise each root comes from an XDG
 * setting with a fallback under the home folder. The variables are read anew on every call, so
 * nothing is cached. FindFolder builds on the three root getters and is the one place here that
 * creates or checks a folder.
 */
#include "UserFolders.h"

#include <cstdlib>
#include <fstream>

#include "FileStatus.h"
#include "FileSystem.h"

namespace {

// An unset variable and an empty one both give an empty string, so callers test only for empty.
std::string Environment(const char* inName)
{
    const char* value = std::getenv(inName);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    const std::string home = Environment("HOME");
    return home.empty() ? std::string("/tmp") : home;
}

// An XDG variable that holds an absolute path, else the fallback.
std::string XdgRoot(const char* inVariable, const std::string& inFallback)
{
    const std::string value = Environment(inVariable);
    return (!value.empty() && value.front() == '/') ? value : inFallback;
}

// The music folder named by XDG_MUSIC_DIR in user-dirs.dirs.
std::string XdgMusicFolder()
{
    const std::string config = XdgRoot("XDG_CONFIG_HOME", HomeFolder() + "/.config");
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_MUSIC_DIR=";
    while (std::getline(dirs, line)) {
        // Matches at the start of the line only, so a line commented out with # is skipped.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With HOME=/home/ann, "$HOME/Musik" loses its quotes above and becomes /home/ann/Musik
        // here; 5 is the length of $HOME.
        if (value.rfind("$HOME", 0) == 0)
            value = HomeFolder() + value.substr(5);
        // An empty or relative value is passed over and reading goes on; a missing file ends the
        // loop at once, and both lead to the fallback.
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return HomeFolder() + "/Music";
}

std::string VelmoraHome() { return Environment("VELMORA_HOME"); }

} // namespace

std::string UserFolders::GetDataRoot()
{
    if (const std::string home = VelmoraHome(); !home.empty())
        return home + "/data";
    return XdgRoot("XDG_DATA_HOME", HomeFolder() + "/.local/share");
}

std::string UserFolders::GetConfigRoot()
{
    if (const std::string home = VelmoraHome(); !home.empty())
        return home + "/config";
    return XdgRoot("XDG_CONFIG_HOME", HomeFolder() + "/.config");
}

std::string UserFolders::GetMusicRoot()
{
    if (const std::string home = VelmoraHome(); !home.empty())
        return home + "/music";
    return XdgMusicFolder();
}

OSStatus UserFolders::FindFolder(OSType inFolderType, bool inCreate, std::string& outPath)
{
    // Cleared first and set only at the end, so the path is empty after any failure.
    outPath.clear();
    std::string path;
    switch (inFolderType) {
    case kApplicationSupportFolderType:
        path = GetDataRoot();
        break;
    case kPreferencesFolderType:
        path = GetConfigRoot();
        break;
    case kMusicDocumentsFolderType:
        path = GetMusicRoot();
        break;
    case kTemporaryFolderType:
        path = FileSystem::Join(FileSystem::Join(GetDataRoot(), kApplicationName), kTemporaryFilesFolderName);
        break;
    default:
        return FileStatus::kFileNotFound;
    }
    if (inCreate) {
        if (const OSStatus status = FileSystem::CreateFolders(path); status != FileStatus::kNoErr)
            return status;
    } else if (!FileSystem::IsFolder(path)) {
        return FileStatus::kFileNotFound;
    }
    outPath = path;
    return FileStatus::kNoErr;
}
