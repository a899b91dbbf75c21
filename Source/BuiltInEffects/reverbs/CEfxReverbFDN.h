#pragma once
// CEfxReverbFDN ("Reverb 1", 'eFDR', built-in ID 8): the reverb on the
// feedback-delay-network algorithm. Delay lines 54.5 to 115.6 ms; the left
// algorithm's range is shifted up by the spreads (1.2 and 3.7 ms), the
// right one's down at first and up by 1.3 x the spreads after a change. The
// all-pass range setters answer 2394.

#include "CEfxReverb.h"

class CEfxReverbFDN : public CEfxReverb {
public:
    CEfxReverbFDN();
    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("eFDR"); }
    OSStatus DoSetMinAllPassDelayValue(float) override { return kStatusUnsupported; }
    OSStatus DoSetMaxAllPassDelayValue(float) override { return kStatusUnsupported; }

protected:
    OSStatus MakeAlgorithms() override;
    OSStatus ApplyDelayLineRange() override;
};
