#pragma once
// CEfxParametricFilter ("Parametric FilterBank", 'prEQ'): the four-band
// equaliser. Each band is a two-pole band-pass on the input; the output is
// y = x + sum over the bands of (10^(gain/20) - 1) * band(x), so a band at
// 0 dB leaves the signal untouched and every filter still runs (its history
// stays continuous). Built-in ID 6.
//
// Parameters (16 program rows): for band b, 3b frequency in Hz, 3b + 1 the Q
// control (Q = 3 q + 0.5), 3b + 2 gain in dB; 12 and 13 the output gains. A
// row stores each band as gain, Q control, frequency. Commands 141 to 143
// set one value of a band (EQPrmMsg*), 144 all three (EQPrmsMsg*), 104 and
// 105 the output gains. Coefficients change under the effect's lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "CBuiltInProgramRows.h"
#include "CVelmoEffect.h"

class CIIR2OrderFilter;

constexpr std::int32_t kEfxPEQCmdSetFreq = 141;
constexpr std::int32_t kEfxPEQCmdSetQ = 142;
constexpr std::int32_t kEfxPEQCmdSetGain = 143;
constexpr std::int32_t kEfxPEQCmdSetBand = 144;

class CEfxParametricFilter : public CVelmoEffect {
public:
    static constexpr std::uint32_t kBands = 4;
    static constexpr std::uint32_t kFields = 14;

    struct EQPrmMsg {
        std::uint32_t band = 0;
        float value = 0.0f;
    };
    struct EQPrmsMsg {
        std::uint32_t band = 0;
        float gain = 0.0f;
        float q = 0.0f;
        float frequency = 1000.0f;
    };

    CEfxParametricFilter();
    ~CEfxParametricFilter() override;

    // Filters made, 16 programs from the factory row, program 0 replayed,
    // work and band buffers of 8192 frames for 2 channels. Rate 0: 'nilP'.
    OSStatus Initialize(std::uint32_t inSampleRate) override;
    OSStatus InitializePrgBank() override;
    virtual void DisposeFilterStages();
    // A band above 3 (or, for the frequency, a rate of 0): 2397, nothing
    // changes or is recorded. The frequency is held to half the rate; the
    // parameter keeps the value asked.
    virtual OSStatus DoSetEQ_Freq(std::uint32_t inBand, float inHz);
    virtual OSStatus DoSetEQ_Q(std::uint32_t inBand, float inQ);
    virtual OSStatus DoSetEQ_Gain(std::uint32_t inBand, float inDB);
    virtual OSStatus DoSetEQ_Prms(const EQPrmsMsg* inMessage);

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("prEQ"); }
    std::uint32_t GetNumOfParameters() const override { return kFields; }
    float GetParameterValue(std::uint32_t inIndex) const override;
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;
    OSStatus DoSetCurrentProgram(std::uint32_t inProgram) override;
    OSStatus DoResetToDefaults() override;
    bool AcceptsProgramChunks() const override { return false; }
    OSStatus GetChunk(void**, std::uint8_t, std::int32_t*) override { return kStatusUnsupported; }
    OSStatus SetChunk(const void*, std::uint8_t, std::int32_t) override { return kStatusUnsupported; }
    bool HasCustomEditor() const override { return true; }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoClearProcessorHistorySelf() override;
    void DeallocateAudioBuffers() override;
    OSStatus AllocateAudioBuffers(std::uint32_t inFrames, std::uint32_t inChannels) override;

protected:
    bool HasDSPObjects() const override;
    OSStatus GetMissingDSPStatus() const override { return kStatusMissingObject; }
    void ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                       std::uint32_t inFrames) override;

private:
    // The row entry of a parameter index.
    static std::uint32_t RowField(std::uint32_t inIndex);

    std::unique_ptr<CIIR2OrderFilter> mLeft[kBands];
    std::unique_ptr<CIIR2OrderFilter> mRight[kBands];
    // Band b, channel c: mBandBuffers[b * channels + c], each of the capacity.
    std::vector<std::vector<float>> mBandBuffers;
    std::uint32_t mBandChannels = 0;
    CBuiltInProgramRows mRows;
};
