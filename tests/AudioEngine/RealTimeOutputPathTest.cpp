// The whole audio path of a cycle (device, driver, input and output
// managers, mixes with generator and aux lists, generators with their gain
// stages and meters, the master-output tap) allocates nothing, locks no mutex
// and calls no file function once prepared, also while the main thread
// attaches and detaches generators, moves gains and re-routes.

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

#include "CAudioInputManager.h"
#include "EditWhilePlayingSupport.h"
#include "NullAudioTestSupport.h"
#include "RealTimeCounters.h"

namespace {

constexpr std::uint32_t kFrames = 256;

NullAudioDeviceConfig DuplexDevice()
{
    NullAudioDeviceConfig config;
    config.uid = "Duplex";
    config.name = "Duplex";
    config.inputStreams = {2};
    config.outputStreams = {2};
    config.bufferFrames = kFrames;
    return config;
}

TEST(RealTimeOutputPath, CyclesAllocateLockAndTouchFilesNever)
{
    NullAudioSetup audio({DuplexDevice()});
    ASSERT_EQ(audio.Open(), 0);
    CAudioDriver::SetPlayUsingIRQFlag(true);
    auto* tap = new PreallocatedTap(2, 4096 * kFrames);
    CAudioDriverRouter::GetAudioDriverRouter()->AssignAudioMasterOutRecorder(tap);
    tap->Release(nullptr);
    PlayingEngine engine(audio.Driver(), 8192);
    // A sub-mix under the master, an aux generator and a live input.
    MixHolder sub(8192);
    ASSERT_EQ(sub->SetAudioManager(engine.master.mix, 0), 0);
    ConstantGenerator underSub(0.125f);
    ASSERT_EQ(underSub.SetAudioManager(sub.mix, 0), 0);
    ConstantGenerator aux(0.0625f);
    ASSERT_EQ(aux.SetAudioManager(engine.master.mix, 1), 0);
    CAudioInputManager input;
    ASSERT_EQ(input.SignToAudioDriverRouter(), 0);
    ASSERT_EQ(input.DoCommand(kIOMgrCmdDriverChanged, audio.Driver()), 0);
    const std::vector<float> signal(std::size_t{4096} * kFrames * 2, 0.25f);

    // Preparation: the first cycles run uncounted.
    ASSERT_EQ(audio.Device().RunCycles(8, &signal, nullptr), 8u);

    engine.load.Start();
    RealTimeCounters::CountOnThisThread(true);
    const RealTimeCounters::Counts before = RealTimeCounters::Get();
    std::uint32_t cycles = 0;
    while (cycles < 2000 || engine.load.GetRounds() < 2)
        cycles += audio.Device().RunCycles(10, &signal, nullptr);
    const RealTimeCounters::Counts used = RealTimeCounters::Get() - before;
    RealTimeCounters::CountOnThisThread(false);
    engine.load.Stop();

    EXPECT_EQ(used.allocations, 0);
    if (RealTimeCounters::Wrapped()) {
        EXPECT_EQ(used.locks, 0);
        EXPECT_EQ(used.fileCalls, 0);
    }
    // Every cycle rendered the master mix (none skipped for an edit).
    EXPECT_EQ(engine.master->GetRenderPosition(), std::uint64_t{cycles + 8} * kFrames);
    // On a loaded machine the editing thread may need more cycles than the
    // signal holds, and the device feeds silence past its end: one more
    // cycle with input that reaches it.
    const std::vector<float> tail(std::size_t{cycles + 9} * kFrames * 2, 0.25f);
    ASSERT_EQ(audio.Device().RunCycles(1, &tail, nullptr), 1u);
    float* taken[2] = {nullptr, nullptr};
    std::uint32_t produced = 0;
    std::vector<float> left(kFrames), right(kFrames);
    taken[0] = left.data();
    taken[1] = right.data();
    EXPECT_EQ(input.FillOutAudioBuffers(taken, 2, kFrames, &produced), 0);
    EXPECT_EQ(produced, kFrames);
    EXPECT_EQ(left[0], 0.25f); // the live input went through the input pass

    CAudioDriverRouter::GetAudioDriverRouter()->RemoveAudioInputManager(&input);
    ASSERT_EQ(underSub.SetAudioManager(nullptr, 0), 0);
    ASSERT_EQ(aux.SetAudioManager(nullptr, 0), 0);
    ASSERT_EQ(sub->SetAudioManager(nullptr, 0), 0);
}

// The counters see what they are meant to see.
TEST(RealTimeOutputPath, TheCountersCount)
{
    RealTimeCounters::CountOnThisThread(true);
    const RealTimeCounters::Counts before = RealTimeCounters::Get();
    std::vector<float> storage(10);
    EXPECT_NE(storage.data(), nullptr);
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    if (FILE* file = std::fopen("/dev/null", "r"))
        std::fclose(file);
    const RealTimeCounters::Counts used = RealTimeCounters::Get() - before;
    RealTimeCounters::CountOnThisThread(false);
    EXPECT_GE(used.allocations, 1);
    if (RealTimeCounters::Wrapped()) {
        EXPECT_GE(used.locks, 1);
        EXPECT_GE(used.fileCalls, 1);
    }
}

} // namespace
