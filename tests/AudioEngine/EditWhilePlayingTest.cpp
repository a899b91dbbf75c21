// Changes made while the engine plays never silence the output: a ramp plays
// through the driver, an output manager and the master mix while another
// thread attaches and detaches 200 silent generators, moves gains and
// re-routes outputs, and every output frame equals the ramp through the gain
// model. The worst time one edit call waited is printed.

#include <gtest/gtest.h>

#include "EditWhilePlayingSupport.h"
#include "NullAudioTestSupport.h"

namespace {

constexpr std::uint32_t kFrames = 256;

// Synchronous device: the test thread runs the cycles back to back, at least
// 20,000 and until the editing thread has made 400 passes over the silent
// generators.
TEST(EditWhilePlaying, EverySynchronousCycleEqualsTheModel)
{
    NullAudioSetup audio({StereoNullDevice(kFrames, 44100.0)});
    ASSERT_EQ(audio.Open(), 0);
    CAudioDriver::SetPlayUsingIRQFlag(true);
    PlayingEngine engine(audio.Driver(), 400000);

    std::vector<float> kept;
    kept.reserve(std::size_t{40000} * kFrames * 2);
    engine.load.Start();
    std::uint32_t cycles = 0;
    while (cycles < 20000 || engine.load.GetRounds() < 400)
        cycles += audio.Device().RunCycles(100, nullptr, &kept);
    engine.load.Stop();

    const RecordingCheck check = CheckRecording(kept, engine.ramp.Expected(), kFrames);
    ReportEditing("synchronous", check, engine.load, 1.0e6 * kFrames / 44100.0);
    EXPECT_EQ(check.start, 0u);
    EXPECT_EQ(check.compared, std::size_t{cycles} * kFrames);
    EXPECT_EQ(check.silentBlocks, 0u);
    EXPECT_EQ(check.mismatches, 0u);
    EXPECT_EQ(engine.master->GetRenderPosition(), std::uint64_t{cycles} * kFrames);
}

// The Null device's own clock thread (192 kHz, so that a period is 1.3 ms);
// the master-output tap records what the device played.
TEST(EditWhilePlaying, TheNullClockPlaysEveryFrameOfTheModel)
{
    constexpr double kRate = 192000.0;
    constexpr std::size_t kRecordCycles = 4000;
    NullAudioSetup audio({StereoNullDevice(kFrames, kRate)}, false);
    ASSERT_EQ(audio.Open(), 0);
    CAudioDriver::SetPlayUsingIRQFlag(true);
    auto* tap = new PreallocatedTap(2, (kRecordCycles + 64) * kFrames);
    CAudioDriverRouter::GetAudioDriverRouter()->AssignAudioMasterOutRecorder(tap);
    tap->Release(nullptr);
    PlayingEngine engine(audio.Driver(), 2 * kRecordCycles + 1000);
    engine.load.Start();
    while (!tap->IsFull())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine.load.Stop();
    CAudioDriverRouter::GetAudioDriverRouter()->RemoveAudioOutputManager(&engine.mainOutput);

    const RecordingCheck check = CheckRecording(tap->Kept(), engine.ramp.Expected(), kFrames);
    ReportEditing("Null clock", check, engine.load, 1.0e6 * kFrames / kRate);
    EXPECT_GE(check.compared, kRecordCycles * kFrames);
    EXPECT_EQ(check.silentBlocks, 0u);
    EXPECT_EQ(check.mismatches, 0u);
}

} // namespace
