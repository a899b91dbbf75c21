#pragma once
// CEfxSVFilter ('lpf1'): the resonant filter, a cascade of up to four
// state-variable stages per channel of one of five types (0 low-pass, 1
// high-pass, 2 band-pass, 3 band reject, 4 the second band-pass), fixed when
// the effect is made and naming it. Built-in IDs 11 to 15 make types 0, 1,
// 2, 4, 3.
//
// Parameters (16 program rows): 0 cut-off in Hz, 1 resonance, 2 slope
// (stages in use), 3 type, 4 and 5 the left and right output gains.
// Commands: 141 cut-off (float*), 142 resonance (float*), 143 slope
// (std::uint32_t*), 144 type (std::uint32_t*), 104 and 105 the gains.
// Coefficients change under the effect's lock (StEffectChange). A refused
// value is not recorded into the program row.

#include <cstdint>
#include <memory>

#include "CBuiltInProgramRows.h"
#include "CVelmoEffect.h"

class CStateVariableFilter;

constexpr std::int32_t kEfxSVFCmdSetCutOff = 141;
constexpr std::int32_t kEfxSVFCmdSetResonance = 142;
constexpr std::int32_t kEfxSVFCmdSetSlope = 143;
constexpr std::int32_t kEfxSVFCmdSetType = 144;

class CEfxSVFilter : public CVelmoEffect {
public:
    static constexpr std::uint32_t kMaxStages = 4;
    static constexpr std::uint32_t kNumOfTypes = 5;
    static constexpr float kMaxCutOffRatio = 0.2f;

    CEfxSVFilter();
    ~CEfxSVFilter() override;

    // Stages made, the type set (a type above 4 leaves 0), 16 programs from
    // the factory row, program 0 replayed, buffers of 8192 frames for 2
    // channels. A rate of 0: 'nilP'.
    virtual OSStatus Initialize(std::uint32_t inType, std::uint32_t inSampleRate);
    OSStatus InitializePrgBank() override;
    std::uint32_t GetFilterType() const { return mType; }
    std::uint32_t GetSlope() const { return mSlope; }
    virtual float GetMaxCutOffFreqRatio() const { return kMaxCutOffRatio; }
    float GetMaxCutOffFreq() const { return GetMaxCutOffFreqRatio() * mSampleRate; }
    virtual void DisposeFilterStages();
    // The cut-off is held to the maximum; parameter 0 keeps the value asked.
    virtual OSStatus DoSetFilterCutOff(float inHz);
    virtual OSStatus DoSetFilterResonance(float inResonance);
    // Above 4: 2397, nothing changes or is recorded.
    virtual OSStatus DoSetFilterSlope(std::uint32_t inSlope);
    virtual OSStatus DoSetFilterType(std::uint32_t inType);

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("lpf1"); }
    std::uint32_t GetNumOfParameters() const override { return kFields; }
    float GetParameterValue(std::uint32_t inIndex) const override;
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;
    OSStatus DoSetCurrentProgram(std::uint32_t inProgram) override;
    bool AcceptsProgramChunks() const override { return false; }
    OSStatus GetChunk(void**, std::uint8_t, std::int32_t*) override { return kStatusUnsupported; }
    OSStatus SetChunk(const void*, std::uint8_t, std::int32_t) override { return kStatusUnsupported; }
    bool HasCustomEditor() const override { return true; }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoClearProcessorHistorySelf() override;

protected:
    static constexpr std::uint32_t kFields = 6;
    bool HasDSPObjects() const override { return mLeft[0] != nullptr && mRight[0] != nullptr; }
    void ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                       std::uint32_t inFrames) override;
    OSStatus GetMissingDSPStatus() const override { return kStatusMissingObject; }
    template <class F>
    void ForEachStage(F inDo);

private:
    std::unique_ptr<CStateVariableFilter> mLeft[kMaxStages];
    std::unique_ptr<CStateVariableFilter> mRight[kMaxStages];
    std::uint32_t mSlope = 1;
    std::uint32_t mType = 0;
    CBuiltInProgramRows mRows;
};
