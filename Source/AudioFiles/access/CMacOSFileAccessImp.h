#pragma once
// The transfers of sample bytes on the platform layer's parameter-block
// calls: synchronous ones on the calling thread, asynchronous ones queued to
// the layer's I/O thread without blocking (the audio thread may call them),
// ending in the request's completion routine on that thread.

#include "CFileAccessImp.h"

class CMacOSFileAccessImp : public CFileAccessImp {
public:
    // Starts the I/O thread if it is not running yet, so that the first
    // asynchronous request from the audio thread does not have to.
    CMacOSFileAccessImp();

    // -10245 without a request; otherwise 0 when queued (the outcome arrives
    // in the completion routine) or the refusal of the I/O layer.
    OSErr ReadASync(CFileAccessImpPrms* ioRequest) override;
    OSErr WriteASync(CFileAccessImpPrms* ioRequest) override;
    // 'nilP' (16-bit) without a request; otherwise the transfer's result
    // (-39 when a read found fewer bytes than requested); the request's
    // actual count holds the bytes moved.
    OSErr ReadSync(CFileAccessImpPrms* ioRequest) override;
    OSErr WriteSync(CFileAccessImpPrms* ioRequest) override;
};
