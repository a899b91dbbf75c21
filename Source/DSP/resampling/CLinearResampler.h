#pragma once
// Changes the number of frames of a stream by linear interpolation,
// continuously across calls: varispeed playback, the pitch changer, the
// previewers, the off-line linear resample operation and the frequency
// shifter use it. Channels 0 and 1 are processed.

#include "CAlgorithmNotInPlace.h"

class CLinearResampler : public CAlgorithmNotInPlace {
public:
    using CAlgorithmNotInPlace::Process;

    // Produces up to inOutCapacity frames; -10244 if more were reported.
    OSStatus Process(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames, float** outOutput,
                     std::uint32_t inOutCapacity, std::uint32_t* outFrames, std::uint8_t inAdd,
                     void* inUserData) override;
    void ClearHistory() override;

    virtual OSStatus Initialize();
    // Resamples inInputFrames to (about) inOutputFrames; answers the count made.
    virtual std::uint32_t Process(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames,
                                  float** outOutput, std::uint32_t inOutputFrames, std::uint8_t inAdd);

    // Resamples at a fixed step (input frames per output frame), going on
    // from where the previous call left the phase, so that a stream cut
    // into blocks keeps one clock; answers the count made, fewer than
    // inOutputFrames only when the input runs out. With inAdd the frames are
    // added to the output's.
    virtual std::uint32_t ProcessAtStep(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames,
                                        float** outOutput, std::uint32_t inOutputFrames, double inStep,
                                        std::uint8_t inAdd = 0);
    // The input frames that ProcessAtStep needs for inOutputFrames at inStep.
    std::uint32_t InputFramesFor(std::uint32_t inOutputFrames, double inStep) const;

    double GetPhase() const { return mPhase; }

private:
    template <int Channels, bool Add>
    std::uint32_t Interpolate(float** inInput, std::uint32_t inInputFrames, float** outOutput,
                              std::uint32_t inOutputFrames, double inStep);

    double mPhase = 0.0;
    float mLast[2] = {0.0f, 0.0f};
    float mBeforeLast[2] = {0.0f, 0.0f};
};
