/*
 * Describes one transfer in a parameter block and keeps beside it what a completion routine needs
 * to finish or continue the work. The Fill methods all pass through FillTransfer, which clears the
 * last outcome and sets fork, memory, length and position; those that begin a transfer then set
 * the bookkeeping as well. Filling does not wait, so the request must be idle first. Result and
 * byte count are atomic because the I/O thread shares them with the caller.
 */
#include "CFileAccessImpPrms.h"

#include "CFileBuffer.h"
#include "StatusCodes.h"

CFileAccessImpPrms::CFileAccessImpPrms()
{
    // FromParamBlock depends on this back pointer, which stays right because requests cannot be
    // copied.
    mParamBlock.ioUserData = this;
}

CFileAccessImpPrms::~CFileAccessImpPrms()
{
    // The block lies inside this object, so it must outlive any transfer still using it.
    WaitUntilIdle();
}

CFileAccessImpPrms* CFileAccessImpPrms::FromParamBlock(ParamBlockRec* inBlock)
{
    return inBlock == nullptr ? nullptr : static_cast<CFileAccessImpPrms*>(inBlock->ioUserData);
}

bool CFileAccessImpPrms::IsInFlight() const
{
    // The result can already be final while the completion routine is still running, hence the
    // second test.
    return mParamBlock.ioResult.load(std::memory_order_acquire) == ParamBlockRec::kInProgress ||
           PBIsPending(&mParamBlock);
}

void CFileAccessImpPrms::WaitUntilIdle() const
{
    PBWaitUntilIdle(&mParamBlock);
}

void CFileAccessImpPrms::ResetPBioResult()
{
    mParamBlock.ioResult.store(0, std::memory_order_release);
}

OSErr CFileAccessImpPrms::GetPBioResult() const
{
    return mParamBlock.ioResult.load(std::memory_order_acquire);
}

long CFileAccessImpPrms::GetPBioActCount() const
{
    return static_cast<long>(mParamBlock.ioActCount.load(std::memory_order_acquire));
}

long CFileAccessImpPrms::GetPBioReqCount() const
{
    return static_cast<long>(mParamBlock.ioReqCount);
}

void CFileAccessImpPrms::SetFileBuffer(CFileBuffer* inBuffer)
{
    mFileBuffer = inBuffer;
}

void CFileAccessImpPrms::SetMultiFileManager(CMultiAudioFileManager* inManager)
{
    mManager = inManager;
}

void CFileAccessImpPrms::FillTransfer(char* inData, unsigned long inCount, unsigned long inPosition, short inRefNum)
{
    mParamBlock.ioResult.store(0, std::memory_order_relaxed);
    mParamBlock.ioActCount.store(0, std::memory_order_relaxed);
    mParamBlock.ioRefNum = inRefNum;
    mParamBlock.ioBuffer = inData;
    mParamBlock.ioReqCount = static_cast<std::int64_t>(inCount);
    // Positions count from the start of the fork, so the fork's current mark plays no part.
    mParamBlock.ioPosMode = ParamBlockRec::kFromStart;
    mParamBlock.ioPosOffset = static_cast<std::int64_t>(inPosition);
}

OSErr CFileAccessImpPrms::FillSingleFileAccessPrms(CFileBuffer* inBuffer, short inRefNum, unsigned long inOffset,
                                                   IOCompletionUPP inCompletion)
{
    if (inBuffer == nullptr)
        return static_cast<OSErr>(kStatusMissingObject);
    // A buffer marker of 1000 with an offset of 54 gives position 1054.
    FillTransfer(inBuffer->GetDataBuffer(), inBuffer->GetioReqCount(), inBuffer->GetioMarker() + inOffset, inRefNum);
    mParamBlock.ioCompletion = inCompletion;
    mFileBuffer = inBuffer;
    mTotalBytes = inBuffer->GetioReqCount();
    // Clears what an earlier multi-file read may have left, since a buffer's request is used again
    // and again.
    mManager = nullptr;
    mSectionIndex = 0;
    mBytesDone = 0;
    return 0;
}

OSErr CFileAccessImpPrms::FillSingleFileAccessPrms(char* inData, unsigned long inCount, unsigned long inPosition,
                                                   short inRefNum)
{
    FillTransfer(inData, inCount, inPosition, inRefNum);
    mParamBlock.ioCompletion = nullptr;
    mTotalBytes = inCount;
    mManager = nullptr;
    mFileBuffer = nullptr;
    mSectionIndex = 0;
    mBytesDone = 0;
    return 0;
}

OSErr CFileAccessImpPrms::FillFirstMultiFileAccessPrms(char* inData, unsigned long inCount, unsigned long inPosition,
                                                       short inRefNum, IOCompletionUPP inCompletion,
                                                       unsigned long inSectionIndex, unsigned long inTotalBytes,
                                                       CMultiAudioFileManager* inManager, CFileBuffer* inBuffer)
{
    FillTransfer(inData, inCount, inPosition, inRefNum);
    mParamBlock.ioCompletion = inCompletion;
    // The total covers the whole read, not this piece: for 1000 bytes with 400 in the first
    // section, ioReqCount is 400 and mTotalBytes 1000.
    mSectionIndex = inSectionIndex;
    mTotalBytes = inTotalBytes;
    mManager = inManager;
    mFileBuffer = inBuffer;
    mBytesDone = 0;
    return 0;
}

OSErr CFileAccessImpPrms::FillNextMultiFileAccessPrms(char* inData, unsigned long inCount, unsigned long inPosition,
                                                      short inRefNum)
{
    // This zeroes ioActCount, so the finished piece's count must be added to the bytes done
    // beforehand.
    FillTransfer(inData, inCount, inPosition, inRefNum);
    return 0;
}

ParamBlockRec* CFileAccessImpPrms::GetParamBlockRec()
{
    return &mParamBlock;
}

ParamBlockRec* CFileAccessImpPrms::GetMultiFileParamBlockRec()
{
    return &mParamBlock;
}
