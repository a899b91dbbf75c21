// The master-output recorder on the Null device in synchronous mode: the
// driver hands it the master mix after every cycle, and the recording file
// holds exactly what the device received, written without allocation, lock
// or file call on the audio thread.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../AudioEngine/EngineTestDoubles.h"
#include "../AudioEngine/NullAudioTestSupport.h"
#include "CAudioMasterOutRec.h"
#include "CAudioOutputManager.h"
#include "EditingTestSupport.h"
#include "RealTimeCounters.h"

namespace {

constexpr std::uint32_t kFrames = 256;

// A generator that plays a noise signal, different on each channel.
class NoiseGenerator : public CAudioGenerator {
public:
    explicit NoiseGenerator(std::size_t inFrames) : mLeft(edtest::Noise(inFrames, 5)), mRight(edtest::Noise(inFrames, 11))
    {
        std::uint32_t on = 1;
        DoCommand(kAGCmdTurnOn, &on);
    }
    ~NoiseGenerator() override { SetAudioManager(nullptr, 0); }
    OSStatus FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                              std::uint32_t* outProduced, std::uint8_t inAdd, float) override
    {
        for (std::uint32_t f = 0; f < inFrames; ++f, ++mAt) {
            const std::size_t i = mAt % mLeft.size();
            for (std::uint16_t c = 0; c < inChannels && c < 2; ++c) {
                const float v = 0.5f * (c == 0 ? mLeft[i] : mRight[i]);
                ioBuffers[c][f] = inAdd != 0 ? ioBuffers[c][f] + v : v;
            }
        }
        if (outProduced != nullptr)
            *outProduced = inFrames;
        return 0;
    }

private:
    std::vector<float> mLeft;
    std::vector<float> mRight;
    std::size_t mAt = 0;
};

class MasterOutRecording : public edtest::EditingTest {};

TEST_F(MasterOutRecording, TheFileHoldsTheMasterMixTheDeviceReceived)
{
    CAudioRecorder::SetNewRecSampleResolution(5);
    CAudioRecorder::SetNewRecAudioFileFormat(2);
    CAudioRecorder::SetNewRecStereoMonoID(1);
    NullAudioSetup audio({StereoNullDevice(kFrames, 48000.0)});
    ASSERT_EQ(audio.Open(), 0);
    CAudioDriver::SetPlayUsingIRQFlag(true);
    MixHolder master(8192);
    NoiseGenerator noise(48000);
    ASSERT_EQ(noise.SetAudioManager(master.mix, 0), 0);
    CAudioOutputManager output;
    ASSERT_EQ(output.SignToAudioDriverRouter(), 0);
    ASSERT_EQ(output.DoCommand(kIOMgrCmdDriverChanged, audio.Driver()), 0);
    output.SetAudioManager(master.mix);

    auto* recorder = new CAudioMasterOutRec();
    ASSERT_EQ(recorder->Initialize(0, 8192, 0), 0);
    EXPECT_EQ(recorder->GetAudioFile()->GetSamplingFreq(), 48000.0f);
    std::uint32_t on = 1;
    recorder->DoCommand(kAGCmdTurnOn, &on);
    ASSERT_EQ(audio.Driver()->GetAudioMasterOutRecorder(), static_cast<CAudioMasterOutTap*>(recorder));

    // Warm-up cycles are not recorded.
    ASSERT_EQ(audio.Device().RunCycles(4, nullptr, nullptr), 4u);
    ASSERT_EQ(recorder->DoCommand(kTransportCmdRecord, nullptr), 0);
    constexpr std::uint32_t kCycles = 400; // a little over two seconds
    std::vector<float> kept;
    kept.reserve(std::size_t{kCycles} * kFrames * 2); // the device's own record of its output allocates nothing
    RealTimeCounters::CountOnThisThread(true);
    const RealTimeCounters::Counts before = RealTimeCounters::Get();
    // The device runs at the pace of a real one: the file's writer thread
    // empties the recording buffers in the time a period lasts.
    const auto period = std::chrono::microseconds(std::uint64_t{kFrames} * 1000000 / 48000);
    const auto begin = std::chrono::steady_clock::now();
    for (std::uint32_t cycle = 0; cycle < kCycles; ++cycle) {
        ASSERT_EQ(audio.Device().RunCycles(1, nullptr, &kept), 1u);
        std::this_thread::sleep_until(begin + period * (cycle + 1));
    }
    const RealTimeCounters::Counts used = RealTimeCounters::Get() - before;
    RealTimeCounters::CountOnThisThread(false);
    EXPECT_EQ(used.allocations, 0);
    if (RealTimeCounters::Wrapped()) {
        EXPECT_EQ(used.locks, 0);
        EXPECT_EQ(used.fileCalls, 0);
    }
    recorder->DoCommand(kTransportCmdStop, nullptr);
    recorder->DoTimePoll(nullptr);
    EXPECT_EQ(recorder->GetLostFrames(), 0u);
    EXPECT_EQ(recorder->GetLastWriteStatus(), 0);

    const std::string path = recorder->GetAudioFile()->GetFullPathName().c_str();
    int channels = 0;
    int rate = 0;
    const std::vector<float> file = edtest::ReadFile(path, &channels, &rate);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 48000);
    ASSERT_EQ(kept.size(), std::size_t{kCycles} * kFrames * 2);
    ASSERT_EQ(file.size(), kept.size());
    EXPECT_EQ(file, kept);

    // Releasing the recorder deletes its recording file.
    CAudioDriverRouter::GetAudioDriverRouter()->AssignAudioMasterOutRecorder(nullptr);
    recorder->Release(nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
    CAudioDriverRouter::GetAudioDriverRouter()->RemoveAudioOutputManager(&output);
}

} // namespace
