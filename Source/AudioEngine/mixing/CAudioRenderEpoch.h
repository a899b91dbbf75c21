#pragma once
// The render epoch of the audio threads: every audio cycle (an output pass, an
// input pass, or a render on the main thread when the driver does not render
// in its I/O callback) is one reader of the engine's real-time guard, entered
// by EnterCycle and left by LeaveCycle. The main thread, after publishing a
// new copy of what the cycles walk (or raising the lock count of an object
// whose buffers it reallocates), calls WaitForCyclesToLeave: it returns once
// every cycle that was under way has left, so no audio thread still holds
// what the main thread is about to free. Cycles that start afterwards see the
// new copy (or the raised count).
//
// Enter and Leave never allocate, lock or wait; nested brackets on one thread
// count once. The outermost bracket also flushes denormals (flush-to-zero and
// denormals-are-zero) for the cycle and restores the caller's mode after it.

#include <cstdint>

class CRealTimeGuard;

class CAudioRenderEpoch {
public:
    static void EnterCycle() noexcept;
    static void LeaveCycle() noexcept;
    // True while the calling thread is inside a cycle.
    static bool IsInsideCycle() noexcept;
    // Waits until every cycle of another thread that was running when called
    // has left. Does not wait for the calling thread's own cycle.
    static void WaitForCyclesToLeave() noexcept;
    // Cycles completed since the start of the process (all threads).
    static std::uint64_t GetCompletedCycles() noexcept;
    // The guard the cycles are readers of (for published snapshots).
    static CRealTimeGuard& GetGuard() noexcept;
};

// One audio cycle for the lifetime of a scope.
class StAudioRenderCycle {
public:
    StAudioRenderCycle() noexcept { CAudioRenderEpoch::EnterCycle(); }
    ~StAudioRenderCycle() { CAudioRenderEpoch::LeaveCycle(); }
    StAudioRenderCycle(const StAudioRenderCycle&) = delete;
    StAudioRenderCycle& operator=(const StAudioRenderCycle&) = delete;
};
