#pragma once
// CEfxMix ('mixE'): the editor's two-source mix. The input array carries 2 x
// C channel buffers: the first C are the edited file at the call's position
// (source 1), the next C the second file (source 2), whose frame 0 lines up
// with the selection start. Envelope 1 shapes source 1, envelope 2 source 2
// (each a fade effect at the absolute position), and the output is their sum.
// The mix keeps the file at unity and adds the clipboard with its fades.
//
// Its cross-fade kin (X-Replace, X-Copy) derive from CEfxXFade. One
// program, no parameters, no bank.

#include <cstdint>
#include <memory>

#include "CEfxInOutGain.h"
#include "CVelmoEffect.h"

class CAudioSelection;

class CEfxMix : public CVelmoEffect {
public:
    CEfxMix();
    ~CEfxMix() override;

    // Under the lock: the envelopes made on selection 1 and on selection 2
    // (selection 1 when null) with the gains of the effect, switched on. No
    // selection 1: 'nilP'.
    virtual OSStatus Initialize(std::uint32_t inSampleRate, const CAudioSelection* inSelection1,
                                const CAudioSelection* inSelection2);
    OSStatus InitializePrgBank() override { return 0; }
    CEfxInOutGain* GetEnvelope1() const { return mEnvelope1.get(); }
    CEfxInOutGain* GetEnvelope2() const { return mEnvelope2.get(); }

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("mixE"); }
    bool GetIfFeatureNeeded(std::int16_t inFeature) const override;
    bool NeedsSampleAccurateCycling() const override { return true; }
    bool ItIsLoopCompatible() const override { return false; }
    OSStatus DoClearProcessorHistorySelf() override;

    using CVelmoEffect::ProcessAudioBuffers;
    // inInput holds 2 x inChannels buffers; inPosition is the edited file's
    // frame of the block's first frame.
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

protected:
    // The head, middle and tail gains of envelope 1 (the mix: all 1.0).
    virtual void GetEnvelope1Gains(float& outHead, float& outMiddle, float& outTail) const;
    bool HasDSPObjects() const override { return mEnvelope1 != nullptr && mEnvelope2 != nullptr; }
    void ProcessKernel(float* const*, float* const*, std::uint16_t, std::uint32_t) override {}
    // The common start of the processing calls: 0 to go on, else the answer.
    OSStatus StartProcessing(std::uint32_t inFrames, std::uint32_t* outProduced);

    InOutGainPtr mEnvelope1;
    InOutGainPtr mEnvelope2;
};
