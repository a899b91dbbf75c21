#pragma once
// File system operations of the file layer on UTF-8 paths: existence,
// names, creation, deletion, rename and exchange (each carrying the file's
// AppleDouble companion along), alias (symbolic link) resolution, catalog
// information, Finder type and creator, folders, volumes and exclusive
// temporary files. Failures answer the Mac OS status of FileStatus. Used by
// CFile, CXFileUtilities and CFileUtilities.

#include <cstdint>
#include <string>
#include <vector>

#include "FSRef.h"

class FileSystem {
public:
    // AppleShare-style access rights: the user's rights in the top byte.
    static constexpr std::int32_t kUserSeeFolders = 1 << 24;
    static constexpr std::int32_t kUserSeeFiles = 1 << 25;
    static constexpr std::int32_t kUserMakeChanges = 1 << 26;
    static constexpr std::int32_t kUserIsOwner = static_cast<std::int32_t>(1u << 31);
    // Seconds from 1904-01-01 (the File Manager's epoch) to 1970-01-01.
    static constexpr std::int64_t kMacEpochOffset = 2082844800;
    // The longest alias chain that is followed.
    static constexpr int kMaxAliasHops = 40;

    struct CatalogInfo {
        bool isFolder = false;
        bool isAlias = false;
        std::int64_t dataLogicalSize = 0;
        std::int64_t dataPhysicalSize = 0;     // the allocated size
        std::int64_t resourceLogicalSize = 0;  // from the AppleDouble companion
        UTCDateTime createDate;                // birth time where the file system keeps it, else the change time
        UTCDateTime contentModDate;
        std::uint32_t userID = 0;
        std::uint32_t groupID = 0;
        std::uint32_t mode = 0;
        std::int32_t accessRights = 0;
    };

    // Path arithmetic (no file system access).
    static std::string GetName(const std::string& inPath);
    static std::string GetParent(const std::string& inPath);
    static std::string Join(const std::string& inFolder, const std::string& inName);
    // "." and ".." and names with "/" or a zero byte are not file names.
    static bool IsValidName(const std::string& inName);

    // The item exists (an alias whose target is gone exists too).
    static bool Exists(const std::string& inPath);
    // 0 when the item exists, else why not: -43 when it is missing, -37 for a
    // name or path too long, -120 for a parent that is no folder, and so on.
    static OSStatus CheckExists(const std::string& inPath);
    // Opens a regular file (inFlags: open()'s access flags) without ever
    // waiting: a named pipe, device or socket answers -1302 at once, as a
    // folder does, instead of blocking the open or later reads.
    static OSStatus OpenRegularFile(const std::string& inPath, int inFlags, int& outDescriptor);
    static bool IsFolder(const std::string& inPath);
    static bool IsAlias(const std::string& inPath);

    static OSStatus GetCatalogInfo(const std::string& inPath, CatalogInfo& outInfo);
    // The Finder info: the type from the file's header (FORM/AIFF, FORM/AIFC,
    // RIFF/WAVE, the overview cache's chunk), else from the companion, else
    // from the name's extension (case-blind); the creator from the companion.
    static OSStatus GetFileInfo(const std::string& inPath, FileInfo& outInfo);
    // Type and creator are stored only into an existing companion.
    static OSStatus SetFileInfo(const std::string& inPath, const FileInfo& inInfo);
    // The file's own first bytes announce this type (AIFF, AIFC, WAVE, the
    // overview cache), so it needs no companion to be known.
    static bool IsTypeInContent(OSType inType);
    // The type for a name's extension alone; 0 when it has none we know.
    static OSType GetTypeFromExtension(const std::string& inName);

    // Creates an empty file; its parent folder must exist (-120). With the
    // resource fork flag a companion with an empty resource fork and the
    // Finder info is made too; otherwise the Finder info goes only into an
    // existing companion. An existing item answers -48.
    static OSStatus CreateFile(const std::string& inPath, const FileInfo* inInfo, bool inWithResourceFork);
    static OSStatus CreateFolder(const std::string& inPath);
    // Creates the folder and every missing folder above it.
    static OSStatus CreateFolders(const std::string& inPath);
    // Deletes a file with its companion, or an empty folder.
    static OSStatus Delete(const std::string& inPath);
    // Renames the item inside its folder; the companion follows. An existing
    // item of the new name answers -48. outNewPath receives the new path.
    static OSStatus Rename(const std::string& inPath, const std::string& inNewName, std::string* outNewPath);
    // Exchanges the contents of two files (and of their companions): each path
    // keeps its name, place and mode and now holds the other's data.
    static OSStatus Exchange(const std::string& inPathA, const std::string& inPathB);

    // Follows an alias (symbolic link) chain in place: the path then names the
    // final target. A path that is no alias is left alone. A missing target
    // answers -43.
    static OSStatus ResolveAlias(std::string& ioPath);

    // The folder's entries (without ".", ".." and companions), unsorted.
    static OSStatus ListFolder(const std::string& inPath, std::vector<std::string>& outNames);

    // Volumes: a negative reference number per mounted file system, in the
    // order they are first asked about (-1 first).
    static std::int16_t GetVolumeRefNum(const std::string& inPath);
    // A path on the volume (empty when the number is unknown).
    static std::string GetVolumePath(std::int16_t inVRefNum);
    static OSStatus GetVolumeSpace(std::int16_t inVRefNum, std::uint64_t* outFreeBytes, std::uint64_t* outTotalBytes);

    // A date from POSIX seconds and nanoseconds.
    static UTCDateTime MakeDate(std::int64_t inSeconds, std::int64_t inNanoseconds);
};
