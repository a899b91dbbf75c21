#pragma once
// The file layer's statuses: the Mac OS File Manager codes that the callers of
// the file layer test, and the mapping of a POSIX errno onto them. Used by the
// file layer (FileForks, FileSystem, AppleDouble, UserFolders) and by the
// Foundation file classes.

#include "MacTypes.h"

namespace FileStatus {

constexpr OSStatus kNoErr = 0;
constexpr OSStatus kDirFull = -33;          // no more names in the folder
constexpr OSStatus kDiskFull = -34;         // ENOSPC, EDQUOT
constexpr OSStatus kNoSuchVolume = -35;
constexpr OSStatus kIOError = -36;          // anything without a closer code
constexpr OSStatus kBadName = -37;          // ENAMETOOLONG, empty or malformed names
constexpr OSStatus kFileNotOpen = -38;
constexpr OSStatus kEndOfFile = -39;        // short read (the count read is answered beside it)
constexpr OSStatus kPositionError = -40;    // a position before the start of the file
constexpr OSStatus kTooManyFilesOpen = -42; // EMFILE, ENFILE
constexpr OSStatus kFileNotFound = -43;     // ENOENT
constexpr OSStatus kWriteProtected = -44;   // EROFS
constexpr OSStatus kFileLocked = -45;       // EPERM (immutable or append-only files)
constexpr OSStatus kFileBusy = -47;         // EBUSY, ETXTBSY
constexpr OSStatus kDuplicateFile = -48;    // EEXIST, ENOTEMPTY
constexpr OSStatus kParamErr = -50;         // EINVAL
constexpr OSStatus kRefNumErr = -51;        // EBADF, an unknown fork reference number
constexpr OSStatus kPermissionErr = -54;    // EACCES
constexpr OSStatus kWritePermErr = -61;     // a write on a fork opened for reading
constexpr OSStatus kMemFull = -108;         // ENOMEM
constexpr OSStatus kDirNotFound = -120;     // ENOTDIR, a missing parent folder
constexpr OSStatus kResFileNotFound = -193; // a file without a resource fork
constexpr OSStatus kNotAFile = -1302;       // EISDIR

// The Mac OS status for a POSIX errno value (0 answers 0).
OSStatus FromErrno(int inErrno);

} // namespace FileStatus
