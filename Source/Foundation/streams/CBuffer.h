#pragma once
// CBuffer: a shared, zero-filled block of bytes with a lock counter. The
// physical audio file keeps one for its I/O; holders share it by reference
// count and raise its lock count while they change it.

#include <cstdint>

#include "CLockable.h"
#include "CReferenceable.h"
#include "MacTypes.h"

// Initialize could not have the memory it was asked for.
constexpr OSStatus kStatusBufferNoMemory = -10890;

class CBuffer : public CLockable, public CReferenceable {
public:
    CBuffer() = default;
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;
    ~CBuffer() override;

    // Replaces the block by inSize zero bytes (none for 0). Answers 0, or
    // kStatusBufferNoMemory with no block left.
    virtual OSStatus Initialize(std::uint32_t inSize);
    // The block; null before Initialize or after an Initialize of 0 bytes.
    virtual void* GetBuffer() const { return mBuffer; }
    virtual std::uint32_t GetBufferLength() const { return mLength; }

private:
    void FreeBlock();

    void* mBuffer = nullptr;
    std::uint32_t mLength = 0;
};
