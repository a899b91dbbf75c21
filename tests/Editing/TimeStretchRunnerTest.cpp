// Time stretching a tone off line through the editor's edit command: the
// length the ratio asks for, the pitch kept, no click at a splice, and
// lengths beside two other tools' time stretchers.

#include <cmath>
#include <cstdlib>

#include "CAudioEffect.h"
#include "CAudioFileProcessor.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CEfxRTTimeStretcher.h"
#include "CRTTimeStretcher.h"
#include "EditingTestSupport.h"

namespace {

using namespace edtest;

// Checks offline stretching end to end: each test writes a 440 Hz sine to disk, opens it as a
// sample, runs a stretch over the whole of it with an edit command, and inspects the sample
// afterwards. The first test drives an adapter that hands the runner's calls to a bare stretcher,
// and goes on to measure pitch and sample steps in the result. The second passes a ready-made
// effect through the same command and checks the length alone. The command holds plain pointers to
// the selection and effect, so both must live until it returns.
constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kUnit = 512; // the driver's output buffer
constexpr std::uint32_t kUnits = 32; // a splice moves the mean pitch by at most rate / (2 grain)
// 512 * 32 = 16384 frames. By the bound above, a splice may move the mean pitch by 44100 / 32768,
// about 1.35 Hz, which is why the pitch check allows 2 Hz.
constexpr std::uint32_t kGrain = kUnit * kUnits;

// A time-stretch effect on the real-time stretcher; inRatio is input frames
// per output frame.
class StretchEffect : public CAudioEffect {
public:
    explicit StretchEffect(double inRatio) : mRatio(inRatio)
    {
        // EXPECT rather than ASSERT, because a constructor cannot hold the return statement inside
        // GoogleTest's ASSERT macros. A failed setup is recorded and the test runs on.
        EXPECT_EQ(mStretcher.Initialize(kUnits, kUnits, 2.0, 1, kUnit), 0);
        EXPECT_EQ(mStretcher.SetNextTStretchingRatio(inRatio), 0);
    }
    double GetIORatio() const override { return 1.0; } // until the first block
    // The inverse of the stretcher's ratio, since this one counts output frames per input frame:
    // 0.5 gives 2.0, so 44100 frames in become 88200 out.
    double GetOffLineIORatio() const override { return 1.0 / mRatio; }
    // The override is const but the stretcher is reached through a non-const reference, hence the
    // cast; the same holds for the buffered frame count below.
    std::uint32_t GetIOLatency() const override { return const_cast<CRTTimeStretcher&>(mStretcher).GetIOLatency(); }
    std::uint32_t GetNumOfFramesOnBufferOut() const override
    {
        return const_cast<CRTTimeStretcher&>(mStretcher).GetNumOfFramesOnBufferOut();
    }
    OSStatus GetAudioBufferOut(float** outBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                               std::uint32_t inOffset, std::uint32_t* outProduced) override
    {
        return mStretcher.GetAudioBufferOut(outBuffers, inChannels, inFrames, inOffset, outProduced);
    }
    OSStatus DoClearProcessorHistorySelf() override
    {
        mStretcher.ClearHistory();
        return 0;
    }
    using CAudioEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                 std::uint32_t inFrames, std::uint32_t inCapacity, std::uint32_t* outProduced,
                                 std::uint8_t, float, std::uint8_t) override
    {
        return mStretcher.Process(inInput, inChannels, inFrames, outOutput, inCapacity, outProduced, 0, nullptr);
    }

private:
    double mRatio;
    CRTTimeStretcher mStretcher;
};

// Correlates the signal with a cosine and a sine at one frequency and returns the length of the
// resulting vector, so the phase of the tone does not matter. The sum is not divided by the
// length, so results compare only between frequencies of the same signal. The sample rate is fixed
// at 44100, and an empty signal gives 0.
double Magnitude(const std::vector<float>& inSignal, double inHz)
{
    double re = 0.0, im = 0.0;
    for (std::size_t n = 0; n < inSignal.size(); ++n) {
        // The weight rises from 0 at the first sample to 1 in the middle and falls again, so the
        // cut ends of the signal do not smear energy across neighbouring frequencies and blur the
        // peak.
        const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * n / inSignal.size()); // Hann
        re += w * inSignal[n] * std::cos(2.0 * kPi * inHz * n / 44100.0);
        im -= w * inSignal[n] * std::sin(2.0 * kPi * inHz * n / 44100.0);
    }
    return std::hypot(re, im);
}

long FramesOf(const std::string& inPath)
{
    // libsndfile wants the format field zero when it opens a file for reading, which the empty
    // braces ensure.
    SF_INFO info{};
    SNDFILE* file = sf_open(inPath.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return -1;
    sf_close(file);
    return static_cast<long>(info.frames);
}

class TimeStretchRunnerTest : public EditingTest {};

TEST_F(TimeStretchRunnerTest, HalfSpeedDoublesTheLengthAndKeepsTheTone)
{
    constexpr std::uint32_t kN = 44100;
    constexpr float kAmp = 0.5f;
    std::vector<float> sine(kN);
    for (std::uint32_t i = 0; i < kN; ++i)
        sine[i] = static_cast<float>(kAmp * std::sin(2.0 * kPi * 440.0 * i / 44100.0));
    const std::string path = Path("tone.wav");
    WriteFile(path, sine, 1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    StretchEffect stretch(0.5);
    CAudioSelection all(kChannelBoth, 0, kN);
    CEPrmsProcessEffx prms;
    prms.mSelection = &all;
    prms.mEffect = &stretch;
    prms.mEffxKind = CEPrmsProcessEffx::kEffxKindTimeStretch;
    // The same block size the stretcher was initialized with.
    prms.mBufferLength = kUnit;
    CAudioSample::EditCmdStruct command{CAudioFileProcessor::kOpCodeOfflineEffect, &prms};
    ASSERT_EQ(sample->DoCommand(kSampleCmdEdit, &command), 0);
    const std::uint32_t frames = sample->GetNumOfFrames();
    // Fatal, because the code below relies on this length: the body iterators skip 3 * 16384 =
    // 49152 frames in all and would cross in a shorter result.
    ASSERT_EQ(frames, 2 * kN);
    std::vector<float> out(frames);
    float* buffers[1] = {out.data()};
    unsigned long got = 0;
    sample->GetAudioFile()->ResetSyncAudioBuffers(1);
    ASSERT_EQ(sample->GetAudioFile()->ReadSync(buffers, 1, frames, &got, 0, 0, 1), 0);

    // The tone: the spectrum's peak in 400..480 Hz at 0.25 Hz steps, past
    // the stretcher's silent start.
    const std::vector<float> body(out.begin() + kGrain * 2, out.end() - kGrain);
    double best = 0.0, bestHz = 0.0;
    for (double hz = 400.0; hz <= 480.0; hz += 0.25) {
        const double m = Magnitude(body, hz);
        // Strictly greater, so the lowest frequency wins a tie, and a silent result leaves bestHz
        // at 0 and fails the check.
        if (m > best) {
            best = m;
            bestHz = hz;
        }
    }
    EXPECT_NEAR(bestHz, 440.0, 2.0);
    // The largest step between neighbouring samples of a sine is 2 * amplitude * sin(pi * f /
    // rate), here about 0.0313. A splice that jumps further than 1.2 times that, about 0.0376,
    // counts as a click. The loop covers the whole output, start and end included.
    const float sineStep = static_cast<float>(kAmp * 2.0 * std::sin(kPi * 440.0 / 44100.0));
    float step = 0.0f;
    for (std::size_t i = 1; i < out.size(); ++i)
        step = std::max(step, std::fabs(out[i] - out[i - 1]));
    EXPECT_LE(step, 1.2f * sineStep);

    // Beside two other time stretchers, when they are installed.
    const std::string rubber = Path("rubberband.wav");
    const std::string touch = Path("soundstretch.wav");
    // The shell returns nonzero when the program is not found, so the comparison is skipped. If
    // the tool reports success but its file cannot be opened, FramesOf gives -1 and the check
    // fails.
    if (std::system(("rubberband --time 2 " + path + " " + rubber + " >/dev/null 2>&1").c_str()) == 0) {
        EXPECT_NEAR(static_cast<double>(FramesOf(rubber)), frames, kGrain);
    }
    if (std::system(("soundstretch " + path + " " + touch + " -tempo=-50 >/dev/null 2>&1").c_str()) == 0) {
        EXPECT_NEAR(static_cast<double>(FramesOf(touch)), frames, kGrain);
    }
    sample->Release(nullptr);
}


// The built-in Time Stretcher through the same runner: the length comes from
// the ratio set on the effect.
TEST_F(TimeStretchRunnerTest, TheBuiltInStretcherAtHalfSpeedGivesTwiceTheFrames)
{
    constexpr std::uint32_t kN = 44100;
    std::vector<float> sine(kN);
    for (std::uint32_t i = 0; i < kN; ++i)
        sine[i] = static_cast<float>(0.5 * std::sin(2.0 * kPi * 440.0 * i / 44100.0));
    const std::string path = Path("builtin-tone.wav");
    WriteFile(path, sine, 1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    auto* stretch = new CEfxRTTimeStretcher();
    ASSERT_EQ(stretch->Initialize(kN, 44100, 0.0f), 0);
    // Input frames per output frame, as in the adapter above, so 0.5 asks for twice the length.
    ASSERT_EQ(stretch->DoSetTimeStretchingRatio(0.5), 0);
    std::uint32_t on = 1;
    stretch->DoCommand(kAGCmdTurnOn, &on);
    CAudioSelection all(kChannelBoth, 0, kN);
    CEPrmsProcessEffx prms;
    prms.mSelection = &all;
    prms.mEffect = stretch;
    prms.mEffxKind = CEPrmsProcessEffx::kEffxKindTimeStretch;
    prms.mBufferLength = kUnit;
    CAudioSample::EditCmdStruct command{CAudioFileProcessor::kOpCodeOfflineEffect, &prms};
    ASSERT_EQ(sample->DoCommand(kSampleCmdEdit, &command), 0);
    // Not fatal, so the effect and the sample are still released when the length is wrong.
    EXPECT_EQ(sample->GetNumOfFrames(), 2 * kN);
    stretch->Release(nullptr);
    sample->Release(nullptr);
}

} // namespace
