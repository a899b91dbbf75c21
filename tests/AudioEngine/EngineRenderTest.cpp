// Whole output cycles: generators through a mix, an output manager and the
// driver into a Null device's buffers and the master-output tap, and
// structural changes on the main thread while another thread renders.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "CAudioManager.h"
#include "CAudioOutputManager.h"
#include "CAudioRenderEpoch.h"
#include "EngineTestDoubles.h"
#include "NullAudioTestSupport.h"

namespace {

constexpr std::uint32_t kFrames = 256;
constexpr std::uint32_t kDeviceChannels = 4;

// The gain stage's smoothing as its design states it: the first sample of a
// change keeps the old gain, the state then moves by s <- a*t + (1 - a)*s per
// sample and snaps to the target once within 0.0001 of it.
class SmoothedGainModel {
public:
    explicit SmoothedGainModel(float inCutOff)
    {
        a = static_cast<float>(1.0 - std::exp(-6.283185307179586 * static_cast<double>(inCutOff)));
        b = 1.0f - a;
    }
    float Next(float inTarget)
    {
        if (gain == inTarget)
            return gain;
        if (state >= inTarget - 0.0001f && state <= inTarget + 0.0001f) {
            state = inTarget;
            gain = inTarget;
            return gain;
        }
        gain = state;
        float next = a * inTarget + b * state;
        state = std::fabs(next) < 1.0e-20f ? 0.0f : next;
        return gain;
    }

private:
    float a;
    float b;
    float state = 1.0f;
    float gain = 1.0f;
};

NullAudioDeviceConfig FourChannelDevice(std::uint32_t inFrames, double inRate = 44100.0)
{
    NullAudioDeviceConfig config;
    config.uid = "Four";
    config.name = "Four";
    config.inputStreams = {};
    config.outputStreams = {kDeviceChannels};
    config.bufferFrames = inFrames;
    config.minBufferFrames = 16;
    config.sampleRate = inRate;
    return config;
}

// An output manager signed to the router, sized by the open driver, pulling inMix.
void SignOutputManager(CAudioOutputManager& ioOutput, CCoreAudioDriver* inDriver, CAudioManager* inMix)
{
    ASSERT_EQ(ioOutput.SignToAudioDriverRouter(), 0);
    ASSERT_EQ(ioOutput.DoCommand(kIOMgrCmdDriverChanged, inDriver), 0);
    ASSERT_EQ(ioOutput.GetNumOfOutputChannels(), kDeviceChannels);
    ioOutput.SetAudioManager(inMix);
}

// The whole output pass on the Null device's cycles: the driver clears its
// buffers, the output manager lets the master mix add its two channels into
// device channels 2 and 3, the tap receives the driver's buffers and the
// device gets them interleaved.
TEST(EngineRender, TwoConstantGeneratorsRoutedToChannelsTwoAndThree)
{
    NullAudioSetup audio({FourChannelDevice(kFrames)});
    ASSERT_EQ(audio.Open(), 0);
    CAudioDriver::SetPlayUsingIRQFlag(true);
    MixHolder master(8192);
    ConstantGenerator half(0.5f);
    ConstantGenerator quarter(-0.25f);
    CAudioGenerator::SetGainMsg leftGain{0.5f};
    half.DoSetChannelGain(&leftGain, 0);
    ASSERT_EQ(half.SetAudioManager(master.mix, 0), 0);
    ASSERT_EQ(quarter.SetAudioManager(master.mix, 0), 0);

    CAudioOutputManager output;
    SignOutputManager(output, audio.Driver(), master.mix);
    ASSERT_EQ(output.DoRedirectOutputTo(0, 2), 0);
    ASSERT_EQ(output.DoRedirectOutputTo(1, 3), 0);
    auto* tap = new TapRecorder();
    tap->DoTurnOn(1);
    CAudioDriverRouter::GetAudioDriverRouter()->AssignAudioMasterOutRecorder(tap);
    tap->Release(nullptr);

    constexpr std::uint32_t kCycles = 100;
    std::vector<float> kept;
    ASSERT_EQ(audio.Device().RunCycles(kCycles, nullptr, &kept), kCycles);
    ASSERT_EQ(kept.size(), std::size_t{kCycles} * kFrames * kDeviceChannels);

    // The mix sums its generators in attachment order into a cleared bus, with
    // its own gains at unity, and adds the bus to the cleared device channels.
    SmoothedGainModel gain(CAudioGenerator::kGainSmoothingCutOff);
    for (std::uint32_t f = 0; f < kCycles * kFrames; ++f) {
        const float* frame = &kept[std::size_t{f} * kDeviceChannels];
        const float expectedLeft = (0.0f + 0.5f * gain.Next(0.5f)) + -0.25f;
        ASSERT_EQ(frame[2], expectedLeft) << "cycle " << f / kFrames << " frame " << f % kFrames;
        ASSERT_EQ(frame[3], 0.25f) << "cycle " << f / kFrames << " frame " << f % kFrames;
        ASSERT_EQ(frame[0], 0.0f) << f;
        ASSERT_EQ(frame[1], 0.0f) << f;
    }
    EXPECT_EQ(kept[kept.size() - 2], 0.0f); // settled: 0.5 * 0.5 - 0.25
    EXPECT_EQ(master->GetRenderPosition(), kCycles * kFrames);
    const auto* tapped = static_cast<TapRecorder*>(audio.Driver()->GetAudioMasterOutRecorder());
    ASSERT_NE(tapped, nullptr);
    EXPECT_EQ(tapped->frames, kept);
}

// The main thread's side of the stress tests: attaches, moves, detaches and
// destroys ten thousand generators, and makes and releases sub-mixes, while
// another thread renders the master mix.
void ChurnGeneratorsAndMixes(CAudioManager* inMaster)
{
    CAudioManager* sub = nullptr;
    for (int i = 0; i < 10000; ++i) {
        if (i % 50 == 0) {
            if (sub != nullptr)
                sub->Release(nullptr);
            sub = new CAudioManager;
            ASSERT_EQ(sub->Initialize(kFrames, 0, inMaster), 0);
            std::uint32_t on = 1;
            sub->DoCommand(kAGCmdTurnOn, &on);
        }
        auto generator = std::make_unique<ConstantGenerator>(0.001f * static_cast<float>(i % 7));
        ASSERT_EQ(generator->SetAudioManager(i % 3 == 0 ? sub : inMaster, static_cast<std::uint8_t>(i % 2)), 0);
        if (i % 5 == 0)
            generator->SetAudioManager(inMaster, 0); // moves between mixes
        if (i % 4 == 0)
            generator->SetAudioManager(nullptr, 0);
        // The rest are destroyed while attached.
    }
    sub->Release(nullptr);
}

void ExpectMasterEmpty(CAudioManager* inMaster)
{
    EXPECT_TRUE(inMaster->GetGeneratorList().IsEmpty());
    EXPECT_TRUE(inMaster->GetAuxList().IsEmpty());
    EXPECT_EQ(inMaster->GetNumOfReferences(), 2); // the holder and the output manager
}

// A render thread of the test's own cycling back to back.
TEST(EngineRender, StructuralChangesWhileRendering)
{
    MixHolder master(1024);
    CAudioOutputManager output;
    ASSERT_EQ(output.Initialize(2, kFrames), 0);
    output.SetAudioManager(master.mix);

    std::atomic<bool> running{true};
    std::atomic<std::uint64_t> cycles{0};
    std::thread renderer([&] {
        std::vector<float> left(kFrames), right(kFrames);
        float* table[2] = {left.data(), right.data()};
        while (running.load()) {
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            std::uint32_t produced = 0;
            output.FillOutAudioBuffers(table, 2, kFrames, &produced, 44100.0f);
            cycles.fetch_add(1);
            std::this_thread::yield();
        }
    });

    ChurnGeneratorsAndMixes(master.mix);
    // Let the renderer run a few cycles over what is left.
    const std::uint64_t seen = cycles.load();
    while (cycles.load() < seen + 5)
        std::this_thread::yield();
    running.store(false);
    renderer.join();
    ExpectMasterEmpty(master.mix);
    output.SetAudioManager(nullptr);
}

// The Null device's clock thread renders through the driver in real time
// (short periods, so that many cycles overlap the changes).
TEST(EngineRender, StructuralChangesWhileTheNullClockRenders)
{
    NullAudioSetup audio({FourChannelDevice(64, 192000.0)}, false);
    ASSERT_EQ(audio.Open(), 0);
    CAudioDriver::SetPlayUsingIRQFlag(true);
    MixHolder master(1024);
    ConstantGenerator steady(0.25f);
    ASSERT_EQ(steady.SetAudioManager(master.mix, 0), 0);
    CAudioOutputManager output;
    SignOutputManager(output, audio.Driver(), master.mix);

    auto waitForCycles = [&](std::uint64_t inCount) {
        const std::uint64_t from = audio.Device().GetCyclesRun();
        while (audio.Device().GetCyclesRun() < from + inCount)
            std::this_thread::yield();
    };
    waitForCycles(2);
    const std::uint64_t before = master->GetRenderPosition();
    ChurnGeneratorsAndMixes(master.mix);
    waitForCycles(5);
    EXPECT_GT(master->GetRenderPosition(), before); // the clock rendered the mix throughout
    ASSERT_EQ(steady.SetAudioManager(nullptr, 0), 0);
    ExpectMasterEmpty(master.mix);
    CAudioDriverRouter::GetAudioDriverRouter()->RemoveAudioOutputManager(&output);
}

TEST(EngineRender, LockWaitsForACycleUnderWayOnAnotherThread)
{
    std::atomic<int> stage{0};
    std::atomic<bool> leftFirst{false};
    std::thread audio([&] {
        StAudioRenderCycle cycle;
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        leftFirst.store(true);
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    CAudioGenerator generator;
    stage.store(2);
    generator.Lock(); // returns only after the other thread's cycle ended
    EXPECT_TRUE(leftFirst.load());
    generator.Unlock();
    audio.join();

    // A cycle of the calling thread does not wait for itself.
    StAudioRenderCycle own;
    generator.Lock();
    generator.Unlock();
}

} // namespace
