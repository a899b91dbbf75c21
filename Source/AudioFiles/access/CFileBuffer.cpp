/*
 * Couples a block of aligned storage with the request that moves bytes into or out of it. The
 * owner sets a position and a count with Prepare, a physical file fills the embedded request and
 * starts it, and the outcome comes back through SetioResult and SetioActCount. Calls that replace
 * the storage or refill the request refuse while it is in flight, because the I/O side still works
 * with the same block.
 */
#include "CFileBuffer.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "CUtilities.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr short kNoFile = -1;
// What a refusal answers while a request is in flight (the result it has).
constexpr OSErr kRequestInFlight = ParamBlockRec::kInProgress;

} // namespace

CFileBuffer::CFileBuffer(unsigned long inCapacity, long inID) : mID(inID)
{
    mRequest.SetFileBuffer(this);
    // A throw here skips the destructor, but nothing leaks: the one failure possible at this point
    // is a missing allocation, so no storage is held.
    LException::ThrowIfError(Initialize(inCapacity, 1));
}

CFileBuffer::~CFileBuffer()
{
    // The transfer may still write into the storage, and its completion
    // routine may still touch this buffer.
    mRequest.WaitUntilIdle();
    FreeStorage();
}

void CFileBuffer::FreeStorage()
{
    CUtilities::AlignedFree(mStorage);
    // Cleared so that a failed allocation afterwards leaves a null pointer, which Prepare and
    // Reset test, and not the address of freed memory.
    mStorage = nullptr;
}

void CFileBuffer::RefillRequest()
{
    mRequest.FillSingleFileAccessPrms(this, kNoFile, 0, nullptr);
}

OSErr CFileBuffer::Initialize(unsigned long inCapacity, unsigned char inZeroFill)
{
    if (mRequest.IsInFlight())
        return kRequestInFlight;
    FreeStorage();
    mCapacity = inCapacity;
    OSErr status = 0;
    // A capacity of 0 succeeds without storage; Prepare on such a buffer answers
    // kStatusMissingObject.
    if (inCapacity > 0) {
        mStorage = static_cast<char*>(CUtilities::AlignedMalloc(inCapacity));
        if (mStorage == nullptr)
            status = ToShortStatus(kErrNilPointer);
        else if (inZeroFill)
            std::memset(mStorage, 0, inCapacity);
    }
    mRequestCount = inCapacity;
    mActualCount.store(0, std::memory_order_relaxed);
    mResult.store(0, std::memory_order_relaxed);
    mFilePosition = 0;
    mFresh = 0;
    RefillRequest();
    return status;
}

OSErr CFileBuffer::Prepare(unsigned long inFilePosition, long inCount)
{
    if (IsLocked())
        return static_cast<OSErr>(kStatusLocked);
    if (mRequest.IsInFlight())
        return ToShortStatus(kErrAssertion);
    if (mStorage == nullptr)
        return static_cast<OSErr>(kStatusMissingObject);
    // With a capacity of 65536, a count of 4096 stays 4096, while 100000 and -1 both give 65536.
    mRequestCount = inCount < 0 ? mCapacity : std::min(static_cast<unsigned long>(inCount), mCapacity);
    mFilePosition = inFilePosition;
    mResult.store(0, std::memory_order_relaxed);
    mActualCount.store(0, std::memory_order_relaxed);
    mFresh = 0;
    RefillRequest();
    return 0;
}

OSErr CFileBuffer::SetBufferLength(unsigned long inCapacity)
{
    if (IsLocked())
        return static_cast<OSErr>(kStatusLocked);
    if (mRequest.IsInFlight())
        return kRequestInFlight;
    try {
        // The old block goes before the new one is requested, so the two never exist together, and
        // its contents are lost even when the resize fails.
        FreeStorage();
        mCapacity = inCapacity;
        mStorage = static_cast<char*>(LException::ThrowIfNil(CUtilities::AlignedMalloc(inCapacity)));
        std::memset(mStorage, 0, inCapacity);
        // A request count of 8192 drops to 4096 when the new capacity is 4096; a smaller count is
        // kept.
        mRequestCount = std::min(mRequestCount, mCapacity);
        mActualCount.store(0, std::memory_order_relaxed);
        mResult.store(0, std::memory_order_relaxed);
        RefillRequest();
    } catch (const LException& e) {
        RefillRequest();
        return ToShortStatus(e.GetErrorCode());
    } catch (const std::exception&) {
        RefillRequest();
        return static_cast<OSErr>(kStatusFileBufferUnexpected);
    }
    return 0;
}

OSErr CFileBuffer::Reset(unsigned char inZeroFill)
{
    if (IsLocked())
        return static_cast<OSErr>(kStatusLocked);
    // Serves as the in-flight guard and also clears the request's own result, which the stores
    // below do not reach.
    if (ResetioResult() != 0)
        return kRequestInFlight;
    if (inZeroFill && mStorage != nullptr)
        std::memset(mStorage, 0, mCapacity);
    mRequestCount = mCapacity;
    mFilePosition = 0;
    mFresh = 0;
    mActualCount.store(0, std::memory_order_relaxed);
    mResult.store(0, std::memory_order_relaxed);
    RefillRequest();
    return 0;
}

OSErr CFileBuffer::ResetioResult()
{
    if (mRequest.IsInFlight())
        return kRequestInFlight;
    mResult.store(0, std::memory_order_release);
    mRequest.ResetPBioResult();
    return 0;
}

unsigned long CFileBuffer::GetBufferLength() const
{
    return mCapacity;
}

char* CFileBuffer::GetDataBuffer() const
{
    return mStorage;
}

unsigned long CFileBuffer::GetioMarker() const
{
    return mFilePosition;
}

CFileAccessImpPrms* CFileBuffer::GetFileAccessImpPrms()
{
    return &mRequest;
}

unsigned long CFileBuffer::GetioReqCount() const
{
    return mRequestCount;
}

OSErr CFileBuffer::GetioResult() const
{
    return mResult.load(std::memory_order_acquire);
}

long CFileBuffer::GetioActCount() const
{
    return mActualCount.load(std::memory_order_acquire);
}

void CFileBuffer::SetioResult(OSErr inResult)
{
    // Pairs with the acquire in GetioResult: a thread that reads this value also sees what the
    // storing thread wrote before it.
    mResult.store(inResult, std::memory_order_release);
}

void CFileBuffer::SetioActCount(long inCount)
{
    mActualCount.store(inCount, std::memory_order_release);
}

void CFileBuffer::SetVirgin(unsigned char inFresh)
{
    mFresh = inFresh;
}

unsigned char CFileBuffer::IsVirgin() const
{
    return mFresh;
}

void CFileBuffer::SetID(long inID)
{
    mID = inID;
}

long CFileBuffer::GetID() const
{
    return mID;
}
