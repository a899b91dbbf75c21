// The Null audio device: its clock thread calls the I/O procedure until it is
// stopped, and its synchronous mode feeds input and keeps output.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "CNullAudioDevice.h"

namespace {

// The count is atomic because the device's clock thread raises it while the test's thread polls
// it.
struct Counter {
    std::atomic<int> cycles{0};
};

// Leaves the buffers alone, so the count depends on nothing but how often the device calls.
OSStatus CountCycles(AudioDeviceID, const AudioTimeStamp*, const AudioBufferList*, const AudioTimeStamp*,
                     AudioBufferList*, const AudioTimeStamp*, void* inClient)
{
    static_cast<Counter*>(inClient)->cycles.fetch_add(1);
    return 0;
}

// Output = input + 1 on every channel of the first buffers.
OSStatus Echo(AudioDeviceID, const AudioTimeStamp*, const AudioBufferList* inInput, const AudioTimeStamp*,
              AudioBufferList* outOutput, const AudioTimeStamp*, void*)
{
    const float* in = static_cast<const float*>(inInput->mBuffers[0].mData);
    float* out = static_cast<float*>(outOutput->mBuffers[0].mData);
    // The size is in bytes and covers all interleaved channels: four stereo frames are 32 bytes,
    // which makes 8 samples. The input buffer has to be at least as long as the output buffer.
    for (std::uint32_t i = 0; i < outOutput->mBuffers[0].mDataByteSize / sizeof(float); ++i)
        out[i] = in[i] + 1.0f;
    return 0;
}

} // namespace

TEST(NullAudioDeviceTest, ClockThreadRunsCyclesUntilStopped)
{
    NullAudioDeviceConfig config;
    // 64 frames at 48 kHz make a cycle of about 1.3 ms, so five cycles need some 7 ms. The
    // deadline of five seconds is there for a heavily loaded machine.
    config.bufferFrames = 64;
    config.sampleRate = 48000.0;
    CNullAudioDevice device(config);
    Counter counter;
    ASSERT_EQ(device.AddIOProc(&CountCycles, &counter), 0);
    ASSERT_EQ(device.StartIOProc(&CountCycles), 0);
    EXPECT_TRUE(device.IsRunning());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (counter.cycles.load() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(device.StopIOProc(&CountCycles), 0);
    EXPECT_FALSE(device.IsRunning());
    // Taken after the stop has returned, since cycles may still run between the end of the loop
    // and the stop.
    const int seen = counter.cycles.load();
    EXPECT_GE(seen, 5);
    // Long enough for about seven more cycles, so a thread that was still running would move the
    // count.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(counter.cycles.load(), seen);
    EXPECT_EQ(device.RemoveIOProc(&CountCycles), 0);
}

// A stop does not wait for the clock's next cycle: with a cycle of about an
// hour it returns long before the deadline.
TEST(NullAudioDeviceTest, StopWakesTheClockThreadBetweenCycles)
{
    NullAudioDeviceConfig config;
    config.bufferFrames = 4096;
    config.sampleRate = 44100.0;
    config.clockSpeed = 1e-3; // 4096 frames at 44.1 Hz: 93 s a cycle
    CNullAudioDevice device(config);
    Counter counter;
    ASSERT_EQ(device.AddIOProc(&CountCycles, &counter), 0);
    ASSERT_EQ(device.StartIOProc(&CountCycles), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (counter.cycles.load() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A fatal check is possible here because the helper thread does not exist yet. It also shows
    // that the clock thread has entered its long wait, which the stop has to break.
    ASSERT_EQ(counter.cycles.load(), 1) << "the first cycle runs at once, the second waits";
    std::atomic<bool> stopped{false};
    // The stop runs on a thread of its own so that the test can watch the time it takes. The flag
    // is set only after the stop has returned.
    std::thread stopper([&] {
        device.StopIOProc(&CountCycles);
        stopped.store(true);
    });
    // The 30 seconds are well below the 93 of a cycle, so a stop that slept until the next cycle
    // would miss this deadline.
    const auto stopDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stopped.load() && std::chrono::steady_clock::now() < stopDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Not a fatal check: leaving the test here would destroy a thread that has not been joined,
    // which ends the whole program.
    EXPECT_TRUE(stopped.load()) << "the stop waited for the next cycle";
    stopper.join();
    EXPECT_FALSE(device.IsRunning());
    // Waking the thread must not count as a cycle of its own.
    EXPECT_EQ(counter.cycles.load(), 1);
    EXPECT_EQ(device.RemoveIOProc(&CountCycles), 0);
}

TEST(NullAudioDeviceTest, SynchronousModeFeedsInputAndKeepsOutput)
{
    NullAudioDeviceConfig config;
    config.bufferFrames = 4;
    config.minBufferFrames = 1;
    CNullAudioDevice device(config);
    // In this mode the test drives the cycles through RunCycles, which answers how many it ran, so
    // no waiting or atomics are needed.
    device.SetSynchronousMode(true);
    EXPECT_EQ(device.RunCycles(1), 0u); // not started
    ASSERT_EQ(device.AddIOProc(&Echo, nullptr), 0);
    ASSERT_EQ(device.StartIOProc(&Echo), 0);
    const std::vector<float> input{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; // five stereo frames
    std::vector<float> kept;
    EXPECT_EQ(device.RunCycles(2, &input, &kept), 2u);
    // Two cycles of 4 stereo frames are 16 samples. The input gives the first 10, each raised by
    // 1; the remaining 6 are fed as silence and come out as 0 + 1.
    EXPECT_EQ(kept, (std::vector<float>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(device.SetBufferFrameSize(false, 8), 0);
    // The refused size must leave the accepted 8 in place, which is read back below.
    EXPECT_NE(device.SetBufferFrameSize(false, 100000), 0);
    std::uint32_t frames = 0;
    device.GetBufferFrameSize(false, frames);
    EXPECT_EQ(frames, 8u);
}
