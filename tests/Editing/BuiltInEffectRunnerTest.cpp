// The editor's built-in effects applied off line through its edit command.

#include "CAudioFileProcessor.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CEfxInOutGain.h"
#include "EditingTestSupport.h"

namespace {

using namespace edtest;

class BuiltInEffectRunnerTest : public EditingTest {};

TEST_F(BuiltInEffectRunnerTest, FadeInOfDCIsAStraightLineInAnyBlockLength)
{
    constexpr std::uint32_t kFade = 4410, kFrames = 6000, kStart = 300;
    for (std::uint32_t block : {1u, 512u, 8192u}) {
        SCOPED_TRACE(block);
        const std::string path = Path("dc-" + std::to_string(block) + ".wav");
        WriteFile(path, std::vector<float>(kFrames * 2, 0.5f), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        CAudioSample* sample = Open(path);
        ASSERT_NE(sample, nullptr);
        CAudioSelection selection(kChannelBoth, kStart, kStart + kFade);
        auto* fade = new CEfxInOutGain();
        ASSERT_EQ(fade->Initialize(44100, &selection, 0.0f, 1.0f, 1.0f), 0);
        CEfxInOutGain::SetEfxInOutFadeMsg length{2, kFade};
        ASSERT_EQ(fade->DoCommand(kEfxInOutCmdSetFadeIn, &length), 0);
        CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{2, 0.5f};
        ASSERT_EQ(fade->DoCommand(kEfxInOutCmdFadeInCurveByExp, &curve), 0);
        CEPrmsProcessEffx prms;
        prms.mSelection = &selection;
        prms.mEffect = fade;
        prms.mBufferLength = block;
        CAudioSample::EditCmdStruct command{CAudioFileProcessor::kOpCodeProcessEffx, &prms};
        ASSERT_EQ(sample->DoCommand(kSampleCmdEdit, &command), 0);
        ASSERT_EQ(sample->GetNumOfFrames(), kFrames);
        std::vector<float> left(kFrames), right(kFrames);
        float* buffers[2] = {left.data(), right.data()};
        unsigned long got = 0;
        sample->GetAudioFile()->ResetSyncAudioBuffers(1);
        ASSERT_EQ(sample->GetAudioFile()->ReadSync(buffers, 2, kFrames, &got, 0, 0, 1), 0);
        for (std::uint32_t i = 0; i < kFrames; ++i) {
            const bool inside = i >= kStart && i < kStart + kFade;
            const double expected = inside ? 0.5 * (i - kStart) / kFade : 0.5;
            ASSERT_NEAR(left[i], expected, 1e-6) << i;
            ASSERT_NEAR(right[i], expected, 1e-6) << i;
        }
        fade->Release(nullptr);
        sample->Release(nullptr);
    }
}

} // namespace
