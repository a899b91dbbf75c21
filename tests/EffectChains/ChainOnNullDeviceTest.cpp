// Chains in the running engine: the master chain on a synchronous Null
// device, and a live input between two Null devices whose clocks run apart
// while the main thread keeps replacing the effect in the input's slot.

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "CAudioDriver.h"
#include "CAudioInput.h"
#include "CAudioManager.h"
#include "CAudioOutputManager.h"
#include "CAudioGeneratorTap.h"
#include "CEfx7BandsEQ.h"
#include "CEfxDelay.h"
#include "CEfxDelayWFbk.h"
#include "ChainTestSupport.h"
#include "EngineTestDoubles.h"
#include "NullAudioTestSupport.h"

namespace {

// One impulse of 1.0 at the first frame it renders, silence after.
class ImpulseGenerator : public CAudioGenerator {
public:
    ImpulseGenerator()
    {
        std::uint32_t on = 1;
        DoCommand(kAGCmdTurnOn, &on);
    }
    // Detaches while the object is still whole: once this body ends the FillAudioBuffers override
    // is gone, and a mix that still held the pointer would call into a half-destroyed object.
    ~ImpulseGenerator() override { SetAudioManager(nullptr, 0); }
    OSStatus FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                              std::uint32_t* outProduced, std::uint8_t inAdd, float) override
    {
        // mFired changes only after both loops, so each channel gets the 1.0 at its own frame 0;
        // setting it inside would leave the channels after the first silent.
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t f = 0; f < inFrames; ++f) {
                const float v = mFired || f != 0 ? 0.0f : 1.0f;
                ioBuffers[c][f] = inAdd != 0 ? ioBuffers[c][f] + v : v;
            }
        mFired = true;
        *outProduced = inFrames;
        return 0;
    }

private:
    bool mFired = false;
};

// 0.5 × sin(2π·1000·n / rate) on every channel.
class SineGenerator : public CAudioGenerator {
public:
    explicit SineGenerator(double inRate) : mRate(inRate)
    {
        std::uint32_t on = 1;
        DoCommand(kAGCmdTurnOn, &on);
    }
    ~SineGenerator() override { SetAudioManager(nullptr, 0); }
    OSStatus FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                              std::uint32_t* outProduced, std::uint8_t inAdd, float) override
    {
        // mFrame moves once per frame, not once per channel, and is kept between calls, so the
        // sine runs on without a jump at block borders.
        for (std::uint32_t f = 0; f < inFrames; ++f, ++mFrame) {
            // The phase comes from the whole frame count in double, so no rounding error builds
            // up. At 48000 a period is 48 frames, and n = 12 gives 0.5 × sin(π/2) = 0.5.
            const auto v = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(mFrame) / mRate));
            for (std::uint16_t c = 0; c < inChannels; ++c)
                ioBuffers[c][f] = inAdd != 0 ? ioBuffers[c][f] + v : v;
        }
        *outProduced = inFrames;
        return 0;
    }

private:
    double mRate;
    std::uint64_t mFrame = 0;
};

// The amplitude of the 1 kHz component of interleaved channel inChannel
// from frame inFrom on (a least-squares fit of sine and cosine).
double Amplitude(const std::vector<float>& inKept, std::size_t inChannel, std::size_t inFrom, double inRate)
{
    double s = 0.0;
    double c = 0.0;
    std::size_t n = 0;
    // The data is interleaved stereo, hence the step of 2. inFrom has to lie inside it, or n stays
    // 0 and the result is not a number.
    for (std::size_t f = inFrom; f * 2 + inChannel < inKept.size(); ++f, ++n) {
        const double phase = 2.0 * M_PI * 1000.0 * static_cast<double>(f) / inRate;
        s += inKept[f * 2 + inChannel] * std::sin(phase);
        c += inKept[f * 2 + inChannel] * std::cos(phase);
    }
    // Over many periods a sine of amplitude A and phase offset p gives s ≈ n·A/2·cos p and c ≈
    // n·A/2·sin p. The root of the squares removes p, so a delay through the chain does not change
    // the answer.
    return 2.0 * std::sqrt(s * s + c * c) / static_cast<double>(n);
}

class ChainOnNullDevice : public ChainTest {};

// A synchronous stereo Null device playing the master mix, whose chain holds
// one built-in effect; the generator given to Play is pulled into the mix.
struct MasterChainRig {
    // Google Test's fatal ASSERT macros cannot be used in a constructor, so a failure here is
    // recorded and construction goes on; the tests check effect before they use it.
    MasterChainRig(std::uint32_t inFrames, double inRate, std::int32_t inBuiltInID)
        : audio({StereoNullDevice(inFrames, inRate)}), frames(inFrames)
    {
        EXPECT_EQ(audio.Open(), 0);
        CAudioDriver::SetPlayUsingIRQFlag(true);
        auto* chain = dynamic_cast<CAudioSendsMgr*>(master->GetAudioSendsManager());
        EXPECT_NE(chain, nullptr);
        std::uint32_t position = 1;
        EXPECT_EQ(chain->DoCommand(kChainCmdAddSlot, &position), 0);
        // The slot gives the effect the driver's rate.
        CAudioEffectControl::NewEffectMsg message{1, inBuiltInID};
        EXPECT_EQ(chain->GetEffectControl(1)->DoCommand(kSlotCmdNewEffect, &message), 0);
        // Borrowed from the slot: the rig never releases it, and it is good only while the slot
        // keeps this effect.
        effect = chain->GetEffectControl(1)->GetAudioEffect();
        EXPECT_EQ(output.SignToAudioDriverRouter(), 0);
        EXPECT_EQ(output.DoCommand(kIOMgrCmdDriverChanged, audio.Driver()), 0);
        output.SetAudioManager(master.mix);
    }
    // The members are destroyed after this body, output before the mix and the device, so the
    // router has to let go of the output here.
    ~MasterChainRig() { CAudioDriverRouter::GetAudioDriverRouter()->RemoveAudioOutputManager(&output); }
    // Plays inSource for at least inFrames frames; answers the interleaved output.
    std::vector<float> Play(CAudioGenerator& inSource, std::uint32_t inFrames)
    {
        EXPECT_EQ(inSource.SetAudioManager(master.mix, 0), 0);
        std::vector<float> kept;
        // The division rounds down and the extra cycle covers the remainder: 44100 frames in
        // blocks of 512 give 86 + 1 = 87 cycles, which is 44544 frames.
        audio.Device().RunCycles(inFrames / frames + 1, nullptr, &kept);
        // The generator belongs to the caller, so it leaves the mix before the rig or the
        // generator can go away.
        inSource.SetAudioManager(nullptr, 0);
        return kept;
    }

    NullAudioSetup audio;
    std::uint32_t frames;
    MixHolder master{8192};
    CAudioOutputManager output;
    CAudioEffect* effect = nullptr;
};

TEST_F(ChainOnNullDevice, MasterChainEQBandThreeAtSixDecibelsDoublesAThousandHertzSine)
{
    // Two rates, because a filter computed for one rate and run at another would have its band
    // centre in the wrong place.
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        MasterChainRig rig(512, rate, CBuiltInEffectTable::kID7BandsEQ);
        ASSERT_NE(rig.effect, nullptr);
        for (std::uint32_t channel : {0u, 1u}) {
            // 6.0206 dB is 20·log10(2), a factor of 2. The gain is set per channel, so both need
            // their own message.
            CEfx7BandsEQ::EQChannelGainMsg band{channel, 3, 6.0206f};
            ASSERT_EQ(rig.effect->DoCommand(kEfxEQCmdSetChannelGain, &band), 0);
        }
        SineGenerator sine(rate);
        const std::vector<float> kept = rig.Play(sine, static_cast<std::uint32_t>(rate));
        // The fit skips the first half second (frame 22050 at 44100), so the filter's start-up
        // does not disturb it.
        const auto settled = static_cast<std::size_t>(rate / 2);
        // Dividing by the source amplitude 0.5 leaves the gain. The tolerance of 0.004 on 2.0 is
        // 0.2 percent, about 0.017 dB.
        EXPECT_NEAR(Amplitude(kept, 0, settled, rate) / 0.5, 2.0, 0.004);
        EXPECT_NEAR(Amplitude(kept, 1, settled, rate) / 0.5, 2.0, 0.004);
    }
}

TEST_F(ChainOnNullDevice, MasterChainFeedbackDelayRepeatsHalveEvery22050Frames)
{
    constexpr std::uint32_t kDelay = 22050;
    MasterChainRig rig(256, 44100.0, CBuiltInEffectTable::kIDDelayWFbk);
    ASSERT_NE(rig.effect, nullptr);
    // 500 ms at 44100 frames per second are the 22050 frames of kDelay; the two have to be changed
    // together.
    float ms = 500.0f;
    float feedback = 0.5f;
    float cutOff = 22050.0f;
    float balance = 1.0f;
    ASSERT_EQ(rig.effect->DoCommand(kEfxDelayCmdSetDelayTime, &ms), 0);
    ASSERT_EQ(rig.effect->DoCommand(kEfxFbkCmdSetFeedback, &feedback), 0);
    ASSERT_EQ(rig.effect->DoCommand(kEfxFbkCmdSetCutOff, &cutOff), 0);
    ASSERT_EQ(rig.effect->DoCommand(kEfxDelayCmdSetBalance, &balance), 0);
    ImpulseGenerator impulse;
    const std::vector<float> kept = rig.Play(impulse, 4 * kDelay + 512);

    // Sums 400 left-channel frames around a repeat, so one that the cut-off filter smears over
    // neighbouring frames still counts as a whole. The centre must be at least 200, or the
    // unsigned start wraps round.
    auto windowSum = [&](std::uint32_t inCentre) {
        double sum = 0.0;
        for (std::uint32_t f = inCentre - 200; f < inCentre + 200; ++f)
            sum += kept[std::size_t{f} * 2];
        return sum;
    };
    // windowSum reads kept without a bounds check; the last window ends just before frame 4 ×
    // 22050 + 200 = 88400, inside the 88600 asked for here.
    ASSERT_GE(kept.size(), std::size_t{4 * kDelay + 400} * 2);
    double previous = windowSum(kDelay);
    EXPECT_GT(previous, 0.5);
    // Each repeat is compared with the one before, so the size of the first does not matter: 1,
    // 0.5, 0.25 and 0.125 give a ratio of 0.5 each time.
    for (std::uint32_t k = 2; k <= 4; ++k) {
        const double sum = windowSum(k * kDelay);
        EXPECT_NEAR(sum / previous, 0.5, 0.005) << "repeat " << k;
        previous = sum;
    }
}

// Checks every block the output device plays on the audio thread: it must be
// one whole block of the input ramp × the gain (or silence before the first
// input arrives), never pieces of two.
class WholeBlockTap : public CAudioGeneratorTap {
public:
    WholeBlockTap(float inGain, std::uint32_t inBlock) : mGain(inGain), mBlock(inBlock)
    {
        std::uint32_t on = 1;
        DoCommand(kAGCmdTurnOn, &on);
    }
    OSStatus FillAudioBuffToWrite(float* const* inBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                  std::uint32_t* outWritten, float) override
    {
        if (outWritten != nullptr)
            *outWritten = inFrames;
        // A block of another size cannot be one whole input block, and with fewer than two
        // channels inBuffers[1] below would not exist.
        if (inFrames != mBlock || inChannels < 2) {
            mBad.fetch_add(1);
            return 0;
        }
        bool silent = true;
        for (std::uint32_t f = 0; f < inFrames && silent; ++f)
            silent = inBuffers[0][f] == 0.0f && inBuffers[1][f] == 0.0f;
        if (silent) {
            // Silence only before the input's first block arrives.
            (mGood.load() != 0 ? mBad : mSilent).fetch_add(1);
            return 0;
        }
        // Takes the gain out again to get the ramp value of frame 0. The exact comparisons below
        // need a gain such as 0.5, a power of two, which floats divide and multiply by without
        // rounding.
        const float start = inBuffers[0][0] / mGain;
        // Whole blocks start at 1, 65, 129 and so on when mBlock is 64. A start of 97 leaves 96
        // mod 64 = 32, so the block began in the middle of an input block.
        bool whole = start >= 1.0f && std::fmod(start - 1.0f, static_cast<float>(mBlock)) == 0.0f;
        // Catches a join inside the block: from there on the values no longer rise by one per
        // frame from start. Both channels must carry the same ramp.
        for (std::uint32_t f = 0; f < inFrames && whole; ++f) {
            const float expected = (start + static_cast<float>(f)) * mGain;
            whole = inBuffers[0][f] == expected && inBuffers[1][f] == expected;
        }
        if (whole) {
            mGood.fetch_add(1);
        } else if (mGood.load() != 0) {
            mBad.fetch_add(1); // before the first whole block the gain stage still moves
        }
        // A bad block is only counted and never reported as an error, so playing goes on and the
        // test reads the total at the end.
        return 0;
    }
    std::uint64_t Good() const { return mGood.load(); }
    std::uint64_t Bad() const { return mBad.load(); }
    std::uint64_t Silent() const { return mSilent.load(); }

private:
    float mGain;
    std::uint32_t mBlock;
    // Atomic because the audio thread counts while the test's thread may read.
    std::atomic<std::uint64_t> mGood{0};
    std::atomic<std::uint64_t> mBad{0};
    std::atomic<std::uint64_t> mSilent{0};
};

TEST_F(ChainOnNullDevice, LiveInputBetweenDriftingDevicesPlaysWholeBlocksWhileItsEffectIsReplaced)
{
    constexpr std::uint32_t kBlock = 64;
    constexpr std::uint64_t kCycles = 100000;
    constexpr float kGain = 0.5f;
    NullAudioDeviceConfig out = StereoNullDevice(kBlock, 44100.0);
    out.clockSpeed = 20.0;
    NullAudioDeviceConfig in;
    in.uid = "Input";
    in.name = "Input";
    in.inputStreams = {2};
    in.outputStreams = {};
    in.bufferFrames = kBlock;
    in.minBufferFrames = 16;
    in.sampleRate = 44100.0;
    // Over 100000 output cycles the input runs about 30 cycles more, so the two clocks slide past
    // each other by a whole block roughly every 3333 cycles.
    in.clockSpeed = 20.0 * 1.0003; // a little faster than the output's clock
    // 65536 is 1024 blocks of 64, so the period ends on a block border, and values up to it are
    // exact in a float.
    in.inputRampPeriod = 1u << 16;
    NullAudioSetup audio({out, in}, false);
    ASSERT_EQ(audio.Open(), 0);
    CAudioDriver::SetPlayUsingIRQFlag(true);

    MixHolder master(8192);
    auto* tap = new WholeBlockTap(kGain, kBlock);
    // The tap is in place before the output signs on to the router, so it sees the output from its
    // first block.
    CAudioDriverRouter::GetAudioDriverRouter()->AssignAudioMasterOutRecorder(tap);
    CAudioOutputManager output;
    ASSERT_EQ(output.SignToAudioDriverRouter(), 0);
    ASSERT_EQ(output.DoCommand(kIOMgrCmdDriverChanged, audio.Driver()), 0);

    auto input = std::make_unique<CAudioInput>();
    ASSERT_EQ(input->Initialize(nullptr, 1, 8192, 0), 0);
    // Has to equal the gain given to the tap, which divides it out of each block.
    CAudioGenerator::SetGainMsg gain{kGain};
    input->DoCommand(kAGCmdSetGainLeft, &gain);
    input->DoCommand(kAGCmdSetGainRight, &gain);
    std::uint32_t on = 1;
    input->DoCommand(kAGCmdTurnOn, &on);
    auto* chain = dynamic_cast<CAudioSendsMgr*>(input->GetAudioSendsManager());
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->GetNumOfAudioEffectControls(), 1u);
    ASSERT_EQ(input->SetAudioManager(master.mix, 0), 0);
    output.SetAudioManager(master.mix);

    // Replaces the slot's effect (a pass-through, or none) until the output
    // device has run the cycles, and at least a hundred times while it runs
    // (a loaded machine may give this thread few turns).
    const std::uint64_t startCycles = audio.Device(0).GetCyclesRun();
    std::uint64_t replacements = 0;
    CAudioEffectControl* slot = chain->GetEffectControl(1);
    while (audio.Device(0).GetCyclesRun() - startCycles < kCycles || replacements <= 100) {
        // The kinds go 1, 1, 0 and repeat, which covers effect to effect, effect to empty and
        // empty to effect. kPassID scales by 1.0, so the expected ramp is the same whatever the
        // slot holds.
        CAudioEffectControl::NewEffectMsg message{replacements % 3 == 2 ? 0 : 1, kPassID};
        slot->DoCommand(kSlotCmdNewEffect, &message);
        ++replacements;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // The output leaves the router first and the input leaves the mix next; only then are the
    // counters read.
    CAudioDriverRouter::GetAudioDriverRouter()->RemoveAudioOutputManager(&output);
    input->SetAudioManager(nullptr, 0);
    std::printf("[live input] %llu whole blocks, %llu silent, %llu torn; %llu effect replacements; "
                "input cycles %llu, output cycles %llu\n",
                static_cast<unsigned long long>(tap->Good()), static_cast<unsigned long long>(tap->Silent()),
                static_cast<unsigned long long>(tap->Bad()), static_cast<unsigned long long>(replacements),
                static_cast<unsigned long long>(audio.Device(1).GetCyclesRun()),
                static_cast<unsigned long long>(audio.Device(0).GetCyclesRun()));
    EXPECT_EQ(tap->Bad(), 0u);
    // Without this, an output that stayed silent throughout would pass, since silence before the
    // first whole block is not counted as bad.
    EXPECT_GT(tap->Good(), kCycles / 2);
    EXPECT_GT(replacements, 100u);
    // Released last, because the checks above still read its counters.
    tap->Release(nullptr);
}

} // namespace
