// The gain, normalise and fade effects: per-channel gains, the gain from a
// target level, the fade envelope addressed by absolute frame whatever the
// block size, and two complementary fades summing to one.
#include <gtest/gtest.h>

#include "BuiltInTestSupport.h"
#include "CAudioSelection.h"
#include "CEfxGain.h"
#include "CEfxInOutGain.h"
#include "CEfxNormalizeTo.h"

namespace {

// Turns the effect on before its Initialize has run, then hands it to an owning pointer. The
// callers initialise it afterwards, each with its own arguments.
template <class T>
EffectPtr<T> SwitchedOn(T* inEffect)
{
    std::uint32_t on = 1;
    inEffect->DoCommand(kAGCmdTurnOn, &on);
    return EffectPtr<T>(inEffect);
}

Stereo Constant(std::size_t inFrames, float inValue)
{
    Stereo signal(inFrames);
    std::fill(signal.left.begin(), signal.left.end(), inValue);
    std::fill(signal.right.begin(), signal.right.end(), inValue);
    return signal;
}

// Runs a fade effect over inInput from absolute frame inFirst in blocks.
OSStatus FadeInBlocks(CEfxInOutGain& ioEffect, const Stereo& inInput, Stereo& outOutput, std::uint32_t inBlock,
                      std::uint32_t inFirst = 0)
{
    const std::size_t frames = inInput.left.size();
    outOutput = Stereo(frames);
    for (std::size_t start = 0; start < frames; start += inBlock) {
        // The last block may be shorter: 5010 frames in blocks of 512 end with one of 402.
        const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(inBlock, frames - start));
        // ProcessAudioBuffers takes pointers to non-const floats, so the constness of the input is
        // cast away for the call.
        float* in[2] = {const_cast<float*>(inInput.left.data() + start), const_cast<float*>(inInput.right.data() + start)};
        float* out[2] = {outOutput.left.data() + start, outOutput.right.data() + start};
        std::uint32_t produced = 0;
        // Each block passes its absolute first frame, because the fade is looked up by that
        // position. Passing the same frame every time would start the envelope over with each
        // block.
        const OSStatus status = ioEffect.ProcessAudioBuffers(inFirst + static_cast<std::uint32_t>(start), in, out, 2,
                                                             count, &produced, 0, 44100.0f, 0);
        if (status != 0)
            return status;
        EXPECT_EQ(produced, count);
    }
    return 0;
}

} // namespace

TEST(GainEffect, GainsPerChannelAndTheirLimits)
{
    auto gain = SwitchedOn(new CEfxGain());
    // A refused Initialize leaves the effect usable, and the next call with a valid argument
    // succeeds.
    EXPECT_EQ(gain->Initialize(0u), kStatusNilPointer);
    ASSERT_EQ(gain->Initialize(1u), 0);
    EXPECT_EQ(gain->GetGainCount(), 2u);
    EXPECT_EQ(gain->DoSetParameterValue(0, 0.5f), 0);
    EXPECT_EQ(gain->DoSetParameterValue(1, 2.0f), 0);
    // Only two gains exist. Setting a third returns 0 but stores nothing, so reading it gives 0.
    EXPECT_EQ(gain->DoSetParameterValue(2, 3.0f), 0);
    EXPECT_EQ(gain->GetParameterValue(2), 0.0f);
    EXPECT_EQ(gain->GetNumOfPrograms(), 0u);
    EXPECT_EQ(gain->DoSetCurrentProgram(0), kStatusUnsupported);

    // A block past the work buffers is cut to their 8192 frames.
    Stereo input = Constant(9000, 0.25f);
    Stereo output(9000);
    float* in[2] = {input.left.data(), input.right.data()};
    float* out[2] = {output.left.data(), output.right.data()};
    std::uint32_t produced = 0;
    // The channels show their own gains: 0.25 × 0.5 = 0.125 on the left and 0.25 × 2 = 0.5 on the
    // right. Frame 8192 is past the cut and keeps the zero it was created with, so a caller has to
    // go by the produced count.
    ASSERT_EQ(gain->ProcessAudioBuffers(0, in, out, 2, 9000, &produced, 0, 44100.0f, 0), 0);
    EXPECT_EQ(produced, 8192u);
    EXPECT_FLOAT_EQ(output.left[8191], 0.125f);
    EXPECT_FLOAT_EQ(output.right[8191], 0.5f);
    EXPECT_EQ(output.left[8192], 0.0f);
    // The arrays hold two pointers each, so a count of 3 must be refused before a third is read.
    EXPECT_EQ(gain->ProcessAudioBuffers(0, in, out, 3, 16, &produced, 0, 44100.0f, 0), kStatusBuiltInTooManyChannels);
    EXPECT_EQ(gain->ProcessAudioBuffers(0, in, out, 2, 0, &produced, 0, 44100.0f, 0), kStatusBuiltInZeroFrames);
}

TEST(NormalizeEffect, TargetLevelSetsTheGainFromThePeakMagnitude)
{
    struct Case {
        double peak;
        float target;
        OSStatus status;
        float gain;
    };
    // The gain is the target as a linear level over the peak's magnitude: 1 / 0.5 = 2 for 0 dB,
    // and 0.5 / 0.25 = 2 for -6.0206 dB. A peak of 0 gives no usable ratio, so it is refused and
    // the gain stays 1.
    const Case cases[] = {{-0.5, 0.0f, 0, 2.0f}, {0.25, -6.0206f, 0, 2.0f}, {0.0, 0.0f, kStatusBadArgument, 1.0f}};
    for (const Case& c : cases) {
        auto normalize = SwitchedOn(new CEfxNormalizeTo());
        EXPECT_EQ(normalize->Initialize(2, nullptr), kStatusNilPointer);
        CEfxNormalizeTo::NormalizeToPrms prms;
        prms.peakValue = c.peak;
        ASSERT_EQ(normalize->Initialize(2, &prms), 0);
        EXPECT_EQ(normalize->DoSetNormalizeToGain(c.target), c.status);
        float target = c.target;
        // The command returns 0 in every case, even for the zero peak that the direct call
        // refuses.
        EXPECT_EQ(normalize->DoCommand(kEfxNormalizeCmdSetLevel, &target), 0);
        EXPECT_NEAR(normalize->GetParameterValue(0), c.gain, 1e-4f) << c.peak;
        EXPECT_NEAR(normalize->GetParameterValue(1), c.gain, 1e-4f) << c.peak;
    }
}

TEST(FadeEffect, FadeInOfDCIsTheSameStraightLineInAnyBlockSize)
{
    // One frame at a time, blocks that cut the fade at uneven places, and a block larger than the
    // whole signal.
    for (std::uint32_t block : {1u, 512u, 8192u}) {
        auto fade = SwitchedOn(new CEfxInOutGain());
        // The arguments after the rate are the selection's first frame and length, then the gains
        // before, within and after it.
        ASSERT_EQ(fade->Initialize(44100, 0, 4410, 0.0f, 1.0f, 1.0f), 0);
        // Channel 2 addresses both channels, and the fade takes up the whole selection.
        CEfxInOutGain::SetEfxInOutFadeMsg length{2, 4410};
        ASSERT_EQ(fade->DoCommand(kEfxInOutCmdSetFadeIn, &length), 0);
        // An exponent of 0.5 makes the curve a straight line, which the expected values rely on.
        CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{2, 0.5f};
        ASSERT_EQ(fade->DoCommand(kEfxInOutCmdFadeInCurveByExp, &curve), 0);
        // The 600 frames past the selection show the tail gain.
        const Stereo input = Constant(4410 + 600, 0.5f);
        Stereo output;
        ASSERT_EQ(FadeInBlocks(*fade, input, output, block), 0);
        for (std::size_t i = 0; i < 4410; ++i) {
            // The gain at frame i is i / 4410, so the output is 0 at the first frame and 0.25 at
            // frame 2205.
            const double expected = 0.5 * static_cast<double>(i) / 4410.0;
            ASSERT_NEAR(output.left[i], expected, 1e-6) << "block " << block << " frame " << i;
            ASSERT_NEAR(output.right[i], expected, 1e-6) << "block " << block << " frame " << i;
        }
        // After the selection the tail gain 1.0 holds.
        EXPECT_FLOAT_EQ(output.left.back(), 0.5f);
    }
}

TEST(FadeEffect, FadesLongerThanTheSelectionAreRefused)
{
    auto fade = SwitchedOn(new CEfxInOutGain());
    // The selection runs from frame 100 to 1100, so no fade may be longer than 1000 frames.
    CAudioSelection selection(2, 100, 1100);
    ASSERT_EQ(fade->Initialize(44100, &selection, 1.0f, 1.0f, 1.0f), 0);
    EXPECT_EQ(fade->GetMaxInOutLength(), 1000u);
    CEfxInOutGain::SetEfxInOutFadeMsg whole{2, 1000};
    EXPECT_EQ(fade->DoSetFadeIn(whole), 0);
    EXPECT_EQ(fade->GetFadeInLength(0), 1000);
    // One frame too many is refused, and the earlier length of 1000 stays on both channels.
    CEfxInOutGain::SetEfxInOutFadeMsg tooLong{2, 1001};
    EXPECT_EQ(fade->DoSetFadeIn(tooLong), kStatusBadArgument);
    EXPECT_EQ(fade->GetFadeInLength(1), 1000);
    EXPECT_EQ(fade->DoCommand(kEfxInOutCmdSetFadeIn, nullptr), 0);

    // Unity everywhere: the output equals the input, across the head and the
    // boundary between stages.
    const Stereo input = Sine(440.0, 44100.0, 3000);
    Stereo output;
    // A length of 0 takes the fade away, which leaves a gain of one everywhere.
    CEfxInOutGain::SetEfxInOutFadeMsg none{2, 0};
    ASSERT_EQ(fade->DoSetFadeIn(none), 0);
    // Blocks of 333 do not line up with the selection's edges, so frames 100 and 1100 both fall
    // inside a block. The comparison is exact, so the gain must be exactly one there too.
    ASSERT_EQ(FadeInBlocks(*fade, input, output, 333), 0);
    EXPECT_EQ(output.left, input.left);

    // Moving the envelope keeps the fades and resizes the middle.
    CEfxInOutGain::SetEfxInOutFadeMsg in{2, 100};
    ASSERT_EQ(fade->DoSetFadeIn(in), 0);
    // The second number is a length and not an end frame. The fade-in keeps its 100 frames, which
    // leaves 300 for the middle.
    CEfxInOutGain::SetEfxFromToMsg move{500, 400};
    ASSERT_EQ(fade->DoCommand(kEfxInOutCmdSetFromTo, &move), 0);
    EXPECT_EQ(fade->GetEnvLength(), 400);
    EXPECT_EQ(fade->GetFadeInLength(0), 100);
}

// A cross-replace pair: one fade-out and one fade-in over the same range with
// the same curve; their gains sum to one at every frame.
TEST(FadeEffect, ComplementaryFadesSumToOne)
{
    // Two kinds of curve are tried: one bent by an exponent away from the straight 0.5, and one
    // through five points that is not symmetric.
    EnvelopeFadePrms power;
    power.kind = CEnvelopeStage::kKindExponent;
    power.exponent = 0.2;
    EnvelopeFadePrms bezier;
    bezier.kind = CEnvelopeStage::kKindBezier;
    bezier.points.count = 5;
    const double xs[] = {0.1, 0.3, 0.5, 0.7, 0.9};
    const double ys[] = {0.05, 0.4, 0.45, 0.8, 0.97};
    for (std::size_t k = 0; k < 5; ++k) {
        bezier.points.x[k] = xs[k];
        bezier.points.y[k] = ys[k];
    }
    for (const EnvelopeFadePrms* prms : {&power, &bezier}) {
        auto out = SwitchedOn(new CEfxInOutGain());
        auto in = SwitchedOn(new CEfxInOutGain());
        // The gains outside the range complement each other as well: 1 and 0 before frame 1000, 0
        // and 1 from frame 6000 on.
        ASSERT_EQ(out->Initialize(44100, 1000, 5000, 1.0f, 1.0f, 0.0f), 0);
        ASSERT_EQ(in->Initialize(44100, 1000, 5000, 0.0f, 1.0f, 1.0f), 0);
        CEfxInOutGain::SetEfxInOutFadeMsg whole{2, 5000};
        ASSERT_EQ(out->DoSetFadeOut(whole), 0);
        ASSERT_EQ(in->DoSetFadeIn(whole), 0);
        // The same curve message goes to both effects, because the sum is one only if the two
        // fades share their shape.
        CEfxInOutGain::SetEfxInOutFadeCurveMsg curve;
        curve.prms = *prms;
        ASSERT_EQ(out->DoSetFadeOutCurve(curve), 0);
        ASSERT_EQ(in->DoSetFadeInCurve(curve), 0);
        // With an input of ones each output is the gain itself, and 7000 frames reach past the end
        // of the fades at 6000.
        const Stereo ones = Constant(7000, 1.0f);
        Stereo a;
        Stereo b;
        // The two fades run in different block sizes, so their gains match up only if both follow
        // the absolute frame.
        ASSERT_EQ(FadeInBlocks(*out, ones, a, 512), 0);
        ASSERT_EQ(FadeInBlocks(*in, ones, b, 777), 0);
        for (std::size_t i = 0; i < ones.left.size(); ++i)
            ASSERT_NEAR(static_cast<double>(a.left[i]) + b.left[i], 1.0, 1e-6) << "kind " << prms->kind << " frame " << i;
    }
}
