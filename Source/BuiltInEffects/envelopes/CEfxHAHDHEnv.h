#pragma once
// CEfxHAHDHEnv ("[HAHD] Enveloper", 'eIOg'): the five-stage envelope hold,
// attack, hold, decay, hold on both channels. After Initialize the stages
// have lengths 0, 0, endless, 0, 0 and gains 1.0, the attack and decay
// shaped by exponent 0.5; the deriving fade effect then sets lengths, gains
// and curves, a stage at a time through DoSetHAHDStage (both channels while
// they are in sync), so the views follow each change.

#include "CEfxEnvelope.h"

class CEfxHAHDHEnv : public CEfxEnvelope {
public:
    enum : std::uint32_t { kHold1 = 1, kAttack = 2, kHold2 = 3, kDecay = 4, kHold3 = 5 };

    OSStatus Initialize(std::uint32_t inSampleRate) override;
    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("eIOg"); }

    // Selector 0 left, 1 right, 2 both (2 whenever the channels are in sync).
    virtual OSStatus DoSetHAHDStage(std::uint32_t inIndex, CEnvelopeStage* inStage, std::int16_t inSelector);
};
