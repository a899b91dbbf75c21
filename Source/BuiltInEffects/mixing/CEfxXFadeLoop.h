#pragma once
// CEfxXFadeLoop ("X-Fader", 'xfdL'): makes the seam of a loop inaudible. Over
// the last X frames of the loop region the region fades out while the X
// frames one region length earlier (just before the loop start) fade in, so
// a repetition runs into the next the way the audio before the loop start
// ran into it. The input array holds 2 x C buffers: the region's stream and
// the stream one region length earlier; the position is the file frame of
// the first. Sample-accurate; the two fades share one curve.
//
// Commands: 141 the cross-fade length (std::uint32_t*, in and out; a length
// past GetMaxXFadeLength is cut, written back and answered 2398), 142 the
// curve exponent (float*), 143 the loop (CAudioLoop*), 144 the number of
// cycles (std::uint32_t*; 0 answers 2397 and the old value stays).

#include <cstdint>

#include "CEfxInOutGain.h"
#include "CVelmoEffect.h"

constexpr std::int32_t kEfxXFadeLoopCmdSetLength = 141;
constexpr std::int32_t kEfxXFadeLoopCmdSetCurve = 142;
constexpr std::int32_t kEfxXFadeLoopCmdSetLoop = 143;
constexpr std::int32_t kEfxXFadeLoopCmdSetCycles = 144;

class CEfxXFadeLoop : public CVelmoEffect {
public:
    CEfxXFadeLoop();
    ~CEfxXFadeLoop() override;

    virtual OSStatus Initialize(std::uint32_t inSampleRate, std::uint32_t inLoopStart, std::uint32_t inLoopEnd);
    OSStatus InitializePrgBank() override { return 0; }
    // The smaller of the loop start and the loop length.
    std::uint32_t GetMaxXFadeLength() const;
    std::uint32_t GetXFadeLength() const { return mXFadeLength; }
    float GetXFadeCoefficient() const { return mCurve; }
    OSStatus GetLoopPoints(std::uint32_t* outStart, std::uint32_t* outEnd) const;
    std::uint32_t GetNumOfCycles() const { return mCycles; }
    virtual OSStatus DoSetXFadeLength(std::uint32_t* ioLength);
    virtual OSStatus DoSetXFadeCurve(float inCurve);
    // An end before the start: 'asrt' and the old points stay.
    virtual OSStatus DoSetLoopPoints(std::uint32_t inStart, std::uint32_t inEnd);

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("xfdL"); }
    bool GetIfFeatureNeeded(std::int16_t inFeature) const override;
    bool NeedsSampleAccurateCycling() const override { return true; }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoClearProcessorHistorySelf() override;

    using CVelmoEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

    CEfxInOutGain* GetFadeOutGain() const { return mFadeOut.get(); }
    CEfxInOutGain* GetFadeInGain() const { return mFadeIn.get(); }

protected:
    bool HasDSPObjects() const override { return mFadeOut != nullptr && mFadeIn != nullptr; }
    void ProcessKernel(float* const*, float* const*, std::uint16_t, std::uint32_t) override {}

private:
    OSStatus SetUpGain(CEfxInOutGain& ioGain, float inHead, float inMiddle, float inTail);
    void SendToGains(std::int32_t inCommand, void* inMessage);

    std::uint32_t mXFadeLength = 0;
    float mCurve = 0.5f;
    std::uint32_t mLoopStart = 0;
    std::uint32_t mLoopEnd = 0;
    std::uint32_t mCycles = 1;
    InOutGainPtr mFadeOut;
    InOutGainPtr mFadeIn;
};
