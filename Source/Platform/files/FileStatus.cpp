/*
 * Folds POSIX error numbers into a smaller set of Mac OS codes through one stateless switch, so
 * several errno values can share a status and the original cannot be recovered from it.
 */
#include "FileStatus.h"

#include <cerrno>

namespace FileStatus {

OSStatus FromErrno(int inErrno)
{
    switch (inErrno) {
    case 0:
        return kNoErr;
    case ENOENT:
        return kFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kDiskFull;
    case EROFS:
        return kWriteProtected;
    case EACCES:
        return kPermissionErr;
    case EPERM:
        return kFileLocked;
    case EEXIST:
    case ENOTEMPTY:
        return kDuplicateFile;
    case EISDIR:
        return kNotAFile;
    case ENOTDIR:
        return kDirNotFound;
    case EMFILE:
    case ENFILE:
        return kTooManyFilesOpen;
    case EBUSY:
    case ETXTBSY:
        return kFileBusy;
    case ENAMETOOLONG:
        return kBadName;
    case EBADF:
        return kRefNumErr;
    case EINVAL:
        return kParamErr;
    case ENOMEM:
        return kMemFull;
    // ELOOP, for instance, has no case of its own and becomes kIOError.
    default:
        return kIOError;
    }
}

} // namespace FileStatus
