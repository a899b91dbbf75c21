/*
 * Counts holders with atomic operations, so neither AddRef nor Release takes a lock. Each asks its
 * validation hook, then changes the count, then runs its Self hook. Release deletes the object
 * last, so a caller must not touch it after dropping its own reference.
 */
#include "CReferenceable.h"

#include "CAppError.h"
#include "StatusCodes.h"

bool CReferenceable::AddRef(void* inCaller)
{
    if (!ValidateAddRefCaller(inCaller))
        return false;
    mRefCount.fetch_add(1, std::memory_order_relaxed);
    AddRefSelf();
    return true;
}

bool CReferenceable::Release(void* inCaller)
{
    if (!ValidateReleaseCaller(inCaller))
        return false;

    // Only the release that takes the count from 1 to 0 deletes the object; a
    // release without references is reported and changes nothing.
    bool lastReference = false;
    std::int32_t count = mRefCount.load(std::memory_order_relaxed);
    for (;;) {
        if (count < 1) {
            DoErrorDebug("Error: No Objects to release in CReferenceable::Release()", kStatusGeneralFailure);
            break;
        }
        // A failed exchange reloads count and the loop tests it again. When two holders release at
        // once, one takes 2 to 1; the other retries, takes 1 to 0 and alone deletes.
        if (mRefCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
            lastReference = (count == 1);
            break;
        }
    }

    ReleaseSelf();
    if (lastReference)
        delete this;
    return true;
}

bool CReferenceable::IsReferenced() const
{
    return mRefCount.load(std::memory_order_acquire) > 0;
}

std::int32_t CReferenceable::GetNumOfReferences() const
{
    return mRefCount.load(std::memory_order_acquire);
}

CReferenceable::~CReferenceable()
{
    const std::int32_t count = mRefCount.load(std::memory_order_acquire);
    if (count > 0)
        DoErrorDebug("Error: Objects left in ~CReferenceable()", count);
}

bool CReferenceable::ValidateAddRefCaller(void*)
{
    return true;
}

bool CReferenceable::ValidateReleaseCaller(void*)
{
    return true;
}
