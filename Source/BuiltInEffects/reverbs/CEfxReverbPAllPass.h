#pragma once
// CEfxReverbPAllPass ("Reverb 2", 'epAR', built-in ID 20): the reverb on the
// all-pass algorithm. Delay lines 51.213 to 88.219 ms (spreads 1.0 and 3.0
// ms), all-pass delays 5 to 10 ms (spreads 1.0 and 4.0 ms); the right
// algorithm's ranges are shifted up by the spreads.

#include "CEfxReverb.h"

class CEfxReverbPAllPass : public CEfxReverb {
public:
    CEfxReverbPAllPass();
    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("epAR"); }

protected:
    OSStatus MakeAlgorithms() override;
    OSStatus ApplyDelayLineRange() override;
    OSStatus ApplyAllPassRange() override;
};
