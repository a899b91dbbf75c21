#pragma once
// Support of the tests that edit the engine while it plays: a generator that
// plays a known ramp and keeps what it did per call (so the expected output
// can be rebuilt afterwards), a master-output tap with preallocated storage,
// and the editing load a main thread puts on the engine while a device plays.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CAudioDriver.h"
#include "CAudioDriverRouter.h"
#include "CAudioManager.h"
#include "CAudioOutputManager.h"
#include "CAudioGeneratorTap.h"
#include "CAmplifier.h"
#include "EngineTestDoubles.h"

// Frame n of the ramp: never 0, exact in single precision.
inline float Ramp(std::uint64_t inFrame)
{
    return static_cast<float>(inFrame % 1000 + 1) / 1024.0f;
}

// Plays Ramp on the left channel through its left gain stage and its negative,
// unscaled, on the right. Each call keeps the frames it rendered and the gain
// target it used, from which Expected rebuilds the output.
class RampGenerator : public CAudioGenerator {
public:
    struct Call {
        std::uint32_t frames = 0;
        float target = 1.0f;
    };
    static constexpr std::uint32_t kMaxFrames = 8192;

    explicit RampGenerator(std::size_t inMaxCalls) : mCalls(inMaxCalls), mLeft(kMaxFrames), mRight(kMaxFrames)
    {
        std::uint32_t on = 1;
        DoCommand(kAGCmdTurnOn, &on);
    }
    ~RampGenerator() override { SetAudioManager(nullptr, 0); }

    OSStatus FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                              std::uint32_t* outProduced, std::uint8_t inAdd, float) override
    {
        const std::uint32_t frames = std::min(inFrames, kMaxFrames);
        for (std::uint32_t n = 0; n < frames; ++n) {
            mLeft[n] = Ramp(mFrame + n);
            mRight[n] = -mLeft[n];
        }
        float target = GetChannelGain(0);
        GetLeftAmplifier()->Process(mLeft.data(), frames, &target);
        const float* work[2] = {mLeft.data(), mRight.data()};
        for (std::uint16_t c = 0; c < std::min<std::uint16_t>(inChannels, 2); ++c)
            for (std::uint32_t n = 0; n < frames; ++n)
                ioBuffers[c][n] = inAdd != 0 ? ioBuffers[c][n] + work[c][n] : work[c][n];
        const std::size_t count = mCallCount.load(std::memory_order_relaxed);
        if (count < mCalls.size()) {
            mCalls[count] = Call{frames, target};
            mCallCount.store(count + 1, std::memory_order_release);
        }
        mFrame += frames;
        *outProduced = frames;
        return 0;
    }

    // The output from the generator's first frame, interleaved left/right,
    // for the calls kept so far: the ramp through a gain stage of its own
    // given the same target, call by call (the stage's smoothing itself is
    // checked against its formula elsewhere).
    std::vector<float> Expected() const
    {
        const std::size_t count = mCallCount.load(std::memory_order_acquire);
        std::vector<float> expected;
        CAmplifier gain;
        gain.Initialize(CAmplifier::kInterpolationSmooth, kGainSmoothingCutOff);
        std::vector<float> block(kMaxFrames);
        std::uint64_t frame = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t frames = mCalls[i].frames;
            for (std::uint32_t n = 0; n < frames; ++n)
                block[n] = Ramp(frame + n);
            float target = mCalls[i].target;
            gain.Process(block.data(), frames, &target);
            for (std::uint32_t n = 0; n < frames; ++n, ++frame) {
                expected.push_back(block[n]);
                expected.push_back(-Ramp(frame));
            }
        }
        return expected;
    }
    std::size_t GetCalls() const { return mCallCount.load(std::memory_order_acquire); }

private:
    std::vector<Call> mCalls;
    std::atomic<std::size_t> mCallCount{0};
    std::vector<float> mLeft;
    std::vector<float> mRight;
    std::uint64_t mFrame = 0;
};

// The master-output tap with its storage made beforehand: keeps the first
// channels of every block, interleaved, until full.
class PreallocatedTap : public CAudioGeneratorTap {
public:
    PreallocatedTap(std::uint16_t inChannels, std::size_t inFrames) : mChannels(inChannels), mFrames(inFrames * inChannels)
    {
        std::uint32_t on = 1;
        DoCommand(kAGCmdTurnOn, &on);
    }
    OSStatus FillAudioBuffToWrite(float* const* inBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                  std::uint32_t* outWritten, float) override
    {
        std::size_t at = mWritten.load(std::memory_order_relaxed);
        for (std::uint32_t f = 0; f < inFrames && at + mChannels <= mFrames.size(); ++f)
            for (std::uint16_t c = 0; c < mChannels; ++c)
                mFrames[at++] = c < inChannels ? inBuffers[c][f] : 0.0f;
        mWritten.store(at, std::memory_order_release);
        if (outWritten != nullptr)
            *outWritten = inFrames;
        return 0;
    }
    bool IsFull() const { return mWritten.load(std::memory_order_acquire) + mChannels > mFrames.size(); }
    std::vector<float> Kept() const
    {
        return std::vector<float>(mFrames.begin(),
                                  mFrames.begin() + static_cast<std::ptrdiff_t>(mWritten.load(std::memory_order_acquire)));
    }

private:
    std::uint16_t mChannels;
    std::vector<float> mFrames;
    std::atomic<std::size_t> mWritten{0};
};

// Compares a recorded stereo stream (interleaved) with the ramp's expected
// output, from the first recorded frame that carries the ramp (the right
// channel is never 0 there). Counts the frames that differ and the whole
// blocks of inBlock frames that are silent.
struct RecordingCheck {
    std::size_t start = 0;        // first frame of the ramp in the recording
    std::size_t compared = 0;     // frames compared
    std::size_t mismatches = 0;   // frames that differ from the model
    std::size_t silentBlocks = 0; // blocks where the output is all 0
};

inline RecordingCheck CheckRecording(const std::vector<float>& inRecorded, const std::vector<float>& inExpected,
                                     std::size_t inBlock)
{
    RecordingCheck check;
    const std::size_t frames = inRecorded.size() / 2;
    while (check.start < frames && inRecorded[2 * check.start + 1] == 0.0f)
        ++check.start;
    const std::size_t compared = std::min(frames - check.start, inExpected.size() / 2);
    check.compared = compared;
    for (std::size_t f = 0; f < compared; ++f) {
        const float* got = &inRecorded[2 * (check.start + f)];
        if (got[0] != inExpected[2 * f] || got[1] != inExpected[2 * f + 1])
            ++check.mismatches;
    }
    for (std::size_t block = 0; (block + 1) * inBlock <= compared; ++block) {
        bool silent = true;
        for (std::size_t f = block * inBlock; f < (block + 1) * inBlock && silent; ++f)
            silent = inRecorded[2 * (check.start + f)] == 0.0f && inRecorded[2 * (check.start + f) + 1] == 0.0f;
        check.silentBlocks += silent ? 1 : 0;
    }
    return check;
}

// What the main thread does while the engine plays: attaches and detaches
// 200 silent generators to the master mix (generator and aux lists) and to
// a second mix, moves the ramp's gain and the silent generators' gains, and
// re-routes both output managers (the ramp's onto the same channels, the
// second mix's back and forth). Every call is timed; the worst is kept.
class EditingLoad {
public:
    EditingLoad(CAudioManager* inMaster, CAudioManager* inSecond, RampGenerator* inRamp,
                CAudioOutputManager* inMainOutput, CAudioOutputManager* inSecondOutput)
        : mMaster(inMaster), mSecond(inSecond), mRamp(inRamp), mMainOutput(inMainOutput),
          mSecondOutput(inSecondOutput)
    {
        for (int i = 0; i < kSilentCount; ++i)
            mSilent.push_back(std::make_unique<ConstantGenerator>(0.0f));
    }
    ~EditingLoad()
    {
        Stop();
        for (auto& generator : mSilent)
            generator->SetAudioManager(nullptr, 0);
    }

    void Start()
    {
        mThread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        mRunning.store(false);
        if (mThread.joinable())
            mThread.join();
    }
    // Whole passes over the 200 generators.
    std::uint64_t GetRounds() const { return mRounds.load(); }
    std::uint64_t GetCalls() const { return mCalls; }
    // The kinds of edit calls, and the worst wait of each.
    enum Kind { kAttach, kDetach, kGain, kReroute, kKindCount };
    std::chrono::nanoseconds GetWorstWait() const { return *std::max_element(mWorst, mWorst + kKindCount); }
    std::chrono::nanoseconds GetWorstWait(Kind inKind) const { return mWorst[inKind]; }

    static constexpr int kSilentCount = 200;

private:
    template <typename Call>
    void Timed(Kind inKind, Call inCall)
    {
        const auto start = std::chrono::steady_clock::now();
        inCall();
        const auto waited = std::chrono::steady_clock::now() - start;
        mWorst[inKind] = std::max(mWorst[inKind], std::chrono::duration_cast<std::chrono::nanoseconds>(waited));
        ++mCalls;
    }

    void Run()
    {
        static constexpr float kGains[] = {1.0f, 0.5f, 0.25f, 0.75f};
        for (std::uint64_t i = 0; mRunning.load(); ++i) {
            const int index = static_cast<int>(i % kSilentCount);
            ConstantGenerator* attach = mSilent[static_cast<std::size_t>(index)].get();
            ConstantGenerator* detach = mSilent[static_cast<std::size_t>((index + kSilentCount / 2) % kSilentCount)].get();
            CAudioManager* mix = i % 3 == 0 ? mSecond : mMaster;
            Timed(kAttach, [&] { attach->SetAudioManager(mix, static_cast<std::uint8_t>(i % 2)); });
            Timed(kDetach, [&] { detach->SetAudioManager(nullptr, 0); });
            CAudioGenerator::SetGainMsg gain{kGains[i % 4]};
            Timed(kGain, [&] { attach->DoSetChannelGain(&gain, static_cast<std::uint16_t>(i % 2)); });
            if (i % 7 == 0) {
                CAudioGenerator::SetGainMsg rampGain{kGains[(i / 7) % 4]};
                Timed(kGain, [&] { mRamp->DoSetChannelGain(&rampGain, 0); });
            }
            if (i % 5 == 0) {
                Timed(kReroute, [&] { mMainOutput->DoRedirectOutputTo(0, 0); });
                Timed(kReroute, [&] { mMainOutput->DoRedirectOutputTo(1, 1); });
                Timed(kReroute, [&] { mSecondOutput->DoRedirectOutputTo(0, static_cast<std::int32_t>((i / 5) % 2)); });
                Timed(kReroute, [&] { mSecondOutput->DoRedirectOutputTo(1, static_cast<std::int32_t>((i / 5 + 1) % 2)); });
            }
            if (index == kSilentCount - 1)
                mRounds.fetch_add(1);
        }
    }

    CAudioManager* mMaster;
    CAudioManager* mSecond;
    RampGenerator* mRamp;
    CAudioOutputManager* mMainOutput;
    CAudioOutputManager* mSecondOutput;
    std::vector<std::unique_ptr<ConstantGenerator>> mSilent;
    std::atomic<bool> mRunning{true};
    std::atomic<std::uint64_t> mRounds{0};
    std::uint64_t mCalls = 0;
    std::chrono::nanoseconds mWorst[kKindCount] = {};
    std::thread mThread;
};

// The engine of the tests: the master mix with the ramp, a second mix for
// some of the silent generators, an output manager for each.
struct PlayingEngine {
    PlayingEngine(CAudioDriver* inDriver, std::size_t inMaxCalls)
        : ramp(inMaxCalls), load(master.mix, second.mix, &ramp, &mainOutput, &secondOutput)
    {
        EXPECT_EQ(ramp.SetAudioManager(master.mix, 0), 0);
        for (CAudioOutputManager* output : {&secondOutput, &mainOutput}) {
            EXPECT_EQ(output->SignToAudioDriverRouter(), 0);
            EXPECT_EQ(output->DoCommand(kIOMgrCmdDriverChanged, inDriver), 0);
        }
        secondOutput.SetAudioManager(second.mix);
        mainOutput.SetAudioManager(master.mix);
    }
    ~PlayingEngine()
    {
        load.Stop();
        if (CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter()) {
            router->RemoveAudioOutputManager(&mainOutput);
            router->RemoveAudioOutputManager(&secondOutput);
        }
    }

    MixHolder master{8192};
    MixHolder second{8192};
    RampGenerator ramp;
    CAudioOutputManager mainOutput;
    CAudioOutputManager secondOutput;
    EditingLoad load;
};

// One line for the test log: what the recording showed and the worst wait of
// each kind of edit call, in microseconds and in device periods. A store of
// a gain is an atomic store: its worst is what the scheduler alone costs.
inline void ReportEditing(const char* inName, const RecordingCheck& inCheck, const EditingLoad& inLoad,
                          double inPeriodMicros)
{
    auto micros = [&](EditingLoad::Kind inKind) {
        return static_cast<double>(inLoad.GetWorstWait(inKind).count()) / 1000.0;
    };
    const double worst = static_cast<double>(inLoad.GetWorstWait().count()) / 1000.0;
    std::printf("[%s] %zu frames compared, %zu differ, %zu silent cycles; %llu edit calls, worst wait %.1f us "
                "(%.3f device periods); attach %.1f, detach %.1f, gain %.1f, re-route %.1f us\n",
                inName, inCheck.compared, inCheck.mismatches, inCheck.silentBlocks,
                static_cast<unsigned long long>(inLoad.GetCalls()), worst, worst / inPeriodMicros,
                micros(EditingLoad::kAttach), micros(EditingLoad::kDetach), micros(EditingLoad::kGain),
                micros(EditingLoad::kReroute));
}
