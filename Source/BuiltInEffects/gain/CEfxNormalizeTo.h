#pragma once
// CEfxNormalizeTo ("NormalizeTo", keeps 'Gain'): the editor's normalise
// effect. It holds the peak statistics the editor measured over the
// selection and turns a target level in dB into the gain that brings that
// peak there (0 dB full scale), the same on every channel.
//
// Commands: 142 target level in dB (float*; answers 0 whatever the setter
// answered), 143 the statistics (NormalizeToPrms*), 144 the option flag
// (std::int32_t*, low byte). A null pointer changes nothing.

#include <cstdint>

#include "CEfxGain.h"

constexpr std::int32_t kEfxNormalizeCmdSetLevel = 142;
constexpr std::int32_t kEfxNormalizeCmdSetPrms = 143;
constexpr std::int32_t kEfxNormalizeCmdSetOption = 144;

class CEfxNormalizeTo : public CEfxGain {
public:
    struct NormalizeToPrms {
        double peakValue = 0.0;         // the sample of greatest magnitude, signed
        std::uint32_t peakPosition = 0; // its frame
        double rmsLevel = 0.0;
        std::uint32_t clippedSamples = 0;
        double clipRatio = 0.0;
        std::uint32_t furtherValue = 0; // for the editor panel only
        std::uint8_t optionFlag = 0;    // for the editor panel only
    };

    CEfxNormalizeTo();
    ~CEfxNormalizeTo() override;

    using CEfxGain::Initialize;
    // A null record: 'nilP'; else the record is copied and the gains made
    // (all 1.0 until a target level arrives).
    virtual OSStatus Initialize(std::uint32_t inChannels, const NormalizeToPrms* inPrms);
    virtual OSStatus GetNormalizeToPrms(NormalizeToPrms* outPrms) const;
    virtual OSStatus DoSetNormalizeToPrms(const NormalizeToPrms* inPrms);
    // g = 10^(T/20) / |peak| on every channel; a zero peak or no gains: 2397
    // and the gains stay.
    virtual OSStatus DoSetNormalizeToGain(float inTargetDB);

    OSStatus GetEffectName(StringPtr outName) const override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

private:
    NormalizeToPrms mPrms;
};
