/*
 * Carries transfers straight to the disk file, with no mapping of positions in between. IOFunc
 * serves file buffers: it fills the buffer's own request with the fork, the sound start and a
 * completion routine, then starts it. IOSyncFunc serves plain memory blocks and leaves the work to
 * the base class.
 */
#include "CPhDirectFile.h"

#include "CAppError.h"
#include "CAudioFileHeader.h"
#include "CFile.h"
#include "CFileAccessImpPrms.h"
#include "CFileBuffer.h"
#include "CMacOSFileAccessImp.h"
#include "LException.h"
#include "StatusCodes.h"

OSStatus CPhDirectFile::IOFunc(CFileBuffer* ioBuffer, std::int16_t inOperation)
{
    // The range test relies on the four operation codes being consecutive, from kIOReadASync up to
    // kIOWriteSync.
    if (inOperation < kIOReadASync || inOperation > kIOWriteSync)
        return kStatusNoErr;
    if (mDiskFile == nullptr || mFileAccess == nullptr || mHeader == nullptr)
        return kStatusPhysicalFileNotPrepared;
    if (ioBuffer == nullptr)
        return kStatusMissingObject;
    CFileAccessImpPrms* request = ioBuffer->GetFileAccessImpPrms();
    const bool isRead = inOperation == kIOReadASync || inOperation == kIOReadSync;
    const bool isAsync = inOperation == kIOReadASync || inOperation == kIOWriteASync;
    const IOCompletionUPP completion = !isAsync ? nullptr : isRead ? mReadCompletion : mWriteCompletion;
    if (const OSErr filled = request->FillSingleFileAccessPrms(ioBuffer, mDiskFile->GetDataForkRefNum(),
                                                               mHeader->GetSoundStartMarker(), completion);
        filled != 0)
        return filled;
    if (isAsync)
        return isRead ? mFileAccess->ReadASync(request) : mFileAccess->WriteASync(request);
    const OSErr status = isRead ? mFileAccess->ReadSync(request) : mFileAccess->WriteSync(request);
    // No completion routine runs for a synchronous transfer, so the count and result it would have
    // copied are stored here.
    ioBuffer->SetioActCount(request->GetPBioActCount());
    ioBuffer->SetioResult(status);
    return status;
}

OSStatus CPhDirectFile::IOSyncFunc(void* ioData, unsigned long inCount, unsigned long* outCount,
                                   std::int16_t inOperation)
{
    return TransferAtMarker(ioData, inCount, outCount, inOperation,
                            "kOpCodeNotSupportedErr into CPhDirectFile::IOSyncFunc");
}
