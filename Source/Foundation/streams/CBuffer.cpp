/*
 * Replaces a zero-filled block by freeing the old one first, so a failed allocation leaves a null
 * pointer and length zero.
 */
#include "CBuffer.h"

#include "CMemoryAllocator.h"

CBuffer::~CBuffer()
{
    FreeBlock();
}

OSStatus CBuffer::Initialize(std::uint32_t inSize)
{
    FreeBlock();
    if (inSize == 0)
        return 0;
    mBuffer = CMemoryAllocator::AllocateZeroed(inSize);
    if (mBuffer == nullptr)
        return kStatusBufferNoMemory;
    mLength = inSize;
    return 0;
}

void CBuffer::FreeBlock()
{
    CMemoryAllocator::Free(mBuffer);
    mBuffer = nullptr;
    mLength = 0;
}
