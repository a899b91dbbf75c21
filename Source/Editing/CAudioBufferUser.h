#pragma once
// CAudioBufferUser: a transport generator that owns a set of equally sized
// work buffers of planar floats (a count of buffers, each of a number of
// channels of a number of frames), made, cleared and freed under its lock so
// that the audio thread skips it meanwhile and never sees half-made buffers.

#include <cstdint>
#include <vector>

#include "CTransportUser.h"

class CAudioBufferUser : public CTransportUser {
public:
    CAudioBufferUser() = default;
    ~CAudioBufferUser() override;

    // Zeroes every channel of one buffer: 2397 for an index not below the
    // count, -10245 without buffers.
    virtual OSStatus ClearAudioBuffer(std::uint32_t inIndex);
    virtual void DeallocateAudioBuffers();
    // Replaces the work buffers; a count, frame or channel number of 0 is 2395.
    virtual OSStatus AllocateAudioBuffers(std::uint32_t inCount, std::uint32_t inFrames, std::uint32_t inChannels);

    float** GetAudioBuffer(std::uint32_t inIndex) const { return inIndex < mBuffers.size() ? mBuffers[inIndex] : nullptr; }
    std::uint32_t GetNumOfAudioBuffers() const { return mCount; }
    std::uint32_t GetAudioBufferFrames() const { return mFrames; }
    std::uint32_t GetAudioBufferChannels() const { return mChannels; }

private:
    std::vector<float**> mBuffers;
    std::uint32_t mChannels = 0;
    std::uint32_t mFrames = 0;
    std::uint32_t mCount = 0;
};
