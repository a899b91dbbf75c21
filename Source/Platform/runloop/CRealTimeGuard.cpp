/*
 * Counts readers in atomic counters that a writer watches until only its own entries are left.
 * Enter records the counter it used in a thread-local list and Leave looks it up there, so both
 * must run on the same thread. Writers take turns through mWriterBusy, since each one that has to
 * wait flips mPhase.
 */
#include "CRealTimeGuard.h"

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELMORA_HAVE_PAUSE 1
#endif

namespace {

constexpr int kOverflowCounter = 2;

// The guards the calling thread is inside, innermost last, with the counter
// each Enter used.
struct ReaderRecord {
    const CRealTimeGuard* guard;
    int counter;
};
thread_local ReaderRecord tReaders[CRealTimeGuard::kMaxNesting];
thread_local int tReaderDepth = 0;
// Enters past kMaxNesting, not recorded.
thread_local int tOverflowDepth = 0;

void Pause(int& ioSpins) noexcept
{
    ++ioSpins;
    // Spins 1 to 63 stay on the processor, 64 to 1023 yield, and later ones sleep, so a long wait
    // does not burn a core.
    if (ioSpins < 64) {
#if VELMORA_HAVE_PAUSE
        _mm_pause();
#endif
    } else if (ioSpins < 1024) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}

} // namespace

// The calling thread's own entries of a guard, per counter.
struct RealTimeGuardAccess {
    static std::int32_t OwnEntries(const CRealTimeGuard* inGuard, int inCounter) noexcept
    {
        std::int32_t own = 0;
        for (int i = 0; i < tReaderDepth; ++i)
            own += tReaders[i].guard == inGuard && tReaders[i].counter == inCounter ? 1 : 0;
        return own;
    }
};

void CRealTimeGuard::Enter() const noexcept
{
    if (tReaderDepth >= kMaxNesting) {
        ++tOverflowDepth;
        mReaders[kOverflowCounter].fetch_add(1);
        return;
    }
    const int counter = static_cast<int>(mPhase.load() & 1u);
    mReaders[counter].fetch_add(1);
    tReaders[tReaderDepth++] = ReaderRecord{this, counter};
}

void CRealTimeGuard::Leave() const noexcept
{
    for (int i = tReaderDepth - 1; i >= 0; --i) {
        if (tReaders[i].guard != this)
            continue;
        // The phase may have flipped since Enter, so the recorded counter is lowered, not the
        // current one.
        mReaders[tReaders[i].counter].fetch_sub(1);
        // Guards may be left out of order: after entering A and then B, leaving A moves B into
        // slot 0.
        for (int j = i; j + 1 < tReaderDepth; ++j)
            tReaders[j] = tReaders[j + 1];
        --tReaderDepth;
        return;
    }
    if (tOverflowDepth > 0) {
        --tOverflowDepth;
        mReaders[kOverflowCounter].fetch_sub(1);
    }
}

bool CRealTimeGuard::TryEnter() const noexcept
{
    // Counting in comes before the check: the other way round, a writer could lock and find no
    // reader between the two steps.
    Enter();
    if (mLockCount.load() > 0) {
        Leave();
        return false;
    }
    return true;
}

void CRealTimeGuard::Lock() noexcept
{
    mLockCount.fetch_add(1);
}

void CRealTimeGuard::Unlock() noexcept
{
    // A check followed by a plain subtraction could go below 0 when two threads unlock at once.
    std::int32_t count = mLockCount.load();
    while (count > 0 && !mLockCount.compare_exchange_weak(count, count - 1)) {
    }
}

bool CRealTimeGuard::IsLocked() const noexcept
{
    return mLockCount.load() > 0;
}

std::int32_t CRealTimeGuard::GetLocksCount() const noexcept
{
    return mLockCount.load();
}

std::int32_t CRealTimeGuard::GetReadersInside() const noexcept
{
    return mReaders[0].load() + mReaders[1].load() + mReaders[kOverflowCounter].load();
}

void CRealTimeGuard::WaitForCounterToDrain(int inCounter, std::int32_t inOwn) const noexcept
{
    int spins = 0;
    // With 2 own entries and a count of 3, this waits until the count is down to 2.
    while (mReaders[inCounter].load() > inOwn)
        Pause(spins);
}

void CRealTimeGuard::WaitForReadersToLeave() const noexcept
{
    // Nothing inside: every later reader sees what was stored before.
    if (GetReadersInside() == 0)
        return;
    int spins = 0;
    bool expected = false;
    while (!mWriterBusy.compare_exchange_weak(expected, true)) {
        // A failed exchange stores true in expected; left so, the next try would swap true for
        // true and let two writers in.
        expected = false;
        Pause(spins);
    }
    const int current = static_cast<int>(mPhase.load() & 1u);
    const int other = 1 - current;
    // Readers still counted in the other phase entered before this call.
    WaitForCounterToDrain(other, RealTimeGuardAccess::OwnEntries(this, other));
    // From here new readers join the other counter, so a steady stream of them cannot keep the
    // current one from draining.
    mPhase.store(static_cast<std::uint32_t>(other));
    WaitForCounterToDrain(current, RealTimeGuardAccess::OwnEntries(this, current));
    WaitForCounterToDrain(kOverflowCounter, tOverflowDepth);
    mWriterBusy.store(false);
}

void CRealTimeGuard::LockAndWaitForReaders() noexcept
{
    Lock();
    WaitForReadersToLeave();
}
