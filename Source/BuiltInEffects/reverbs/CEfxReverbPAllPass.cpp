/*
 * Supplies the reverb base with three all-pass algorithms and keeps their ranges current. The
 * constructor sets the ranges, MakeAlgorithms builds the objects, and the two Apply methods pass
 * changed fields to the left and right algorithms only.
 */
#include "CEfxReverbPAllPass.h"

#include <new>

#include "CPAllPassReverb.h"
#include "StatusCodes.h"

CEfxReverbPAllPass::CEfxReverbPAllPass()
{
    mMinDelayLine = 51.213f;
    mMaxDelayLine = 88.219f;
    mDelayLineSpreadMin = 1.0f;
    mDelayLineSpreadMax = 3.0f;
    mMinAllPass = 5.0f;
    mMaxAllPass = 10.0f;
    mAllPassSpreadMin = 1.0f;
    mAllPassSpreadMax = 4.0f;
}

OSStatus CEfxReverbPAllPass::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 63, "Reverb 2", outName);
    return 0;
}

OSStatus CEfxReverbPAllPass::MakeAlgorithms()
{
    // The first algorithm has a fixed range that doesn't follow the fields. The right one starts
    // at 52.213 to 91.219 ms, the left range plus the spreads. Only delay-line ranges are passed
    // here; this class hands over the all-pass fields in ApplyAllPassRange.
    const float ranges[3][2] = {{50.0f, 100.0f},
                                {mMinDelayLine, mMaxDelayLine},
                                {mMinDelayLine + mDelayLineSpreadMin, mMaxDelayLine + mDelayLineSpreadMax}};
    for (std::uint32_t k = 0; k < 3; ++k) {
        try {
            mAlgorithms[k] = std::make_unique<CPAllPassReverb>();
        } catch (...) {
            return kStatusNilPointer;
        }
        if (const OSStatus status = mAlgorithms[k]->Initialize(mSampleRate, ranges[k][0], ranges[k][1]); status != 0)
            return status;
    }
    return 0;
}

OSStatus CEfxReverbPAllPass::ApplyDelayLineRange()
{
    OSStatus status = mAlgorithms[1]->SetDelayLinesRange(mMinDelayLine, mMaxDelayLine);
    if (status == 0)
        status = mAlgorithms[2]->SetDelayLinesRange(mMinDelayLine + mDelayLineSpreadMin,
                                                    mMaxDelayLine + mDelayLineSpreadMax);
    return status;
}

OSStatus CEfxReverbPAllPass::ApplyAllPassRange()
{
    // The downcasts hold because MakeAlgorithms fills the array with CPAllPassReverb objects only;
    // another type there would make them undefined. By default the right algorithm gets 6 to 14
    // ms.
    auto* left = static_cast<CPAllPassReverb*>(mAlgorithms[1].get());
    auto* right = static_cast<CPAllPassReverb*>(mAlgorithms[2].get());
    OSStatus status = left->SetAllPassDelayRange(mMinAllPass, mMaxAllPass);
    if (status == 0)
        status = right->SetAllPassDelayRange(mMinAllPass + mAllPassSpreadMin, mMaxAllPass + mAllPassSpreadMax);
    return status;
}
