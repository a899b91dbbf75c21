#pragma once
// CRealTimeGuard: how a structure is shared between the threads that must never
// wait (the audio and MIDI callbacks, the I/O thread) and the main thread that
// changes or frees it.
//
// Readers bracket their work with Enter and Leave (or StRealTimeReader). The
// writer makes its change visible first (raises the lock count, or stores a new
// pointer) and then calls WaitForReadersToLeave: it returns once every reader
// that entered before the call has left. Readers that enter after the call
// started see the change, so they are not waited for, and a steady stream of
// new readers can never hold a writer up. Any number of threads may read at
// once; readers of the calling thread itself are never waited for (a writer
// inside its own reader would otherwise wait for itself).
//
// The lock count is the old "skip what is locked" rule: TryEnter enters only
// while the count is 0. It is kept for the few places where the reader cannot
// run on a changed copy (a buffer being reallocated, an object being
// disposed); everything else publishes a new copy (TPublishedSnapshot).
//
// How it works: readers count themselves into one of two counters, chosen by
// the current phase. A writer waits for the other counter to drain (its
// readers entered before this call), flips the phase and waits for the old
// one to drain. Readers that read the phase just before the flip but count
// themselves in just after the writer looked entered after the change was
// made visible. All operations are sequentially consistent: a reader that
// counts itself in and then reads the lock count or the published pointer,
// and a writer that stores them and then reads the counters, never both miss
// each other.
//
// Enter, Leave, TryEnter, IsLocked and GetLocksCount never allocate, lock or
// wait. A thread may nest up to kMaxNesting guards; deeper readers are counted
// apart and every writer waits for all of them.

#include <atomic>
#include <cstdint>

class CRealTimeGuard {
public:
    static constexpr int kMaxNesting = 64;

    CRealTimeGuard() = default;
    CRealTimeGuard(const CRealTimeGuard&) = delete;
    CRealTimeGuard& operator=(const CRealTimeGuard&) = delete;

    // ---- Readers ---------------------------------------------------------------
    void Enter() const noexcept;
    // Leaves the calling thread's latest Enter of this guard.
    void Leave() const noexcept;
    // Enters unless the lock count is raised; false (and not inside) when it is.
    bool TryEnter() const noexcept;

    // ---- Writers ---------------------------------------------------------------
    // Raises the lock count; Unlock lowers it when above 0 (does nothing at 0).
    void Lock() noexcept;
    void Unlock() noexcept;
    bool IsLocked() const noexcept;
    std::int32_t GetLocksCount() const noexcept;
    // Returns once every reader of another thread that entered before the call
    // has left.
    void WaitForReadersToLeave() const noexcept;
    // Lock, then WaitForReadersToLeave.
    void LockAndWaitForReaders() noexcept;
    // Readers inside now (all threads).
    std::int32_t GetReadersInside() const noexcept;

private:
    friend struct RealTimeGuardAccess;
    void WaitForCounterToDrain(int inCounter, std::int32_t inOwn) const noexcept;

    mutable std::atomic<std::uint32_t> mPhase{0};
    // Readers of phase 0 and 1, and readers nested past kMaxNesting.
    mutable std::atomic<std::int32_t> mReaders[3] = {};
    std::atomic<std::int32_t> mLockCount{0};
    // One writer at a time walks the phases.
    mutable std::atomic<bool> mWriterBusy{false};
};

// One reader for the lifetime of a scope.
class StRealTimeReader {
public:
    explicit StRealTimeReader(const CRealTimeGuard& inGuard) noexcept : mGuard(inGuard) { mGuard.Enter(); }
    ~StRealTimeReader() { mGuard.Leave(); }
    StRealTimeReader(const StRealTimeReader&) = delete;
    StRealTimeReader& operator=(const StRealTimeReader&) = delete;

private:
    const CRealTimeGuard& mGuard;
};

// A reader that enters only while the guard is unlocked.
class StRealTimeTryReader {
public:
    explicit StRealTimeTryReader(const CRealTimeGuard& inGuard) noexcept
        : mGuard(inGuard), mEntered(inGuard.TryEnter())
    {
    }
    ~StRealTimeTryReader()
    {
        if (mEntered)
            mGuard.Leave();
    }
    bool Entered() const noexcept { return mEntered; }
    StRealTimeTryReader(const StRealTimeTryReader&) = delete;
    StRealTimeTryReader& operator=(const StRealTimeTryReader&) = delete;

private:
    const CRealTimeGuard& mGuard;
    bool mEntered;
};
