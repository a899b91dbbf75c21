// Whole output cycles: generators through a mix and an output manager into
// device buffers, and structural changes on the main thread while another
// thread renders.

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

TEST(EngineRender, TwoConstantGeneratorsRoutedToChannelsTwoAndThree)
{
    MixHolder master(8192);
    ConstantGenerator half(0.5f);
    ConstantGenerator quarter(-0.25f);
    CAudioGenerator::SetGainMsg leftGain{0.5f};
    half.DoSetChannelGain(&leftGain, 0);
    ASSERT_EQ(half.SetAudioManager(master.mix, 0), 0);
    ASSERT_EQ(quarter.SetAudioManager(master.mix, 0), 0);

    CAudioOutputManager output;
    ASSERT_EQ(output.Initialize(kDeviceChannels, kFrames), 0);
    output.SetAudioManager(master.mix);
    ASSERT_EQ(output.DoRedirectOutputTo(0, 2), 0);
    ASSERT_EQ(output.DoRedirectOutputTo(1, 3), 0);

    SmoothedGainModel gain(CAudioGenerator::kGainSmoothingCutOff);
    std::vector<std::vector<float>> device(kDeviceChannels, std::vector<float>(kFrames));
    std::vector<float*> table;
    for (auto& channel : device)
        table.push_back(channel.data());
    for (int cycle = 0; cycle < 100; ++cycle) {
        for (auto& channel : device)
            std::fill(channel.begin(), channel.end(), 0.0f); // the driver clears them
        std::uint32_t produced = 0;
        ASSERT_EQ(output.FillOutAudioBuffers(table.data(), kDeviceChannels, kFrames, &produced, 44100.0f), 0);
        ASSERT_EQ(produced, kFrames);
        for (std::uint32_t n = 0; n < kFrames; ++n) {
            const float expectedLeft = (0.0f + 0.5f * gain.Next(0.5f)) + -0.25f;
            ASSERT_EQ(device[2][n], expectedLeft) << "cycle " << cycle << " frame " << n;
            ASSERT_EQ(device[3][n], 0.25f) << "cycle " << cycle << " frame " << n;
            ASSERT_EQ(device[0][n], 0.0f);
            ASSERT_EQ(device[1][n], 0.0f);
        }
    }
    EXPECT_EQ(device[2][kFrames - 1], 0.0f); // settled: 0.5 * 0.5 - 0.25
    EXPECT_EQ(master->GetRenderPosition(), 100u * kFrames);
    half.SetAudioManager(nullptr, 0);
    quarter.SetAudioManager(nullptr, 0);
    output.SetAudioManager(nullptr);
}

// A render thread cycling back to back while the main thread attaches,
// detaches and destroys generators and mixes.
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

    CAudioManager* sub = nullptr;
    for (int i = 0; i < 10000; ++i) {
        if (i % 50 == 0) {
            if (sub != nullptr)
                sub->Release(nullptr);
            sub = new CAudioManager;
            ASSERT_EQ(sub->Initialize(kFrames, 0, master.mix), 0);
            std::uint32_t on = 1;
            sub->DoCommand(kAGCmdTurnOn, &on);
        }
        auto generator = std::make_unique<ConstantGenerator>(0.001f * static_cast<float>(i % 7));
        ASSERT_EQ(generator->SetAudioManager(i % 3 == 0 ? sub : master.mix, static_cast<std::uint8_t>(i % 2)), 0);
        if (i % 5 == 0)
            generator->SetAudioManager(master.mix, 0); // moves between mixes
        if (i % 4 == 0)
            generator->SetAudioManager(nullptr, 0);
        // The rest are destroyed while attached.
    }
    sub->Release(nullptr);
    // Let the renderer run a few cycles over what is left.
    const std::uint64_t seen = cycles.load();
    while (cycles.load() < seen + 5)
        std::this_thread::yield();
    running.store(false);
    renderer.join();
    EXPECT_TRUE(master->GetGeneratorList().IsEmpty());
    EXPECT_TRUE(master->GetAuxList().IsEmpty());
    EXPECT_EQ(master->GetNumOfReferences(), 2); // the holder and the output manager
    output.SetAudioManager(nullptr);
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
