#pragma once
// A CXAMutex with a condition variable, for waits that end by a notification
// or a time-out. Every wait must be called with the guard held by the calling
// thread (otherwise 'asrt' is thrown) and returns with it held again. Times
// are measured on the monotonic host clock (CXAHostTimeBase).

#include <cstdint>

#include "CXAMutex.h"

class CXAGuard : public CXAMutex {
public:
    explicit CXAGuard(const char* inName);
    ~CXAGuard() override;

    // Waits for a notification.
    virtual void Wait();
    // Waits at most inNanos: true when the time ran out, false when notified.
    virtual bool WaitFor(std::uint64_t inNanos);
    // Waits until the host time inDeadline (nanoseconds): true when the time
    // ran out (at once when the deadline has passed), false when notified.
    virtual bool WaitUntil(std::uint64_t inDeadline);
    // Wakes one waiting thread / every waiting thread. The caller normally
    // holds the guard.
    virtual void Notify();
    virtual void NotifyAll();

private:
    pthread_cond_t mCondition;
};
