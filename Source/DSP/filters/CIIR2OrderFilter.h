#pragma once
// A two-pole band-pass resonator with normalised frequency and Q, used by the
// parametric filter-bank effect. Transfer function (type 2):
// (1 - r)(1 - r z^-2) / (1 - 2r cos(2 pi f) z^-1 + r^2 z^-2), r = exp(-pi f / (Q + 1)).

#include "CIIR_Filter.h"

class CIIR2OrderFilter : public CIIR_Filter {
public:
    enum : std::int16_t { kTypeBandPass = 2, kTypeMax = 4 };

    using CAlgorithmInPlace::Process;

    OSStatus Process(float** inInput, float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                     std::uint8_t inAdd, void* inUserData) override;
    OSStatus ProcessInPlace(float* ioSamples, std::uint32_t inFrames, void* inUserData) override;
    // Raises q to at least 0.5 and recomputes the coefficients.
    OSStatus SetFilterQFactor(float inQ) override;
    void ClearHistory() override;

    virtual OSStatus Initialize();
    virtual std::int16_t GetFilterType() { return mType; }
    virtual OSStatus SetFilterType(std::int16_t inType)
    {
        mType = inType;
        return kStatusNoErr;
    }
    virtual OSStatus SetFilterFrequency(float inFrequency);
    // Scales the amplitude factor by a gain in dB; processing does not read it.
    virtual OSStatus SetAmpFactorByRatio(float inDB);

    float GetAmpFactor() const { return mAmpFactor; }

private:
    static constexpr std::uint32_t kHistoryCount = 3;
    static constexpr std::uint32_t kCoeffCount = 6;

    std::int16_t mType = kTypeBandPass;
    float mAmpFactor = 1.0f;
};
