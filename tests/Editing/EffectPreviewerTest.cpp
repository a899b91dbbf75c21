// Previewing an off-line effect on the selection through the Null device:
// the previewer alone is heard on the soloed preview channel, loops the play
// range without seams, converts the file's rate to the device's, and gives
// the player's slot chain back as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "../AudioEngine/EngineTestDoubles.h"
#include "../AudioEngine/NullAudioTestSupport.h"
#include "AudioEngineStatus.h"
#include "CAEPreviewer.h"
#include "CAUPlugIn.h"
#include "CLV2World.h"
#include "CAudioEffect.h"
#include "CAudioOutputManager.h"
#include "CAudioSelection.h"
#include "CEfxPitchChanger.h"
#include "CMixPreviewer.h"
#include "StLV2SearchPath.h"
#include "EditingTestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Frames per device cycle. The tests turn frame counts into cycles with it, and the pitch test
// also takes it as the block size of its reference run.
constexpr std::uint32_t kPeriod = 512;

// Multiplies by a gain; optionally asks for sample-accurate cycling. With a
// second input it adds that input instead.
class PreviewTestEffect : public CAudioEffect {
public:
    // With inSum set the gain is not used: ProcessAudioBuffers then adds the two inputs and
    // ignores mGain.
    PreviewTestEffect(float inGain, bool inAccurate, bool inSum = false)
        : mGain(inGain), mAccurate(inAccurate), mSum(inSum)
    {
    }
    bool NeedsSampleAccurateCycling() const override { return mAccurate; }
    using CAudioEffect::ProcessAudioBuffers;
    // In sum mode inInput must hold twice inChannels pointers, the first source's channels
    // followed by the second's. For stereo, output 0 is inInput[0] + inInput[2] and output 1 is
    // inInput[1] + inInput[3]. In gain mode the first inChannels pointers are enough.
    OSStatus ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                 std::uint32_t inFrames, std::uint32_t inCapacity, std::uint32_t* outProduced,
                                 std::uint8_t, float, std::uint8_t) override
    {
        // The output buffers hold inCapacity frames, so a longer input is cut there, and
        // outProduced reports the count really written.
        const std::uint32_t n = std::min(inFrames, inCapacity);
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t i = 0; i < n; ++i)
                outOutput[c][i] = mSum ? inInput[c][i] + inInput[inChannels + c][i] : mGain * inInput[c][i];
        *outProduced = n;
        return 0;
    }

private:
    float mGain;
    bool mAccurate;
    bool mSum;
};

// The device, its master mix as bus 0 of a stand-in document manager, and
// the output manager that pulls it.
class PreviewerTest : public edtest::EditingTest {
protected:
    // The order matters: the device has to be open before its driver can be handed to the output
    // manager, and the mix has to exist before it becomes bus 0 and the manager's source. Tests
    // call this first, because they use mMaster and the device straight away.
    void Start(double inDeviceRate)
    {
        mAudio = std::make_unique<NullAudioSetup>(std::vector<NullAudioDeviceConfig>{StereoNullDevice(kPeriod, inDeviceRate)});
        ASSERT_EQ(mAudio->Open(), 0);
        CAudioDriver::SetPlayUsingIRQFlag(true);
        mMaster = std::make_unique<MixHolder>(8192);
        mManager.mBuses = {mMaster->mix};
        mOutput = std::make_unique<CAudioOutputManager>();
        ASSERT_EQ(mOutput->SignToAudioDriverRouter(), 0);
        ASSERT_EQ(mOutput->DoCommand(kIOMgrCmdDriverChanged, mAudio->Driver()), 0);
        mOutput->SetAudioManager(mMaster->mix);
    }
    void TearDown() override
    {
        // Taken down in the reverse of Start's order: the output manager was given both the driver
        // and the mix, so it goes before either of them.
        mOutput.reset();
        mMaster.reset();
        mAudio.reset();
    }
    // Interleaved stereo output of inCycles periods, at the pace of a real
    // device: the file's reader thread fills the streaming buffers ahead of
    // the player in the time a period lasts.
    std::vector<float> Run(std::uint32_t inCycles)
    {
        std::vector<float> out;
        // The length of one period in whole microseconds: 512 * 1000000 / 44100 gives 11609, the
        // fraction dropped. It is fixed at 44100 Hz, the rate these tests start the device at.
        const auto period = std::chrono::microseconds(std::uint64_t{kPeriod} * 1000000 / 44100);
        const auto begin = std::chrono::steady_clock::now();
        for (std::uint32_t cycle = 0; cycle < inCycles; ++cycle) {
            // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT.
            // The samples of the cycle are appended to out, so it grows by 2 * kPeriod floats a
            // cycle.
            EXPECT_EQ(mAudio->Device().RunCycles(1, nullptr, &out), 1u);
            // The deadline is counted from begin and not from the end of the last cycle, so a late
            // wake-up is caught up with instead of adding to the delay of later cycles.
            std::this_thread::sleep_until(begin + period * (cycle + 1));
        }
        return out;
    }

    FakeDocumentManager mManager;
    std::unique_ptr<NullAudioSetup> mAudio;
    std::unique_ptr<MixHolder> mMaster;
    std::unique_ptr<CAudioOutputManager> mOutput;
};

TEST_F(PreviewerTest, PlaysTheEffectOnTheRangeAloneAndLoopsWithoutSeams)
{
    Start(44100.0);
    // The range starts away from frame 0 and its 3000 frames are no multiple of the 512-frame
    // period (five periods are 2560), so the loop point falls inside a device cycle, where a seam
    // would show.
    constexpr std::uint32_t kFrames = 20000, kStart = 1000, kLength = 3000;
    const std::vector<float> noise = edtest::Noise(kFrames * 2, 3);
    // A float file at the device's rate: samples come back without rounding or rate conversion,
    // which lets the output be compared exactly below.
    edtest::WriteFile(Path("noise.wav"), noise, 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    for (bool accurate : {false, true}) {
        SCOPED_TRACE(accurate);
        CAudioSample* sample = Open(Path("noise.wav"));
        ASSERT_NE(sample, nullptr);
        ASSERT_EQ(sample->SetAudioManager(mMaster->mix, 0), 0);
        // Sends are switched on beforehand so that the test can see activation turn them off and
        // deactivation bring them back.
        std::uint32_t on = 1;
        sample->DoCommand(kAGCmdSetSendsOn, &on);
        // The end is exclusive: the loop plays frames 1000 to 3999, and the frame after 3999 is
        // 1000 again.
        ASSERT_EQ(sample->SetCycleMode(3, kStart, kStart + kLength), 0);
        sample->DoSetCycleON();
        sample->DoGoTo(kStart);

        auto* effect = new PreviewTestEffect(0.5f, accurate);
        auto* previewer = new CAEPreviewer();
        ASSERT_EQ(previewer->Initialize(sample, effect, 2), 0);
        // Gives up the test's own reference. The effect is still needed for the playback below, so
        // from here on the previewer's hold keeps it alive.
        effect->Release(nullptr);
        EXPECT_EQ(previewer->DoCommand(kPreviewerCmdDeactivate, nullptr), 0) << "never active: nothing to do";
        ASSERT_EQ(previewer->DoCommand(kPreviewerCmdActivate, nullptr), 0);
        EXPECT_FALSE(sample->IsSendsManagerOn());
        EXPECT_TRUE(previewer->IsCycleON());
        // Starts at a value other than zero, so that the check below proves the call wrote it. The
        // output pointers are null because a request for zero frames must return before it touches
        // them.
        std::uint32_t produced = 7;
        float* none[2] = {nullptr, nullptr};
        EXPECT_EQ(previewer->FillAudioBuffers(0, none, 2, 0, &produced, 0, 44100.0f), kStatusZeroFramesRequested);
        EXPECT_EQ(produced, 0u);

        ASSERT_EQ(previewer->DoCommand(kTransportCmdPlay, nullptr), 0);
        EXPECT_EQ(sample->GetPlayingState(), kPlayStatePlaying) << "the player's transport follows";
        constexpr std::uint32_t kPasses = 20;
        // Rounded up to whole periods: 20 passes are 60000 frames, which need 118 cycles or 60416
        // frames. The loop below compares the first 60000 and leaves the rest.
        const std::uint32_t cycles = (kPasses * kLength + kPeriod - 1) / kPeriod;
        const std::vector<float> out = Run(cycles);
        ASSERT_EQ(out.size(), std::size_t{cycles} * kPeriod * 2);
        for (std::uint32_t i = 0; i < kPasses * kLength; ++i) {
            // Maps an output frame to its place in the file: output 2999 is frame 3999, output
            // 3000 is frame 1000 again. A single frame lost or doubled at a loop point would shift
            // everything after it and fail.
            const std::uint32_t frame = kStart + i % kLength;
            // Exact equality holds because halving an ordinary float changes just its exponent and
            // rounds nothing.
            ASSERT_EQ(out[2 * i], 0.5f * noise[2 * frame]) << i;
            ASSERT_EQ(out[2 * i + 1], 0.5f * noise[2 * frame + 1]) << i;
        }

        ASSERT_EQ(previewer->DoCommand(kPreviewerCmdDeactivate, nullptr), 0);
        EXPECT_TRUE(sample->IsSendsManagerOn()) << "the chain is as it was before";
        EXPECT_EQ(sample->GetPlayingState(), kPlayStateStopped);
        // The previewer was heard through the mix's aux list, so an empty list shows that
        // deactivation took it out.
        EXPECT_EQ(mMaster->mix->GetAuxList().GetCount(), 0u);
        previewer->Release(nullptr);
        sample->SetAudioManager(nullptr, 0);
        sample->Release(nullptr);
    }
}

// Zero crossings going up, found to a fraction of a frame: the tone's
// frequency from the first to the last.
double MeasuredFrequency(const std::vector<float>& inInterleaved, std::size_t inSkip, double inRate)
{
    // A negative value means no crossing found yet; real positions are zero or more.
    double first = -1.0;
    double last = -1.0;
    int count = 0;
    // Looks at the left channel alone. It starts one past inSkip because each step compares a
    // frame with the one before it.
    for (std::size_t i = inSkip + 1; i < inInterleaved.size() / 2; ++i) {
        const float a = inInterleaved[2 * (i - 1)];
        const float b = inInterleaved[2 * i];
        // With a below zero and b at or above it, a - b cannot be zero, and a sample of exactly 0
        // is counted once, on arrival.
        if (a < 0.0f && b >= 0.0f) {
            // Linear interpolation between the two frames: a = -0.1 and b = 0.3 give -0.1 / -0.4 =
            // 0.25, a quarter of a frame after i - 1.
            const double at = static_cast<double>(i - 1) + a / (a - b);
            // The first crossing opens the measurement and is not counted, so count is the number
            // of whole periods between first and last.
            if (first < 0.0)
                first = at;
            else
                ++count;
            last = at;
        }
    }
    // Periods divided by the seconds they took: 1000 periods across 44100 frames at 44100 Hz give
    // 1000 Hz. With fewer than two crossings there is no period to measure and the result is 0.
    return count > 0 ? count * inRate / (last - first) : 0.0;
}

TEST_F(PreviewerTest, AFileAtAnotherRatePlaysAtItsOwnSpeed)
{
    Start(44100.0);
    // Two seconds at 48000 Hz. The 90 cycles below take about 50155 file frames, so the loop point
    // is not reached and cannot disturb the measurement.
    constexpr std::uint32_t kFrames = 96000;
    std::vector<float> tone(kFrames * 2);
    for (std::uint32_t i = 0; i < kFrames; ++i)
        tone[2 * i] = tone[2 * i + 1] = static_cast<float>(0.5 * std::sin(2.0 * kPi * 1000.0 * i / 48000.0));
    edtest::WriteFile(Path("tone48.wav"), tone, 2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    for (bool accurate : {false, true}) {
        SCOPED_TRACE(accurate);
        CAudioSample* sample = Open(Path("tone48.wav"));
        ASSERT_NE(sample, nullptr);
        ASSERT_EQ(sample->SetCycleMode(3, 0, kFrames), 0);
        sample->DoSetCycleON();
        auto* effect = new PreviewTestEffect(1.0f, accurate);
        auto* previewer = new CAEPreviewer();
        ASSERT_EQ(previewer->Initialize(sample, effect, 2), 0);
        effect->Release(nullptr);
        ASSERT_EQ(previewer->DoCommand(kPreviewerCmdActivate, nullptr), 0);
        ASSERT_EQ(previewer->DoCommand(kTransportCmdPlay, nullptr), 0);
        const std::vector<float> out = Run(90); // about a second
        // Played without conversion the tone would come out at 1000 * 44100 / 48000 = 918.75 Hz,
        // far outside the tolerance of 1 Hz.
        EXPECT_NEAR(MeasuredFrequency(out, 64, 44100.0), 1000.0, 1.0);
        // Released while still active, without a deactivate command, so that the destructor has to
        // do the clearing up.
        previewer->Release(nullptr);
        EXPECT_EQ(mMaster->mix->GetAuxList().GetCount(), 0u) << "destruction leaves the preview channel";
        sample->Release(nullptr);
    }
}

TEST_F(PreviewerTest, OneChannelOfAStereoFileIsHeardOnBothOutputs)
{
    Start(44100.0);
    constexpr std::uint32_t kFrames = 4096;
    const std::vector<float> noise = edtest::Noise(kFrames * 2, 9);
    edtest::WriteFile(Path("pair.wav"), noise, 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    CAudioSample* sample = Open(Path("pair.wav"));
    ASSERT_NE(sample, nullptr);
    // Selects the left channel over the whole file. The selection is set before the previewer is
    // initialized on the player.
    CAudioSelection left(kChannelLeft, 0, kFrames);
    SelectionCmdParams select{&left, 0};
    ASSERT_EQ(sample->DoCommand(kPlayerCmdSetSelection, &select), 0);
    ASSERT_EQ(sample->SetCycleMode(3, 0, kFrames), 0);
    sample->DoSetCycleON();
    auto* effect = new PreviewTestEffect(0.5f, false);
    auto* previewer = new CAEPreviewer();
    ASSERT_EQ(previewer->Initialize(sample, effect, 0), 0);
    effect->Release(nullptr);
    ASSERT_EQ(previewer->DoCommand(kPreviewerCmdActivate, nullptr), 0);
    ASSERT_EQ(previewer->DoCommand(kTransportCmdPlay, nullptr), 0);
    const std::vector<float> out = Run(4);
    for (std::uint32_t i = 0; i < 4 * kPeriod; ++i) {
        ASSERT_EQ(out[2 * i], 0.5f * noise[2 * i]) << i;
        // The right output is compared with the left sample, index 2 * i and not 2 * i + 1. The
        // 2048 frames compared stay inside the file's 4096, so no loop is involved.
        ASSERT_EQ(out[2 * i + 1], 0.5f * noise[2 * i]) << i;
    }
    previewer->Release(nullptr);
    sample->Release(nullptr);
}

// The pitch changer makes as many frames as it is asked for: the preview
// asks it for the period, as the off-line run (whose block is the device's
// buffer) asks it for each block, with the same rounded input block, and
// plays what the off-line run writes rather than a stretched and squeezed
// or drifting copy of it.
TEST_F(PreviewerTest, ThePitchChangerIsHeardAsTheOffLineRunMakesIt)
{
    Start(44100.0);
    // Long enough that neither ratio reaches the loop point: six cycles at ratio 2.0 read 6 * 1024
    // = 6144 of the 8192 frames.
    constexpr std::uint32_t kFrames = 16 * kPeriod;
    const std::vector<float> noise = edtest::Noise(kFrames * 2, 5);
    edtest::WriteFile(Path("pitch.wav"), noise, 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    for (const double pitchRatio : {2.0, 1.2}) {
        SCOPED_TRACE(pitchRatio);
        CAudioSample* sample = Open(Path("pitch.wav"));
        ASSERT_NE(sample, nullptr);
        ASSERT_EQ(sample->SetCycleMode(3, 0, kFrames), 0);
        sample->DoSetCycleON();
        // Used for both the previewed effect and the reference, so the two start from identical
        // settings and any difference comes from how they are fed.
        auto makePitch = [pitchRatio] {
            auto* pitch = new CEfxPitchChanger();
            EXPECT_EQ(pitch->Initialize(), 0);
            CEfxPitchChanger::PitchRatioMsg ratio{pitchRatio, 0.0};
            EXPECT_EQ(pitch->DoCommand(kEfxPitchCmdSetRatio, &ratio), 0);
            return pitch;
        };
        CEfxPitchChanger* effect = makePitch();
        auto* previewer = new CAEPreviewer();
        ASSERT_EQ(previewer->Initialize(sample, effect, 2), 0);
        effect->Release(nullptr);
        ASSERT_EQ(previewer->DoCommand(kPreviewerCmdActivate, nullptr), 0);
        ASSERT_EQ(previewer->DoCommand(kTransportCmdPlay, nullptr), 0);
        constexpr std::uint32_t kCycles = 6;
        const std::vector<float> out = Run(kCycles);

        // The same effect run block by block as the off-line run feeds it:
        // the rounded input block for each period out.
        CEfxPitchChanger* reference = makePitch();
        std::uint32_t on = 1;
        reference->DoCommand(kAGCmdTurnOn, &on);
        // Ratio 2.0 gives 1024 input frames a period; ratio 1.2 gives 614.4, rounded to 614. The
        // second case is the one that exposes a preview that reads at the unrounded ratio, since
        // it would be 2.4 frames off after six cycles.
        const auto block = static_cast<std::uint32_t>(std::round(kPeriod * pitchRatio));
        std::vector<float> in[2] = {std::vector<float>(block), std::vector<float>(block)};
        std::vector<float> made[2] = {std::vector<float>(kPeriod), std::vector<float>(kPeriod)};
        for (std::uint32_t cycle = 0; cycle < kCycles; ++cycle) {
            // Each block begins where the last one ended, counted in rounded blocks: at ratio 1.2
            // cycle 2 starts at frame 1228. One reference instance runs through all cycles, so
            // whatever it carries from block to block is carried here too.
            for (std::uint32_t i = 0; i < block; ++i)
                for (std::uint32_t c = 0; c < 2; ++c)
                    in[c][i] = noise[2 * (block * cycle + i) + c];
            float* inputs[2] = {in[0].data(), in[1].data()};
            float* outputs[2] = {made[0].data(), made[1].data()};
            std::uint32_t produced = 0;
            ASSERT_EQ(reference->ProcessAudioBuffers(0, inputs, outputs, 2, block, kPeriod, &produced, 0, 44100.0f, 0),
                      0);
            ASSERT_EQ(produced, kPeriod);
            for (std::uint32_t i = 0; i < kPeriod; ++i)
                for (std::uint32_t c = 0; c < 2; ++c)
                    ASSERT_NEAR(out[2 * (kPeriod * cycle + i) + c], made[c][i], 1e-6f) << cycle << " " << i;
        }
        reference->Release(nullptr);
        previewer->Release(nullptr);
        sample->Release(nullptr);
    }
}

TEST_F(PreviewerTest, TheMixPreviewerAddsSilenceAfterAShortSecondFile)
{
    Start(44100.0);
    // The second file's 1500 frames end well before the 4000-frame range does, leaving 2500 frames
    // in a pass where nothing may be added.
    constexpr std::uint32_t kFrames = 8000, kStart = 500, kLength = 4000, kSecond = 1500;
    const std::vector<float> noise = edtest::Noise(kFrames * 2, 4);
    const std::vector<float> second = edtest::Noise(kSecond * 2, 8);
    edtest::WriteFile(Path("main.wav"), noise, 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    edtest::WriteFile(Path("second.wav"), second, 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    CAudioSample* sample = Open(Path("main.wav"));
    CAudioSample* other = Open(Path("second.wav"));
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(sample->SetCycleMode(3, kStart, kStart + kLength), 0);
    sample->DoSetCycleON();
    sample->DoGoTo(kStart);
    auto* effect = new PreviewTestEffect(1.0f, false, true);
    auto* previewer = new CMixPreviewer();
    ASSERT_EQ(previewer->Initialize(sample, other->GetAudioFile(), effect), 0);
    effect->Release(nullptr);
    ASSERT_EQ(previewer->DoCommand(kPreviewerCmdActivate, nullptr), 0);
    ASSERT_EQ(previewer->DoCommand(kTransportCmdPlay, nullptr), 0);
    // Rounds down to 15 cycles, 7680 frames: one full pass and 3680 frames of the next, enough to
    // see the second file start again after the loop and run out once more.
    const std::uint32_t cycles = 2 * kLength / kPeriod;
    const std::vector<float> out = Run(cycles);
    for (std::uint32_t i = 0; i < cycles * kPeriod; ++i) {
        const std::uint32_t at = i % kLength;
        for (std::uint32_t c = 0; c < 2; ++c) {
            // The second file is read from its own start, not from kStart: output frame 4000 has
            // at = 0 and expects noise frame 500 plus second frame 0. From at = 1500 on, the main
            // file is expected alone.
            const float added = at < kSecond ? second[2 * at + c] : 0.0f;
            ASSERT_NEAR(out[2 * i + c], noise[2 * (kStart + at) + c] + added, 1e-6f) << i << " " << c;
        }
    }
    previewer->Release(nullptr);
    other->Release(nullptr);
    sample->Release(nullptr);
}

#ifdef VELMORA_TEST_LV2_PATH
// The tests' LV2 plug-in previewed on a loop: its level changed while the
// preview plays (as its view's slider changes it) is heard on the next
// cycles of the device.
TEST_F(PreviewerTest, APlugInLevelChangedWhilePreviewingIsHeard)
{
    const StLV2SearchPath searchPath(VELMORA_TEST_LV2_PATH);
    const CLV2World::PlugInEntry* entry = CLV2World::Get().FindPlugIn("urn:velmora:test:controls");
    ASSERT_NE(entry, nullptr);
    Start(44100.0);
    // Equal to 16 periods of 512, so each Run(16) below covers exactly one pass of the loop.
    // Wherever in the loop it begins, it measures the same set of frames, and the ratio of two
    // levels depends on the plug-in alone.
    constexpr std::uint32_t kFrames = 8192;
    const std::vector<float> noise = edtest::Noise(kFrames * 2, 5);
    edtest::WriteFile(Path("level.wav"), noise, 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    CAudioSample* sample = Open(Path("level.wav"));
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(sample->SetAudioManager(mMaster->mix, 0), 0);
    ASSERT_EQ(sample->SetCycleMode(3, 0, kFrames), 0);
    sample->DoSetCycleON();
    auto* plugIn = new CAUPlugIn();
    // The test keeps its own reference to the plug-in until the end, because it sends the level
    // change to it directly and not through the previewer.
    ASSERT_EQ(plugIn->Load(entry->description, 44100.0f, 1), 0);
    auto* previewer = new CAEPreviewer();
    ASSERT_EQ(previewer->Initialize(sample, plugIn, 2), 0);
    ASSERT_EQ(previewer->DoCommand(kPreviewerCmdActivate, nullptr), 0);
    ASSERT_EQ(previewer->DoCommand(kTransportCmdPlay, nullptr), 0);
    auto leftRms = [](const std::vector<float>& inOut) {
        double sum = 0.0;
        // Steps over the right samples, which is why the sum is divided by half the vector's size.
        for (std::size_t i = 0; i < inOut.size(); i += 2)
            sum += static_cast<double>(inOut[i]) * inOut[i];
        return std::sqrt(sum / static_cast<double>(inOut.size() / 2));
    };
    const double full = leftRms(Run(16));
    // Makes sure the plug-in is heard at all before its level is used as a divisor.
    EXPECT_GT(full, 0.01);
    CAudioEffect::SetParameterMsg quarter{0, 0.25f};
    ASSERT_EQ(plugIn->DoCommand(kEffCmdSetParameterValue, &quarter), 0);
    Run(1); // the cycle that may have started before the change
    EXPECT_NEAR(leftRms(Run(16)) / full, 0.25, 0.02);

    ASSERT_EQ(previewer->DoCommand(kPreviewerCmdDeactivate, nullptr), 0);
    previewer->Release(nullptr);
    plugIn->Release(nullptr);
    sample->SetAudioManager(nullptr, 0);
    sample->Release(nullptr);
}
#endif

} // namespace
