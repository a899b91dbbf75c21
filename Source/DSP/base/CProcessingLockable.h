#pragma once
// The lock counter of an algorithm that the audio thread runs while the main
// thread may rebuild it (reallocate its lines and buffers). The processing
// call enters the object's real-time guard (and skips the buffer while the
// object is locked); a structural change raises the lock count and then waits
// until processing calls that entered before have left, so the two never
// overlap.

#include "CLockable.h"

class CProcessingLockable : public CLockable {
public:
    // Audio side: false (and nothing entered) while the object is locked.
    bool EnterProcessing() { return GetGuard().TryEnter(); }
    void LeaveProcessing() { GetGuard().Leave(); }

    // Main side: raise the count and wait for a running processing call.
    void LockForChange()
    {
        Lock();
        WaitForReadersToLeave();
    }
};

// Holds the lock of a structural change for a scope, on every path out.
class StProcessingLock {
public:
    explicit StProcessingLock(CProcessingLockable& inObject) : mObject(inObject) { mObject.LockForChange(); }
    ~StProcessingLock() { mObject.Unlock(); }
    StProcessingLock(const StProcessingLock&) = delete;
    StProcessingLock& operator=(const StProcessingLock&) = delete;

private:
    CProcessingLockable& mObject;
};

// Holds a processing call inside for a scope.
class StProcessingEntry {
public:
    explicit StProcessingEntry(CProcessingLockable& inObject) : mEntry(inObject.GetGuard()) {}
    bool Entered() const { return mEntry.Entered(); }

private:
    StRealTimeTryReader mEntry;
};
