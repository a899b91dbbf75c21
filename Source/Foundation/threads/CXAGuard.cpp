/*
 * Adds timed and untimed condition waits to the owner-tracking mutex. WaitUntil turns a deadline
 * into a duration for WaitFor, which turns it back into an absolute monotonic time for
 * pthread_cond_timedwait. Around each pthread wait the owner record is cleared and then set again,
 * to match the mutex being released and retaken.
 */
#include "CXAGuard.h"

#include <cerrno>
#include <ctime>

#include "CXAHostTimeBase.h"
#include "LException.h"

namespace {

constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;

} // namespace

CXAGuard::CXAGuard(const char* inName) : CXAMutex(inName)
{
    // Timed waits run on the monotonic clock, the host clock of WaitUntil,
    // so that a change of the wall clock neither shortens nor stretches them.
    pthread_condattr_t attributes;
    LException::ThrowIfError(::pthread_condattr_init(&attributes));
    int status = ::pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    if (status == 0)
        status = ::pthread_cond_init(&mCondition, &attributes);
    ::pthread_condattr_destroy(&attributes);
    LException::ThrowIfError(status);
}

CXAGuard::~CXAGuard()
{
    ::pthread_cond_destroy(&mCondition);
}

void CXAGuard::Wait()
{
    LException::ThrowIfNot(IsOwnedByCurrentThread());
    ClearOwner();
    const int status = ::pthread_cond_wait(&mCondition, &GetMutex());
    // The wait returns with the mutex held, so the owner is recorded before a bad status can
    // throw; otherwise Unlock would ignore the caller.
    SetOwnerToCurrentThread();
    LException::ThrowIfError(status);
}

bool CXAGuard::WaitFor(std::uint64_t inNanos)
{
    LException::ThrowIfNot(IsOwnedByCurrentThread());

    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    // Whole seconds are carried out of the nanoseconds, since tv_nsec must stay below one billion:
    // 2.5 s added to 10 s and 800,000,000 ns gives 12 s and 1,300,000,000 ns, then 13 s and
    // 300,000,000 ns.
    const std::uint64_t seconds = inNanos / kNanosPerSecond + static_cast<std::uint64_t>(deadline.tv_sec);
    std::uint64_t nanos = inNanos % kNanosPerSecond + static_cast<std::uint64_t>(deadline.tv_nsec);
    deadline.tv_sec = static_cast<time_t>(seconds + nanos / kNanosPerSecond);
    deadline.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);

    ClearOwner();
    const int status = ::pthread_cond_timedwait(&mCondition, &GetMutex(), &deadline);
    SetOwnerToCurrentThread();
    if (status == ETIMEDOUT)
        return true;
    LException::ThrowIfNot(status == 0);
    // POSIX lets a wait end without a notification, so the caller has to test its own condition
    // again.
    return false;
}

bool CXAGuard::WaitUntil(std::uint64_t inDeadline)
{
    LException::ThrowIfNot(IsOwnedByCurrentThread());
    const std::uint64_t now = CXAHostTimeBase::GetCurrentTimeInNanos();
    if (inDeadline <= now)
        return true; // the time has run out already
    return WaitFor(inDeadline - now);
}

void CXAGuard::Notify()
{
    LException::ThrowIfNot(::pthread_cond_signal(&mCondition) == 0);
}

void CXAGuard::NotifyAll()
{
    LException::ThrowIfNot(::pthread_cond_broadcast(&mCondition) == 0);
}
