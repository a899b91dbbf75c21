#pragma once
// One transfer request of sample bytes: the File Manager parameter block,
// followed by what a completion routine needs to find the buffer the request
// serves and, for a read that crosses the sections of an edit list, to go on
// with the next piece (the manager, the section index, the total and the
// bytes done). A completion routine receives only the parameter block's
// address and gets back to its request with FromParamBlock.
//
// Every CFileBuffer embeds one; the physical files make short-lived ones for
// their synchronous raw transfers; the edit list chains the pieces of a
// multi-file read through one. Completion routines run on the I/O thread and
// touch only the request, the buffer's result, byte count and lock counter.

#include <cstdint>

#include "MacTypes.h"
#include "ParamBlockRec.h"

class CFileBuffer;
class CMultiAudioFileManager;

class CFileAccessImpPrms {
public:
    CFileAccessImpPrms();
    // Waits for a request that is still in the I/O layer's hands.
    virtual ~CFileAccessImpPrms();

    CFileAccessImpPrms(const CFileAccessImpPrms&) = delete;
    CFileAccessImpPrms& operator=(const CFileAccessImpPrms&) = delete;

    virtual void ResetPBioResult();
    virtual OSErr GetPBioResult() const;
    virtual long GetPBioActCount() const;
    virtual long GetPBioReqCount() const;
    virtual void SetFileBuffer(CFileBuffer* inBuffer);
    virtual void SetMultiFileManager(CMultiAudioFileManager* inManager);

    // The buffer's block at its file position + inOffset, in the fork
    // inRefNum, with a completion routine (none for synchronous transfers).
    // -10245 without a buffer.
    virtual OSErr FillSingleFileAccessPrms(CFileBuffer* inBuffer, short inRefNum, unsigned long inOffset,
                                           IOCompletionUPP inCompletion);
    // A one-piece transfer without a completion routine.
    virtual OSErr FillSingleFileAccessPrms(char* inData, unsigned long inCount, unsigned long inPosition,
                                           short inRefNum);
    // The first piece of a multi-file read.
    virtual OSErr FillFirstMultiFileAccessPrms(char* inData, unsigned long inCount, unsigned long inPosition,
                                               short inRefNum, IOCompletionUPP inCompletion,
                                               unsigned long inSectionIndex, unsigned long inTotalBytes,
                                               CMultiAudioFileManager* inManager, CFileBuffer* inBuffer);
    // The next piece: keeps completion, manager, buffer, section index, total
    // and bytes done (the completion routine advances those itself).
    virtual OSErr FillNextMultiFileAccessPrms(char* inData, unsigned long inCount, unsigned long inPosition,
                                              short inRefNum);
    virtual ParamBlockRec* GetParamBlockRec();
    virtual ParamBlockRec* GetMultiFileParamBlockRec();

    // The request whose parameter block this is (null for a foreign block).
    static CFileAccessImpPrms* FromParamBlock(ParamBlockRec* inBlock);

    // True while the request is queued, in progress or inside its completion
    // routine: its buffer must then not be prepared, resized or freed.
    bool IsInFlight() const;
    void WaitUntilIdle() const;

    CMultiAudioFileManager* GetMultiFileManager() const { return mManager; }
    CFileBuffer* GetFileBuffer() const { return mFileBuffer; }
    unsigned long GetSectionIndex() const { return mSectionIndex; }
    void SetSectionIndex(unsigned long inIndex) { mSectionIndex = inIndex; }
    unsigned long GetTotalBytes() const { return mTotalBytes; }
    unsigned long GetBytesDone() const { return mBytesDone; }
    void SetBytesDone(unsigned long inBytes) { mBytesDone = inBytes; }

private:
    void FillTransfer(char* inData, unsigned long inCount, unsigned long inPosition, short inRefNum);

    ParamBlockRec mParamBlock;
    CMultiAudioFileManager* mManager = nullptr;
    CFileBuffer* mFileBuffer = nullptr;
    unsigned long mSectionIndex = 0;
    unsigned long mTotalBytes = 0;
    unsigned long mBytesDone = 0;
};
