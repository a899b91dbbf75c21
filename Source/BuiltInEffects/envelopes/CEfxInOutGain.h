#pragma once
// CEfxInOutGain ("Fade", 'IOgn'): a gain envelope over a whole file: head
// hold before the selection, fade-in, middle hold over the selection,
// fade-out, tail hold (stages 1 to 5 of each channel). The editor's fade
// commands, the two-source mix effects, PlayList regions and the batch
// processor use it. It is addressed by the absolute frame of the block, so
// the gain at a frame does not depend on the block size.
//
// Channel codes of the messages: 0 left, 1 right, 2 both (left first), any
// other touches nothing. Commands 150 to 162 (a null pointer answers 0 and
// does nothing); the others go to the envelope base.

#include <cstdint>
#include <memory>

#include "CEfxHAHDHEnv.h"

class CAudioSelection;

constexpr std::int32_t kEfxInOutCmdSetHold1Gain = 150;      // SetEfxInOutGainMsg*
constexpr std::int32_t kEfxInOutCmdSetHold3Gain = 151;      // SetEfxInOutGainMsg*
constexpr std::int32_t kEfxInOutCmdSetGain = 152;           // SetEfxInOutGainMsg*
constexpr std::int32_t kEfxInOutCmdSetFromTo = 153;         // SetEfxFromToMsg*
constexpr std::int32_t kEfxInOutCmdSetFadeIn = 154;         // SetEfxInOutFadeMsg*
constexpr std::int32_t kEfxInOutCmdSetFadeOut = 155;        // SetEfxInOutFadeMsg*
constexpr std::int32_t kEfxInOutCmdFadeInCurveByExp = 156;  // SetEfxInOutFadeCurveByExpMsg*
constexpr std::int32_t kEfxInOutCmdFadeOutCurveByExp = 157; // SetEfxInOutFadeCurveByExpMsg*
constexpr std::int32_t kEfxInOutCmdFadeInCurve = 158;       // SetEfxInOutFadeCurveMsg*
constexpr std::int32_t kEfxInOutCmdFadeOutCurve = 159;      // SetEfxInOutFadeCurveMsg*
constexpr std::int32_t kEfxInOutCmdFadeInPoints = 160;      // SetEfxInOutFadeCntrlPointMsg*
constexpr std::int32_t kEfxInOutCmdFadeOutPoints = 161;     // SetEfxInOutFadeCntrlPointMsg*
constexpr std::int32_t kEfxInOutCmdReset = 162;             // ResetMsg*

class CEfxInOutGain : public CEfxHAHDHEnv {
public:
    struct SetEfxInOutGainMsg {
        std::int16_t channel = 2;
        float gain = 1.0f;
    };
    struct SetEfxInOutFadeMsg {
        std::int16_t channel = 2;
        std::uint32_t length = 0;
    };
    struct SetEfxInOutFadeCurveMsg {
        std::int16_t channel = 2;
        EnvelopeFadePrms prms;
    };
    struct SetEfxInOutFadeCurveByExpMsg {
        std::int16_t channel = 2;
        float exponent = 0.5f;
    };
    struct SetEfxInOutFadeCntrlPointMsg {
        std::int16_t channel = 2;
        CEnvelopeStage::EnvFadeControlPointArray points;
    };
    struct SetEfxFromToMsg {
        std::int64_t start = 0;
        std::int64_t length = 0;
    };
    struct ResetMsg {
        const CAudioSelection* selection = nullptr;
        float head = 1.0f;
        float middle = 1.0f;
        float tail = 1.0f;
    };

    CEfxInOutGain();
    ~CEfxInOutGain() override;

    using CEfxHAHDHEnv::Initialize;
    // The envelope base, the reset over the selection with the three gains,
    // both channel amplifiers set to a linear ramp.
    virtual OSStatus Initialize(std::uint32_t inSampleRate, const CAudioSelection* inSelection, float inHead,
                                float inMiddle, float inTail);
    // The same from a start frame and a length (what a selection carries).
    virtual OSStatus Initialize(std::uint32_t inSampleRate, std::uint64_t inStart, std::uint64_t inLength, float inHead,
                                float inMiddle, float inTail);

    std::uint64_t GetMaxInOutLength() const { return mMaxInOutLength; }
    std::int16_t GetInitChannelID() const { return mInitChannel; }
    virtual float GetGain(std::uint32_t inChannel) const;
    virtual std::int64_t GetEnvLength() const;
    virtual std::int64_t GetFadeInLength(std::uint32_t inChannel) const;
    virtual std::int64_t GetFadeOutLength(std::uint32_t inChannel) const;
    virtual float GetFadeInCurveExp(std::uint32_t inChannel) const;
    virtual float GetFadeOutCurveExp(std::uint32_t inChannel) const;
    virtual OSStatus GetFadeInCurve(std::uint32_t inChannel, EnvelopeFadePrms* outPrms) const;
    virtual OSStatus GetFadeOutCurve(std::uint32_t inChannel, EnvelopeFadePrms* outPrms) const;
    virtual OSStatus GetFadeInControlPoint(std::uint32_t inChannel, CEnvelopeStage::EnvFadeControlPoint* ioPoint) const;
    virtual OSStatus GetFadeOutControlPoint(std::uint32_t inChannel, CEnvelopeStage::EnvFadeControlPoint* ioPoint) const;

    virtual OSStatus DoSetHold1Gain(const SetEfxInOutGainMsg& inMessage);
    virtual OSStatus DoSetGain(const SetEfxInOutGainMsg& inMessage);
    virtual OSStatus DoSetHold3Gain(const SetEfxInOutGainMsg& inMessage);
    // The fade eats into the middle hold; longer than middle plus the
    // current fade: 2397 (a channel already changed stays changed).
    virtual OSStatus DoSetFadeIn(const SetEfxInOutFadeMsg& inMessage);
    virtual OSStatus DoSetFadeOut(const SetEfxInOutFadeMsg& inMessage);
    virtual OSStatus DoSetFadeInCurve(const SetEfxInOutFadeCurveMsg& inMessage);
    virtual OSStatus DoSetFadeOutCurve(const SetEfxInOutFadeCurveMsg& inMessage);
    virtual OSStatus DoSetFadeCntrlPoint(const SetEfxInOutFadeCntrlPointMsg& inMessage, std::uint32_t inStage);
    virtual OSStatus DoSetFadeCurveByExp(const SetEfxInOutFadeCurveByExpMsg& inMessage, std::uint32_t inStage);
    virtual OSStatus DoSetFadeInCurveByExp(const SetEfxInOutFadeCurveByExpMsg& inMessage);
    virtual OSStatus DoSetFadeOutCurveByExp(const SetEfxInOutFadeCurveByExpMsg& inMessage);
    virtual OSStatus DoResetFadeInOutEnv(std::uint64_t inStart, std::uint64_t inLength, float inHead, float inMiddle,
                                         float inTail);
    virtual OSStatus DoResetFadeInOutEnv(const ResetMsg* inMessage);
    virtual OSStatus DoSetFromTo(const SetEfxFromToMsg* inMessage);

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("IOgn"); }
    bool GetIfFeatureNeeded(std::int16_t) const override { return false; }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoClearProcessorHistorySelf() override;
    using CEfxHAHDHEnv::ProcessAudioBuffers;
    // inPosition is the absolute frame of the block's first frame; the output
    // always replaces; the meters show the input.
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;
    // The same with a 64-bit position (files past 2^32 frames).
    virtual OSStatus ProcessAt(std::uint64_t inPosition, float** inInput, float** outOutput, std::uint16_t inChannels,
                               std::uint32_t inFrames, std::uint32_t* outProduced);

private:
    // Calls inDo for each channel the code selects, left first; stops at the
    // first failure.
    template <class F>
    OSStatus ForChannels(std::int16_t inCode, F inDo);
    // A copy of stage inIndex of inChannel edited by inEdit, handed back.
    template <class F>
    OSStatus EditStage(std::uint32_t inChannel, std::uint32_t inIndex, F inEdit);
    OSStatus SetFadeLength(std::int16_t inCode, std::uint32_t inLength, std::uint32_t inFadeStage);
    std::int64_t StageLength(std::uint32_t inChannel, std::uint32_t inIndex) const;

    std::uint64_t mMaxInOutLength = 0;
    std::int16_t mInitChannel = 2;
};

// A fade effect held by another effect with one reference of its own.
struct InOutGainReleaser {
    void operator()(CEfxInOutGain* inEnvelope) const
    {
        if (inEnvelope != nullptr)
            inEnvelope->Release(nullptr);
    }
};
using InOutGainPtr = std::unique_ptr<CEfxInOutGain, InOutGainReleaser>;
