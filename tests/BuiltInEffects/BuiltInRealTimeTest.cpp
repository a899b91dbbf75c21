// The processing call of every built-in effect neither allocates nor locks
// nor touches files, whatever its settings, once the effect is made.
#include <gtest/gtest.h>

#include "BuiltInTestSupport.h"
#include "CVelmoEffect.h"
#include "RealTimeCounters.h"

// Measures what processing costs the calling thread in allocations, locks and file calls, for
// effects from the table and for off-line effects constructed directly. Both tests build effects
// and buffers first, then switch counting on, take a snapshot, process, and subtract the snapshot
// before switching counting off. Anything that allocates must therefore stay outside the counted
// stretch, or it is charged to the effects.
TEST(BuiltInRealTime, ProcessingAllocatesLocksAndOpensNothing)
{
    for (std::int32_t id : {6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        auto effect = MakeBuiltIn<CVelmoEffect>(id, 48000);
        ASSERT_NE(effect, nullptr);
        const Stereo input = Sine(997.0, 48000.0, 8192);
        Stereo output(8192);
        float* in[2] = {const_cast<float*>(input.left.data()), const_cast<float*>(input.right.data())};
        float* out[2] = {output.left.data(), output.right.data()};
        RealTimeCounters::CountOnThisThread(true);
        const RealTimeCounters::Counts before = RealTimeCounters::Get();
        // One frame, a middling block and 8192, which fills the buffers above; larger sizes would
        // run past their end. The rate passed is 44100 although the effect was made for 48000, so
        // whatever an effect does about a differing rate is counted too.
        for (std::uint32_t frames : {1u, 256u, 8192u}) {
            for (std::uint16_t channels : {1, 2}) {
                std::uint32_t produced = 0;
                EXPECT_EQ(effect->ProcessAudioBuffers(0, in, out, channels, frames, &produced, 1, 44100.0f, 0), 0);
            }
        }
        // Read before the expectations below, since a failing one builds a message and would add
        // allocations of its own. For the same reason a bad status inside the loop can also show
        // up as an allocation.
        const RealTimeCounters::Counts used = RealTimeCounters::Get() - before;
        RealTimeCounters::CountOnThisThread(false);
        EXPECT_EQ(used.allocations, 0) << id;
        EXPECT_EQ(used.locks, 0) << id;
        EXPECT_EQ(used.fileCalls, 0) << id;
    }
}

// The editor's off-line effects, made directly, process without allocating
// either.
#include "CAudioSelection.h"
#include "CEfxGain.h"
#include "CEfxInOutGain.h"
#include "CEfxRTFreqShifter.h"
#include "CEfxRTTimeStretcher.h"
#include "CEfxXFade.h"

TEST(BuiltInRealTime, OffLineEffectsProcessWithoutAllocating)
{
    CAudioSelection selection(2, 100, 20000);
    auto gain = EffectPtr<CEfxGain>(new CEfxGain());
    ASSERT_EQ(gain->Initialize(2u), 0);
    auto fade = EffectPtr<CEfxInOutGain>(new CEfxInOutGain());
    ASSERT_EQ(fade->Initialize(44100, &selection, 0.0f, 1.0f, 0.0f), 0);
    CEfxInOutGain::SetEfxInOutFadeMsg length{2, 5000};
    fade->DoSetFadeIn(length);
    auto replace = EffectPtr<CEfxXReplace>(new CEfxXReplace());
    ASSERT_EQ(replace->Initialize(44100, &selection, nullptr), 0);
    auto pitch = EffectPtr<CEfxPitchChanger>(new CEfxPitchChanger());
    ASSERT_EQ(pitch->Initialize(), 0);
    pitch->DoSetPitchChangeRatio(1.5);
    auto shifter = EffectPtr<CEfxRTFreqShifter>(new CEfxRTFreqShifter());
    ASSERT_EQ(shifter->Initialize(44100u), 0);
    shifter->DoSetPitchChangeRatio(1.5);
    auto stretcher = EffectPtr<CEfxRTTimeStretcher>(new CEfxRTTimeStretcher());
    ASSERT_EQ(stretcher->Initialize(100000, 44100, 0.0f), 0);
    stretcher->DoSetTimeStretchingRatio(0.5);
    // Borrowed pointers for the loops; the EffectPtr variables keep the references and release
    // them when the test ends.
    CAudioEffect* effects[] = {gain.get(), fade.get(), replace.get(), pitch.get(), shifter.get(), stretcher.get()};
    for (CAudioEffect* effect : effects) {
        // These effects bypass MakeBuiltIn, which would otherwise have sent this command.
        std::uint32_t on = 1;
        effect->DoCommand(kAGCmdTurnOn, &on);
    }
    const Stereo input = Sine(997.0, 44100.0, 8192);
    Stereo copy = input;
    Stereo second = input;
    Stereo output(8192);
    float* in[4] = {copy.left.data(), copy.right.data(), second.left.data(), second.right.data()};
    float* out[2] = {output.left.data(), output.right.data()};
    RealTimeCounters::CountOnThisThread(true);
    const RealTimeCounters::Counts before = RealTimeCounters::Get();
    // Positions run from 0 to 29696 in steps of 512, so blocks fall before, inside and after the
    // selection of 100 to 20000. Only the position advances: each call gets the start of the same
    // buffers, which is why 8192 frames are enough.
    for (std::uint32_t position = 0; position < 30000; position += 512) {
        for (CAudioEffect* effect : effects) {
            std::uint32_t produced = 0;
            effect->ProcessAudioBuffers(position, in, out, 2, 512, 512, &produced, 0, 44100.0f, 0);
            effect->ProcessAudioBuffers(position, in, out, 2, 256, 512, &produced, 0, 44100.0f, 0);
        }
    }
    const RealTimeCounters::Counts used = RealTimeCounters::Get() - before;
    RealTimeCounters::CountOnThisThread(false);
    EXPECT_EQ(used.allocations, 0);
    EXPECT_EQ(used.locks, 0);
    EXPECT_EQ(used.fileCalls, 0);
}
