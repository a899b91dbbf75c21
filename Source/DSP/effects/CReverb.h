#pragma once
// Base of the two mono reverberators. Each has three lines, a line being a
// delay, a one-pole low-pass (high-frequency damping) and a Schroeder all-pass
// in series, with lengths picked from a prime table between a shortest and a
// longest time in milliseconds. Only the wet signal is produced, on channel 0.
// The lock counter keeps structural changes apart from processing.

#include <array>
#include <memory>

#include "CAllPassFilter.h"
#include "CDigitalDelay.h"
#include "CProcessingLockable.h"
#include "CRCLowPassFilter.h"

class CReverb : public CAlgorithmInPlace, public CProcessingLockable {
public:
    static constexpr std::uint32_t kLineCount = 3;
    static constexpr std::uint32_t kWorkFrames = 8192;
    static constexpr std::uint32_t kPrimeCount = 1024;

    // One line: delay, damping low-pass and all-pass in series.
    struct Line {
        std::unique_ptr<CDigitalDelay> delay;
        std::unique_ptr<CRCLowPassFilter> lowPass;
        std::unique_ptr<CAllPassFilter> allPass;
    };

    CReverb();
    ~CReverb() override = default;

    virtual OSStatus SetReverbDecayTime(float inDecay);
    virtual OSStatus SetReverbHFDump(float inCutOff);

    // Rebuilds the lines for rate inRate and lengths between the two times.
    virtual OSStatus Initialize(float inRate, float inShortestMs, float inLongestMs);
    virtual OSStatus SetReverbAllPassGain(float inGain);
    virtual OSStatus SetDelayLinesRange(float inShortestMs, float inLongestMs);
    virtual void Dispose();
    void ClearHistory() override;

    // The three line lengths in samples for the range and rate given.
    std::array<std::uint32_t, kLineCount> ComputeLineLengths(float inRate, float inShortestMs,
                                                             float inLongestMs) const;
    double GetLineDelay(std::uint32_t inLine) const;
    double GetLineMaxDelay(std::uint32_t inLine) const;
    double GetAllPassDelay(std::uint32_t inLine) const;

protected:
    // The prime above a tenth of a line length: the all-pass delay of that line.
    std::uint32_t AllPassDelayFor(std::uint32_t inLineLength) const;
    // The block protocol of both reverbs' Process: skips the block while the
    // reverb is locked, checks the buffers, copies input channel 0 into the
    // work buffer (so input and output may be the same) and runs
    // inBody(input, output channel 0, frames).
    template <class Body>
    OSStatus RunBlock(float** inInput, float** outOutput, std::uint32_t inFrames, Body&& inBody)
    {
        StProcessingEntry entry(*this);
        if (!entry.Entered())
            return kStatusLocked;
        OSStatus status = kStatusNoErr;
        const std::uint32_t frames = PrepareInput(inInput, outOutput, inFrames, &status);
        if (status != kStatusNoErr)
            return status;
        inBody(static_cast<const float*>(mWork.get()), outOutput[0], frames);
        return kStatusNoErr;
    }
    // Checks that the decay lies in 0 to 1, runs inApply under the lock and
    // sets the all-pass gain from inGainAtZero (no decay) to inGainAtOne.
    template <class Apply>
    OSStatus ApplyDecay(float inDecay, float inGainAtZero, float inGainAtOne, Apply&& inApply)
    {
        if (!(inDecay >= 0.0f && inDecay <= 1.0f))
            return kStatusBadArgument;
        {
            StProcessingLock lock(*this);
            inApply();
        }
        SetReverbAllPassGain(inGainAtZero + (inGainAtOne - inGainAtZero) * inDecay);
        return kStatusNoErr;
    }
    // Copies input channel 0, the only one the reverbs read, into the work
    // buffer; answers the frames to process, or a status through outStatus.
    std::uint32_t PrepareInput(float** inInput, float** outOutput, std::uint32_t inFrames, OSStatus* outStatus);
    float RunLine(std::uint32_t inLine, float inX)
    {
        Line& line = mLines[inLine];
        return line.allPass->Process(line.lowPass->Process(line.delay->Delay(inX)));
    }

    std::array<Line, kLineCount> mLines;
    std::array<float, kLineCount> mState = {0.0f, 0.0f, 0.0f};
    std::unique_ptr<float[]> mWork;
    std::uint32_t mWorkFrames = 0;
    float mRate = 0.0f;
    std::uint32_t mPrimes[kPrimeCount];
    const char* mName = "CReverb";
};
