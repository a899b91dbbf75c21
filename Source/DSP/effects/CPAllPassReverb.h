#pragma once
// "Reverb 2": three parallel damped comb loops, each line fed back on itself
// through the decay factor.

#include "CReverb.h"

class CPAllPassReverb : public CReverb {
public:
    CPAllPassReverb();

    using CAlgorithmInPlace::Process;

    // Decay 0 to 1: the loop factor, and the all-pass gain 0.45 to 0.55.
    OSStatus SetReverbDecayTime(float inDecay) override;
    OSStatus Process(float** inInput, float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                     std::uint8_t inAdd, void* inUserData) override;
    // Gives the three all-passes lengths from the range directly, each limited
    // to the all-pass's maximum delay.
    virtual OSStatus SetAllPassDelayRange(float inShortestMs, float inLongestMs);

    float GetDecay() const { return mDecay; }

private:
    float mDecay = 0.0f;
    const float mOutputGain[3] = {-0.5f, 0.5f, -0.5f};
};
