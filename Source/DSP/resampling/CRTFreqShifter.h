#pragma once
// Shifts the pitch of a stream in real time while keeping its duration: each
// block is resampled by the linear resampler (changing pitch and length), then
// the time stretcher brings the length back to the block size asked for. A
// shifting ratio f multiplies every frequency by f; the stretcher runs at 1/f.
// The engine of the frequency-shifter effect.

#include <memory>
#include <vector>

#include "CAlgorithmInPlace.h"
#include "CLinearResampler.h"
#include "CProcessingLockable.h"
#include "CRTTimeStretcher.h"

class CRTFreqShifter : public CAlgorithmInPlace, public CProcessingLockable {
public:
    ~CRTFreqShifter() override;

    using CAlgorithmInPlace::Process;

    void ClearHistory() override;
    std::uint32_t GetIOLatency() override;
    std::uint32_t GetNumOfFramesOnBufferOut() override;
    OSStatus GetAudioBufferOut(float** outOutput, std::uint16_t inChannels, std::uint32_t inFramesWanted,
                               std::uint32_t inPosition, std::uint32_t* outFrames) override;

    virtual OSStatus Initialize(std::uint32_t inMaxUnits, std::uint32_t inUnits, double inMaxRatio,
                                std::uint16_t inChannels, std::uint32_t inUnitFrames);
    // Delivers up to inOutCapacity frames (one grain unit per call in steady use).
    virtual OSStatus Process(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames,
                             float** outOutput, std::uint32_t inOutCapacity, std::uint32_t* outFrames,
                             std::uint8_t inAdd, void* inUserData);
    virtual double GetCurrentFreqShiftingRatio();
    virtual double GetNextFreqShiftingRatio();
    virtual OSStatus SetNextFreqShiftingRatio(double inRatio);
    virtual OSStatus SetGrainSize(std::uint32_t inUnits);
    virtual std::uint32_t GetGrainSize();
    virtual std::uint32_t GetMaxGrainSize();
    virtual OSStatus SetSearchMethod(short inMethod);
    virtual short GetSearchMethod();
    virtual void DeallocateAudioBuffers();
    virtual OSStatus AllocateAudioBuffers(std::uint32_t inFrames, std::uint16_t inChannels);

private:
    std::uint16_t mChannels = 0;
    std::vector<std::vector<float>> mResampled;  // X
    std::vector<std::vector<float>> mStretched;  // Y
    std::vector<float*> mResampledPointers;
    std::vector<float*> mStretchedPointers;
    std::uint32_t mFrames = 0;                   // F
    double mFraction = 0.0;                      // the part of a frame the last call owes the next
    std::unique_ptr<CRTTimeStretcher> mStretcher;
    std::unique_ptr<CLinearResampler> mResampler;
};
