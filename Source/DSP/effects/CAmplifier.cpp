/*
 * Scales a buffer in place by a gain that moves to the target read from inUserData. Process picks
 * the path by mType, and mGain carries the gain reached from one buffer to the next, so a ramp or
 * a smoothing starts where the last one stopped. Initialize seeds the smoothing filter from that
 * same gain.
 */
#include "CAmplifier.h"

#include <new>

#include "CAppError.h"

namespace {

void MultiplyBuffer(float* ioSamples, std::uint32_t inFrames, float inGain)
{
    if (inGain == 1.0f)
        return;
    for (std::uint32_t n = 0; n < inFrames; ++n)
        ioSamples[n] *= inGain;
}

} // namespace

OSStatus CAmplifier::Initialize(std::int16_t inType, float inCutOff)
{
    try {
        mSmoother.reset();
        LException::ThrowIfError(SetInterpolationType(inType));
        if (inType == kInterpolationSmooth) {
            mSmoother.reset(LException::ThrowIfNil(new (std::nothrow) CRCLowPassFilter));
            mSmoother->SetFilterCutOffFreq(inCutOff);
            mSmoother->SetFilterHist(&mGain);
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CAmplifier::Initialize FAILED", e.GetErrorCode());
        mSmoother.reset();
        return StatusFromException(e.GetErrorCode());
    }
}

OSStatus CAmplifier::SetInterpolationType(std::int16_t inType)
{
    // The unsigned comparison also refuses negative types: -1 becomes 65535, which is above 2.
    if (static_cast<std::uint16_t>(inType) > static_cast<std::uint16_t>(kInterpolationSmooth))
        return kStatusBadArgument;
    mType = inType;
    return kStatusNoErr;
}

OSStatus CAmplifier::SetInterpolationFilterFc(float inCutOff)
{
    if (mSmoother)
        mSmoother->SetFilterCutOffFreq(inCutOff);
    return kStatusNoErr;
}

OSStatus CAmplifier::Process(float* ioSamples, std::uint32_t inFrames, void* inUserData)
{
    if (inUserData == nullptr)
        return kStatusMissingObject;
    const float target = *static_cast<const float*>(inUserData);
    switch (mType) {
    case kInterpolationLinear:
        ProcessLinear(ioSamples, inFrames, target);
        break;
    case kInterpolationSmooth:
        ProcessSmooth(ioSamples, inFrames, target);
        break;
    default:
        mGain = target;
        MultiplyBuffer(ioSamples, inFrames, mGain);
        break;
    }
    return kStatusNoErr;
}

void CAmplifier::ProcessLinear(float* ioSamples, std::uint32_t inFrames, float inTarget)
{
    if (inTarget == mGain) {
        MultiplyBuffer(ioSamples, inFrames, mGain);
        return;
    }
    if (inFrames > 0) {
        // From gain 1 to 0 over 4 frames the step is -0.25 and the factors are 1, 0.75, 0.5 and
        // 0.25; the target itself is first applied by the next buffer.
        const float step = (inTarget - mGain) / static_cast<float>(inFrames);
        float g = mGain;
        for (std::uint32_t n = 0; n < inFrames; ++n) {
            ioSamples[n] *= g;
            g += step;
        }
    }
    // Set exactly, so that rounding in the summed steps is dropped and an unchanged target takes
    // the constant path next time.
    mGain = inTarget;
}

void CAmplifier::ProcessSmooth(float* ioSamples, std::uint32_t inFrames, float inTarget)
{
    if (!mSmoother)
        return;
    std::uint32_t n = 0;
    while (n < inFrames && inTarget != mGain) {
        // The filter gets the target as input and overwrites mGain with its output, once per
        // sample, until that output equals the target.
        mGain = inTarget;
        mSmoother->Process(&mGain, 1, nullptr);
        ioSamples[n++] *= mGain;
    }
    MultiplyBuffer(ioSamples + n, inFrames - n, mGain);
}
