/*
 * Makes, clears and frees a set of planar float buffers under the generator's lock.
 * AllocateAudioBuffers frees the old set first, and the count and frame number are stored only
 * once every buffer exists, so a failed attempt leaves the object empty with all sizes at 0.
 */
#include "CAudioBufferUser.h"

#include <algorithm>
#include <new>

#include "CAppError.h"
#include "CDSP.h"
#include "CUtilities.h"
#include "StatusCodes.h"

namespace {
constexpr OSStatus kStatusNoBuffers = -10245;
}

CAudioBufferUser::~CAudioBufferUser()
{
    DeallocateAudioBuffers();
}

OSStatus CAudioBufferUser::ClearAudioBuffer(std::uint32_t inIndex)
{
    if (inIndex >= mCount)
        return kStatusBadArgument;
    if (inIndex >= mBuffers.size() || mBuffers[inIndex] == nullptr)
        return kStatusNoBuffers;
    for (std::uint32_t c = 0; c < mChannels; ++c)
        std::fill_n(mBuffers[inIndex][c], mFrames, 0.0f);
    return kStatusNoErr;
}

void CAudioBufferUser::DeallocateAudioBuffers()
{
    Lock();
    // Needs the channel count the buffers were made with, so mChannels may be reset only after
    // this loop.
    for (float**& buffer : mBuffers)
        CUtilities::DisposeBufferArray(buffer, static_cast<std::uint16_t>(mChannels));
    mBuffers.clear();
    mBuffers.shrink_to_fit();
    mChannels = 0;
    mFrames = 0;
    mCount = 0;
    Unlock();
}

OSStatus CAudioBufferUser::AllocateAudioBuffers(std::uint32_t inCount, std::uint32_t inFrames, std::uint32_t inChannels)
{
    DeallocateAudioBuffers();
    Lock();
    OSStatus status = kStatusNoErr;
    try {
        if (inCount == 0 || inFrames == 0 || inChannels == 0 || inChannels > 0xFFFF) {
            status = kStatusZeroLengthAllocation;
        } else {
            mBuffers.assign(inCount, nullptr);
            // Stored before the first buffer is made: if a later one fails, DeallocateAudioBuffers
            // needs it to free the earlier ones.
            mChannels = inChannels;
            for (std::uint32_t i = 0; i < inCount && status == kStatusNoErr; ++i)
                status = CUtilities::AllocateBufferArray(mBuffers[i], static_cast<std::uint16_t>(inChannels), inFrames);
            if (status == kStatusNoErr) {
                mFrames = inFrames;
                mCount = inCount;
                // ClearAudioBuffer checks against mCount and mFrames, so both must be set by now.
                for (std::uint32_t i = 0; i < inCount; ++i)
                    ClearAudioBuffer(i);
            }
        }
    } catch (const std::bad_alloc&) {
        CAppError::DoMemError(0);
        status = kStatusMemFull;
    }
    Unlock();
    if (status != kStatusNoErr) {
        // Frees whatever was made (the channel count is still stored for it).
        DeallocateAudioBuffers();
    }
    return status;
}
