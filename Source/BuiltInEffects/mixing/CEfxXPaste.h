#pragma once
// CEfxXPaste ("X-Paste", 'xpsE'): mixes pasted material into a file with
// cross-fades at both ends. Three streams of equal length lie over the paste
// range: A the file's audio the paste fades in over, B the pasted material,
// C the file's audio it fades out into. A falls from 1 to 0 over the fade-in,
// B rises over the fade-in, holds 1 and falls over the fade-out, C rises over
// the fade-out; the output is their sum. The input array holds 3 x C
// buffers (A, B, C); the position is on the paste range's scale.
//
// Commands 141 fade-in length, 142 fade-out length (SetEfxInOutFadeMsg*),
// 143 fade-in and 144 fade-out curve exponents (SetEfxInOutFadeCurveByExpMsg*),
// always on both channels.

#include <cstdint>

#include "CCrossFadePasteLengths.h"
#include "CEfxInOutGain.h"
#include "CVelmoEffect.h"

class CAudioSelection;

constexpr std::int32_t kEfxXPasteCmdSetFadeIn = 141;
constexpr std::int32_t kEfxXPasteCmdSetFadeOut = 142;
constexpr std::int32_t kEfxXPasteCmdSetFadeInCurve = 143;
constexpr std::int32_t kEfxXPasteCmdSetFadeOutCurve = 144;

class CEfxXPaste : public CVelmoEffect, public CCrossFadePasteLengths {
public:
    CEfxXPaste();
    ~CEfxXPaste() override;

    // No paste range: 'nilP'. The largest fades are cut to the range's length.
    virtual OSStatus Initialize(std::uint32_t inSampleRate, const CAudioSelection* inRange,
                                std::uint32_t inMaxFadeIn, std::uint32_t inMaxFadeOut);
    OSStatus InitializePrgBank() override { return 0; }
    std::uint32_t GetMaxFadeInLength() const { return mMaxFadeIn; }
    std::uint32_t GetMaxFadeOutLength() const { return mMaxFadeOut; }
    // The fades set on the streams, as the off-line paste reads them.
    std::uint32_t GetFadeInLength() const override;
    std::uint32_t GetFadeOutLength() const override;
    CEfxInOutGain* GetStreamGain(std::uint32_t inStream) const;

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("xpsE"); }
    bool GetIfFeatureNeeded(std::int16_t inFeature) const override;
    bool NeedsSampleAccurateCycling() const override { return true; }
    bool ItIsLoopCompatible() const override { return false; }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoClearProcessorHistorySelf() override;

    using CVelmoEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

protected:
    bool HasDSPObjects() const override { return mA != nullptr && mB != nullptr && mC != nullptr; }
    void ProcessKernel(float* const*, float* const*, std::uint16_t, std::uint32_t) override {}

private:
    InOutGainPtr mA;
    InOutGainPtr mB;
    InOutGainPtr mC;
    std::uint32_t mMaxFadeIn = 0;
    std::uint32_t mMaxFadeOut = 0;
};
