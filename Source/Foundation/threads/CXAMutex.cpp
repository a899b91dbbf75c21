/*
 * Pairs a POSIX mutex with an atomic note of its owner. The note is written only after the mutex
 * is taken and cleared before it is released, so ownership can be tested without locking.
 */
#include "CXAMutex.h"

#include <cerrno>

#include "LException.h"

CXAMutex::CXAMutex(const char* inName) : mName(inName)
{
    LException::ThrowIfError(::pthread_mutex_init(&mMutex, nullptr));
}

CXAMutex::~CXAMutex()
{
    ::pthread_mutex_destroy(&mMutex);
}

bool CXAMutex::Lock()
{
    if (IsOwnedByCurrentThread())
        return false;
    LException::ThrowIfError(::pthread_mutex_lock(&mMutex));
    SetOwnerToCurrentThread();
    return true;
}

void CXAMutex::Unlock()
{
    if (!IsOwnedByCurrentThread())
        return;
    // Done while the mutex is still held: after the release it could wipe the note of the next
    // owner.
    ClearOwner();
    ::pthread_mutex_unlock(&mMutex);
}

bool CXAMutex::Try(bool& outTookIt)
{
    outTookIt = false;
    if (IsOwnedByCurrentThread())
        return true;
    if (::pthread_mutex_trylock(&mMutex) != 0)
        return false;
    SetOwnerToCurrentThread();
    outTookIt = true;
    return true;
}

bool CXAMutex::IsFree() const
{
    return mOwner.load() == 0;
}

bool CXAMutex::IsOwnedByCurrentThread() const
{
    const pthread_t owner = mOwner.load();
    return owner != 0 && ::pthread_equal(owner, ::pthread_self()) != 0;
}
