#pragma once
// Where the program keeps its files: the Folder Manager's user folders on
// the XDG base directories. Application Support is $XDG_DATA_HOME
// (~/.local/share), Preferences $XDG_CONFIG_HOME (~/.config), Music the XDG
// music folder (~/Music); the program's own folders are "Velmora/..." inside
// them. When VELMORA_HOME is set, every root lies under it instead
// ($VELMORA_HOME/data, /config, /music), so that tests and trial runs never
// touch the user's folders. Used by CFileUtilities and the file factory.

#include <string>

#include "MacTypes.h"

class UserFolders {
public:
    // Folder types as the Folder Manager names them.
    static constexpr OSType kApplicationSupportFolderType = TypeCode("asup");
    static constexpr OSType kPreferencesFolderType = TypeCode("pref");
    static constexpr OSType kMusicDocumentsFolderType = 0xB5646F63; // 'µdoc' in Mac Roman
    static constexpr OSType kTemporaryFolderType = TypeCode("temp");

    static constexpr const char* kApplicationName = "Velmora";
    static constexpr const char* kSupportFilesFolderName = "Support Files";
    static constexpr const char* kOverviewFilesFolderName = "Overview Files";
    static constexpr const char* kTemporaryFilesFolderName = "Temporary Files";
    static constexpr const char* kEffectBanksFolderName = "Effect Banks";
    static constexpr const char* kNewAudioFilesFolderName = "New Audio Files";

    // The roots (not created here).
    static std::string GetDataRoot();
    static std::string GetConfigRoot();
    static std::string GetMusicRoot();

    // The user-domain folder of a type; created when missing and asked to.
    // The temporary folder is the program's "Temporary Files" folder, on the
    // same volume as the user's data. An unknown type answers -43.
    static OSStatus FindFolder(OSType inFolderType, bool inCreate, std::string& outPath);
};
