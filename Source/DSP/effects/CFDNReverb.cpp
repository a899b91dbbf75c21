/*
 * Runs three delay lines whose outputs are mixed through mMatrix back into the inputs of all three
 * on the next frame. SetReverbDecayTime scales that matrix, and mState carries the line outputs
 * from block to block.
 */
#include "CFDNReverb.h"

CFDNReverb::CFDNReverb()
{
    mName = "CFDNReverb";
    CFDNReverb::SetReverbDecayTime(0.5f);
}

OSStatus CFDNReverb::SetReverbDecayTime(float inDecay)
{
    return ApplyDecay(inDecay, 0.55f, 0.65f, [&] {
        // Each row has squares summing to 4/9 + 4/9 + 1/9 = 1, so the mix keeps the energy at
        // decay 1 and loses some at any smaller decay.
        const double m[3][3] = {{gFDNReverbA1, gFDNReverbA2, gFDNReverbA3},
                                {gFDNReverbA3, gFDNReverbA1, gFDNReverbA2},
                                {gFDNReverbA2, gFDNReverbA3, gFDNReverbA1}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                mMatrix[i][j] = static_cast<float>(static_cast<double>(inDecay) * m[i][j]);
    });
}

OSStatus CFDNReverb::Process(float** inInput, float** outOutput, std::uint16_t, std::uint32_t inFrames,
                             std::uint8_t inAdd, void*)
{
    return RunBlock(inInput, outOutput, inFrames, [&](const float* x, float* out, std::uint32_t frames) {
        float z0 = mState[0], z1 = mState[1], z2 = mState[2];
        for (std::uint32_t n = 0; n < frames; ++n) {
            if (inAdd == 0)
                out[n] = 0.0f;
            float y[3];
            for (std::uint32_t i = 0; i < kLineCount; ++i) {
                // Uses the outputs of the previous frame for every line; the new ones wait in y
                // until all three have run.
                const float s =
                    mInputGain[i] * x[n] + mMatrix[i][0] * z0 + mMatrix[i][1] * z1 + mMatrix[i][2] * z2;
                y[i] = RunLine(i, s);
            }
            out[n] += mOutputGain[0] * y[0];
            out[n] += mOutputGain[1] * y[1];
            out[n] += mOutputGain[2] * y[2];
            z0 = y[0];
            z1 = y[1];
            z2 = y[2];
        }
        mState = {z0, z1, z2};
    });
}
