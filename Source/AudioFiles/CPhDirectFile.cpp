/*
 * Moves sample bytes between memory and one file's data fork, turning each call into a request
 * that mFileAccess carries out. IOFunc serves a CFileBuffer through that buffer's own request, at
 * a position counted from where the sound starts in the file. IOSyncFunc serves a plain block of
 * memory through a request on the stack, at the disk file's marker, which it then advances. Both
 * return kStatusPhysicalFileNotPrepared while the disk file or the access object is missing.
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
    // The range test relies on the four operation codes being consecutive; a code outside them
    // succeeds without a transfer, even on an unprepared file.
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
    // This status tells only how the start went, so the buffer's count and result are not set
    // here.
    if (isAsync)
        return isRead ? mFileAccess->ReadASync(request) : mFileAccess->WriteASync(request);
    const OSErr status = isRead ? mFileAccess->ReadSync(request) : mFileAccess->WriteSync(request);
    // Copied on failure too, so the buffer shows how much a broken-off transfer moved.
    ioBuffer->SetioActCount(request->GetPBioActCount());
    ioBuffer->SetioResult(status);
    return status;
}

OSStatus CPhDirectFile::IOSyncFunc(void* ioData, unsigned long inCount, unsigned long* outCount,
                                   std::int16_t inOperation)
{
    if (outCount == nullptr)
        return ToShortStatus(kErrNilPointer);
    *outCount = 0;
    if (inOperation != kIOReadSync && inOperation != kIOWriteSync) {
        DoErrorDebug("kOpCodeNotSupportedErr into CPhDirectFile::IOSyncFunc", kOpCodeNotSupportedErr);
        return kOpCodeNotSupportedErr;
    }
    if (mDiskFile == nullptr || mFileAccess == nullptr)
        return kStatusPhysicalFileNotPrepared;
    if (ioData == nullptr && inCount != 0)
        return ToShortStatus(kErrNilPointer);
    const std::int64_t marker = mDiskFile->GetMarker();
    CFileAccessImpPrms request;
    request.FillSingleFileAccessPrms(static_cast<char*>(ioData), inCount, static_cast<unsigned long>(marker),
                                     mDiskFile->GetDataForkRefNum());
    const OSErr status =
        inOperation == kIOReadSync ? mFileAccess->ReadSync(&request) : mFileAccess->WriteSync(&request);
    // With the marker at 100 and 30 of 50 bytes moved, outCount becomes 30 and the marker 130,
    // whatever the status; a negative count is taken as 0.
    const long moved = request.GetPBioActCount();
    *outCount = moved > 0 ? static_cast<unsigned long>(moved) : 0;
    // The marker moves past the bytes moved, as the File Manager's mark does.
    mDiskFile->SetMarker(marker + static_cast<std::int64_t>(*outCount), CXStream::kFromStart);
    return status;
}
