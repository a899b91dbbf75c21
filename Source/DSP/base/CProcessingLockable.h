#pragma once
// The lock counter of an algorithm that the audio thread runs while the main
// thread may rebuild it. The processing call enters (and skips the buffer
// while the object is locked); a structural change raises the lock count and
// then waits until a processing call already inside has left, so the two never
// overlap.

#include <atomic>
#include <thread>

#include "CLockable.h"

class CProcessingLockable : public CLockable {
public:
    // Audio side: false (and nothing entered) while the object is locked.
    bool EnterProcessing()
    {
        mInProcessing.fetch_add(1);
        if (IsLocked()) {
            mInProcessing.fetch_sub(1);
            return false;
        }
        return true;
    }
    void LeaveProcessing() { mInProcessing.fetch_sub(1); }

    // Main side: raise the count and wait for a running processing call.
    void LockForChange()
    {
        Lock();
        while (mInProcessing.load() != 0)
            std::this_thread::yield();
    }

private:
    std::atomic<int> mInProcessing{0};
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
    explicit StProcessingEntry(CProcessingLockable& inObject) : mObject(inObject), mEntered(inObject.EnterProcessing()) {}
    ~StProcessingEntry()
    {
        if (mEntered)
            mObject.LeaveProcessing();
    }
    bool Entered() const { return mEntered; }
    StProcessingEntry(const StProcessingEntry&) = delete;
    StProcessingEntry& operator=(const StProcessingEntry&) = delete;

private:
    CProcessingLockable& mObject;
    bool mEntered;
};
