#pragma once
// The interface of the four transfers of sample bytes (asynchronous and
// synchronous reading and writing of one request). A physical file owns one
// access object, made when the file is prepared; the edit list owns one of
// its own. CMacOSFileAccessImp carries the transfers out.

#include "MacTypes.h"

class CFileAccessImpPrms;

class CFileAccessImp {
public:
    CFileAccessImp() = default;
    virtual ~CFileAccessImp() = default;

    CFileAccessImp(const CFileAccessImp&) = delete;
    CFileAccessImp& operator=(const CFileAccessImp&) = delete;

    virtual OSErr ReadASync(CFileAccessImpPrms* ioRequest) = 0;
    virtual OSErr ReadSync(CFileAccessImpPrms* ioRequest) = 0;
    virtual OSErr WriteASync(CFileAccessImpPrms* ioRequest) = 0;
    virtual OSErr WriteSync(CFileAccessImpPrms* ioRequest) = 0;
};
