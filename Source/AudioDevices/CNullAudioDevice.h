#pragma once
// CNullAudioDevice: the audio device of our own that needs no sound hardware.
// A clock thread calls the I/O procedures at the device's rate (one cycle
// every buffer-frame-size frames), with silent input and output buffers that
// nobody plays. In its synchronous test mode no thread runs: the test calls
// RunCycles, which runs a given number of cycles on the calling thread, feeds
// a given interleaved input and keeps the interleaved output.
//
// The configuration gives its identity, streams, rates, buffer sizes and
// whether play-through exists; test hooks change its rate and kill it as a
// device of the hardware would. The I/O thread asks for real-time scheduling
// where the system allows it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CAudioHardwareDevice.h"

struct NullAudioDeviceConfig {
    std::string uid = "Null";
    std::string name = "Null";
    // Channels of each stream (one interleaved buffer per stream).
    std::vector<std::uint32_t> inputStreams{2};
    std::vector<std::uint32_t> outputStreams{2};
    double sampleRate = 44100.0;
    std::uint32_t bufferFrames = 512;
    std::uint32_t minBufferFrames = 16;
    std::uint32_t maxBufferFrames = 4096;
    // Further formats offered beside the 32-bit float one (physical list).
    std::vector<AudioStreamBasicDescription> extraFormats;
    bool hasPlayThru = false;
    // The clock thread runs this many times faster than the nominal rate
    // (tests that need many cycles; two devices with slightly different
    // values drift apart as two real clocks do).
    double clockSpeed = 1.0;
    // With the clock thread, every input channel carries a ramp: frame n of
    // the device's input (counted from the start) holds
    // 1 + (n mod inputRampPeriod). 0: silent input.
    std::uint32_t inputRampPeriod = 0;
    // Sizes inside the range that the device still refuses.
    std::vector<std::uint32_t> refusedBufferFrames;
    // Selectable data sources of each direction and clock sources (names;
    // the first is current at first). Empty: the base's single fixed source.
    std::vector<std::string> inputSources;
    std::vector<std::string> outputSources;
    std::vector<std::string> clocks;
};

class CNullAudioDevice : public CAudioHardwareDevice {
public:
    explicit CNullAudioDevice(NullAudioDeviceConfig inConfig);
    ~CNullAudioDevice() override;

    std::string GetUID() const override { return mConfig.uid; }
    std::string GetDriverName() const override { return "Null"; }
    std::string GetName() const override { return mConfig.name; }
    void GetStreamConfiguration(bool inInput, std::vector<std::uint32_t>& outChannels) const override;

    OSStatus GetAvailableFormats(bool inInput, std::uint32_t inIndex, bool inPhysical,
                                 std::vector<AudioStreamBasicDescription>& outFormats) const override;
    OSStatus GetFormat(bool inInput, std::uint32_t inIndex, bool inPhysical,
                       AudioStreamBasicDescription& outFormat) const override;
    bool IsFormatWritable(bool inInput, std::uint32_t inIndex, bool inPhysical) const override;
    OSStatus SetFormat(bool inInput, std::uint32_t inIndex, bool inPhysical,
                       const AudioStreamBasicDescription& inFormat) override;

    OSStatus GetBufferFrameSize(bool inInput, std::uint32_t& outFrames) const override;
    OSStatus SetBufferFrameSize(bool inInput, std::uint32_t inFrames) override;
    OSStatus GetBufferFrameSizeRange(bool inInput, AudioValueRange& outRange) const override;
    bool CanBufferFrameSize(bool inInput, std::uint32_t inFrames) const override;
    OSStatus GetNominalSampleRate(bool inInput, double& outRate) const override;

    OSStatus GetSources(AudioSourceKind inKind, bool inInput, std::vector<std::uint32_t>& outIDs) const override;
    OSStatus GetCurrentSource(AudioSourceKind inKind, bool inInput, std::uint32_t& outID) const override;
    bool IsSourceWritable(AudioSourceKind inKind, bool inInput) const override;
    OSStatus SetCurrentSource(AudioSourceKind inKind, bool inInput, std::uint32_t inID) override;
    OSStatus GetSourceName(AudioSourceKind inKind, bool inInput, std::uint32_t inID,
                           std::string& outName) const override;

    OSStatus GetPlayThru(std::uint32_t inChannel, std::uint32_t& outOn) const override;
    OSStatus SetPlayThru(std::uint32_t inChannel, std::uint32_t inOn) override;

    // ---- Test mode ---------------------------------------------------------------
    // Synchronous: starting runs no thread; RunCycles drives the cycles.
    void SetSynchronousMode(bool inOn) { mSynchronous.store(inOn); }
    bool IsSynchronousMode() const { return mSynchronous.load(); }
    // Runs inCycles cycles now (synchronous mode, device started). The input
    // streams receive consecutive frames of inInput (interleaved over all
    // input channels, silence past its end); the output of every cycle is
    // appended to *outKept (interleaved over all output channels) when given.
    // Answers the cycles run (0 when not started or not synchronous).
    std::uint32_t RunCycles(std::uint32_t inCycles, const std::vector<float>* inInput = nullptr,
                            std::vector<float>* outKept = nullptr);
    // Changes the nominal rate and tells the listeners 'nsrt'.
    void SimulateRateChange(double inRate);
    // Changes the buffer size as another program would (no range check) and
    // tells the listeners 'fsiz', on the calling thread.
    void SimulateBufferSizeChange(std::uint32_t inFrames);
    std::uint64_t GetCyclesRun() const { return mCyclesRun.load(); }

protected:
    OSStatus StartHardware() override;
    void StopHardware() override;

private:
    const std::vector<std::string>& SourceNames(AudioSourceKind inKind, bool inInput) const;
    static std::size_t SourceSlot(AudioSourceKind inKind, bool inInput);
    void ClockThread();
    void RunOneCycle(const std::vector<float>* inInput, std::vector<float>* outKept);
    void PrepareLists(std::uint32_t inFrames);

    NullAudioDeviceConfig mConfig;
    std::atomic<double> mSampleRate;
    std::atomic<std::uint32_t> mBufferFrames;
    std::atomic<std::uint32_t> mPlayThru{0};
    // Current source index per list: input data, output data, clock.
    std::atomic<std::uint32_t> mCurrentSource[3] = {0, 0, 0};
    std::atomic<bool> mSynchronous{false};
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mThreadRun{false};
    std::thread mThread;
    // The clock thread waits here between cycles; a stop wakes it at once.
    std::mutex mClockMutex;
    std::condition_variable mClockWake;
    std::atomic<std::uint64_t> mCyclesRun{0};
    std::uint64_t mFeedPosition = 0; // frames of the test input used
    std::uint64_t mRampPosition = 0; // frames of the input ramp delivered
    // Interleaved storage of the maximum size per stream.
    std::vector<std::vector<float>> mInputStorage;
    std::vector<std::vector<float>> mOutputStorage;
    AudioBufferList mInputList;
    AudioBufferList mOutputList;
};
