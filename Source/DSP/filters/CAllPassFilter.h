#pragma once
// A Schroeder all-pass section around a delay line: w = x + g h, y = h - g w,
// h = the delayed w. The building block of the reverbs.

#include <memory>

#include "CDigitalDelay.h"
#include "CIIR_Filter.h"

class CAllPassFilter : public CIIR_Filter {
public:
    using CAlgorithmInPlace::Process;

    // Buffer form: the delay read is fractional (the current delay of the line).
    OSStatus Process(float** inInput, float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                     std::uint8_t inAdd, void* inUserData) override;
    OSStatus ProcessInPlace(float* ioSamples, std::uint32_t inFrames, void* inUserData) override;
    void ClearHistory() override;

    virtual OSStatus Initialize(float inGain, float inDelay, float inMaxDelay);
    virtual OSStatus SetAllPassFilterGain(float inGain)
    {
        mGain = inGain;
        return kStatusNoErr;
    }
    virtual OSStatus SetAllPassFilterDelay(double inDelay);
    virtual double GetAllPassFilterDelay();
    virtual double GetAllPassFilterMaxDelay();
    // Sample form: the delay read is whole samples.
    virtual float Process(float inX);

    double GetAllPassFilterGain() const { return mGain; }

private:
    double mGain = 1.0;
    std::unique_ptr<CDigitalDelay> mDelay;
};
