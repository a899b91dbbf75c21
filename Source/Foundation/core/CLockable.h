#pragma once
// A lock counter, not a mutex: code that changes an object raises the count
// for the duration of the change, and code on other threads (the audio and
// MIDI callbacks, the interrupt-time broadcast of CController) skips its work
// on the object while the count is above 0. Calls come in pairs and may nest;
// the count never goes below 0.
//
// The count lives in the object's real-time guard (CRealTimeGuard), which
// also tells when the readers of other threads that entered before a change
// have left: GetGuard gives the readers their side, WaitForReadersToLeave is
// the writer's.

#include <cstdint>

#include "CRealTimeGuard.h"

class CLockable {
public:
    CLockable() = default;
    // A copy is a new object: it starts unlocked.
    CLockable(const CLockable&) noexcept {}
    CLockable& operator=(const CLockable&) noexcept { return *this; }
    virtual ~CLockable() = default;

    virtual void Lock();
    // Lowers the count when it is above 0; does nothing at 0.
    virtual void Unlock();
    virtual bool IsLocked() const;
    virtual std::int32_t GetLocksCount() const;

    // The readers' side of the object.
    const CRealTimeGuard& GetGuard() const { return mGuard; }
    // Returns once every reader of another thread that entered the object's
    // guard before the call has left.
    void WaitForReadersToLeave() const { mGuard.WaitForReadersToLeave(); }

private:
    CRealTimeGuard mGuard;
};

// Holds an object's lock count raised for the lifetime of a scope.
class StLockableLocker {
public:
    explicit StLockableLocker(CLockable& inLockable) : mLockable(inLockable) { mLockable.Lock(); }
    ~StLockableLocker() { mLockable.Unlock(); }
    StLockableLocker(const StLockableLocker&) = delete;
    StLockableLocker& operator=(const StLockableLocker&) = delete;

private:
    CLockable& mLockable;
};
