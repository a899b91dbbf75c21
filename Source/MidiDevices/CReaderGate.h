#pragma once
// Keeps what a reader thread (the MIDI input thread, the JACK process
// callback, a synchronous loopback sender) walks alive until it has left:
// readers bracket their walk with Enter and Leave; the main thread publishes
// a changed structure first and then calls WaitForReaders, which returns once
// every reader of another thread that had entered has left, so the old
// structure may be freed. Readers of the calling thread itself (a receiver
// that gives up its port while being told) are not waited for.
//
// Enter and Leave never allocate, lock or wait.

#include <atomic>
#include <cstdint>

class CReaderGate {
public:
    CReaderGate() = default;
    CReaderGate(const CReaderGate&) = delete;
    CReaderGate& operator=(const CReaderGate&) = delete;

    void Enter() noexcept;
    void Leave() noexcept;
    void WaitForReaders() const noexcept;

private:
    std::atomic<std::int32_t> mInside{0};
};

// One Enter/Leave bracket for the lifetime of a scope.
class StReaderGate {
public:
    explicit StReaderGate(CReaderGate& inGate) noexcept : mGate(inGate) { mGate.Enter(); }
    ~StReaderGate() { mGate.Leave(); }
    StReaderGate(const StReaderGate&) = delete;
    StReaderGate& operator=(const StReaderGate&) = delete;

private:
    CReaderGate& mGate;
};
