/*
 * Sets up the three network algorithms that the reverb base runs. The constructor fixes the delay
 * ranges, MakeAlgorithms builds the objects from them, and ApplyDelayLineRange passes later range
 * changes to the objects already made.
 */
#include "CEfxReverbFDN.h"

#include <new>

#include "CFDNReverb.h"
#include "StatusCodes.h"

CEfxReverbFDN::CEfxReverbFDN()
{
    mMinDelayLine = 54.5f;
    mMaxDelayLine = 115.6f;
    mDelayLineSpreadMin = 1.2f;
    mDelayLineSpreadMax = 3.7f;
}

OSStatus CEfxReverbFDN::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 62, "Reverb 1", outName);
    return 0;
}

// The ranges start at 54.5 to 115.6 ms for the first algorithm, 55.7 to 119.3 for the left and
// 53.3 to 111.9 for the right. A failure stops the loop, and the algorithms made so far stay in
// the array.
OSStatus CEfxReverbFDN::MakeAlgorithms()
{
    const float ranges[3][2] = {{mMinDelayLine, mMaxDelayLine},
                                {mMinDelayLine + mDelayLineSpreadMin, mMaxDelayLine + mDelayLineSpreadMax},
                                {mMinDelayLine - mDelayLineSpreadMin, mMaxDelayLine - mDelayLineSpreadMax}};
    for (std::uint32_t k = 0; k < 3; ++k) {
        try {
            mAlgorithms[k] = std::make_unique<CFDNReverb>();
        } catch (...) {
            return kStatusNilPointer;
        }
        if (const OSStatus status = mAlgorithms[k]->Initialize(mSampleRate, ranges[k][0], ranges[k][1]); status != 0)
            return status;
    }
    return 0;
}

OSStatus CEfxReverbFDN::ApplyDelayLineRange()
{
    OSStatus status = mAlgorithms[0] ? mAlgorithms[0]->SetDelayLinesRange(mMinDelayLine, mMaxDelayLine) : 0;
    if (status == 0)
        status = mAlgorithms[1]->SetDelayLinesRange(mMinDelayLine + mDelayLineSpreadMin,
                                                    mMaxDelayLine + mDelayLineSpreadMax);
    // With the default ranges the right algorithm now gets 56.06 to 120.41 ms, as 1.3 x 1.2 is
    // 1.56 and 1.3 x 3.7 is 4.81.
    if (status == 0)
        status = mAlgorithms[2]->SetDelayLinesRange(mMinDelayLine + 1.3f * mDelayLineSpreadMin,
                                                    mMaxDelayLine + 1.3f * mDelayLineSpreadMax);
    return status;
}
