/*
 * Passes a request's parameter block to the platform's PB calls; the asynchronous pair returns
 * once the block is queued or refused, the synchronous pair once the transfer has ended.
 */
#include "CMacOSFileAccessImp.h"

#include "CAsyncIOThread.h"
#include "CFileAccessImpPrms.h"
#include "ParamBlockRec.h"
#include "StatusCodes.h"

CMacOSFileAccessImp::CMacOSFileAccessImp()
{
    CAsyncIOThread::Instance();
}

OSErr CMacOSFileAccessImp::ReadASync(CFileAccessImpPrms* ioRequest)
{
    // The asynchronous calls answer a missing request with another code than the synchronous ones,
    // so a caller cannot test all four for one value.
    if (ioRequest == nullptr)
        return static_cast<OSErr>(kStatusMissingObject);
    return PBReadAsync(ioRequest->GetParamBlockRec());
}

OSErr CMacOSFileAccessImp::WriteASync(CFileAccessImpPrms* ioRequest)
{
    if (ioRequest == nullptr)
        return static_cast<OSErr>(kStatusMissingObject);
    return PBWriteAsync(ioRequest->GetParamBlockRec());
}

OSErr CMacOSFileAccessImp::ReadSync(CFileAccessImpPrms* ioRequest)
{
    if (ioRequest == nullptr)
        return ToShortStatus(kErrNilPointer);
    return PBReadSync(ioRequest->GetParamBlockRec());
}

OSErr CMacOSFileAccessImp::WriteSync(CFileAccessImpPrms* ioRequest)
{
    if (ioRequest == nullptr)
        return ToShortStatus(kErrNilPointer);
    return PBWriteSync(ioRequest->GetParamBlockRec());
}
