#pragma once
// A non-recursive POSIX mutex that knows the thread owning it, so that code
// that may be called with the mutex already held takes it only when it does
// not: Lock answers whether this call took it, and the caller unlocks only
// then. Unlock by a thread that does not own the mutex is ignored.

#include <pthread.h>

#include <atomic>

class CXAMutex {
public:
    // inName identifies the mutex (not copied). A failure to make the mutex
    // is thrown as its status.
    explicit CXAMutex(const char* inName);
    CXAMutex(const CXAMutex&) = delete;
    CXAMutex& operator=(const CXAMutex&) = delete;
    virtual ~CXAMutex();

    // Blocks until the mutex is free and takes it: true. False, at once, when
    // the calling thread owns it already.
    virtual bool Lock();
    // Releases the mutex when the calling thread owns it; otherwise nothing.
    virtual void Unlock();
    // Never blocks: true when the calling thread owns the mutex after the
    // call; outTookIt tells whether this call took it.
    virtual bool Try(bool& outTookIt);
    virtual bool IsFree() const;
    virtual bool IsOwnedByCurrentThread() const;

    const char* GetName() const { return mName; }

protected:
    // For CXAGuard's waits, which give the mutex up and take it back.
    void ClearOwner() { mOwner.store(0); }
    void SetOwnerToCurrentThread() { mOwner.store(::pthread_self()); }
    pthread_mutex_t& GetMutex() { return mMutex; }

private:
    const char* mName;
    std::atomic<pthread_t> mOwner{0}; // 0 when free; read by every thread
    pthread_mutex_t mMutex;
};
