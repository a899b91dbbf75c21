#pragma once
// The gain stage that every audio generator and audio processor owns: moves
// its gain towards a target given with each buffer, by a linear ramp across
// the buffer (type 1), a one-pole smoother with a snap (type 2) or at once
// (type 0). Always driven one channel at a time.

#include <memory>

#include "CRCLowPassFilter.h"

class CAmplifier : public CAlgorithmInPlace {
public:
    enum : std::int16_t { kInterpolationNone = 0, kInterpolationLinear = 1, kInterpolationSmooth = 2 };

    using CAlgorithmInPlace::Process;

    void ClearHistory() override { mGain = 1.0f; }

    // Replaces the smoothing filter; type 2 makes one with cut-off inCutOff
    // whose state starts at the current gain.
    virtual OSStatus Initialize(std::int16_t inType, float inCutOff);
    virtual OSStatus SetInterpolationType(std::int16_t inType);
    virtual std::int16_t GetInterpolationType() { return mType; }
    virtual OSStatus SetInterpolationFilterFc(float inCutOff);
    // inUserData points at the target gain (a float).
    virtual OSStatus Process(float* ioSamples, std::uint32_t inFrames, void* inUserData);
    virtual void SetGain(float inGain) { mGain = inGain; }

    float GetGain() const { return mGain; }

private:
    void ProcessLinear(float* ioSamples, std::uint32_t inFrames, float inTarget);
    void ProcessSmooth(float* ioSamples, std::uint32_t inFrames, float inTarget);

    float mGain = 1.0f;
    std::unique_ptr<CRCLowPassFilter> mSmoother;
    std::int16_t mType = kInterpolationLinear;
};
