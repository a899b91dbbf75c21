/*
 * Plays the part of a sound device in software: each cycle clears the buffers, fills the input
 * from test data or a ramp, runs the I/O procedures and may keep their output. Cycles come from a
 * clock thread paced by the steady clock or, in synchronous mode, from RunCycles on the caller's
 * thread. The mode has to be chosen before the start, because StartHardware reads it to decide
 * whether a thread is needed. Rate, buffer size, sources and run flags are atomics, since other
 * threads may change them while cycles run; the feed and ramp positions are plain counters that
 * the cycles advance.
 */
#include "CNullAudioDevice.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <time.h>

namespace {

std::uint64_t MonotonicNanos()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000ull + static_cast<std::uint64_t>(now.tv_nsec);
}

void AskForRealTimeScheduling()
{
    sched_param param{};
    // On Linux the lowest SCHED_FIFO priority is 1, so this asks for 11.
    param.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO) + 10);
    // Refused without the privilege: the thread then runs at normal priority.
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

// The buffer lists get one entry per stream, so streams past the limit are dropped before storage
// and lists are built from the configuration.
void ClampStreams(std::vector<std::uint32_t>& ioStreams)
{
    if (ioStreams.size() > kAudioBufferListMaxBuffers)
        ioStreams.resize(kAudioBufferListMaxBuffers);
}

} // namespace

CNullAudioDevice::CNullAudioDevice(NullAudioDeviceConfig inConfig)
    : mConfig(std::move(inConfig)), mSampleRate(mConfig.sampleRate), mBufferFrames(mConfig.bufferFrames)
{
    ClampStreams(mConfig.inputStreams);
    ClampStreams(mConfig.outputStreams);
    // std::clamp needs its lower bound not to exceed the upper one, so the minimum wins: 512 with
    // a maximum of 256 makes both 512. This must also precede the storage below, which is sized by
    // the maximum.
    mConfig.maxBufferFrames = std::max(mConfig.maxBufferFrames, mConfig.minBufferFrames);
    mBufferFrames.store(std::clamp(mConfig.bufferFrames, mConfig.minBufferFrames, mConfig.maxBufferFrames));
    // Sized once for the largest buffer, so that cycles need no allocation: a stereo stream with a
    // maximum of 4096 frames takes 8192 floats.
    for (std::uint32_t channels : mConfig.inputStreams)
        mInputStorage.emplace_back(static_cast<std::size_t>(channels) * mConfig.maxBufferFrames, 0.0f);
    for (std::uint32_t channels : mConfig.outputStreams)
        mOutputStorage.emplace_back(static_cast<std::size_t>(channels) * mConfig.maxBufferFrames, 0.0f);
    // The lists point straight into the storage, so the storage must not be resized after this.
    mInputList.mNumberBuffers = static_cast<std::uint32_t>(mInputStorage.size());
    for (std::uint32_t b = 0; b < mInputList.mNumberBuffers; ++b) {
        mInputList.mBuffers[b].mNumberChannels = mConfig.inputStreams[b];
        mInputList.mBuffers[b].mData = mInputStorage[b].data();
    }
    mOutputList.mNumberBuffers = static_cast<std::uint32_t>(mOutputStorage.size());
    for (std::uint32_t b = 0; b < mOutputList.mNumberBuffers; ++b) {
        mOutputList.mBuffers[b].mNumberChannels = mConfig.outputStreams[b];
        mOutputList.mBuffers[b].mData = mOutputStorage[b].data();
    }
}

CNullAudioDevice::~CNullAudioDevice()
{
    // The clock thread uses the members and must be joined before they go; destroying a
    // std::thread that is still joinable ends the program.
    StopHardware();
}

void CNullAudioDevice::GetStreamConfiguration(bool inInput, std::vector<std::uint32_t>& outChannels) const
{
    outChannels = inInput ? mConfig.inputStreams : mConfig.outputStreams;
}

OSStatus CNullAudioDevice::GetAvailableFormats(bool inInput, std::uint32_t inIndex, bool inPhysical,
                                               std::vector<AudioStreamBasicDescription>& outFormats) const
{
    const OSStatus status = CAudioHardwareDevice::GetAvailableFormats(inInput, inIndex, inPhysical, outFormats);
    // The extra formats follow those of the base class, and only in the physical list.
    if (status == 0 && inPhysical)
        outFormats.insert(outFormats.end(), mConfig.extraFormats.begin(), mConfig.extraFormats.end());
    return status;
}

OSStatus CNullAudioDevice::GetFormat(bool inInput, std::uint32_t inIndex, bool inPhysical,
                                     AudioStreamBasicDescription& outFormat) const
{
    return CAudioHardwareDevice::GetFormat(inInput, inIndex, inPhysical, outFormat);
}

bool CNullAudioDevice::IsFormatWritable(bool, std::uint32_t, bool inPhysical) const
{
    return inPhysical && !mConfig.extraFormats.empty();
}

OSStatus CNullAudioDevice::SetFormat(bool inInput, std::uint32_t inIndex, bool inPhysical,
                                     const AudioStreamBasicDescription&)
{
    if (!IsFormatWritable(inInput, inIndex, inPhysical))
        return kAudioHardwareIllegalOperationError;
    // The physical format never changes what the I/O procedure receives.
    NotifyPropertyChanged(0, inInput, kAudioDevicePropertyStreamFormat);
    return 0;
}

OSStatus CNullAudioDevice::GetBufferFrameSize(bool, std::uint32_t& outFrames) const
{
    outFrames = mBufferFrames.load();
    return 0;
}

OSStatus CNullAudioDevice::SetBufferFrameSize(bool inInput, std::uint32_t inFrames)
{
    if (!CanBufferFrameSize(inInput, inFrames))
        return kAudioHardwareIllegalOperationError;
    // The exchange stores the new size and fetches the old one in a single step, so setting the
    // current size again notifies nobody.
    if (mBufferFrames.exchange(inFrames) != inFrames)
        NotifyPropertyChanged(0, inInput, kAudioDevicePropertyBufferFrameSize);
    return 0;
}

OSStatus CNullAudioDevice::GetBufferFrameSizeRange(bool, AudioValueRange& outRange) const
{
    outRange.mMinimum = mConfig.minBufferFrames;
    outRange.mMaximum = mConfig.maxBufferFrames;
    return 0;
}

OSStatus CNullAudioDevice::GetNominalSampleRate(bool, double& outRate) const
{
    outRate = mSampleRate.load();
    return 0;
}

OSStatus CNullAudioDevice::GetPlayThru(std::uint32_t inChannel, std::uint32_t& outOn) const
{
    if (!mConfig.hasPlayThru)
        return CAudioHardwareDevice::GetPlayThru(inChannel, outOn);
    outOn = mPlayThru.load();
    return 0;
}

OSStatus CNullAudioDevice::SetPlayThru(std::uint32_t inChannel, std::uint32_t inOn)
{
    if (!mConfig.hasPlayThru)
        return CAudioHardwareDevice::SetPlayThru(inChannel, inOn);
    // Any nonzero value is kept as 1. There is one switch for the whole device; the channel only
    // goes into the notification.
    mPlayThru.store(inOn != 0 ? 1 : 0);
    NotifyPropertyChanged(inChannel, true, kAudioDevicePropertyPlayThru);
    return 0;
}

bool CNullAudioDevice::CanBufferFrameSize(bool inInput, std::uint32_t inFrames) const
{
    const auto& refused = mConfig.refusedBufferFrames;
    // The base class has to accept the size first; the configured refusals then narrow its answer.
    return CAudioHardwareDevice::CanBufferFrameSize(inInput, inFrames) &&
           std::find(refused.begin(), refused.end(), inFrames) == refused.end();
}

// Sources of the configuration have the IDs 1, 2, ... in list order.
const std::vector<std::string>& CNullAudioDevice::SourceNames(AudioSourceKind inKind, bool inInput) const
{
    // Clocks belong to the device as a whole, so the direction is ignored for them.
    if (inKind == AudioSourceKind::kClock)
        return mConfig.clocks;
    return inInput ? mConfig.inputSources : mConfig.outputSources;
}

std::size_t CNullAudioDevice::SourceSlot(AudioSourceKind inKind, bool inInput)
{
    // These numbers index mCurrentSource and must stay in step with the order of its entries.
    return inKind == AudioSourceKind::kClock ? 2 : (inInput ? 0 : 1);
}

OSStatus CNullAudioDevice::GetSources(AudioSourceKind inKind, bool inInput, std::vector<std::uint32_t>& outIDs) const
{
    const auto& names = SourceNames(inKind, inInput);
    if (names.empty())
        return CAudioHardwareDevice::GetSources(inKind, inInput, outIDs);
    outIDs.clear();
    for (std::uint32_t i = 0; i < names.size(); ++i)
        outIDs.push_back(i + 1);
    return 0;
}

OSStatus CNullAudioDevice::GetCurrentSource(AudioSourceKind inKind, bool inInput, std::uint32_t& outID) const
{
    if (SourceNames(inKind, inInput).empty())
        return CAudioHardwareDevice::GetCurrentSource(inKind, inInput, outID);
    // The stored value is a 0-based index, one below the ID: the initial 0 answers ID 1.
    outID = mCurrentSource[SourceSlot(inKind, inInput)].load() + 1;
    return 0;
}

bool CNullAudioDevice::IsSourceWritable(AudioSourceKind inKind, bool inInput) const
{
    return !SourceNames(inKind, inInput).empty();
}

OSStatus CNullAudioDevice::SetCurrentSource(AudioSourceKind inKind, bool inInput, std::uint32_t inID)
{
    const auto& names = SourceNames(inKind, inInput);
    if (names.empty())
        return CAudioHardwareDevice::SetCurrentSource(inKind, inInput, inID);
    // With three names, IDs 1 to 3 pass and ID 3 is stored as 2. Refusing 0 here keeps the
    // subtraction below from wrapping around.
    if (inID == 0 || inID > names.size())
        return kAudioHardwareIllegalOperationError;
    mCurrentSource[SourceSlot(inKind, inInput)].store(inID - 1);
    NotifySourceChanged(inKind, inInput);
    return 0;
}

OSStatus CNullAudioDevice::GetSourceName(AudioSourceKind inKind, bool inInput, std::uint32_t inID,
                                         std::string& outName) const
{
    const auto& names = SourceNames(inKind, inInput);
    if (names.empty())
        return CAudioHardwareDevice::GetSourceName(inKind, inInput, inID, outName);
    if (inID == 0 || inID > names.size())
        return kAudioHardwareUnknownPropertyError;
    outName = names[inID - 1];
    return 0;
}

void CNullAudioDevice::SimulateBufferSizeChange(std::uint32_t inFrames)
{
    mBufferFrames.store(inFrames);
    NotifyPropertyChanged(0, false, kAudioDevicePropertyBufferFrameSize);
}

void CNullAudioDevice::SimulateRateChange(double inRate)
{
    mSampleRate.store(inRate);
    NotifyPropertyChanged(0, false, kAudioDevicePropertyNominalSampleRate);
}

OSStatus CNullAudioDevice::StartHardware()
{
    // Each start reads the test input from its first frame again, while the ramp position and the
    // cycle count carry on from the previous run.
    mFeedPosition = 0;
    mStarted.store(true);
    if (mSynchronous.load())
        return 0;
    // Set before the thread exists, or its loop could find the flag false and end at once.
    mThreadRun.store(true);
    mThread = std::thread([this] { ClockThread(); });
    return 0;
}

void CNullAudioDevice::StopHardware()
{
    mStarted.store(false);
    {
        // Under the lock: the thread either sees the flag before it waits
        // or is waiting and hears the call.
        const std::lock_guard<std::mutex> lock(mClockMutex);
        mThreadRun.store(false);
    }
    mClockWake.notify_all();
    // Nothing is joinable in synchronous mode or after an earlier stop, so repeated stops do no
    // harm. The join waits for a running cycle to end, and a thread cannot join itself, so this
    // must not be called on the clock thread.
    if (mThread.joinable())
        mThread.join();
}

void CNullAudioDevice::PrepareLists(std::uint32_t inFrames)
{
    for (std::uint32_t b = 0; b < mInputList.mNumberBuffers; ++b) {
        AudioBuffer& buffer = mInputList.mBuffers[b];
        // The byte size is set anew each cycle because the buffer size can change between cycles:
        // 512 stereo frames make 4096 bytes.
        buffer.mDataByteSize = inFrames * buffer.mNumberChannels * sizeof(float);
        std::memset(buffer.mData, 0, buffer.mDataByteSize);
    }
    for (std::uint32_t b = 0; b < mOutputList.mNumberBuffers; ++b) {
        AudioBuffer& buffer = mOutputList.mBuffers[b];
        buffer.mDataByteSize = inFrames * buffer.mNumberChannels * sizeof(float);
        // Output that no I/O procedure writes stays silent instead of repeating the previous
        // cycle.
        std::memset(buffer.mData, 0, buffer.mDataByteSize);
    }
}

void CNullAudioDevice::RunOneCycle(const std::vector<float>* inInput, std::vector<float>* outKept)
{
    // Read once, so that the whole cycle uses one size even if another thread changes it
    // meanwhile.
    const std::uint32_t frames = mBufferFrames.load();
    PrepareLists(frames);
    if (inInput != nullptr) {
        std::uint32_t totalIn = 0;
        for (std::uint32_t channels : mConfig.inputStreams)
            totalIn += channels;
        for (std::uint32_t f = 0; f < frames && totalIn > 0; ++f) {
            // The input is interleaved over all streams, while each buffer holds its own channels
            // only. With two stereo streams, feed position 512 and f = 3, base is 515 * 4 = 2060;
            // the second stream's second channel reads sample 2063 and lands at index 7 of its
            // buffer.
            const std::uint64_t base = (mFeedPosition + f) * totalIn;
            std::uint32_t channel = 0;
            for (std::uint32_t b = 0; b < mInputList.mNumberBuffers; ++b) {
                const std::uint32_t n = mInputList.mBuffers[b].mNumberChannels;
                float* data = static_cast<float*>(mInputList.mBuffers[b].mData);
                for (std::uint32_t c = 0; c < n; ++c, ++channel) {
                    const std::uint64_t at = base + channel;
                    data[static_cast<std::size_t>(f) * n + c] = at < inInput->size() ? (*inInput)[at] : 0.0f;
                }
            }
        }
    }
    // Advances in cycles without test input too, so those frames count as used.
    mFeedPosition += frames;
    if (inInput == nullptr && mConfig.inputRampPeriod != 0) {
        for (std::uint32_t b = 0; b < mInputList.mNumberBuffers; ++b) {
            const std::uint32_t n = mInputList.mBuffers[b].mNumberChannels;
            float* data = static_cast<float*>(mInputList.mBuffers[b].mData);
            for (std::uint32_t f = 0; f < frames; ++f) {
                // With a period of 100, frames 0 to 99 hold 1 to 100 and frame 100 holds 1 again.
                // The ramp never gives 0, which tells it apart from cleared buffers.
                const auto value = static_cast<float>(1 + (mRampPosition + f) % mConfig.inputRampPeriod);
                for (std::uint32_t c = 0; c < n; ++c)
                    data[static_cast<std::size_t>(f) * n + c] = value;
            }
        }
        mRampPosition += frames;
    }
    AudioTimeStamp now;
    // The count rises only after the procedures have run, so the first cycle starts at sample time
    // 0 and, at 512 frames, the fourth at 1536.
    now.mSampleTime = static_cast<double>(mCyclesRun.load()) * frames;
    now.mHostTime = MonotonicNanos();
    // A direction without streams is passed as null rather than as an empty list.
    RunIOProcs(now, mInputList.mNumberBuffers > 0 ? &mInputList : nullptr,
               mOutputList.mNumberBuffers > 0 ? &mOutputList : nullptr);
    mCyclesRun.fetch_add(1);
    if (outKept != nullptr) {
        // Frames form the outer loop so that the streams are interleaved again: two stereo streams
        // give both samples of the first, then both of the second, for every frame.
        for (std::uint32_t f = 0; f < frames; ++f)
            for (std::uint32_t b = 0; b < mOutputList.mNumberBuffers; ++b) {
                const std::uint32_t n = mOutputList.mBuffers[b].mNumberChannels;
                const float* data = static_cast<const float*>(mOutputList.mBuffers[b].mData);
                outKept->insert(outKept->end(), data + static_cast<std::size_t>(f) * n,
                                data + static_cast<std::size_t>(f + 1) * n);
            }
    }
}

std::uint32_t CNullAudioDevice::RunCycles(std::uint32_t inCycles, const std::vector<float>* inInput,
                                          std::vector<float>* outKept)
{
    if (!mSynchronous.load() || !mStarted.load())
        return 0;
    // Each cycle gets the same input vector; mFeedPosition moves the reading point on, across
    // calls as well. Two cycles of 512 frames after a start read frames 0 to 511, then 512 to
    // 1023.
    for (std::uint32_t i = 0; i < inCycles; ++i)
        RunOneCycle(inInput, outKept);
    return inCycles;
}

void CNullAudioDevice::ClockThread()
{
    AskForRealTimeScheduling();
    auto next = std::chrono::steady_clock::now();
    while (mThreadRun.load()) {
        RunOneCycle(nullptr, nullptr);
        // Rate and size are read again for each cycle, so a change takes effect with the next
        // deadline. 512 frames at 44100 Hz last about 11.6 ms, or half that at a clock speed of 2.
        // The lower bounds keep the divisor at 1 or more.
        const double rate = std::max(1.0, mSampleRate.load() * std::max(1e-3, mConfig.clockSpeed));
        // Counted from the previous deadline, not from the time of waking, so small delays do not
        // add up.
        next += std::chrono::nanoseconds(static_cast<std::int64_t>(mBufferFrames.load() * 1e9 / rate));
        const auto now = std::chrono::steady_clock::now();
        if (next < now)
            next = now; // fell behind: do not try to catch up
        std::unique_lock<std::mutex> lock(mClockMutex);
        // The condition makes the wait ignore spurious wakeups and return at once if a stop came
        // first. The lock ends with the loop pass, so the next cycle runs without it and
        // StopHardware can take it.
        mClockWake.wait_until(lock, next, [this] { return !mThreadRun.load(); });
    }
}
