#pragma once
// The one-pole smoother s <- a*x + (1 - a)*s with a snap to the input once the
// state is within a minimum resolution of it. The gain stage smooths its gain
// changes through it; the delay line and the reverb lines damp with it.

#include "CIIR_Filter.h"

class CRCLowPassFilter : public CIIR_Filter {
public:
    // Throws the failure of the history allocation.
    CRCLowPassFilter();

    using CAlgorithmInPlace::Process;

    void SetFilterCutOffFreq(float inCutOff) override;
    void ClearHistory() override;

    virtual void SetFilterMinResolution(float inResolution) { mMinResolution = inResolution; }
    virtual float GetFilterMinResolution() { return mMinResolution; }
    // Buffer form: the output lags the input by one sample. Leaves the buffer
    // untouched when the state is within the resolution of the first sample.
    virtual OSStatus Process(float* ioSamples, std::uint32_t inFrames, void* inUserData);
    // Sample form: answers the previous state, or inX when the state snaps to it.
    virtual float Process(float inX);

    void SetFilterHist(const float* inValue) { mHistory[0] = *inValue; }
    void ResetFilterHist() { mHistory[0] = 0.0f; }
    float GetState() const { return mHistory[0]; }
    float GetCoeffA() const { return mA; }

private:
    float mA = 0.0f;
    float mB = 1.0f;
    float mMinResolution = 0.0001f;
};
