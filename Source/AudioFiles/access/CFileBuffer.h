#pragma once
// One block of stored sample bytes with the state of the request that fills
// or empties it: capacity, the bytes the next transfer moves, the bytes the
// last one moved, its outcome, where the block lies in the file's sample data
// and whether it holds fresh data. The streaming audio file owns its buffers
// and decides what to read and when; the physical files and the edit list
// fill the buffer's embedded request and carry it out.
//
// Threads: completion routines (on the I/O thread) touch only the request,
// the result, the actual count and the lock counter, all atomic. The owner
// must not prepare, reset, resize, re-initialise or destroy a buffer while
// its request is in flight: Prepare, Reset, SetBufferLength and Initialize
// refuse then (the lock counter, raised by a multi-file read, and the
// request's in-flight state are the guards), and the destructor waits for the
// request to leave the I/O layer before it frees the storage.

#include <atomic>
#include <cstdint>

#include "CFileAccessImpPrms.h"
#include "CLockable.h"
#include "MacTypes.h"

// An unexpected failure (not a program status) while resizing.
constexpr OSStatus kStatusFileBufferUnexpected = 2395;

class CFileBuffer : public CLockable {
public:
    // Capacity in bytes (storage zero-filled) and the owner's ID. Throws an
    // LException with the code when the storage cannot be had.
    CFileBuffer(unsigned long inCapacity, long inID);
    ~CFileBuffer() override;

    CFileBuffer(const CFileBuffer&) = delete;
    CFileBuffer& operator=(const CFileBuffer&) = delete;

    // Empties the block: zero-fills it when asked, request count back to the
    // capacity, file position 0. 3290 when locked, 1 with a request in flight.
    virtual OSErr Reset(unsigned char inZeroFill);
    // Positions the block: request count = the capacity for a negative
    // count, else the smaller of count and capacity. 3290 when locked, 'asrt'
    // with a request in flight, -10245 without storage.
    virtual OSErr Prepare(unsigned long inFilePosition, long inCount);
    // New zero-filled storage of the new capacity; the request count is cut
    // to it. 3290 when locked, 1 with a request in flight, 'nilP' when the
    // storage cannot be had (the buffer then has the capacity but no storage).
    virtual OSErr SetBufferLength(unsigned long inCapacity);
    virtual unsigned long GetBufferLength() const;
    virtual char* GetDataBuffer() const;
    virtual unsigned long GetioMarker() const;
    virtual CFileAccessImpPrms* GetFileAccessImpPrms();
    virtual unsigned long GetioReqCount() const;
    // 1 while a request is in flight; otherwise clears the buffer's and the
    // request's results and answers 0.
    virtual OSErr ResetioResult();
    virtual OSErr GetioResult() const;
    virtual long GetioActCount() const;
    virtual void SetioResult(OSErr inResult);
    virtual void SetioActCount(long inCount);
    virtual void SetVirgin(unsigned char inFresh);
    virtual unsigned char IsVirgin() const;
    virtual void SetID(long inID);
    virtual long GetID() const;
    // New storage of the capacity (zero-filled when asked) and a cleared
    // state. 1 with a request in flight (nothing changed), 'nilP' when the
    // storage cannot be had.
    virtual OSErr Initialize(unsigned long inCapacity, unsigned char inZeroFill);

private:
    // Points the request back at this buffer: no file, no completion routine.
    void RefillRequest();
    void FreeStorage();

    CFileAccessImpPrms mRequest;
    char* mStorage = nullptr;
    unsigned long mCapacity = 0;
    unsigned long mRequestCount = 0;
    std::atomic<long> mActualCount{0};
    std::atomic<OSErr> mResult{0};
    unsigned long mFilePosition = 0;
    unsigned char mFresh = 0;
    long mID = 0;
};
