#pragma once
// A lock-free ring of bytes between one writer thread and one reader thread
// (the JACK process callback and our MIDI threads): neither side blocks or
// allocates. The writer publishes what it wrote with a release store of its
// position and the reader frees space the same way, so every byte read was
// completely written. Records written whole are read whole.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class CByteRing {
public:
    // Room for at least inBytes (rounded up to a power of two).
    explicit CByteRing(std::size_t inBytes);

    std::size_t WriteSpace() const;
    std::size_t ReadSpace() const;
    // Writer: copies all the bytes in, or nothing (false) when they do not fit.
    bool Write(const void* inData, std::size_t inCount);
    // Reader: copies the oldest bytes out without taking them; false when
    // fewer are waiting.
    bool Peek(void* outData, std::size_t inCount) const;
    // Reader: takes the bytes (Peek, then Skip).
    bool Read(void* outData, std::size_t inCount);
    void Skip(std::size_t inCount);

private:
    std::size_t mSize;
    std::unique_ptr<std::uint8_t[]> mBytes;
    std::atomic<std::size_t> mWritten{0}; // bytes written since the start
    std::atomic<std::size_t> mRead{0};    // bytes read since the start
};
