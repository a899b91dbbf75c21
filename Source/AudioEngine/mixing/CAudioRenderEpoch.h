#pragma once
// The render epoch of the audio threads: every audio cycle (an output pass, an
// input pass, or a render on the main thread when the driver does not render
// in its I/O callback) is bracketed by EnterCycle and LeaveCycle, which bump
// the epoch of a slot the cycle holds while it runs. The main thread, after
// raising the lock count of a generator, mix, I/O manager or driver, calls
// WaitForCyclesToLeave: it returns once every cycle that was under way has
// left, so that no audio thread still walks the structure the main thread is
// about to change or free. Cycles that start afterwards see the raised lock
// count and skip the object.
//
// Enter and Leave never allocate, lock or wait; nested brackets on one thread
// count once. The outermost bracket also flushes denormals (flush-to-zero and
// denormals-are-zero) for the cycle and restores the caller's mode after it.

#include <cstdint>

class CAudioRenderEpoch {
public:
    // Number of cycles that may run at the same time on different threads
    // before further ones share an overflow count.
    static constexpr int kSlotCount = 16;

    static void EnterCycle() noexcept;
    static void LeaveCycle() noexcept;
    // True while the calling thread is inside a cycle.
    static bool IsInsideCycle() noexcept;
    // Waits until every cycle of another thread that was running when called
    // has left. Does not wait for the calling thread's own cycle.
    static void WaitForCyclesToLeave() noexcept;
    // Cycles completed since the start of the process (all threads).
    static std::uint64_t GetCompletedCycles() noexcept;
};

// One audio cycle for the lifetime of a scope.
class StAudioRenderCycle {
public:
    StAudioRenderCycle() noexcept { CAudioRenderEpoch::EnterCycle(); }
    ~StAudioRenderCycle() { CAudioRenderEpoch::LeaveCycle(); }
    StAudioRenderCycle(const StAudioRenderCycle&) = delete;
    StAudioRenderCycle& operator=(const StAudioRenderCycle&) = delete;
};
