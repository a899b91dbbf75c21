#pragma once
// Converts a stream from one sample rate to another by a rational factor L/M
// with a polyphase filter designed from a Kaiser-windowed sinc. The off-line
// resample operation feeds it blocks of the source (push mode); as a
// CSampleGiver another converter can pull from it (pull mode).

#include <memory>
#include <vector>

#include "CAlgorithmNotInPlace.h"
#include "CBlockCircularBuffer.h"
#include "CDSPUtilities.h"
#include "CSampleGiver.h"

class CSampleRateConverter : public CAlgorithmNotInPlace, public CSampleGiver {
public:
    // One polyphase phase: its coefficient row, the input frames to advance
    // after it and how far its window reaches past the output's own time.
    struct Phase {
        const float* row = nullptr;
        std::uint32_t advance = 0;
        std::uint32_t lookAhead = 0;
    };

    // A conversion whose prototype would be too long to design: rates that
    // share almost no factor, asked for with a narrow transition and a deep
    // stop band.
    static constexpr OSStatus kStatusFilterTooLong = 11425;

    ~CSampleRateConverter() override;

    // Designs the prototype for attenuation inAttenuation dB and transition
    // width inTransition Hz at input rate inRate, and makes a converter;
    // none when an argument is 0 or the set-up fails.
    static std::unique_ptr<CSampleRateConverter> MakeSampleRateConverter(std::uint16_t inChannels, std::uint32_t inL,
                                                                         std::uint32_t inM, float inAttenuation,
                                                                         float inTransition, float inRate,
                                                                         CSampleGiver* inSource);
    // kStatusFilterTooLong when the prototype would be too long to design.
    static OSStatus KaiserFilter(std::uint32_t inL, std::uint32_t inM, float inAttenuation, float inTransition,
                                 float inRate, std::vector<float>* outFilter);
    // Whether KaiserFilter can design the prototype for these arguments.
    static bool CanDesignFilter(std::uint32_t inL, float inAttenuation, float inTransition, float inRate);
    // The factor L/M (output frames per input frames) that converts
    // inFromRate to inToRate. Whole rates: their quotient in lowest terms.
    // When either rate has a fraction (22254.545 Hz is 244800/11) the factor
    // is the simplest ratio that gives back the same float rate, among those
    // whose prototype CanDesignFilter allows; without one, the nearest that
    // does. false when a rate is not usable or no factor can be designed.
    static bool FindRatio(float inFromRate, float inToRate, float inAttenuation, float inTransition,
                          std::uint32_t* outL, std::uint32_t* outM);
    static float KaiserWindow(float inT, float inHalf, float inBeta, float inI0Beta);

    // Push mode: converts inInputFrames of input into at most inOutCapacity
    // frames; -10890 when input was left over (see GetUnprocessedFrames).
    OSStatus Process(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames, float** outOutput,
                     std::uint32_t inOutCapacity, std::uint32_t* outFrames, std::uint8_t inAdd,
                     void* inUserData) override;
    void ClearHistory() override;
    std::uint32_t GetIOLatency() override { return mInitialAdvance > 0 ? mInitialAdvance - 1 : 0; }

    virtual OSStatus Initialize(std::uint16_t inChannels, std::uint32_t inL, std::uint32_t inM, const float* inFilter,
                                std::uint32_t inLength, CSampleGiver* inSource);
    virtual std::uint32_t GetUnprocessedFrames() { return mUnprocessed; }
    virtual void SetEOF();
    OSStatus Give(float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outGiven,
                  std::uint32_t inOffset) override;
    std::uint32_t GetRequiredFrames(std::uint32_t inFrames) override;
    virtual void Dispose();

    std::uint32_t GetTapsPerPhase() const { return mTaps; }

private:
    static constexpr std::uint32_t kMaxWindows = 6;

    struct AlignedFree {
        void operator()(float* inPointer) const;
    };

    // One output frame into each channel at inIndex; false when the input
    // is exhausted for now (the status says why).
    // After the end of data: whether output mProduced still lies inside the input.
    bool InsideInput() const;
    // Output frames from inIndex on (before inEnd) for as long as their
    // windows are in the buffer before the end of the data; answers how many.
    // How many of the next inWanted outputs have their windows within
    // inAvailable frames of the current one; fills mOffsets.
    std::uint32_t CountFitting(std::uint32_t inWanted, std::uint32_t inAvailable);
    // One coefficient row against inCount (1 to kMaxWindows) windows into
    // inTargets.
    void ApplyRow(const float* inRow, const float** ioWindows, float* const* inTargets, std::uint32_t inCount,
                  bool inAdd) const;
    std::uint32_t ProduceRun(float** outOutput, std::uint32_t inIndex, std::uint32_t inEnd, bool inAdd);
    bool ProduceFrame(float** outOutput, std::uint32_t inIndex, bool inAdd, float** inInput,
                      std::uint32_t inInputFrames, std::uint32_t* ioInputPosition, OSStatus* outStatus);

    std::uint16_t mChannels = 0;
    std::uint32_t mLength = 0;          // N
    std::uint32_t mL = 0;
    std::uint32_t mM = 0;
    std::uint32_t mTaps = 0;            // P
    std::uint32_t mInitialAdvance = 0;  // I0
    std::unique_ptr<CBlockCircularBuffer> mBuffer;
    std::unique_ptr<float[], AlignedFree> mRows;
    std::vector<Phase> mPhases;
    std::vector<std::uint64_t> mCumulative;
    std::vector<std::uint32_t> mOffsets;  // of a run's first period of outputs
    std::uint32_t mToAdvance = 0;
    std::uint32_t mPhase = 0;
    std::uint32_t mUnprocessed = 0;
    std::uint64_t mProduced = 0;        // outputs since the history was cleared
    CDSPUtilities::PreciseDot mDot = nullptr;
    CDSPUtilities::PreciseDot2 mDot2 = nullptr;
    CDSPUtilities::PreciseDotMany mDot4 = nullptr;
    CDSPUtilities::PreciseDotMany mDot6 = nullptr;
};
