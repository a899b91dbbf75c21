#pragma once
// CEfxEnvelope ("Envelope", 'enve'): the base of the effects whose gain
// follows a time envelope. Per channel it holds an ordered list of envelope
// stages kept contiguous in time (a stage starts where the one before it
// ends; a stage after one without end, or whose start no longer fits in 32
// bits, gets the unreachable offset 0xFFFFFFFF), answers which stage covers
// a frame and the envelope's value there, renders the envelope into buffers
// for display and takes the stage edits of its panel as commands 141 to 147.
// It renders no audio itself (the deriving fade effect does the gain
// processing). One program ("Untitled") whose one value is the
// channels-in-sync flag; no default bank.
//
// Channel arguments: 1 the right list, any other the left. Channel
// selectors: 0 left, 1 right, 2 both, any other nothing. Stage indexes are
// 1-based. Edits run on the main thread under the effect's lock; the
// envelope read answers 3290 while the lock is held.

#include <cstdint>
#include <memory>
#include <vector>

#include "CEnvelopeStage.h"
#include "CVelmoEffect.h"

constexpr std::int32_t kEfxEnvCmdSetSync = 141;          // std::int32_t* flag (low byte)
constexpr std::int32_t kEfxEnvCmdSetStage = 142;         // EnvelopeStageMsg*
constexpr std::int32_t kEfxEnvCmdAppendStage = 143;      // EnvelopeStageMsg*
constexpr std::int32_t kEfxEnvCmdSetStageFadePrms = 144; // EnvStageFadePrmsMsg*
constexpr std::int32_t kEfxEnvCmdSetStageCurveExp = 145; // EnvStageCurveByExpMsg*
constexpr std::int32_t kEfxEnvCmdInvert = 146;           // EnvInvertMsg*
constexpr std::int32_t kEfxEnvCmdSetControlPoints = 147; // EnvControlPointsMsg*

class CEfxEnvelope : public CVelmoEffect {
public:
    // The offset of a stage that can never be reached.
    static constexpr std::uint64_t kUnreachableOffset = 0xFFFFFFFFu;
    enum : std::uint32_t { kSelectLeft = 0, kSelectRight = 1, kSelectBoth = 2 };

    struct EnvelopeStageMsg {
        std::uint32_t selector = 0;
        std::uint32_t index = 0;
        CEnvelopeStage* stage = nullptr; // its values are taken, not the stage
    };
    struct EnvStageCurveByExpMsg {
        std::uint32_t selector = 0;
        std::uint32_t index = 0;
        float exponent = 0.0f;
        std::uint32_t unused = 0;
    };
    struct EnvStageFadePrmsMsg {
        std::uint32_t channel = 0;
        std::uint32_t index = 0;
        EnvelopeFadePrms prms;
    };
    struct EnvInvertMsg {
        std::uint8_t invert = 0;
        float value = 0.0f;
    };
    struct EnvControlPointsMsg {
        std::uint32_t selector = 0;
        std::uint32_t index = 0;
        CEnvelopeStage::EnvFadeControlPointArray points;
    };

    CEfxEnvelope();
    ~CEfxEnvelope() override;

    OSStatus Initialize(std::uint32_t inSampleRate) override;
    virtual OSStatus Dispose();
    OSStatus InitializePrgBank() override;
    virtual bool AreChannelsInSync() const { return mSync != 0; }

    // ---- Reading the stages -------------------------------------------------
    virtual OSStatus GetEnvelopeStageItemAtIndex(std::uint32_t inChannel, std::uint32_t inIndex,
                                                 CEnvelopeStage** outStage) const;
    // The stage covering a frame, its index and the frames left in it (all
    // 32 bits set for a stage without end); null and 0 when none. Answers 0.
    virtual OSStatus GetEnvelopeStageItemAt(std::uint32_t inChannel, std::uint64_t inFrame,
                                            CEnvelopeStage** outStage, std::uint32_t* outIndex,
                                            std::uint32_t* outRemaining) const;
    virtual OSStatus GetEnvelopeStageCurrentValue(std::uint64_t inFrame, const CEnvelopeStage* inStage,
                                                  float* outValue) const;
    virtual OSStatus GetEnvStageCurveAtIndex(std::uint32_t inChannel, std::uint32_t inIndex,
                                             EnvelopeFadePrms* outPrms) const;
    virtual OSStatus GetEnvStageCurveExpAtIndex(std::uint32_t inChannel, std::uint32_t inIndex, float* outExp) const;
    virtual OSStatus GetEnvStageControlPoint(std::uint32_t inChannel, std::uint32_t inIndex, std::int32_t inPoint,
                                             double* outX, double* outY) const;
    virtual OSStatus GetEnvStageControlPoint(std::uint32_t inChannel, std::uint32_t inIndex,
                                             CEnvelopeStage::EnvFadeControlPoint* ioPoint) const;
    // Values from inFrame every inStep frames into each channel's buffer,
    // crossing into the following stages; 3290 while locked.
    virtual OSStatus GetEnvelopeCurve(std::uint64_t inFrame, float* const* outBuffers, std::uint16_t inChannels,
                                      std::uint32_t inCount, std::uint32_t* outProduced, std::uint32_t inStep);

    // ---- Editing the stages ---------------------------------------------------
    virtual OSStatus DoSetSyncLRChannels(std::uint8_t inFlag);
    virtual OSStatus DoSetEnvelopeStage(const EnvelopeStageMsg* inMessage);
    virtual OSStatus DoSetEnvelopeStage(std::uint32_t inIndex, const CEnvelopeStage* inStage, std::uint32_t inSelector);
    virtual OSStatus DoAppendEnvelopeStage(const EnvelopeStageMsg* inMessage);
    virtual OSStatus DoSetEnvStageFadePrms(std::uint32_t inChannel, std::uint32_t inIndex,
                                           const EnvelopeFadePrms* inPrms);
    virtual OSStatus DoSetEnvStageTableByExp(const EnvStageCurveByExpMsg* inMessage);
    virtual OSStatus DoSetEnvStageTableByExp(float inExponent, std::uint32_t inUnused, std::uint32_t inIndex,
                                             std::uint32_t inSelector);
    virtual OSStatus DoSetEnvFadeControlPoint(std::uint32_t inSelector, std::uint32_t inIndex,
                                              const CEnvelopeStage::EnvFadeControlPointArray* inPoints);
    virtual OSStatus DoSetEnvFadeControlPoint(std::uint32_t inChannel, std::uint32_t inIndex, std::int32_t inPoint,
                                              double inX, double inY);

    // ---- Effect ---------------------------------------------------------------
    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("enve"); }
    std::uint32_t GetNumOfParameters() const override { return 2; }
    float GetParameterValue(std::uint32_t inIndex) const override;
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;
    OSStatus DoSetCurrentProgram(std::uint32_t inProgram) override;
    bool NeedsSampleAccurateCycling() const override { return true; }
    bool HasCustomEditor() const override { return true; }
    bool ItIsLoopCompatible() const override { return false; }
    bool GetIfFeatureNeeded(std::int16_t inFeature) const override;
    OSStatus DoClearProcessorHistorySelf() override { return 0; }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    // The effect base's pass-through: the envelopes render no audio.
    using CVelmoEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

    std::uint32_t GetNumOfStages(std::uint32_t inChannel) const
    {
        return static_cast<std::uint32_t>(List(inChannel).size());
    }

protected:
    using StageList = std::vector<std::unique_ptr<CEnvelopeStage>>;

    bool HasDSPObjects() const override { return true; }
    void ProcessKernel(float* const*, float* const*, std::uint16_t, std::uint32_t) override {}

    const StageList& List(std::uint32_t inChannel) const { return inChannel == 1 ? mRight : mLeft; }
    StageList& List(std::uint32_t inChannel) { return inChannel == 1 ? mRight : mLeft; }
    CEnvelopeStage* StageAt(std::uint32_t inChannel, std::uint32_t inIndex) const;
    // The edits on one list.
    OSStatus SetStageInList(std::uint32_t inIndex, const CEnvelopeStage* inStage, StageList& ioList);
    OSStatus SetStageExpInList(float inExponent, std::uint32_t inIndex, StageList& ioList);
    // Where a stage after inLast starts.
    static std::uint64_t OffsetAfter(const CEnvelopeStage& inLast);

private:
    std::uint8_t mSync = 1;
    StageList mLeft;
    StageList mRight;
    std::unique_ptr<std::uint32_t[]> mBank;
    std::uint32_t mBankCount = 0;
};
