// The two-source effects: the cross-fade gains sum to one at every frame
// whatever the curve, the mix adds the second source on top, X-Copy copies
// one channel onto the other over the selection.
#include <gtest/gtest.h>

#include "BuiltInTestSupport.h"
#include "CAudioSelection.h"
#include "CEfxXFade.h"

namespace {

// Feeds constant signals to effects that combine or copy sources, so that the output samples show
// the gains directly: two sources of ones give the sum of both gains. SwitchedOn takes ownership
// of a new effect and turns it on, and RunTwoSources drives an effect block by block. Each effect
// needs Initialize to succeed with its ranges before fades are set and audio is processed. The
// loop and paste tests call ProcessAudioBuffers themselves, because they start at a chosen
// position or need three streams.
template <class T>
EffectPtr<T> SwitchedOn(T* inEffect)
{
    std::uint32_t on = 1;
    inEffect->DoCommand(kAGCmdTurnOn, &on);
    return EffectPtr<T>(inEffect);
}

// Runs a two-source effect over sources of equal length from frame 0 in
// blocks; answers the left output.
std::vector<float> RunTwoSources(CEfxMix& ioEffect, float inSource1, float inSource2, std::size_t inFrames,
                                 std::uint32_t inBlock)
{
    std::vector<float> output(inFrames);
    std::vector<float> a(inBlock);
    std::vector<float> b(inBlock);
    std::vector<float> c(inBlock);
    std::vector<float> d(inBlock);
    // The right output is overwritten by each block; only the left one is kept.
    std::vector<float> right(inBlock);
    for (std::size_t start = 0; start < inFrames; start += inBlock) {
        // The last block may be short: 8000 frames in blocks of 512 end with one of 320.
        const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(inBlock, inFrames - start));
        // The effect gets writable pointers to these buffers, so they are refilled for each block
        // and its input is constant whatever happened to them before.
        std::fill(a.begin(), a.end(), inSource1);
        std::fill(b.begin(), b.end(), inSource1);
        std::fill(c.begin(), c.end(), inSource2);
        std::fill(d.begin(), d.end(), inSource2);
        // The first source's two channels come first, then the second source's two.
        float* in[4] = {a.data(), b.data(), c.data(), d.data()};
        float* out[2] = {output.data() + start, right.data()};
        std::uint32_t produced = 0;
        // EXPECT_EQ rather than ASSERT_EQ, since a fatal assertion cannot be used in a function
        // that returns a value.
        EXPECT_EQ(ioEffect.ProcessAudioBuffers(static_cast<std::uint32_t>(start), in, out, 2, count, &produced, 0,
                                               44100.0f, 0),
                  0);
        EXPECT_EQ(produced, count);
    }
    return output;
}

} // namespace

TEST(CrossFadeEffects, XReplaceGainsSumToOneWithAnyCurve)
{
    // The end is exclusive: the selection covers frames 1000 to 5999, as the checks at 999, 1000,
    // 5999 and 6000 below show.
    CAudioSelection selection(2, 1000, 6000);
    for (int kind : {0, 1}) {
        auto replace = SwitchedOn(new CEfxXReplace());
        ASSERT_EQ(replace->Initialize(44100, &selection, nullptr), 0);
        // Two fades of 2000 frames fit in the 5000 selected frames and leave 1000 between them.
        CEfxInOutGain::SetEfxInOutFadeMsg fade{2, 2000};
        ASSERT_EQ(replace->DoCommand(kEfxInOutCmdSetFadeIn, &fade), 0);
        ASSERT_EQ(replace->DoCommand(kEfxInOutCmdSetFadeOut, &fade), 0);
        if (kind == 0) {
            CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{2, 0.2f};
            ASSERT_EQ(replace->DoCommand(kEfxInOutCmdFadeInCurveByExp, &curve), 0);
            ASSERT_EQ(replace->DoCommand(kEfxInOutCmdFadeOutCurveByExp, &curve), 0);
            float exponent = 0.0f;
            EXPECT_EQ(replace->GetEnvStageCurveExpAtIndex(0, 2, &exponent), 0);
            EXPECT_FLOAT_EQ(exponent, 0.2f);
        } else {
            CEfxInOutGain::SetEfxInOutFadeCurveMsg curve;
            curve.prms.kind = CEnvelopeStage::kKindBezier;
            curve.prms.points.count = 5;
            // The y values go up and down (0.3, 0.1, 0.7, 0.4), so the sum is tested with a curve
            // that does not simply rise.
            const double xs[] = {0.1, 0.2, 0.5, 0.6, 0.95};
            const double ys[] = {0.3, 0.1, 0.7, 0.4, 0.9};
            for (std::size_t k = 0; k < 5; ++k) {
                curve.prms.points.x[k] = xs[k];
                curve.prms.points.y[k] = ys[k];
            }
            // The curve goes straight to both envelopes, in and out, so neither source keeps a
            // different shape from the other.
            for (CEfxInOutGain* envelope : {replace->GetEnvelope1(), replace->GetEnvelope2()}) {
                ASSERT_EQ(envelope->DoSetFadeInCurve(curve), 0);
                ASSERT_EQ(envelope->DoSetFadeOutCurve(curve), 0);
            }
        }
        // With both sources at 1.0 each output sample is the first gain plus the second, so a
        // deviation is an error in the pair and not in the signal.
        const std::vector<float> sum = RunTwoSources(*replace, 1.0f, 1.0f, 8000, 512);
        for (std::size_t i = 0; i < sum.size(); ++i)
            ASSERT_NEAR(sum[i], 1.0, 1e-6) << "kind " << kind << " frame " << i;
        // The second source alone: silent outside the selection, whole in its middle.
        auto again = SwitchedOn(new CEfxXReplace());
        ASSERT_EQ(again->Initialize(44100, &selection, nullptr), 0);
        // No fades are set on this new effect, so the gain steps from 0 to 1 within a single
        // frame. Blocks of 700 put both edges inside a block: frame 1000 is 300 frames into the
        // second, and frame 6000 is 400 into the ninth.
        const std::vector<float> second = RunTwoSources(*again, 0.0f, 1.0f, 8000, 700);
        EXPECT_EQ(second[999], 0.0f);
        EXPECT_EQ(second[1000], 1.0f);
        EXPECT_EQ(second[5999], 1.0f);
        EXPECT_EQ(second[6000], 0.0f);
    }
}

TEST(CrossFadeEffects, MixAddsTheSecondSourceOnTopOfTheFile)
{
    CAudioSelection selection(2, 0, 4000);
    CAudioSelection clipboard(2, 0, 1500);
    auto mix = SwitchedOn(new CEfxMix());
    EXPECT_EQ(mix->Initialize(44100, nullptr, nullptr), kStatusNilPointer);
    ASSERT_EQ(mix->Initialize(44100, &selection, &clipboard), 0);
    // The sum is 0.25 + 0.5 = 0.75 while the clipboard lasts, up to frame 1499. The run goes on
    // past frame 4000, so it also covers the file after the selection.
    const std::vector<float> out = RunTwoSources(*mix, 0.25f, 0.5f, 5000, 512);
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    EXPECT_FLOAT_EQ(out[1499], 0.75f);
    EXPECT_FLOAT_EQ(out[1500], 0.25f) << "past the clipboard the file passes unchanged";
    EXPECT_FLOAT_EQ(out[4999], 0.25f);
}

TEST(CrossFadeEffects, XCopyCopiesTheSourceChannelOverTheSelection)
{
    auto copy = SwitchedOn(new CEfxXCopyChannel());
    CAudioSelection both(2, 100, 200);
    // A selection of both channels names no single source, so it is refused.
    EXPECT_EQ(copy->Initialize(44100, &both, nullptr), kStatusBadArgument);
    CAudioSelection right(1, 100, 200);
    ASSERT_EQ(copy->Initialize(44100, &right, nullptr), 0);
    // The selected channel is the one copied from: selecting the right one overwrites the left and
    // leaves the right as it was.
    EXPECT_EQ(copy->GetSourceChannel(), 1u);
    Stereo input(300);
    std::fill(input.left.begin(), input.left.end(), 0.25f);
    std::fill(input.right.begin(), input.right.end(), -0.5f);
    Stereo output;
    ASSERT_EQ(ProcessInBlocks(*copy, input, output, 2, 300), 0);
    EXPECT_FLOAT_EQ(output.left[99], 0.25f);
    EXPECT_FLOAT_EQ(output.left[100], -0.5f);
    EXPECT_FLOAT_EQ(output.left[199], -0.5f);
    EXPECT_FLOAT_EQ(output.left[200], 0.25f);
    EXPECT_EQ(output.right, input.right);
}

#include "CEfxXFadeLoop.h"

TEST(CrossFadeLoop, LengthLimitsCyclesAndTheSeamSumsToOne)
{
    auto loop = SwitchedOn(new CEfxXFadeLoop());
    ASSERT_EQ(loop->Initialize(44100, 1000, 50000), 0);
    std::uint32_t length = 5000;
    // Only 1000 frames lie before the loop start, so 5000 is cut to 1000. The shortened length is
    // written back into the caller's variable, and the nonzero status reports it.
    EXPECT_EQ(loop->DoCommand(kEfxXFadeLoopCmdSetLength, &length), 2398);
    EXPECT_EQ(length, 1000u);
    EXPECT_EQ(loop->GetXFadeLength(), 1000u);
    std::uint32_t cycles = 0;
    EXPECT_EQ(loop->DoCommand(kEfxXFadeLoopCmdSetCycles, &cycles), kStatusBadArgument);
    EXPECT_EQ(loop->GetNumOfCycles(), 1u);
    cycles = 4;
    EXPECT_EQ(loop->DoCommand(kEfxXFadeLoopCmdSetCycles, &cycles), 0);
    EXPECT_EQ(loop->GetNumOfCycles(), 4u);
    // Reversed points are refused before anything is stored, so the earlier loop stays in force.
    EXPECT_EQ(loop->DoSetLoopPoints(20, 10), kStatusAssertion);
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    ASSERT_EQ(loop->GetLoopPoints(&start, &end), 0);
    EXPECT_EQ(start, 1000u);
    EXPECT_EQ(end, 50000u);

    // Moving the loop: the length is cut to fit before the gains are set up.
    ASSERT_EQ(loop->DoSetLoopPoints(300, 40000), 0);
    // The new start leaves only 300 frames before the loop, which cuts the length from 1000 to
    // 300.
    EXPECT_EQ(loop->GetXFadeLength(), 300u);
    float curve = 0.2f;
    ASSERT_EQ(loop->DoCommand(kEfxXFadeLoopCmdSetCurve, &curve), 0);
    auto next = SwitchedOn(new CEfxXFadeLoop());
    // The curve outlives the object it was set on, so a test that reads it before setting its own
    // depends on which tests ran earlier.
    EXPECT_EQ(next->GetXFadeCoefficient(), 0.2f) << "the last curve set is the next effect's first";

    // Two streams of ones: the faded sum stays 1 across the seam.
    std::vector<float> out(1000);
    std::vector<float> right(1000);
    std::vector<float> a(1000, 1.0f);
    std::vector<float> b(1000, 1.0f);
    std::vector<float> c(1000, 1.0f);
    std::vector<float> d(1000, 1.0f);
    float* in[4] = {a.data(), b.data(), c.data(), d.data()};
    float* outs[2] = {out.data(), right.data()};
    std::uint32_t produced = 0;
    // The block starts 500 frames before the loop end at 40000, so indexes 0 to 499 are the frames
    // up to the seam. A fade of 300 frames ending there fills indexes 200 to 499.
    ASSERT_EQ(loop->ProcessAudioBuffers(39500, in, outs, 2, 1000, &produced, 0, 44100.0f, 0), 0);
    EXPECT_EQ(produced, 1000u);
    for (std::size_t i = 0; i < 500; ++i)
        ASSERT_NEAR(out[i], 1.0, 1e-6) << i;
}

#include "CEfxXPaste.h"

TEST(CrossFadePaste, BothJoinsKeepTheSumOfGainsAtOne)
{
    auto paste = SwitchedOn(new CEfxXPaste());
    CAudioSelection range(2, 0, 44100);
    EXPECT_EQ(paste->Initialize(44100, nullptr, 1, 1), kStatusNilPointer);
    EXPECT_EQ(paste->DoCommand(kEfxXPasteCmdSetFadeIn, nullptr), kStatusMissingObject);
    ASSERT_EQ(paste->Initialize(44100, &range, 100000, 2000), 0);
    // The 100000 passed in does not stand as the limit; it comes out at 44100, the number of
    // frames in the range.
    EXPECT_EQ(paste->GetMaxFadeInLength(), 44100u);
    CEfxInOutGain::SetEfxInOutFadeMsg in{0, 4410};
    ASSERT_EQ(paste->DoCommand(kEfxXPasteCmdSetFadeIn, &in), 0);
    EXPECT_EQ(paste->GetFadeInLength(), 4410);
    // The message names channel 0, yet channel 1 of stream 1 has the same length, so the fade
    // applies to both channels.
    EXPECT_EQ(paste->GetStreamGain(1)->GetFadeInLength(1), 4410);
    CEfxInOutGain::SetEfxInOutFadeMsg out{0, 2000};
    ASSERT_EQ(paste->DoCommand(kEfxXPasteCmdSetFadeOut, &out), 0);
    CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{0, 0.3f};
    ASSERT_EQ(paste->DoCommand(kEfxXPasteCmdSetFadeOutCurve, &curve), 0);
    // The fade-out curve reaches stream 2 but not stream 0, which still has 0.5.
    EXPECT_FLOAT_EQ(paste->GetStreamGain(2)->GetFadeOutCurveExp(0), 0.3f);
    EXPECT_FLOAT_EQ(paste->GetStreamGain(0)->GetFadeOutCurveExp(0), 0.5f) << "stream A keeps its curve";

    // Three streams of ones: the sum stays 1 across both joins.
    std::vector<std::vector<float>> streams(6, std::vector<float>(512));
    std::vector<float> left(512);
    std::vector<float> right(512);
    for (std::uint32_t position = 0; position < 44100; position += 512) {
        for (auto& stream : streams)
            std::fill(stream.begin(), stream.end(), 1.0f);
        float* in[6] = {streams[0].data(), streams[1].data(), streams[2].data(),
                        streams[3].data(), streams[4].data(), streams[5].data()};
        float* out[2] = {left.data(), right.data()};
        // 44100 is no multiple of 512: after 86 full blocks the last one holds 68 frames.
        const std::uint32_t count = std::min<std::uint32_t>(512, 44100 - position);
        std::uint32_t produced = 0;
        // The position tells the effect where in the range the block lies, so it has to advance
        // with the loop for both joins to be reached.
        ASSERT_EQ(paste->ProcessAudioBuffers(position, in, out, 2, count, &produced, 0, 44100.0f, 0), 0);
        ASSERT_EQ(produced, count);
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_NEAR(left[i], 1.0, 1e-6) << position + i;
    }
}
