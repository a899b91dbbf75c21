/*
 * Stores and returns overview values in separately allocated 16-bit arrays, reached through one
 * array of pointers. Initialize has to succeed with a nonzero size before transfers work; after
 * that both kinds of fill and read pass through CheckTransfer, which tests the whole request
 * before a value moves. Float transfers convert value by value, 16-bit ones copy unchanged. A
 * failed allocation in Initialize or ResizeBuffer drops the entire buffer, so arrays of differing
 * lengths are never kept.
 */
#include "COverviewBuffer.h"

#include <algorithm>
#include <cstring>

#include "CAppError.h"
#include "CMemoryAllocator.h"
#include "StatusCodes.h"

namespace {

// The count is widened before the multiplication, so where size_t has 64 bits the byte size cannot
// wrap.
std::int16_t* AllocateValues(std::uint32_t inCount)
{
    return static_cast<std::int16_t*>(
        CMemoryAllocator::AllocateZeroed(static_cast<std::size_t>(inCount) * sizeof(std::int16_t)));
}

// The range tests must precede the cast, because converting a float that does not fit the integer
// type is undefined. 0.5 scales to 16383.5 and gives 16383; -1 gives -32767, so -32768 is reached
// only by samples below -1.
std::int16_t ToOverviewValue(float inSample)
{
    const float scaled = inSample * COverviewBuffer::kSampleScale;
    if (scaled != scaled) // NaN
        return 0;
    // A sample beyond full scale is held at the 16-bit range instead of
    // wrapping into a peak of the other sign.
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<std::int16_t>(scaled);
}

} // namespace

COverviewBuffer::~COverviewBuffer()
{
    // During destruction the virtual call resolves to this class's own version, whatever a derived
    // class overrides.
    DisposeBufferArray();
}

// Old contents are dropped first, even if the new size then turns out to be zero or the memory is
// refused. The length, start and scale are stored only once all arrays exist.
OSStatus COverviewBuffer::Initialize(std::uint32_t inChannels, std::uint32_t inLength, std::uint32_t inFrom,
                                     std::int32_t inFramesPerPixel)
{
    if (mBufferArray != nullptr)
        DisposeBufferArray();
    // Counted in 64 bits: 2^31 channels would double to 0 in 32 bits and pass for an empty request
    // instead of being refused.
    const std::uint64_t arrays = 2 * static_cast<std::uint64_t>(inChannels);
    if (arrays == 0 || inLength == 0)
        return 0;
    if (arrays > UINT32_MAX)
        return kStatusMemFull;

    // Zeroed pointers matter if a later allocation fails: DisposeBufferArray then finds null, not
    // garbage, in the entries not yet made.
    mBufferArray = static_cast<std::int16_t**>(CMemoryAllocator::AllocateZeroed(arrays * sizeof(std::int16_t*)));
    if (mBufferArray == nullptr)
        return kStatusMemFull;
    mNumOfArrays = static_cast<std::uint32_t>(arrays); // so that a failure below frees what was made
    for (std::uint32_t b = 0; b < mNumOfArrays; ++b) {
        mBufferArray[b] = AllocateValues(inLength);
        if (mBufferArray[b] == nullptr) {
            DisposeBufferArray();
            return kStatusMemFull;
        }
    }
    mFramesPerPixel = inFramesPerPixel;
    mBufferLength = inLength;
    mFrom = inFrom;
    return 0;
}

// The arrays are replaced one by one, so pointers to them obtained earlier through GetBufferArray
// go stale, while the outer array stays. The first frame and frames per pixel are kept.
OSStatus COverviewBuffer::ResizeBuffer(std::uint32_t inNewLength)
{
    if (mBufferArray == nullptr || inNewLength == 0)
        return 0;
    // Going from 100 to 60 values copies 60; going from 100 to 150 copies 100.
    const std::size_t kept = std::min(mBufferLength, inNewLength);
    for (std::uint32_t b = 0; b < mNumOfArrays; ++b) {
        std::int16_t* resized = AllocateValues(inNewLength); // zero beyond the kept values
        if (resized == nullptr) {
            // At this point some arrays may have the new length and others the old, which a single
            // mBufferLength cannot describe, so all are given up.
            DisposeBufferArray();
            return kStatusMemFull;
        }
        std::memcpy(resized, mBufferArray[b], kept * sizeof(std::int16_t));
        CMemoryAllocator::Free(mBufferArray[b]);
        mBufferArray[b] = resized;
    }
    mBufferLength = inNewLength;
    return 0;
}

// Clearing the pointer and the count together lets this run again, as it does when the destructor
// follows an explicit call.
void COverviewBuffer::DisposeBufferArray()
{
    if (mBufferArray != nullptr) {
        for (std::uint32_t b = 0; b < mNumOfArrays; ++b)
            CMemoryAllocator::Free(mBufferArray[b]);
        CMemoryAllocator::Free(mBufferArray);
        mBufferArray = nullptr;
    }
    mNumOfArrays = 0;
    mBufferLength = 0;
    mFrom = 0;
    mFramesPerPixel = 0;
}

// Shared by the float and 16-bit transfers. inArrays must have an entry for each buffer array,
// that is, two per channel.
template <typename T>
OSStatus COverviewBuffer::CheckTransfer(T* const* inArrays, std::uint32_t inCount, std::uint32_t inAt) const
{
    if (mBufferArray == nullptr || inArrays == nullptr)
        return kStatusMissingObject;
    for (std::uint32_t b = 0; b < mNumOfArrays; ++b)
        if (inArrays[b] == nullptr)
            return kStatusMissingObject;
    // The 64-bit sum keeps a large inAt from wrapping back into range. A count of 0 at exactly the
    // buffer length passes.
    if (static_cast<std::uint64_t>(inAt) + inCount > mBufferLength) {
        DoErrorDebug("ERROR in COverviewBuffer::Write", kStatusOverviewOutOfRange);
        return kStatusOverviewOutOfRange;
    }
    return 0;
}

OSStatus COverviewBuffer::FillBuffers(float* const* inSource, std::uint32_t inCount, std::uint32_t inAt)
{
    const OSStatus status = CheckTransfer(inSource, inCount, inAt);
    if (status != 0)
        return status;
    for (std::uint32_t b = 0; b < mNumOfArrays; ++b) {
        const float* source = inSource[b];
        std::int16_t* values = mBufferArray[b] + inAt;
        for (std::uint32_t i = 0; i < inCount; ++i)
            values[i] = ToOverviewValue(source[i]);
    }
    return 0;
}

// Storing and reading back loses up to one step: 0.5 is kept as 16383 and returns as about
// 0.49998. A -32768 stored through the 16-bit version reads slightly below -1.
OSStatus COverviewBuffer::ReadBuffers(float* const* outDest, std::uint32_t inCount, std::uint32_t inAt) const
{
    const OSStatus status = CheckTransfer(outDest, inCount, inAt);
    if (status != 0)
        return status;
    for (std::uint32_t b = 0; b < mNumOfArrays; ++b) {
        const std::int16_t* values = mBufferArray[b] + inAt;
        float* dest = outDest[b];
        for (std::uint32_t i = 0; i < inCount; ++i)
            dest[i] = static_cast<float>(values[i]) / kSampleScale;
    }
    return 0;
}

OSStatus COverviewBuffer::FillBuffers(std::int16_t* const* inSource, std::uint32_t inCount, std::uint32_t inAt)
{
    const OSStatus status = CheckTransfer(inSource, inCount, inAt);
    if (status != 0)
        return status;
    // memcpy requires that the source arrays do not overlap the buffer's own.
    for (std::uint32_t b = 0; b < mNumOfArrays; ++b)
        std::memcpy(mBufferArray[b] + inAt, inSource[b], static_cast<std::size_t>(inCount) * sizeof(std::int16_t));
    return 0;
}

OSStatus COverviewBuffer::ReadBuffers(std::int16_t* const* outDest, std::uint32_t inCount, std::uint32_t inAt) const
{
    const OSStatus status = CheckTransfer(outDest, inCount, inAt);
    if (status != 0)
        return status;
    for (std::uint32_t b = 0; b < mNumOfArrays; ++b)
        std::memcpy(outDest[b], mBufferArray[b] + inAt, static_cast<std::size_t>(inCount) * sizeof(std::int16_t));
    return 0;
}
