#pragma once
// A resonant state-variable filter with five outputs (low-pass, high-pass,
// band-pass, notch, low plus high minus input), used by the resonant filter
// effect and as the anti-alias low-pass of varispeed playback, pitch change and
// the previewers. The cut-off field holds the frequency coefficient
// F = 2 sin(pi fc) and the Q field the damping D = 2^(-10 q).

#include "CIIR_Filter.h"

class CStateVariableFilter : public CIIR_Filter {
public:
    enum : std::int16_t { kLowPass = 0, kHighPass = 1, kBandPass = 2, kNotch = 3, kLowHighMinusInput = 4 };

    // Throws the failure of the history allocation.
    CStateVariableFilter();

    using CAlgorithmInPlace::Process;

    OSStatus Process(float** inInput, float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                     std::uint8_t inAdd, void* inUserData) override;
    OSStatus ProcessInPlace(float* ioSamples, std::uint32_t inFrames, void* inUserData) override;
    void ClearHistory() override { ResetFilterHist(); }
    // fc above 0.2 is taken as 0.2.
    void SetFilterCutOffFreq(float inCutOff) override;
    // q is a resonance amount: 0 no resonance, 1 D = 1/1024.
    OSStatus SetFilterQFactor(float inQ) override;

    virtual std::int16_t GetFilterType() { return mType; }
    virtual OSStatus SetFilterType(std::int16_t inType);
    virtual OSStatus SetAmpFactorByRatio(float inDB);

    void ResetFilterHist();
    float GetLowPassAmpFactor() const { return mLowPassAmp; }

private:
    template <int Type>
    void Run(const float* inInput, float* outOutput, std::uint32_t inFrames, bool inAdd);

    float mLowPassAmp = 1.0f;
    std::int16_t mType = kLowPass;
};
