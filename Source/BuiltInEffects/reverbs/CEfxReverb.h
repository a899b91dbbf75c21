#pragma once
// CEfxReverb ('eRVx', "Reverb"): the base of the two built-in reverbs. A mono
// sum of the input goes through a pre-delay line (0 to 100 ms), then one
// reverb algorithm per output channel (the right one with its delay ranges
// shifted, so the channels decorrelate), is mixed with the dry input by the
// internal balance and handed to the effect base's output stage.
//
// Parameters (16 program rows): 0 pre-delay ms, 1 decay 0..1, 2 damping
// 0..1, 3 internal balance 0..1, 4 and 5 the output gains. Commands 141 to
// 144 set the first four, 145 to 148 the delay-line and all-pass ranges in
// ms (float*), 104 and 105 the gains. A refused value answers 2397 and is
// not recorded. What processing reads changes under the effect's lock.

#include <cstdint>
#include <memory>

#include "CBuiltInProgramRows.h"
#include "CVelmoEffect.h"

class CDigitalDelay;
class CReverb;

constexpr std::int32_t kEfxReverbCmdSetPreDelay = 141;
constexpr std::int32_t kEfxReverbCmdSetDecay = 142;
constexpr std::int32_t kEfxReverbCmdSetHFDump = 143;
constexpr std::int32_t kEfxReverbCmdSetBalance = 144;
constexpr std::int32_t kEfxReverbCmdSetMinDelayLine = 145;
constexpr std::int32_t kEfxReverbCmdSetMaxDelayLine = 146;
constexpr std::int32_t kEfxReverbCmdSetMinAllPass = 147;
constexpr std::int32_t kEfxReverbCmdSetMaxAllPass = 148;

class CEfxReverb : public CVelmoEffect {
public:
    static constexpr std::uint32_t kFields = 6;
    static constexpr float kMaxPreDelayMSec = 100.0f;

    CEfxReverb();
    ~CEfxReverb() override;

    // The pre-delay lines (100 ms), 16 programs, buffers of 8192 frames for
    // 2 channels, then the algorithms of the reverb with the current
    // program's decay and damping. A rate of 0: 'nilP'.
    OSStatus Initialize(std::uint32_t inSampleRate) override;
    OSStatus InitializePrgBank() override;

    float GetMinDelayLineValue() const { return mMinDelayLine; }
    float GetMaxDelayLineValue() const { return mMaxDelayLine; }
    float GetMinAllPassDelayValue() const { return mMinAllPass; }
    float GetMaxAllPassDelayValue() const { return mMaxAllPass; }
    float GetMaxPreDelayTime() const { return kMaxPreDelayMSec; }

    // Longer than the pre-delay line: 2397, nothing changes or is recorded.
    virtual OSStatus DoSetPreDelayTime(float inMSec);
    // 0..1 (else 2397); the algorithms get 1 - e^(-3 v).
    virtual OSStatus DoSetDecayTime(float inDecay);
    // 0..1 (else 2397); the algorithms get 0.1 + 0.3 v^2.
    virtual OSStatus DoSetHFDump(float inDamping);
    virtual OSStatus DoSetIntEfxBalance(float inBalance);
    virtual OSStatus DoSetMinDelayLineValue(float inMSec);
    virtual OSStatus DoSetMaxDelayLineValue(float inMSec);
    virtual OSStatus DoSetMinAllPassDelayValue(float inMSec);
    virtual OSStatus DoSetMaxAllPassDelayValue(float inMSec);

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("eRVx"); }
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

    using CVelmoEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                 std::uint8_t inAdd, float inSampleRate, std::uint8_t inAsync) override;

    CDigitalDelay* GetPreDelayLine() const { return mPreDelayLeft.get(); }
    CReverb* GetAlgorithm(std::uint32_t inIndex) const { return inIndex < 3 ? mAlgorithms[inIndex].get() : nullptr; }

protected:
    // The reverb's three algorithms, made and initialised with its ranges.
    virtual OSStatus MakeAlgorithms() = 0;
    // Gives the algorithms the current delay-line (all-pass) range.
    virtual OSStatus ApplyDelayLineRange() = 0;
    virtual OSStatus ApplyAllPassRange() { return kStatusUnsupported; }

    bool HasDSPObjects() const override { return mAlgorithms[0] != nullptr; }
    // The pre-delay lines and the algorithms made again for the new rate.
    OSStatus RemakeForSampleRate() override;
    void ProcessKernel(float* const*, float* const*, std::uint16_t, std::uint32_t) override {}
    void DisposeAll();
    // Sets a range field, then applies the range; -10245 without algorithms.
    OSStatus SetRangeField(float& outField, float inMSec, bool inAllPass);

    // 0 the first (decay and damping only), 1 the left, 2 the right.
    std::unique_ptr<CReverb> mAlgorithms[3];
    float mDelayLineSpreadMin = 1.0f;
    float mDelayLineSpreadMax = 3.0f;
    float mAllPassSpreadMin = 1.0f;
    float mAllPassSpreadMax = 2.0f;
    float mMinDelayLine = 30.0f;
    float mMaxDelayLine = 60.0f;
    float mMinAllPass = 5.0f;
    float mMaxAllPass = 10.0f;

private:
    std::unique_ptr<CDigitalDelay> mPreDelayLeft;
    std::unique_ptr<CDigitalDelay> mPreDelayRight;
    CBuiltInProgramRows mRows;
};
