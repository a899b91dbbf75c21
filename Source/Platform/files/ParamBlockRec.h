#pragma once
// The File Manager's parameter block for reading and writing a byte range of
// an open fork, and the four transfers on it. Synchronous transfers run on
// the calling thread; asynchronous ones are handed to the layer's one I/O
// thread (CAsyncIOThread) without blocking, so the audio thread may post
// them, and end with the block's completion routine called on that thread.
// Used by the audio file access layer (CFileAccessImpPrms, CMacOSFileAccessImp).
// A transfer leaves the fork's mark where it was, so a stream on the same
// fork (a header written at the mark) is not moved by a transfer that the
// I/O thread runs between its positioning and its write.
//
// Life of an asynchronous request: posting sets the result to 1 and counts
// the block as pending; the I/O thread moves the bytes, stores the actual
// count and then the result (release), calls the completion routine once
// with the block's address, and after the routine returns stops counting
// the block as pending. A completion routine may post the same block again
// (the next piece of a longer transfer). The block's memory and the data it
// points to must stay alive while it is pending (PBIsPending,
// PBWaitUntilIdle).

#include <atomic>
#include <cstdint>

#include "MacTypes.h"

struct ParamBlockRec;

// A completion routine receives only the parameter block's address.
using IOCompletionUPP = void (*)(ParamBlockRec*);

struct ParamBlockRec {
    // Positioning mode of every transfer here: from the start of the fork.
    static constexpr std::uint16_t kFromStart = 1;
    // The result while the request is held by the I/O layer.
    static constexpr std::int16_t kInProgress = 1;

    ParamBlockRec() = default;
    ParamBlockRec(const ParamBlockRec&) = delete;
    ParamBlockRec& operator=(const ParamBlockRec&) = delete;

    IOCompletionUPP ioCompletion = nullptr;
    std::atomic<std::int16_t> ioResult{0};
    std::int16_t ioRefNum = -1;      // fork reference number (FileForks), -1 for none
    char* ioBuffer = nullptr;
    std::int64_t ioReqCount = 0;
    std::atomic<std::int64_t> ioActCount{0};
    std::uint16_t ioPosMode = kFromStart;
    std::int64_t ioPosOffset = 0;
    void* ioUserData = nullptr;      // the record that embeds this block

    // Kept by the I/O layer.
    std::atomic<std::int32_t> ioPending{0};
    ParamBlockRec* ioQueueLink = nullptr;
    bool ioIsWrite = false;
};

// Transfers on the calling thread; the result is also stored in the block
// (-39 with the bytes that exist when a read reaches the end of the fork).
// A block that is pending answers -47 and is left alone.
OSErr PBReadSync(ParamBlockRec* ioBlock);
OSErr PBWriteSync(ParamBlockRec* ioBlock);

// Queue the transfer and return at once: 0 when queued, -50 without a block,
// -47 when the block's result is already 1 (queued or in progress).
OSErr PBReadAsync(ParamBlockRec* ioBlock);
OSErr PBWriteAsync(ParamBlockRec* ioBlock);

// For the I/O layer: moves the block's bytes now and stores the actual count
// and then the result; the result is answered.
OSErr PBPerformTransfer(ParamBlockRec* ioBlock);

// True from posting until the completion routine has returned.
bool PBIsPending(const ParamBlockRec* inBlock);
// Waits until the block is no longer pending (not for the audio thread).
void PBWaitUntilIdle(const ParamBlockRec* inBlock);
