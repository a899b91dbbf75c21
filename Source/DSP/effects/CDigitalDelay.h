#pragma once
// The delay line: a circular buffer of samples written one at a time and read
// back at an integer or fractional delay, with optional feedback of its last
// output and an optional one-pole low-pass in the feedback path. The delay
// effects, the all-pass section, the reverbs and the audio processor's
// latency delay run through it.

#include <memory>

#include "CRCLowPassFilter.h"

class CDigitalDelay : public CAlgorithmInPlace {
public:
    using CAlgorithmInPlace::Process;

    ~CDigitalDelay() override;

    void ClearHistory() override;

    // Once per object: L = inMaxDelay + 2 zeroed samples and the low-pass.
    virtual OSStatus Initialize(double inDelay, std::int32_t inMaxDelay, double inFeedback, double inCutOff);
    virtual double GetCurrentDelay() { return mDelay; }
    virtual std::int32_t GetMaxDelay() { return mLength; }
    virtual double GetDelayFeedback() { return mFeedback; }
    virtual float GetLPCutOff() { return mCutOff; }
    virtual OSStatus SetCurrentDelay(double inDelay);
    virtual OSStatus SetDelayFeedback(double inFeedback);
    virtual OSStatus SetLPCutOff(float inCutOff);

    virtual void FillDelayBuffer(float inX);
    virtual float Delay(std::int32_t inDelay, float inX);
    virtual float Delay(std::int32_t inDelay);
    virtual float Delay(float inX);
    virtual float Delay();
    virtual float InterpolatedDelay(double inDelay);
    virtual float InterpolatedDelay(double inDelay, float inX, std::uint8_t inWrite);
    virtual float InterpolatedDelay(float inX, std::uint8_t inWrite);
    virtual void DelayWFeedback(float* ioSamples, std::int32_t inCount);
    virtual float DelayWFeedback(float inX);
    virtual float InterpolatedDelayWFeedback(float inX);
    virtual void DelayWFeedback2(float* ioSamples, std::int32_t inCount);
    virtual float DelayWFeedback2(float inX);
    virtual float InterpolatedDelayWFeedback2(float inX);

private:
    float FeedbackInput(float inX);
    float FilteredFeedbackInput(float inX);
    void ReleaseSamples();

    double mDelay = 0.0;
    double mFeedback = 0.0;
    float mCutOff = 0.5f;
    float mFeedbackSample = 0.0f;
    std::int32_t mLength = 0;
    float* mSamples = nullptr;
    std::int32_t mWrite = 0;
    std::unique_ptr<CRCLowPassFilter> mLowPass;
};
