#include "ParamBlockRec.h"

#include <chrono>
#include <thread>

#include "CAsyncIOThread.h"
#include "FileForks.h"
#include "FileStatus.h"

namespace {

OSErr Post(ParamBlockRec* ioBlock, bool inWrite)
{
    if (ioBlock == nullptr)
        return static_cast<OSErr>(FileStatus::kParamErr);
    // Claim the block: a block already queued or in progress is refused,
    // since queueing it twice would corrupt the queue.
    std::int16_t current = ioBlock->ioResult.load(std::memory_order_acquire);
    do {
        if (current == ParamBlockRec::kInProgress)
            return static_cast<OSErr>(FileStatus::kFileBusy);
    } while (!ioBlock->ioResult.compare_exchange_weak(current, ParamBlockRec::kInProgress,
                                                      std::memory_order_acq_rel));
    ioBlock->ioIsWrite = inWrite;
    ioBlock->ioActCount.store(0, std::memory_order_relaxed);
    ioBlock->ioPending.fetch_add(1, std::memory_order_acq_rel);
    CAsyncIOThread::Instance().Post(ioBlock);
    return 0;
}

OSErr RunNow(ParamBlockRec* ioBlock, bool inWrite)
{
    if (ioBlock == nullptr)
        return static_cast<OSErr>(FileStatus::kParamErr);
    if (PBIsPending(ioBlock))
        return static_cast<OSErr>(FileStatus::kFileBusy);
    ioBlock->ioIsWrite = inWrite;
    return PBPerformTransfer(ioBlock);
}

} // namespace

OSErr PBPerformTransfer(ParamBlockRec* ioBlock)
{
    std::int64_t actual = 0;
    OSStatus status;
    if (ioBlock->ioReqCount < 0 || (ioBlock->ioBuffer == nullptr && ioBlock->ioReqCount > 0))
        status = FileStatus::kParamErr;
    else if ((ioBlock->ioPosMode & 0x03) == ParamBlockRec::kFromStart)
        // A transfer at a position of its own leaves the fork's mark to the
        // stream that set it: the I/O thread may run it between another
        // thread's positioning and its write.
        status = ioBlock->ioIsWrite
                     ? FileForks::WriteAt(ioBlock->ioRefNum, ioBlock->ioPosOffset, ioBlock->ioBuffer,
                                          ioBlock->ioReqCount, &actual)
                     : FileForks::ReadAt(ioBlock->ioRefNum, ioBlock->ioPosOffset, ioBlock->ioBuffer,
                                         ioBlock->ioReqCount, &actual);
    else if (ioBlock->ioIsWrite)
        status = FileForks::Write(ioBlock->ioRefNum, ioBlock->ioPosMode, ioBlock->ioPosOffset, ioBlock->ioBuffer,
                                  ioBlock->ioReqCount, &actual);
    else
        status = FileForks::Read(ioBlock->ioRefNum, ioBlock->ioPosMode, ioBlock->ioPosOffset, ioBlock->ioBuffer,
                                 ioBlock->ioReqCount, &actual);
    const auto result = static_cast<OSErr>(status);
    ioBlock->ioActCount.store(actual, std::memory_order_relaxed);
    ioBlock->ioResult.store(result, std::memory_order_release);
    return result;
}

OSErr PBReadSync(ParamBlockRec* ioBlock)
{
    return RunNow(ioBlock, false);
}

OSErr PBWriteSync(ParamBlockRec* ioBlock)
{
    return RunNow(ioBlock, true);
}

OSErr PBReadAsync(ParamBlockRec* ioBlock)
{
    return Post(ioBlock, false);
}

OSErr PBWriteAsync(ParamBlockRec* ioBlock)
{
    return Post(ioBlock, true);
}

bool PBIsPending(const ParamBlockRec* inBlock)
{
    return inBlock != nullptr && inBlock->ioPending.load(std::memory_order_acquire) > 0;
}

void PBWaitUntilIdle(const ParamBlockRec* inBlock)
{
    if (!PBIsPending(inBlock))
        return;
    // A completion routine that waits for its own block would wait forever.
    if (CAsyncIOThread::Instance().IsIOThread())
        return;
    while (PBIsPending(inBlock))
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}
