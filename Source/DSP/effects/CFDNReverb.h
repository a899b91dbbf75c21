#pragma once
// "Reverb 1": a feedback delay network of three lines mixed through an
// orthogonal 3 x 3 matrix scaled by the decay.

#include "CReverb.h"

// Coefficients of the network's matrix [[A1, A2, A3], [A3, A1, A2], [A2, A3, A1]].
constexpr double gFDNReverbA1 = 2.0 / 3.0;
constexpr double gFDNReverbA2 = 2.0 / 3.0;
constexpr double gFDNReverbA3 = -1.0 / 3.0;

class CFDNReverb : public CReverb {
public:
    CFDNReverb();

    using CAlgorithmInPlace::Process;

    // Decay 0 to 1: the matrix becomes decay x M, the all-pass gain 0.55 to 0.65.
    OSStatus SetReverbDecayTime(float inDecay) override;
    OSStatus Process(float** inInput, float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                     std::uint8_t inAdd, void* inUserData) override;

    float GetMatrix(int inRow, int inColumn) const { return mMatrix[inRow][inColumn]; }

private:
    float mMatrix[3][3] = {};
    const float mInputGain[3] = {1.0f, 1.0f, 1.0f};
    const float mOutputGain[3] = {0.25f, -0.5f, 0.25f};
};
