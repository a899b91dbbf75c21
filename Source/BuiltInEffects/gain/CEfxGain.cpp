/*
 * Multiplies each channel by its own linear gain. Initialize makes the gain array and the work
 * buffers together, and ReleaseGains drops them together. ProcessAudioBuffers checks the state,
 * copies the input to the work buffers, lets ProcessKernel scale them there and then fills the
 * output. Parameter calls touch the gains only through atomic loads and stores, so they take no
 * lock.
 */
#include "CEfxGain.h"

#include <algorithm>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CNumericalUtilities.h"
#include "StatusCodes.h"

CEfxGain::CEfxGain() = default;

CEfxGain::~CEfxGain() = default;

OSStatus CEfxGain::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 0, "MultiChannels Gain", outName);
    return 0;
}

bool CEfxGain::GetIfFeatureNeeded(std::int16_t inFeature) const
{
    return inFeature == 1 ? false : CAudioEffect::GetIfFeatureNeeded(inFeature);
}

// The count is cleared along with the array, because the parameter methods test only mGainCount
// before they index mGains.
void CEfxGain::ReleaseGains()
{
    mGains.reset();
    mGainCount = 0;
    DeallocateAudioBuffers();
}

OSStatus CEfxGain::Initialize(std::uint32_t inChannels)
{
    StLockableLocker lock(*this);
    ReleaseGains();
    OSStatus status = 0;
    if (inChannels == 0) {
        status = kStatusNilPointer;
    } else {
        const std::uint32_t count = std::max<std::uint32_t>(inChannels, 2);
        mGains.reset(new (std::nothrow) std::atomic<float>[count]);
        if (!mGains) {
            status = kStatusNilPointer;
        } else {
            // The count comes before SetAllGains, whose loop is bounded by it. That call also
            // gives the new atomics their first value.
            mGainCount = count;
            SetAllGains(1.0f);
            status = AllocateAudioBuffers(kDefaultFrameCapacity, count);
        }
    }
    if (status != 0) {
        DoErrorDebug("Error: [CEfxGain::Initialize] FAILED", status);
        ReleaseGains();
    }
    return status;
}

void CEfxGain::SetAllGains(float inGain)
{
    for (std::uint32_t c = 0; c < mGainCount; ++c)
        mGains[c].store(inGain, std::memory_order_relaxed);
}

float CEfxGain::GetParameterValue(std::uint32_t inIndex) const
{
    return inIndex < mGainCount ? mGains[inIndex].load(std::memory_order_relaxed) : 0.0f;
}

OSStatus CEfxGain::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    // The sign is tested before the cast, as -1 would turn into a huge unsigned index.
    if (inIndex >= 0 && static_cast<std::uint32_t>(inIndex) < mGainCount)
        mGains[inIndex].store(inValue, std::memory_order_relaxed);
    return 0;
}

void CEfxGain::ProcessKernel(float* const*, float* const* ioWork, std::uint16_t inChannels, std::uint32_t inFrames)
{
    for (std::uint16_t c = 0; c < inChannels; ++c) {
        // Loaded once per channel, so a gain set during the call takes effect from the next block
        // and not in the middle of this one. The caller has already checked inChannels against
        // mGainCount.
        const float gain = mGains[c].load(std::memory_order_relaxed);
        float* samples = ioWork[c];
        for (std::uint32_t i = 0; i < inFrames; ++i)
            samples[i] *= gain;
    }
}

OSStatus CEfxGain::ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                       std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd, float,
                                       std::uint8_t)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inFrames == 0)
        return kStatusBuiltInZeroFrames;
    // Later tests overwrite earlier ones, so with several causes the last one is reported: an
    // effect that is both locked and off answers kStatusBuiltInEffectOff.
    OSStatus status = IsLocked() ? kStatusLocked : 0;
    if (inChannels > GetChannelCount() || inChannels > mGainCount)
        status = kStatusBuiltInTooManyChannels;
    // A request for 10000 frames with a capacity of 8192 handles 8192 and reports that count; the
    // caller has to send the other 1808 again.
    const std::uint32_t frames = std::min(inFrames, GetFrameCapacity());
    float** work = GetOutputBuffers();
    if (work == nullptr || GetInputBuffers() == nullptr || !mGains)
        status = kStatusBuffersNotReady;
    if (!IsAudioGeneratorOn())
        status = kStatusBuiltInEffectOff;
    if (status != 0) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return status;
    }
    // Missing buffers are not an error: the answer is 0 with a produced count of 0, and nothing is
    // written.
    if (inInput == nullptr || outOutput == nullptr)
        return 0;
    for (std::uint16_t c = 0; c < inChannels; ++c)
        if (inInput[c] == nullptr || outOutput[c] == nullptr)
            return 0;
    // With the bypass on, the work buffers keep this plain copy, so the output step below runs the
    // same way in both cases.
    CNumericalUtilities::CopyBufferArray(inInput, work, inChannels, frames, 0);
    if (!IsEffectBypassON())
        ProcessKernel(inInput, work, inChannels, frames);
    FillOutBufferArray(inInput, work, outOutput, inChannels, frames, inAdd, GetExfBalance());
    if (outProduced != nullptr)
        *outProduced = frames;
    SetLastVMeterLevels(outOutput, inChannels, frames);
    return 0;
}
