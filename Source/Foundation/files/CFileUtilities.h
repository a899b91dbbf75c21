#pragma once
// CFileUtilities: the older file utilities on FSSpec records and length-byte
// names: volume space and the disk-space check, folder existence and
// creation, the application's folder, the program's folder inside a user
// folder, full paths, and the check that a folder may be read and written,
// asking the user for another one when not. Used by the preferences and the
// audio file factory.

#include <cstdint>
#include <string>

#include "FSRef.h"
#include "MacTypes.h"

class CFileUtilities {
public:
    static OSStatus FSGetVInfo(std::int16_t inVolume, HFSUniStr255* outName, std::uint64_t* outFreeBytes,
                               std::uint64_t* outTotalBytes);
    static OSStatus GetDiskSpace(std::int16_t inVolume, std::uint64_t* outFreeBytes, std::uint64_t* outTotalBytes);
    // -34 when the volume's free space does not exceed the two counts
    // together; 0 otherwise, also when the space cannot be read.
    static OSStatus CheckDiskSpace(const FSSpec& inSpec, std::uint32_t inFirstBytes, std::uint32_t inSecondBytes);
    // The rule of CheckDiskSpace on given numbers (64-bit throughout).
    static bool IsDiskSpaceShort(std::uint64_t inFreeBytes, std::uint32_t inFirstBytes, std::uint32_t inSecondBytes);
    static bool CompareFSSpecs(const FSSpec& inFirst, const FSSpec& inSecond);
    // Volume 0, no parent, empty name; null: -10245.
    static OSStatus InitFSSpec(FSSpec* ioSpec);
    static OSStatus ResolveFileAlias(FSSpec& ioSpec);
    static bool ExistsOnDisk(const FSSpec& inSpec);
    // Looks the (Mac Roman) name up in the folder and, when it is missing and
    // the create flag is set, creates the folder. outStatus receives the
    // status of the last call; true when that is 0.
    static bool IsFolderExisting(std::int16_t inVolume, const std::string& inParentFolder, ConstStringPtr inName,
                                 bool inCreate, std::int16_t* outStatus);
    static bool IsFolderExisting(const FSSpec* inSpec, bool inCreate, std::int16_t* outStatus);
    static OSStatus GetApplicationFSSpec(FSSpec& outSpec);
    // The folder that holds the file: the parent's path with an empty name.
    static OSStatus GetDirFromFileFSSpec(const FSSpec& inSpec, FSSpec& outFolderSpec);
    static OSStatus GetApplicationDirFSSpec(FSSpec& ioSpec);
    // The user folder of the type (made when missing) and inside it the
    // folder named after the application (made when missing).
    static OSStatus GetUserFolderFSSpecByID(FSSpec& outSpec, OSType inFolderType);
    // The path (at most 254 bytes) as a Mac Roman length-byte string.
    static OSStatus GetFullFilePathName(const FSSpec& inSpec, StringPtr outPath);
    // The caution text of the string list entry with OK and Cancel, then the
    // choose-folder dialog: 0 with the folder, -128 when either is cancelled.
    static OSStatus AskChooseFolderWithWarning(FSSpec& outSpec, std::int16_t inListID, std::int16_t inIndex);
    // Asks for another folder until the user may read and write it.
    static OSStatus VerifyDirRdWrPrivileges(FSSpec& ioSpec, std::int16_t inListID, std::int16_t inIndex);

    // The path an FSSpec names (the parent itself when the name is empty).
    static std::string GetPath(const FSSpec& inSpec);
};
