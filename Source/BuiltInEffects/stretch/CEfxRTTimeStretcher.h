#pragma once
// CEfxRTTimeStretcher ("Time Stretcher", 'rtTS'): changes the length of a
// selection by a ratio (input frames per output frame) without changing its
// pitch, on the grain stretcher of the DSP library. Off line only; each call
// may give more or fewer frames than it takes, and the caller collects what
// the stretcher still holds at the end (GetNumOfFramesOnBufferOut,
// GetAudioBufferOut). The expected output length is the selection length
// divided by GetTimeStretchingRatio (the ratio set), not GetIORatio, which
// follows the stretcher's current grain and answers 1.0 before the first.
//
// The ratio is above 0 and held to the stretcher's maximum (2.0); grain
// sizes count driver buffers (512 frames without a driver). Each call takes
// ratio x one driver buffer of input and gives at most one driver buffer. Command 141 the
// ratio (double*), 142 the grain size (double*); both answer 0.

#include <cstdint>
#include <memory>

#include "CVelmoEffect.h"

class CRTTimeStretcher;

constexpr std::int32_t kEfxStretchCmdSetRatio = 141;
constexpr std::int32_t kEfxStretchCmdSetGrainSize = 142;
constexpr OSStatus kStatusSelectionTooShort = -9370;
// The alert shown for a selection shorter than one driver buffer.
constexpr std::int16_t kTimeStretchAlertStrings = 12018;
constexpr std::int16_t kSelectionTooShortEntry = 1;

class CEfxRTTimeStretcher : public CVelmoEffect {
public:
    static constexpr double kMaxRatio = 2.0;

    CEfxRTTimeStretcher();
    ~CEfxRTTimeStretcher() override;

    // 0 frames or rate: 'asrt'; fewer frames than one driver buffer: -9370
    // after the alert that says so.
    virtual OSStatus Initialize(std::uint32_t inNumOfFrames, std::uint32_t inSampleRate, float inTempo);
    double GetTimeStretchingRatio() const;
    double GetMaxTStretchingRatio() const;
    std::uint32_t GetGrainSize() const;
    std::uint32_t GetMaxGrainSize() const;
    std::uint32_t GetMinGrainSize() const { return 1; }
    std::uint32_t GetNumOfFrames() const { return mNumOfFrames; }
    float GetBPMTempo() const { return mTempo; }
    std::uint32_t GetBlockFrames() const { return mBlockFrames; }
    // Not above 0, or no stretcher: 2397 and nothing changes. Above the
    // maximum: the maximum is set and 2397 answered.
    virtual OSStatus DoSetTimeStretchingRatio(double inRatio);
    virtual OSStatus DoSetGrainSize(std::uint32_t inBlocks);

    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("rtTS"); }
    bool GetIfFeatureNeeded(std::int16_t inFeature) const override;
    std::uint32_t GetNumOfParameters() const override { return 1; }
    float GetParameterValue(std::uint32_t inIndex) const override;
    OSStatus DoSetParameterValue(std::int32_t inIndex, float inValue) override;
    bool AcceptsProgramChunks() const override { return false; }
    OSStatus GetChunk(void**, std::uint8_t, std::int32_t*) override { return kStatusUnsupported; }
    OSStatus SetChunk(const void*, std::uint8_t, std::int32_t) override { return kStatusUnsupported; }
    bool HasCustomEditor() const override { return true; }
    OSStatus DoSetCurrentProgram(std::uint32_t) override { return kStatusUnsupported; }
    double GetIORatio() const override;
    // Output frames per input frame over a whole off-line run: from the
    // ratio set, since GetIORatio follows the current grain.
    double GetOffLineIORatio() const override;
    std::uint32_t GetIOLatency() const override;
    std::uint32_t GetNumOfFramesOnBufferOut() const override;
    OSStatus GetAudioBufferOut(float** outBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                               std::uint32_t inPosition, std::uint32_t* outDelivered) override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoClearProcessorHistorySelf() override;

    using CVelmoEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t inMaxOutput,
                                 std::uint32_t* outProduced, std::uint8_t inAdd, float inSampleRate,
                                 std::uint8_t inAsync) override;

protected:
    bool HasDSPObjects() const override { return mStretcher != nullptr; }
    void ProcessKernel(float* const*, float* const*, std::uint16_t, std::uint32_t) override {}

private:
    void Dispose();

    std::unique_ptr<CRTTimeStretcher> mStretcher;
    std::uint32_t mNumOfFrames = 0;
    float mTempo = 0.0f;
    std::uint32_t mBlockFrames = 512;
};
