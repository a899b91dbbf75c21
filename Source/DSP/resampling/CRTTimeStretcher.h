#pragma once
// Changes the duration of a stream without changing its pitch, in real time,
// block by block. Each grain collects the input written during a fixed number
// of calls and turns it into exactly one grain of output by inserting or
// removing one cross-faded segment at a quiet spot. The caller sets the
// stretch by how many input frames it writes per call (the ratio is input
// frames per output frame); the output is the previous grain's input.
// Where the buffers leave room, the segment that repeats (or is dropped) may
// be up to one unit longer (shorter) than the grain asks, so that the two
// copies under the cross-fade line up in phase; the input frames that leaves
// unused open the next grain, so the output keeps its length.
// The core of the time-stretcher effect and of the frequency shifter.

#include <vector>

#include "CAlgorithmNotInPlace.h"
#include "CProcessingLockable.h"

class CRTTimeStretcher : public CAlgorithmNotInPlace, public CProcessingLockable {
public:
    enum : std::int16_t { kSearchNone = 0, kSearchQuietestSample = 1, kSearchQuietestAverage = 2 };

    ~CRTTimeStretcher() override;

    // Writes the input, and at the end of a grain splices it; delivers up to
    // inOutCapacity frames of the previous grain. The output is overwritten.
    OSStatus Process(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames, float** outOutput,
                     std::uint32_t inOutCapacity, std::uint32_t* outFrames, std::uint8_t inAdd,
                     void* inUserData) override;
    void ClearHistory() override;
    std::uint32_t GetIOLatency() override;
    std::uint32_t GetNumOfFramesOnBufferOut() override;
    OSStatus GetAudioBufferOut(float** outOutput, std::uint16_t inChannels, std::uint32_t inFramesWanted,
                               std::uint32_t inPosition, std::uint32_t* outFrames) override;

    virtual OSStatus Initialize(std::uint32_t inMaxUnits, std::uint32_t inUnits, double inMaxRatio,
                                std::uint16_t inChannels, std::uint32_t inUnitFrames);
    virtual double GetCurrentTStretchingRatio() { return mCurrentRatio; }
    virtual double GetNextTStretchingRatio() { return mNextRatio; }
    virtual double GetMaxTStretchingRatio() { return mMaxRatio; }
    virtual OSStatus SetNextTStretchingRatio(double inRatio);
    virtual OSStatus SetGrainSize(std::uint32_t inUnits);
    virtual std::uint32_t GetGrainSize() { return mNextGrainUnits; }
    virtual std::uint32_t GetMaxGrainSize() { return mMaxGrainUnits; }
    virtual OSStatus SetSearchMethod(short inMethod);
    virtual short GetSearchMethod() { return mSearchMethod; }
    virtual void DeallocateAudioBuffers();
    virtual OSStatus AllocateAudioBuffers(std::uint32_t inFrames, std::uint16_t inChannels);
    // The grain boundary: builds the splice input and runs the splice.
    virtual OSStatus DoTimeStretching();
    // The splice: inNew frames of new input at the end of inTotal frames; a
    // positive inDifference inserts that many frames, a negative one removes them.
    virtual OSStatus DoTimeStretching(float** inInput, float** outOutput, std::uint16_t inChannels,
                                      std::uint32_t inTotal, std::uint32_t inNew, long inDifference,
                                      std::uint32_t* outFrames);
    virtual void WriteData(float** inInput, std::uint16_t inChannels, std::uint32_t inFrames);
    virtual OSStatus ReadData(float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                              std::uint32_t inPosition, std::uint32_t* outFrames);
    virtual OSStatus GetAudioBufferIn(float** outPointers);

private:
    std::uint32_t GrainFrames() const { return mGrainUnits * mUnitFrames; }
    // How many input frames the splice may leave for the next grain.
    std::uint32_t SpliceCarryLimit() const;
    // The shortening c (0 to inLimit) of the jump at inSplice whose copy best
    // matches the faded-out one under the fade of inLength frames.
    static std::uint32_t FindSpliceCarry(float** inInput, std::uint16_t inChannels, std::uint32_t inSplice,
                                         std::uint32_t inLength, bool inStretching, std::uint32_t inLimit);
    std::uint32_t FindSpliceOffset(float** inInput, std::uint16_t inChannels, std::uint32_t inStart,
                                   std::uint32_t inEnd, std::uint32_t inLength, std::uint32_t inNew) const;
    // Stretches the first grain after a reset, with nothing heard before it:
    // one splice (two, the first into the scratch buffer, where the grain
    // asks for more than half its input) that replays only this input.
    OSStatus SpliceFirstGrain(float** inInput, float** outOutput, std::uint32_t inNew, std::uint32_t inLength,
                              std::uint32_t* outFrames);
    // One such splice: inFrames of input, inLength frames more out, by a jump
    // back of inLength + c frames from the splice at inLength + c, c up to
    // inCarryLimit lining the two copies up (the last c input frames are
    // then left over); the fade fills the rest of the input, up to inLength.
    // Answers c.
    std::uint32_t SpliceWithoutHistory(float** inInput, float** outOutput, std::uint32_t inFrames,
                                       std::uint32_t inLength, std::uint32_t inCarryLimit,
                                       std::uint32_t* outFrames) const;

    std::vector<std::vector<float>> mInput;    // A: this grain's input
    std::vector<std::vector<float>> mHistory;  // B: the most recent input, oldest first
    std::vector<std::vector<float>> mOutput;   // C: the grain being delivered
    std::vector<std::vector<float>> mScratch;  // the first grain's first splice when it takes two
    std::uint32_t mInputFrames = 0;            // length of A and B
    std::uint32_t mHeard = 0;                  // input frames in B since the last reset
    std::uint32_t mOutputFrames = 0;           // length of C
    std::uint16_t mChannels = 0;
    std::uint32_t mUnitFrames = 0;
    std::uint32_t mMaxGrainUnits = 0;
    std::uint32_t mGrainUnits = 1;
    std::uint32_t mNextGrainUnits = 1;
    double mCurrentRatio = 1.0;
    double mNextRatio = 1.0;
    double mMaxRatio = 2.0;
    std::uint32_t mWritePosition = 0;
    std::uint32_t mReadPosition = 0;
    std::uint32_t mCallCount = 0;
    std::uint32_t mCarried = 0;         // frames at the front of A left by the last splice
    std::uint32_t mSpliceCarryMax = 0;  // how many the splice running may leave (0: none)
    std::uint32_t mSpliceCarry = 0;     // how many the last splice left
    std::int16_t mSearchMethod = kSearchQuietestSample;
};
