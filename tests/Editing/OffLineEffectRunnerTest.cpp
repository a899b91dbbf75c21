// Effects applied off line through the editor's edit command: latency
// compensation, one processed channel beside the dry one, effects whose
// output is longer than their input, time stretching, cross-fade loops and
// effects that read further files, with the refusals of bad records.

#include <algorithm>
#include <cmath>
#include <deque>

#include "CAlgorithmInPlace.h"
#include "CAudioEffect.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CAudioFileProcessor.h"
#include "CAudioMarker.h"
#include "CAudioSelection.h"
#include "CCrossFadePasteLengths.h"
#include "CEditParameters.h"
#include "CEfxRTFreqShifter.h"
#include "CMarkerManager.h"
#include "COffLineEffectRunner.h"
#include "EditingTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace edtest;

// Double precision keeps the phase in Sine accurate over tens of thousands of frames; the result
// is narrowed to float after the sine has been taken.
constexpr double kPi = 3.14159265358979323846;

// An effect of the test: processes sample by sample through Next.
class TestEffect : public CAudioEffect {
public:
    using CAudioEffect::ProcessAudioBuffers;
    // The shared entry point of the test effects: it checks the block sizes, notes the channel
    // count and leaves the signal work to Process, whose return value becomes the number of frames
    // produced. The count is cleared first, so a refused block reports zero frames.
    OSStatus ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                 std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t inCapacity,
                                 std::uint32_t* outProduced, std::uint8_t, float, std::uint8_t) override
    {
        *outProduced = 0;
        if (inFrames > kDefaultFrameCapacity || inCapacity > kDefaultFrameCapacity)
            return -10245; // more than the work buffers hold
        // Keeps the widest channel count seen over the life of the effect. The one-channel test
        // reads it afterwards to prove that the dry channel was not handed to the effect.
        maxChannels = std::max<std::uint32_t>(maxChannels, inChannels);
        *outProduced = Process(inPosition, inInput, outOutput, inChannels, inFrames, inCapacity);
        return 0;
    }
    // Returns the number of frames written to outOutput. inPosition is the position of the block's
    // first frame, which the cross-fading effects need to place their ramps. Effects with several
    // input streams find them one after another in inInput: stream s, channel c is at index s *
    // inChannels + c.
    virtual std::uint32_t Process(std::uint32_t inPosition, float** inInput, float** outOutput,
                                  std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t inCapacity) = 0;
    std::uint32_t maxChannels = 0;
};

// Delays by a latency it reports; with a sign of -1 it also inverts.
class LatencyEffect : public TestEffect {
public:
    LatencyEffect(std::uint32_t inLatency, float inSign) : mLatency(inLatency), mSign(inSign) {}
    std::uint32_t GetIOLatency() const override { return mLatency; }
    // Refills both delay lines with mLatency zeros, so that samples left from an earlier run
    // cannot come out at the head of the next one.
    OSStatus DoClearProcessorHistorySelf() override
    {
        for (auto& line : mLines)
            line.assign(mLatency, 0.0f);
        return 0;
    }
    std::uint32_t Process(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                          std::uint32_t inFrames, std::uint32_t inCapacity) override
    {
        const std::uint32_t n = std::min(inFrames, inCapacity);
        for (std::uint16_t c = 0; c < inChannels; ++c) {
            auto& line = mLines[c];
            // Fills the line on first use if the history was not cleared beforehand. With a
            // latency of 0 the empty line already has the right size and nothing is added.
            if (line.size() != mLatency && line.empty())
                line.assign(mLatency, 0.0f);
            for (std::uint32_t i = 0; i < n; ++i) {
                // The line holds mLatency samples between calls: one goes in, the oldest comes
                // out. With 300 the first 300 outputs are zeros and output 300 is input 0. With a
                // latency of 0 the sample just pushed is also the front, so the input passes
                // straight through. Pushing before reading the front is what makes that case work.
                line.push_back(inInput[c][i]);
                outOutput[c][i] = mSign * line.front();
                line.pop_front();
            }
        }
        return n;
    }

private:
    std::uint32_t mLatency;
    float mSign;
    // One line for each of at most two channels; Process indexes it by channel without a check.
    std::deque<float> mLines[2];
};

// Every input frame twice; its running ratio answers 1.0 until it has
// processed a block, as a stretcher's does.
class DoublingEffect : public TestEffect {
public:
    double GetIORatio() const override { return mStarted ? 2.0 : 1.0; }
    // The ratio to size an off-line result by. It is 2.0 before any block has been processed, when
    // GetIORatio still answers 1.0, so a caller that asked the running ratio first would plan for
    // half the output.
    double GetOffLineIORatio() const override { return 2.0; }
    std::uint32_t Process(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                          std::uint32_t inFrames, std::uint32_t inCapacity) override
    {
        mStarted = true;
        // No input is carried over to the next call, so the full doubling needs a capacity of at
        // least twice inFrames. Input and output must be separate buffers: writing output 1 from
        // input 0 would otherwise overwrite input 1 before output 2 reads it.
        const std::uint32_t n = std::min(inFrames * 2, inCapacity);
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t i = 0; i < n; ++i)
                outOutput[c][i] = inInput[c][i / 2];
        return n;
    }

private:
    bool mStarted = false;
};

// Linear cross-fade of the second stream in over frames [inFrom, inFrom + X).
class LinearXFade : public TestEffect {
public:
    // inFrom is a position in the same count as inPosition, not an offset into the loop; the loop
    // test passes the loop's end minus the fade length.
    LinearXFade(std::uint32_t inFrom, std::uint32_t inLength) : mFrom(inFrom), mLength(inLength) {}
    std::uint32_t Process(std::uint32_t inPosition, float** inInput, float** outOutput, std::uint16_t inChannels,
                          std::uint32_t inFrames, std::uint32_t) override
    {
        for (std::uint32_t i = 0; i < inFrames; ++i) {
            // The weight of the second stream runs from 1 / mLength on the first frame to exactly
            // 1 on the last. For mFrom 49690 and mLength 4410, frame 49690 gets 1/4410 and frame
            // 54099 gets 1, so the fade ends entirely on the second stream. The conversion to
            // double comes first, which keeps the subtraction out of unsigned arithmetic.
            const double t = (static_cast<double>(inPosition) + i - mFrom + 1) / mLength;
            for (std::uint16_t c = 0; c < inChannels; ++c)
                outOutput[c][i] =
                    static_cast<float>(inInput[c][i] * (1.0 - t) + inInput[inChannels + c][i] * t);
        }
        return inFrames;
    }

private:
    std::uint32_t mFrom;
    std::uint32_t mLength;
};

// The source plus its first extra file.
class SumEffect : public TestEffect {
public:
    std::uint32_t Process(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                          std::uint32_t inFrames, std::uint32_t) override
    {
        // Reads the second stream for the whole block, so its buffers must hold valid samples even
        // after the extra file has ended; zeros there leave the source unchanged.
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t i = 0; i < inFrames; ++i)
                outOutput[c][i] = inInput[c][i] + inInput[inChannels + c][i];
        return inFrames;
    }
};

// Stream B fades in over stream A from inStart, then out into stream C.
class LinearXPaste : public TestEffect, public CCrossFadePasteLengths {
public:
    LinearXPaste(std::uint32_t inStart, std::uint32_t inLength, std::uint32_t inIn, std::uint32_t inOut)
        : mStart(inStart), mLength(inLength), mIn(inIn), mOut(inOut)
    {
    }
    // The paste record in these tests sets no fade lengths; they are given by the effect itself
    // through this interface, and must agree with the ramps that Process computes.
    std::uint32_t GetFadeInLength() const override { return mIn; }
    std::uint32_t GetFadeOutLength() const override { return mOut; }
    std::uint32_t Process(std::uint32_t inPosition, float** inInput, float** outOutput, std::uint16_t inChannels,
                          std::uint32_t inFrames, std::uint32_t) override
    {
        for (std::uint32_t i = 0; i < inFrames; ++i) {
            // Counted from the insertion point, so that the ramps do not depend on how the
            // material is cut into blocks.
            const double at = static_cast<double>(inPosition) + i - mStart;
            for (std::uint16_t c = 0; c < inChannels; ++c) {
                // a is the first stream, b the pasted material and x the third stream, which the
                // material fades out into.
                const double a = inInput[c][i], b = inInput[inChannels + c][i], x = inInput[2 * inChannels + c][i];
                double y = b;
                // Dividing by mIn + 1 keeps both ends of the ramp off 0 and 1: with mIn 2000 the
                // material's weight goes from 1/2001 to 2000/2001, and the next frame is pure
                // material. The fade-out mirrors this: with mLength 9000 and mOut 1500 it begins
                // at 7500 with 1/1501. With both lengths 0 neither branch is taken inside the
                // material and it comes out exactly. mOut must not exceed mLength, since their
                // difference is unsigned.
                if (at < mIn)
                    y = a + (b - a) * (at + 1) / (mIn + 1);
                else if (at >= mLength - mOut)
                    y = b + (x - b) * (at - (mLength - mOut) + 1) / (mOut + 1);
                outOutput[c][i] = static_cast<float>(y);
            }
        }
        return inFrames;
    }

private:
    std::uint32_t mStart, mLength, mIn, mOut;
};

// Keeps the left channel and triples the right.
class RightTimesThree : public TestEffect {
public:
    std::uint32_t Process(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                          std::uint32_t inFrames, std::uint32_t) override
    {
        // Different gains on the two channels show whether the result kept them apart or averaged
        // them: equal inputs average to twice the input.
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t i = 0; i < inFrames; ++i)
                outOutput[c][i] = (c == 0 ? 1.0f : 3.0f) * inInput[c][i];
        return inFrames;
    }
};

// Inverts every channel.
class InvertingAlgorithm : public CAlgorithmInPlace {
public:
    using CAlgorithmInPlace::Process;
    // Each output sample depends on the input sample at the same index alone, so block boundaries
    // leave no trace and the same buffers may serve as input and output.
    OSStatus Process(float** inInput, float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                     std::uint8_t, void*) override
    {
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t i = 0; i < inFrames; ++i)
                outOutput[c][i] = -inInput[c][i];
        return 0;
    }
};

class OffLineEffectTest : public EditingTest {
protected:
    // Writes the samples as a float file and opens it as an editable sample, which the test
    // releases at its end. Float storage avoids rounding to integer steps, and that is what lets
    // many tests compare with exact equality.
    CAudioSample* OpenFixture(const std::string& inName, const std::vector<float>& inInterleaved, int inChannels)
    {
        const std::string path = Path(inName);
        WriteFile(path, inInterleaved, inChannels, 44100, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
        return Open(path);
    }
    // Sends one edit the way the editor does, as an operation code with its parameter record, and
    // returns the command's status. The result is read back right after the call.
    static OSStatus Edit(CAudioSample& inSample, std::int32_t inCode, CEditParameters* inPrms)
    {
        CAudioSample::EditCmdStruct command{inCode, inPrms};
        return inSample.DoCommand(kSampleCmdEdit, &command);
    }
    // Reads the whole file into one vector for each channel. Size and channel count are asked from
    // the file anew on every call, because edits can change its length. There are two buffer
    // slots, so it serves files of one or two channels.
    static std::vector<std::vector<float>> Planar(CAudioSample& inSample)
    {
        CAudioFile& file = *inSample.GetAudioFile();
        const std::uint32_t frames = file.GetNumOfFrames();
        const std::uint16_t channels = file.GetNumOfChannels();
        std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
        float* buffers[2] = {out[0].data(), channels > 1 ? out[1].data() : nullptr};
        unsigned long got = 0;
        file.ResetSyncAudioBuffers(1);
        // These are EXPECT checks because the ASSERT forms return without a value and cannot stand
        // in a function that returns a vector.
        EXPECT_EQ(file.ReadSync(buffers, channels, frames, &got, 0, 0, 1), 0);
        EXPECT_EQ(got, frames);
        return out;
    }
};

// The fixed rate of 44100 is the one OpenFixture writes. The phase is computed from the frame
// index rather than accumulated, so errors do not build up along the signal.
std::vector<float> Sine(std::uint32_t inFrames, double inHz, float inAmp = 0.5f)
{
    std::vector<float> out(inFrames);
    for (std::uint32_t i = 0; i < inFrames; ++i)
        out[i] = static_cast<float>(inAmp * std::sin(2.0 * kPi * inHz * i / 44100.0));
    return out;
}

// The largest difference between neighbouring samples, taken on entry to the frames inFrom up to
// but excluding inTo. A click at an edit seam shows as a step larger than the source's own.
float LargestStep(const std::vector<float>& inSamples, std::size_t inFrom, std::size_t inTo)
{
    float step = 0.0f;
    // Frame 0 has no predecessor, so the scan starts at 1 at the earliest. inTo must not exceed
    // the number of samples.
    for (std::size_t i = std::max<std::size_t>(inFrom, 1); i < inTo; ++i)
        step = std::max(step, std::fabs(inSamples[i] - inSamples[i - 1]));
    return step;
}

TEST_F(OffLineEffectTest, ALatentEffectComesOutAlignedAndExact)
{
    constexpr std::uint32_t kFrames = 20000;
    const std::vector<float> noise = Noise(kFrames * 2, 5);
    struct Case {
        std::uint32_t start, end, buffer;
    };
    // Buffer lengths below, between and far above the latency and the
    // effect's 8192-frame buffers; a selection shorter than the latency.
    const Case cases[] = {{1000, 15000, 512}, {0, 20000, 100}, {3, 19000, 65536}, {500, 700, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " B " << c.buffer);
        CAudioSample* sample = OpenFixture("latent.aif", noise, 2);
        ASSERT_NE(sample, nullptr);
        const auto before = Planar(*sample);
        // The effect alters nothing except timing, so the edit gives back the original if the
        // first 300 outputs are dropped and 300 more frames are drawn from the effect at the end.
        // A new effect for each case starts with an empty delay line.
        LatencyEffect effect(300, 1.0f);
        CAudioSelection selection(kChannelBoth, c.start, c.end);
        CEPrmsProcessEffx prms;
        prms.mSelection = &selection;
        prms.mEffect = &effect;
        prms.mBufferLength = c.buffer;
        ASSERT_EQ(Edit(*sample, CAudioFileProcessor::kOpCodeProcessEffx, &prms), 0);
        const auto after = Planar(*sample);
        ASSERT_EQ(after[0].size(), kFrames);
        // Compares whole channels, which covers the frames outside the selection as well as those
        // inside.
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_TRUE(after[ch] == before[ch]) << "channel " << ch;
        sample->Release(nullptr);
    }
}

// The frequency shifter works in grains of whole driver buffers; at a ratio of
// 1 it only delays. Whatever part of a block the selection leaves at its end,
// the result is the selection itself (to well below a 16-bit step): no jump
// where the last short block would have cut a grain.
TEST_F(OffLineEffectTest, AGrainEffectAtRatioOneGivesTheSelectionBackWhateverItsLastBlock)
{
    constexpr std::uint32_t kFrames = 30000;
    constexpr std::uint32_t kBuffer = 512;
    const std::vector<float> noise = Noise(kFrames * 2, 3);
    struct Case {
        std::uint32_t start, end;
    };
    // Last blocks of 176 and 32 frames, a whole number of blocks, and a
    // selection shorter than the latency.
    const Case cases[] = {{1000, 15000}, {0, 20000}, {2000, 2000 + 3584 + 8 * kBuffer}, {500, 2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        CAudioSample* sample = OpenFixture("grains.aif", noise, 2);
        ASSERT_NE(sample, nullptr);
        const auto before = Planar(*sample);
        auto* shifter = new CEfxRTFreqShifter();
        ASSERT_EQ(shifter->Initialize(44100), 0);
        // Without a latency the comparison below would say nothing about compensation, so the test
        // insists on one first. No ratio is set, so it relies on the shifter starting at 1.
        ASSERT_GT(shifter->GetIOLatency(), 0u);
        CAudioSelection selection(kChannelBoth, c.start, c.end);
        CEPrmsProcessEffx prms;
        prms.mSelection = &selection;
        prms.mEffect = shifter;
        prms.mBufferLength = kBuffer;
        ASSERT_EQ(Edit(*sample, CAudioFileProcessor::kOpCodeOfflineEffect, &prms), 0);
        const auto after = Planar(*sample);
        ASSERT_EQ(after[0].size(), kFrames);
        // A 16-bit step is 1/32768, about 3.05e-5, so the tolerance is about a third of it. The
        // comparison is not exact here because the shifter's grain processing may round.
        for (int ch = 0; ch < 2; ++ch)
            for (std::uint32_t f = 0; f < kFrames; ++f)
                ASSERT_NEAR(after[ch][f], before[ch][f], 1e-5f) << "channel " << ch << " frame " << f;
        shifter->Release(nullptr);
        sample->Release(nullptr);
    }
}

TEST_F(OffLineEffectTest, OneSelectedChannelIsProcessedAloneBesideTheDryOther)
{
    constexpr std::uint32_t kFrames = 12000;
    const std::vector<float> noise = Noise(kFrames * 2, 9);
    for (std::uint16_t code : {kChannelLeft, kChannelRight}) {
        SCOPED_TRACE(code);
        CAudioSample* sample = OpenFixture("one.aif", noise, 2);
        ASSERT_NE(sample, nullptr);
        const auto before = Planar(*sample);
        LatencyEffect inverter(300, -1.0f);
        CAudioSelection selection(code, 2000, 10000);
        CEPrmsProcessEffx prms;
        prms.mSelection = &selection;
        prms.mEffect = &inverter;
        ASSERT_EQ(Edit(*sample, CAudioFileProcessor::kOpCodeProcessEffx, &prms), 0);
        // Together with the per-frame checks this shows that the effect saw a mono signal, rather
        // than a stereo one of which half was thrown away.
        EXPECT_EQ(inverter.maxChannels, 1u);
        const auto after = Planar(*sample);
        // The channel code doubles as the index into the planar data, and 1 minus it is the other
        // channel. This holds as long as left is 0 and right is 1.
        const int processed = code;
        for (std::uint32_t f = 0; f < kFrames; ++f) {
            const bool inside = f >= 2000 && f < 10000;
            // The selection's end is exclusive: frame 9999 is inverted and frame 10000 is not. The
            // sign change marks the processed frames, and the exact match shows that the 300
            // frames of latency were taken out.
            ASSERT_EQ(after[processed][f], inside ? -before[processed][f] : before[processed][f]) << f;
            ASSERT_EQ(after[1 - processed][f], before[1 - processed][f]) << f;
        }
        sample->Release(nullptr);
    }
}

TEST_F(OffLineEffectTest, LongerOutputTakesTheRatioSetOnTheEffect)
{
    constexpr std::uint32_t kFrames = 10000;
    const std::vector<float> noise = Noise(kFrames, 11);
    struct Case {
        std::int32_t code, kind;
    };
    const Case cases[] = {{CAudioFileProcessor::kOpCodeOfflineEffect, CEPrmsProcessEffx::kEffxKindEffect},
                          {CAudioFileProcessor::kOpCodeOfflineEffect, CEPrmsProcessEffx::kEffxKindTimeStretch}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CAudioSample* sample = OpenFixture("ratio.aif", noise, 1);
        ASSERT_NE(sample, nullptr);
        DoublingEffect doubling;
        // 7001 frames are selected, an odd number, so the doubled output of 14002 frames does not
        // come from a tidy input length.
        CAudioSelection selection(kChannelBoth, 1000, 8001);
        CEPrmsProcessEffx prms;
        prms.mSelection = &selection;
        prms.mEffect = &doubling;
        prms.mEffxKind = c.kind;
        ASSERT_EQ(Edit(*sample, c.code, &prms), 0);
        const auto after = Planar(*sample);
        // 14002 frames replace 7001, so the file grows by 7001 to 17001.
        ASSERT_EQ(after[0].size(), kFrames + 7001);
        // Source frame 1000 + i / 2 appears at outputs i and i + 1 for even i; the last output,
        // 14001, comes from frame 8000, the last one selected.
        for (std::uint32_t i = 0; i < 2 * 7001; ++i)
            ASSERT_EQ(after[0][1000 + i], noise[1000 + i / 2]) << i;
        // What followed the selection moves by the growth: frame 8001 is found at 15002, directly
        // after the doubled part.
        for (std::uint32_t i = 8001; i < kFrames; ++i)
            ASSERT_EQ(after[0][i + 7001], noise[i]) << i;
        sample->Release(nullptr);
    }
}

TEST_F(OffLineEffectTest, CrossFadeLoopRepeatsTheRegionSmoothlyAndMovesWhatFollows)
{
    // The loop covers 10000 to 54100. Its 44100 frames hold exactly 440 periods of the sine, so
    // signals one loop length apart are in phase and a correct cross-fade adds no step of its own.
    constexpr std::uint32_t kS = 10000, kLr = 44100, kX = 4410, kK = 3, kFrames = 60000;
    const std::vector<float> sine = Sine(kFrames, 440.0);
    CAudioSample* sample = OpenFixture("loop.aif", sine, 1);
    ASSERT_NE(sample, nullptr);
    MarkerPositionParams marker;
    marker.position = 58000;
    ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
    MarkerPositionParams inside;
    inside.position = 20000;
    ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &inside), 0);

    LinearXFade xfade(kS + kLr - kX, kX);
    CAudioSelection loop(kChannelBoth, kS, kS + kLr);
    CEPrmsFaderEffx prms;
    prms.mSelection = &loop;
    prms.mEffect = &xfade;
    prms.mEffxKind = CEPrmsProcessEffx::kEffxKindXFadeLoop;
    prms.mXFadeLength = kX;
    prms.mNumOfCycles = kK;
    ASSERT_EQ(Edit(*sample, CAudioFileProcessor::kOpCodeOfflineEffect, &prms), 0);
    const auto after = Planar(*sample);
    // Three cycles add three further passes to the one already there: 60000 + 3 * 44100 = 192300
    // frames.
    ASSERT_EQ(after[0].size(), kFrames + kK * kLr);
    const float sourceStep = LargestStep(sine, 1, sine.size());
    for (std::uint32_t k = 1; k <= kK; ++k) {
        // The seams lie at 54100, 98200 and 142300. The range checked takes in the whole fade
        // before a seam and the first two frames after it; the factor of 1.0001 leaves room for
        // float rounding.
        const std::size_t seam = kS + static_cast<std::size_t>(k) * kLr;
        EXPECT_LE(LargestStep(after[0], seam - kX, seam + 2), sourceStep * 1.0001f) << "seam " << k;
    }
    std::vector<std::uint32_t> positions;
    // Marker indices start at 1 and the first null ends the list. The positions are sorted
    // afterwards so that the test does not depend on the order of the list.
    for (std::int32_t i = 1; sample->GetGenericMarkerAtIndex(i) != nullptr; ++i)
        positions.push_back(sample->GetGenericMarkerAtIndex(i)->GetPosition());
    std::sort(positions.begin(), positions.end());
    // The marker inside the loop stays where it was and is not copied into the repeats; the one
    // behind the loop's end moves by 132300 to 190300.
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{20000, 58000 + kK * kLr}));
    sample->Release(nullptr);
}

TEST_F(OffLineEffectTest, ExtraFilesThatEndEarlyAddSilence)
{
    constexpr std::uint32_t kFrames = 9000;
    const std::vector<float> noise = Noise(kFrames, 13);
    const std::vector<float> extraSamples = Noise(1000, 17);
    CAudioSample* sample = OpenFixture("multi.aif", noise, 1);
    CAudioSample* extra = OpenFixture("extra.aif", extraSamples, 1);
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(extra, nullptr);
    SumEffect sum;
    CAudioSelection selection(kChannelBoth, 2000, 8000);
    CEPrmsMultiAudioFileEffx prms;
    prms.mSelection = &selection;
    prms.mEffect = &sum;
    prms.mEffxKind = CEPrmsProcessEffx::kEffxKindMultiFile;
    // The second block takes frames 700 to 1399 of an extra file that has 1000, so 300 real frames
    // must be followed by 400 of silence within one block.
    prms.mBufferLength = 700; // the extra file ends inside a block
    prms.AddAudioFile(extra->GetAudioFile());
    ASSERT_EQ(Edit(*sample, CAudioFileProcessor::kOpCodeOfflineEffect, &prms), 0);
    const auto after = Planar(*sample);
    ASSERT_EQ(after[0].size(), kFrames);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        // The extra file's frame 0 meets the start of the selection, not of the file. From 3000 to
        // 8000 the effect still runs but adds zeros.
        const bool mixed = f >= 2000 && f < 3000;
        ASSERT_FLOAT_EQ(after[0][f], mixed ? noise[f] + extraSamples[f - 2000] : noise[f]) << f;
    }
    prms.DisposeAudioFileArray();
    extra->Release(nullptr);
    sample->Release(nullptr);
}

TEST_F(OffLineEffectTest, CrossFadePasteInsertsTheMaterialWithoutSteps)
{
    constexpr std::uint32_t kFrames = 30000, kP0 = 12000, kLq = 9000, kIn = 2000, kOut = 1500;
    const std::vector<float> sine = Sine(kFrames, 440.0);
    const std::vector<float> material = Sine(kLq, 330.0, 0.4f);
    CAudioSample* sample = OpenFixture("paste.aif", sine, 1);
    CAudioSample* clip = OpenFixture("clip.aif", material, 1);
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(clip, nullptr);
    // The first pass uses fades, the second none. Both edit the same sample, so the second pastes
    // into the already lengthened file, and the length is read again in each pass.
    for (std::uint32_t in : {kIn, 0u}) {
        SCOPED_TRACE(in);
        const std::uint32_t out = in == 0 ? 0 : kOut;
        const std::uint32_t before = sample->GetNumOfFrames();
        LinearXPaste paste(kP0, kLq, in, out);
        // An empty selection marks the insertion point; nothing is replaced.
        CAudioSelection at(kChannelBoth, kP0, kP0);
        CEPrmsMultiAudioFileEffx prms;
        prms.mSelection = &at;
        prms.mEffect = &paste;
        prms.AddAudioFile(clip->GetAudioFile());
        ASSERT_EQ(Edit(*sample, CAudioFileProcessor::kOpCodeXPaste, &prms), 0);
        prms.DisposeAudioFileArray();
        const auto after = Planar(*sample);
        ASSERT_EQ(after[0].size(), before + kLq);
        // Without fades the material must appear exactly. The comparisons with the sine further
        // down would not fit this pass, because the first paste has already moved the file's later
        // frames.
        if (in == 0) {
            for (std::uint32_t i = 0; i < kLq; ++i)
                ASSERT_EQ(after[0][kP0 + i], material[i]) << i;
            continue;
        }
        for (std::uint32_t i = 0; i < kP0; ++i)
            ASSERT_EQ(after[0][i], sine[i]) << i;
        // The original continues unchanged behind the material: frame 12000 is found at 21000.
        for (std::uint32_t i = kP0; i < kFrames; ++i)
            ASSERT_EQ(after[0][i + kLq], sine[i]) << i;
        const float sourceStep = LargestStep(sine, 1, sine.size());
        // A few steps around each end of the material are compared with the steepest step of the
        // source. The 5 percent allow for the slope of the ramp itself, which changes the mix by
        // at most 0.9 / 1501 a frame, about 0.0006 against a source step of about 0.031.
        EXPECT_LE(LargestStep(after[0], kP0 - 2, kP0 + 2), sourceStep * 1.05f);
        EXPECT_LE(LargestStep(after[0], kP0 + kLq - 2, kP0 + kLq + 2), sourceStep * 1.05f);
    }
    // The insertion point has 1000 frames before it while the fade-out asks for 2000; the edit is
    // refused as a bad argument.
    LinearXPaste tooLong(1000, kLq, kIn, 2000);
    CAudioSelection early(kChannelBoth, 1000, 1000);
    CEPrmsMultiAudioFileEffx refused;
    refused.mSelection = &early;
    refused.mEffect = &tooLong;
    refused.AddAudioFile(clip->GetAudioFile());
    EXPECT_EQ(Edit(*sample, CAudioFileProcessor::kOpCodeXPaste, &refused), kStatusBadArgument);
    refused.DisposeAudioFileArray();
    clip->Release(nullptr);
    sample->Release(nullptr);
}

// The clipboard's audio in another channel count than the file's, mixed in
// (a multi-file effect) or pasted with cross-fades: converted as a paste
// converts it, one channel into both, two channels mixed into one.
TEST_F(OffLineEffectTest, ExtraFilesOfAnotherChannelCountAreConvertedAsAPasteConvertsThem)
{
    constexpr std::uint32_t kFrames = 2000, kExtra = 600, kAt = 500;
    struct Case {
        int fileChannels;
        int extraChannels;
        bool crossFadePaste;
    };
    const Case cases[] = {{2, 1, false}, {1, 2, false}, {2, 1, true}, {1, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileChannels << " <- " << c.extraChannels
                                        << (c.crossFadePaste ? " cross-fade paste" : " mix"));
        // Frame f of the file is f (the left) and -f (the right); frame f of
        // the extra file 1000 + f and 3000 + f.
        std::vector<float> file, extra;
        // Whole numbers over 32768 are exact in float, and the ranges of the channels differ, so a
        // swapped or missing channel gives a clearly different value.
        for (std::uint32_t f = 0; f < kFrames; ++f)
            for (int ch = 0; ch < c.fileChannels; ++ch)
                file.push_back((ch == 0 ? 1.0f : -1.0f) * static_cast<float>(f) / 32768.0f);
        for (std::uint32_t f = 0; f < kExtra; ++f)
            for (int ch = 0; ch < c.extraChannels; ++ch)
                extra.push_back(static_cast<float>((ch == 0 ? 1000 : 3000) + f) / 32768.0f);
        CAudioSample* sample = OpenFixture("convert.aif", file, c.fileChannels);
        CAudioSample* clip = OpenFixture("convert-clip.aif", extra, c.extraChannels);
        ASSERT_NE(sample, nullptr);
        ASSERT_NE(clip, nullptr);
        // The extra file's frame as the file's channel ch receives it.
        const auto converted = [&](std::uint32_t f, int ch) {
            // In a stereo file both channels receive the same mono sample. In a mono file the two
            // channels are averaged: frame 0 becomes (1000 + 3000) / 2 = 2000, in units of
            // 1/32768.
            if (c.extraChannels == 1)
                return extra[f];
            return c.fileChannels == 1 ? (extra[2 * f] + extra[2 * f + 1]) * 0.5f : extra[2 * f + ch];
        };
        SumEffect sum;
        // Zero fades make the paste a plain insertion, so the expected values hold the converted
        // samples alone.
        LinearXPaste paste(kAt, kExtra, 0, 0);
        CAudioSelection mixed(kChannelBoth, kAt, kAt + kExtra);
        CAudioSelection at(kChannelBoth, kAt, kAt);
        CEPrmsMultiAudioFileEffx prms;
        prms.mSelection = c.crossFadePaste ? &at : &mixed;
        // The two effects are of different types, so one pointer is cast to the common base to
        // give the conditional expression a single type.
        prms.mEffect = c.crossFadePaste ? static_cast<CAudioEffect*>(&paste) : &sum;
        prms.mEffxKind = CEPrmsProcessEffx::kEffxKindMultiFile;
        prms.AddAudioFile(clip->GetAudioFile());
        ASSERT_EQ(Edit(*sample,
                       c.crossFadePaste ? CAudioFileProcessor::kOpCodeXPaste : CAudioFileProcessor::kOpCodeOfflineEffect,
                       &prms),
                  0);
        prms.DisposeAudioFileArray();
        const auto after = Planar(*sample);
        ASSERT_EQ(after[0].size(), c.crossFadePaste ? kFrames + kExtra : kFrames);
        for (int ch = 0; ch < c.fileChannels; ++ch) {
            const auto original = [&](std::uint32_t f) {
                return file[static_cast<std::size_t>(f) * c.fileChannels + ch];
            };
            // Two frames on either side of the changed range are checked too, which catches a
            // result placed a frame early or late.
            for (std::uint32_t f = kAt - 2; f < kAt + kExtra + 2; ++f) {
                const bool inside = f >= kAt && f < kAt + kExtra;
                float expected = original(f);
                // After a paste, frames behind the material come from 600 frames earlier: output
                // 1100 is original frame 500. In a mix the positions stay and the samples add:
                // with a mono file and a stereo clip, frame 500 is 500 + 2000 = 2500 in units of
                // 1/32768.
                if (c.crossFadePaste)
                    expected = inside ? converted(f - kAt, ch) : original(f < kAt ? f : f - kExtra);
                else if (inside)
                    expected = original(f) + converted(f - kAt, ch);
                ASSERT_FLOAT_EQ(after[ch][f], expected) << "channel " << ch << " frame " << f;
            }
        }
        clip->Release(nullptr);
        sample->Release(nullptr);
    }
}

TEST_F(OffLineEffectTest, AnAlgorithmReplacesTheSelectionBlockByBlock)
{
    constexpr std::uint32_t kFrames = 30000;
    const std::vector<float> noise = Noise(kFrames * 2, 23);
    CAudioSample* sample = OpenFixture("algorithm.aif", noise, 2);
    ASSERT_NE(sample, nullptr);
    const auto before = Planar(*sample);
    InvertingAlgorithm invert;
    std::int32_t selector = 2;
    for (std::int32_t code : {CAudioFileProcessor::kOpCodeAlgorithmInPlace, CAudioFileProcessor::kOpCodeDevelopment}) {
        // 20000 frames make one full block of 12288 and a rest of 7712.
        CAudioSelection selection(kChannelBoth, 100, 20100); // more than one block of 12288 frames
        CEPrmsAlgorithmInPlace prms;
        prms.mSelection = &selection;
        prms.mAlgorithm = &invert;
        prms.mOpData = &selector;
        ASSERT_EQ(Edit(*sample, code, &prms), 0) << code;
    }
    const auto after = Planar(*sample);
    ASSERT_EQ(after[0].size(), kFrames);
    // Negating a float loses nothing, so two inversions restore the samples exactly.
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(after[c] == before[c]); // inverted twice
    CAudioSelection selection(kChannelBoth, 100, 200);
    CEPrmsAlgorithmInPlace missing;
    missing.mSelection = &selection;
    // A record without an algorithm gives the nil-pointer status, in the form that ToShortStatus
    // makes of it.
    EXPECT_EQ(Edit(*sample, CAudioFileProcessor::kOpCodeAlgorithmInPlace, &missing), ToShortStatus(kErrNilPointer));
    sample->Release(nullptr);
}

TEST_F(OffLineEffectTest, TheTwoChannelWorkingCopyFollowsTheMixMode)
{
    constexpr std::uint32_t kFrames = 5000;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::vector<float> noise = Noise(kFrames * static_cast<std::size_t>(channels), 29);
        CAudioSample* sample = OpenFixture("working.aif", noise, channels);
        ASSERT_NE(sample, nullptr);
        CAudioFile* source = sample->GetAudioFile();
        const auto before = Planar(*sample);
        CAudioFilePrms* filePrms = source->GetAudioFilePrms();
        // The destination takes the source's format but starts with no frames; the parameters are
        // released once the file has been created.
        filePrms->SetNumOfFrames(0);
        CAudioFile* dest = nullptr;
        ASSERT_EQ(CAudioFileFactory::GetAudioFileFactory()->GetNewEmptyAudioFile(
                      &dest, Path("working-out.aif"), filePrms, 0, 7, 0, 0, 0, nullptr),
                  0);
        filePrms->Release(nullptr);
        RightTimesThree effect;
        CAudioSelection selection(kChannelBoth, 0, kFrames);
        CEPrmsProcessEffx prms;
        prms.mSelection = &selection;
        prms.mEffect = &effect;
        prms.mBufferLength = 700;
        // The runner is called directly here instead of through the edit command, so the test
        // provides the destination file and sets its length itself.
        COffLineEffectRunner runner(*source->GetProcessor());
        std::uint32_t frames = 0;
        ASSERT_EQ(runner.DoProcessEffx2(source, dest, &prms, &frames, 0), 0);
        EXPECT_EQ(frames, kFrames);
        CAudioFilePrms* destPrms = dest->GetAudioFilePrms();
        // The destination was created with a length of 0, so the test sets the number of frames
        // before reading the samples back.
        destPrms->SetNumOfFrames(kFrames);
        ASSERT_EQ(dest->SetAudioFilePrms(destPrms), 0);
        destPrms->Release(nullptr);
        std::vector<std::vector<float>> out(2, std::vector<float>(kFrames));
        float* buffers[2] = {out[0].data(), out[1].data()};
        unsigned long got = 0;
        dest->ResetSyncAudioBuffers(1);
        // Reads as many channels as the source has; for a mono file the second buffer is not
        // compared.
        ASSERT_EQ(dest->ReadSync(buffers, static_cast<unsigned short>(channels), kFrames, &got, 0, 0, 1), 0);
        for (std::uint32_t f = 0; f < kFrames; ++f) {
            if (channels == 1) {
                ASSERT_FLOAT_EQ(out[0][f], 2.0f * before[0][f]) << f; // the average of 1x and 3x
            } else {
                ASSERT_FLOAT_EQ(out[0][f], before[0][f]) << f;
                ASSERT_FLOAT_EQ(out[1][f], 3.0f * before[1][f]) << f;
            }
        }
        dest->Release(nullptr);
        sample->Release(nullptr);
    }
}

TEST_F(OffLineEffectTest, BadRecordsGiveAStatusAndLeaveTheFile)
{
    const std::vector<float> noise = Noise(50000, 19);
    CAudioSample* sample = OpenFixture("bad.aif", noise, 1);
    ASSERT_NE(sample, nullptr);
    const auto before = Planar(*sample);
    // With a latency of 0 and a sign of 1 the effect is an ordinary one with nothing to refuse, so
    // the status comes from the record.
    LatencyEffect effect(0, 1.0f);
    struct Case {
        const char* name;
        std::uint32_t start, end, buffer, xfade, cycles;
        std::int32_t kind;
        OSStatus status;
    };
    // Each record breaks one rule and keeps the others: a buffer of 0 frames; a fade of 4410 with
    // 1000 frames before the loop; 0 cycles; a loop end of 60000 in a file of 50000 frames. The
    // cases also fix which status each refusal gives.
    const Case cases[] = {
        {"no buffer", 0, 1000, 0, 0, 1, CEPrmsProcessEffx::kEffxKindEffect, kStatusBadArgument},
        {"cross-fade longer than what precedes the loop", 1000, 30000, 512, 4410, 3,
         CEPrmsProcessEffx::kEffxKindXFadeLoop, ToShortStatus(kErrAssertion)},
        {"no repetition", 5000, 30000, 512, 4410, 0, CEPrmsProcessEffx::kEffxKindXFadeLoop, kStatusAlreadyOpen},
        {"loop past the end", 5000, 60000, 512, 10, 1, CEPrmsProcessEffx::kEffxKindXFadeLoop,
         ToShortStatus(kErrAssertion)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioSelection selection(kChannelBoth, c.start, c.end);
        CEPrmsFaderEffx prms;
        prms.mSelection = &selection;
        prms.mEffect = &effect;
        prms.mEffxKind = c.kind;
        prms.mBufferLength = c.buffer;
        prms.mXFadeLength = c.xfade;
        prms.mNumOfCycles = c.cycles;
        EXPECT_EQ(Edit(*sample, CAudioFileProcessor::kOpCodeOfflineEffect, &prms), c.status);
        // Checked after every case, so that a changed file is reported under the name of the
        // record that changed it.
        EXPECT_TRUE(Planar(*sample) == before);
    }
    // The selection is valid and spans the whole file, which leaves the absent effect as the
    // reason for the nil-pointer status.
    CAudioSelection all(kChannelBoth, 0, 50000);
    CEPrmsProcessEffx noEffect;
    noEffect.mSelection = &all;
    EXPECT_EQ(Edit(*sample, CAudioFileProcessor::kOpCodeProcessEffx, &noEffect), ToShortStatus(kErrNilPointer));
    EXPECT_TRUE(Planar(*sample) == before);
    sample->Release(nullptr);
}

} // namespace
