#pragma once
// CEfxXFade ('xrlE', "X-Replace"): the cross-fade of two sources. Envelope 1
// falls to 0 over the selection while envelope 2 rises to 1, with the same
// stage lengths and curve, so their gains sum to 1 at every frame. Commands
// 154 to 157 (fade lengths and exponents) go to both envelopes.
//
// CEfxXReplace replaces the selection by the second source with cross-fades;
// CEfxXCopyChannel ('xccE', "X-Copy") copies one channel of a stereo file
// onto the other over the selection, with cross-fades.

#include "CEfxMix.h"

class CEfxXFade : public CEfxMix {
public:
    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("xrlE"); }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    // Envelope 1's answers; without it -10245, 0 and 0.
    OSStatus GetEnvStageCurveExpAtIndex(std::uint32_t inChannel, std::uint32_t inIndex, float* outExp) const;
    std::uint64_t GetMaxInOutLength() const;
    std::int16_t GetInitChannelID() const;

protected:
    void GetEnvelope1Gains(float& outHead, float& outMiddle, float& outTail) const override;
};

class CEfxXReplace : public CEfxXFade {};

class CEfxXCopyChannel : public CEfxXFade {
public:
    // The selection's channel (0 or 1) is the source; both channels: 2397.
    // The second selection is not read.
    OSStatus Initialize(std::uint32_t inSampleRate, const CAudioSelection* inSelection,
                        const CAudioSelection* inUnused) override;
    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("xccE"); }
    std::uint32_t GetSourceChannel() const { return mSourceChannel; }

    using CEfxXFade::ProcessAudioBuffers;
    // An ordinary array of inChannels buffers.
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

private:
    std::uint32_t mSourceChannel = 0;
};
