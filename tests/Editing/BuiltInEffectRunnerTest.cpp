// The editor's built-in effects applied off line through its edit command.

#include <algorithm>
#include <cmath>

#include "CAudioFileProcessor.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CEfxInOutGain.h"
#include "CEfxXPaste.h"
#include "EditingTestSupport.h"

namespace {

using namespace edtest;

// Each test sends an effect through kSampleCmdEdit and then reads the file back with ReadSync, so
// it checks the edited audio the sample holds and not just what the effect computes.
class BuiltInEffectRunnerTest : public EditingTest {};

TEST_F(BuiltInEffectRunnerTest, FadeInOfDCIsAStraightLineInAnyBlockLength)
{
    // The fade covers frames 300 to 4710 of 6000, so there are frames on both sides that must keep
    // their value.
    constexpr std::uint32_t kFade = 4410, kFrames = 6000, kStart = 300;
    // The fade must carry on correctly from block to block: one frame at a time, blocks of 512
    // that do not divide 4410 evenly, and a block longer than the whole selection.
    for (std::uint32_t block : {1u, 512u, 8192u}) {
        SCOPED_TRACE(block);
        const std::string path = Path("dc-" + std::to_string(block) + ".wav");
        // Float samples hold 0.5 exactly, so no integer rounding eats into the tolerance of 1e-6.
        WriteFile(path, std::vector<float>(kFrames * 2, 0.5f), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        CAudioSample* sample = Open(path);
        ASSERT_NE(sample, nullptr);
        CAudioSelection selection(kChannelBoth, kStart, kStart + kFade);
        auto* fade = new CEfxInOutGain();
        ASSERT_EQ(fade->Initialize(44100, &selection, 0.0f, 1.0f, 1.0f), 0);
        CEfxInOutGain::SetEfxInOutFadeMsg length{2, kFade};
        ASSERT_EQ(fade->DoCommand(kEfxInOutCmdSetFadeIn, &length), 0);
        // The curve value 0.5 is the one expected to give a straight line.
        CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{2, 0.5f};
        ASSERT_EQ(fade->DoCommand(kEfxInOutCmdFadeInCurveByExp, &curve), 0);
        CEPrmsProcessEffx prms;
        prms.mSelection = &selection;
        prms.mEffect = fade;
        prms.mBufferLength = block;
        CAudioSample::EditCmdStruct command{CAudioFileProcessor::kOpCodeProcessEffx, &prms};
        ASSERT_EQ(sample->DoCommand(kSampleCmdEdit, &command), 0);
        // A fade works in place and must not change the length.
        ASSERT_EQ(sample->GetNumOfFrames(), kFrames);
        std::vector<float> left(kFrames), right(kFrames);
        // ReadSync fills one buffer per channel, while WriteFile was given interleaved samples.
        float* buffers[2] = {left.data(), right.data()};
        unsigned long got = 0;
        sample->GetAudioFile()->ResetSyncAudioBuffers(1);
        ASSERT_EQ(sample->GetAudioFile()->ReadSync(buffers, 2, kFrames, &got, 0, 0, 1), 0);
        for (std::uint32_t i = 0; i < kFrames; ++i) {
            const bool inside = i >= kStart && i < kStart + kFade;
            // Frame 300 is expected to be 0, frame 2505 is halfway at 0.25 and frame 4709 is just
            // under 0.5, so the fade meets the untouched frame 4710 without a step.
            const double expected = inside ? 0.5 * (i - kStart) / kFade : 0.5;
            ASSERT_NEAR(left[i], expected, 1e-6) << i;
            ASSERT_NEAR(right[i], expected, 1e-6) << i;
        }
        fade->Release(nullptr);
        sample->Release(nullptr);
    }
}

// The built-in X-Paste tells the paste its fades: the material goes in whole,
// both joins continue without a step and the file around it is untouched.
TEST_F(BuiltInEffectRunnerTest, CrossFadePasteThroughTheBuiltInEffect)
{
    // The clip's 9000 frames go in at frame 12000. The fades take 2000 and 1500 of them, which
    // leaves 5500 at full level.
    constexpr std::uint32_t kFrames = 30000, kP0 = 12000, kLq = 9000, kIn = 2000, kOut = 1500;
    constexpr double kPi = 3.14159265358979323846;
    // The two sines differ in pitch and level, so material taken from the wrong file would show.
    std::vector<float> sine(kFrames), material(kLq);
    for (std::uint32_t i = 0; i < kFrames; ++i)
        sine[i] = static_cast<float>(0.5 * std::sin(2.0 * kPi * 440.0 * i / 44100.0));
    for (std::uint32_t i = 0; i < kLq; ++i)
        material[i] = static_cast<float>(0.4 * std::sin(2.0 * kPi * 330.0 * i / 44100.0));
    // Float files let the untouched frames be compared for exact equality further down.
    WriteFile(Path("paste.aif"), sine, 1, 44100, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    WriteFile(Path("clip.aif"), material, 1, 44100, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    CAudioSample* sample = Open(Path("paste.aif"));
    CAudioSample* clip = Open(Path("clip.aif"));
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(clip, nullptr);

    auto* paste = new CEfxXPaste();
    // The effect is set up with the range the clip will fill, while the edit's selection, "at", is
    // empty. The paste therefore inserts at frame 12000 and replaces nothing.
    CAudioSelection range(kChannelBoth, kP0, kP0 + kLq);
    ASSERT_EQ(paste->Initialize(44100, &range, kLq, kLq), 0);
    CEfxInOutGain::SetEfxInOutFadeMsg in{2, kIn};
    ASSERT_EQ(paste->DoCommand(kEfxXPasteCmdSetFadeIn, &in), 0);
    CEfxInOutGain::SetEfxInOutFadeMsg out{2, kOut};
    ASSERT_EQ(paste->DoCommand(kEfxXPasteCmdSetFadeOut, &out), 0);
    CAudioSelection at(kChannelBoth, kP0, kP0);
    CEPrmsMultiAudioFileEffx prms;
    prms.mSelection = &at;
    prms.mEffect = paste;
    prms.AddAudioFile(clip->GetAudioFile());
    CAudioSample::EditCmdStruct command{CAudioFileProcessor::kOpCodeXPaste, &prms};
    ASSERT_EQ(sample->DoCommand(kSampleCmdEdit, &command), 0);
    // The test disposes of the array once the edit is done. The clip stays open and is released
    // separately at the end.
    prms.DisposeAudioFileArray();

    ASSERT_EQ(sample->GetNumOfFrames(), kFrames + kLq);
    std::vector<float> after(kFrames + kLq);
    float* buffers[1] = {after.data()};
    unsigned long got = 0;
    sample->GetAudioFile()->ResetSyncAudioBuffers(1);
    ASSERT_EQ(sample->GetAudioFile()->ReadSync(buffers, 1, kFrames + kLq, &got, 0, 0, 1), 0);
    for (std::uint32_t i = 0; i < kP0; ++i)
        ASSERT_EQ(after[i], sine[i]) << i;
    // Everything from the insertion point on has moved by the clip's length: old frame 12000 is
    // now frame 21000.
    for (std::uint32_t i = kP0; i < kFrames; ++i)
        ASSERT_EQ(after[i + kLq], sine[i]) << i;
    // Only clip frames 2000 to 7499 lie between the fades and must equal the material.
    for (std::uint32_t i = kIn; i < kLq - kOut; ++i)
        ASSERT_NEAR(after[kP0 + i], material[i], 1e-6) << i;
    // The largest step between neighbouring samples of the original sine, about 0.031, is the
    // measure for a join that cannot be told from ordinary signal.
    float sourceStep = 0.0f;
    for (std::uint32_t i = 1; i < kFrames; ++i)
        sourceStep = std::max(sourceStep, std::fabs(sine[i] - sine[i - 1]));
    // Four steps are checked around each join, at frames 12000 and 21000, with 5 percent to spare.
    for (std::uint32_t seam : {kP0, kP0 + kLq})
        for (std::uint32_t i = seam - 2; i < seam + 2; ++i)
            EXPECT_LE(std::fabs(after[i] - after[i - 1]), sourceStep * 1.05f) << i;
    paste->Release(nullptr);
    clip->Release(nullptr);
    sample->Release(nullptr);
}

} // namespace
