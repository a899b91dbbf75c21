/*
 * Passes writes on to CFile and keeps the first failure status, counting a short write that
 * reported success as disk full.
 */
#include "CSaveFile.h"

#include "StatusCodes.h"

OSStatus CSaveFile::PutBytes(const void* inBuffer, std::int64_t& ioCount)
{
    const std::int64_t wanted = ioCount;
    OSStatus status = CFile::PutBytes(inBuffer, ioCount);
    if (status == kStatusNoErr && ioCount < wanted)
        status = kStatusDiskFull;
    if (status != kStatusNoErr && mWriteFailure == kStatusNoErr)
        mWriteFailure = status;
    return status;
}
