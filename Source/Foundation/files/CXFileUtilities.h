#pragma once
// CXFileUtilities: the file-reference utilities of the program: names,
// paths, sizes, dates, access rights, existence, the path of a name inside a
// folder, names for temporary files and for new files that do not exist
// yet, the name-sorted list of files and the deletion of the files of one
// Mac type in a folder tree. A URL is a file's path (UTF-8); an empty URL or
// name is the null answer. Used by the file streams, the preferences, the
// overview caches and the audio file factory.

#include <cstdint>
#include <string>

#include "CXString.h"
#include "FSRef.h"
#include "MacTypes.h"
#include "TPPArray.h"

// The files found by the last DeleteDirectoryContents.
extern TPPArray<FSRef> gFileFSRefList;

class CXFileUtilities {
public:
    // How many names GetTempFileCFURL tries (each is new to this run).
    static constexpr int kMaxTempNameTries = 4;

    static OSStatus GetApplicationFSRef(FSRef& outFileRef);
    static OSStatus GetApplicationDirFSRef(FSRef& outFolderRef);
    static OSStatus FSRefGetParentFSRef(const FSRef& inFileRef, FSRef& outParentRef);
    static bool FSRefIsFolder(const FSRef& inFileRef);
    static OSStatus FSRefResolveAlias(FSRef& ioFileRef);
    static OSStatus FSRefGetName(const FSRef& inFileRef, HFSUniStr255& outName);
    // Empty on failure.
    static CXString FSRefGetName(const FSRef& inFileRef);
    // Mac Roman, at most 255 characters, into a 256-byte buffer.
    static OSStatus FSRefGetName(const FSRef& inFileRef, StringPtr outName);
    // The full path; empty on failure.
    static CXString FSRefGetFullPathName(const FSRef& inFileRef);
    static OSStatus FSRefGetFSSpec(const FSRef& inFileRef, FSSpec& outSpec);
    static std::int16_t FSRefGetVolumeRefNum(const FSRef& inFileRef);
    static OSStatus FSRefGetFileType(const FSRef& inFileRef, OSType& outFileType);
    // The allocated size of the data fork; 0 on failure.
    static std::uint64_t FSRefGetFileSize(const FSRef& inFileRef);
    static UTCDateTime FSRefGetCreateDate(const FSRef& inFileRef);
    // Dates as packed UTCDateTime values; sizes are logical sizes.
    static OSStatus FSGetDatesAndSizes(const FSRef& inFileRef, std::uint64_t* outCreateDate,
                                       std::uint64_t* outContentModDate, std::uint64_t* outDataSize,
                                       std::uint64_t* outResourceSize);
    // A folder's access record; 'asrt' for a file.
    static OSStatus FSGetDirAccess(const FSRef& inFolderRef, std::int32_t* outOwnerID, std::int32_t* outGroupID,
                                   std::int32_t* outAccessRights);
    // True when the user may read (bit 25) and write (bit 26) the folder.
    static bool VerifyDirRdWrPrivileges(const FSRef& inFolderRef);
    static std::string FSGetCFURL(const FSRef& inFileRef);
    static bool CompareFSRefs(const FSRef& inFirst, const FSRef& inSecond);
    static bool ExistsOnDisk(const FSRef* inFileRef);
    static bool ExistsOnDisk(const std::string& inURL);
    static OSStatus GetDiskSpace(std::int16_t inVRefNum, std::uint64_t* outFreeBytes, std::uint64_t* outTotalBytes);
    // A folder taken as a bundle: its path, empty when it is no folder.
    static std::string FSCreateBundle(const FSRef& inFolderRef);

    // The path of the name inside the folder; every "/" in the name becomes
    // "-". Empty for an empty folder or a name that is no file name.
    static std::string GetFullURLFromDirURLAndFileName(const std::string& inFolderURL, const CXString& inFileName);
    static std::string GetFullURLFromDirFSRefAndFileName(const FSRef& inFolderRef, const CXString& inFileName);
    // A temporary file's name of this run (see CTempFileNames) in the folder
    // (a negative volume: the temporary folder). Empty when the folder is
    // missing.
    static std::string GetTempFileCFURL(std::int16_t inVolume, const FSRef* inFolderRef);
    // The first of base[ - 001]ext, base - 002ext, ... that does not exist
    // (an extension is kept only when the base ends with it). Empty when none
    // below the limit is free.
    static std::string GetNotExistingFileCFURL(const FSRef* inFolderRef, const CXString* inBaseName,
                                               const CXString* inExtension, std::uint8_t inNumbering,
                                               std::int32_t inLimit);
    static CXString GetNotExistingFileName(const FSRef* inFolderRef, const CXString* inBaseName,
                                           const CXString* inExtension, std::uint8_t inNumbering, std::int32_t inLimit);

    // Inserts before the first entry whose name is greater, ignoring case.
    static OSStatus AddFSRefToFSRefList(const FSRef* inFileRef, TPPArray<FSRef>* ioList);
    // Deletes every file of the type in the folder and its sub-folders.
    static OSStatus DeleteDirectoryContents(const FSRef* inFolderRef, OSType inFileType);

    // "Mix 1/2" -> "Mix 1-2".
    static std::string ReplaceSlashes(const std::string& inName);
    // " - 001": the number zero-padded to three digits.
    static std::string NumberSuffix(std::int64_t inNumber);
};
