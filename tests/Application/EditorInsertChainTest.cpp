// The editor runs its file's insert chain (2266) or a given processor (2276)
// over the selection as one "Process Insert Efx" step; a processor that can
// only render in real time is refused with an alert and changes nothing.

#include <cmath>
#include <memory>

#include "BuiltInEffectsInSlots.h"
#include "CAudioEffect.h"
#include "CAudioEffectControl.h"
#include "CAudioIOProcessor.h"
#include "CAudioSendsMgr.h"
#include "CBuiltInEffectTable.h"
#include "CEfxDelayWFbk.h"
#include "DocumentTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

// Halves its input; may claim to render in real time only. Counts the
// clears of its history.
class HalvingProcessor : public CAudioIOProcessor {
public:
    using CAudioIOProcessor::ProcessAudioBuffers;
    // Each channel is handled on its own, and every input frame yields one output frame, so the
    // processed range keeps its length. A sample is read before its own place is written, so input
    // and output may share a buffer.
    OSStatus ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                 std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t, float,
                                 std::uint8_t) override
    {
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t i = 0; i < inFrames; ++i)
                outOutput[c][i] = 0.5f * inInput[c][i];
        *outProduced = inFrames;
        return 0;
    }
    bool MustRenderRealTimeOnly() const override { return realTimeOnly; }
    OSStatus DoClearProcessorHistorySelf() override
    {
        // The test reads this counter to prove that a refusal happens before the processor is
        // touched, and that a real run starts from an empty history.
        ++clears;
        return 0;
    }
    bool realTimeOnly = false;
    int clears = 0;
};

using EditorInsertChainTest = EditorFixtureTest;

TEST_F(EditorInsertChainTest, AGivenProcessorRunsOverTheSelectionUnlessItRendersInRealTimeOnly)
{
    Select(20000, 40000);
    // The test keeps ownership and hands the document a bare pointer, so the processor has to
    // outlive the commands below.
    auto owned = std::make_unique<HalvingProcessor>();
    HalvingProcessor* processor = owned.get();
    processor->realTimeOnly = true;
    // A refused command still counts as handled and returns true; the refusal shows only in the
    // alert, the empty undo list and the unchanged samples.
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kProcessWithProcessor, processor));
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(processor->clears, 0);
    EXPECT_EQ(Saved("refused.wav").samples, mOriginal.samples);

    processor->realTimeOnly = false;
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kProcessWithProcessor, processor));
    // Alerts add up over the test, so a count still at 1 means that this run raised none.
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_GE(processor->clears, 1) << "its history is cleared first";
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(UndoText(), "Undo Process Insert Efx");
    const SoundData halved = Saved("halved.wav");
    ASSERT_EQ(halved.samples.size(), mOriginal.samples.size());
    for (std::size_t i = 0; i < halved.samples.size(); ++i) {
        // Samples are interleaved stereo: indexes 40000 and 40001 are both channels of frame
        // 20000, the first one processed. Frame 40000 is already outside.
        const std::size_t frame = i / 2;
        const bool inside = frame >= 20000 && frame < 40000;
        // Inside, one 16-bit step is allowed, since half of an odd value such as 3 falls between
        // two steps. Outside, the samples must match exactly.
        ASSERT_NEAR(halved.samples[i], inside ? 0.5f * mOriginal.samples[i] : mOriginal.samples[i],
                    inside ? 1.0f / 32768.0f : 0.0f)
            << "frame " << frame;
    }

    // The check before rendering into a new file.
    CAudioSelection range(kChannelBoth, 0, 100);
    EXPECT_EQ(mDocument->DoProcessInsEfxIntoNewFile(&range, nullptr), kErrNilPointer);
    processor->realTimeOnly = true;
    EXPECT_EQ(mDocument->DoProcessInsEfxIntoNewFile(&range, processor), kStatusUserCanceled);
    EXPECT_EQ(mAlerts.GetCount(), 2u);
    processor->realTimeOnly = false;
    EXPECT_EQ(mDocument->DoProcessInsEfxIntoNewFile(&range, processor), 0);
}

TEST_F(EditorInsertChainTest, TheFilesInsertChainEchoesTheImpulseInsideTheSelectionOnly)
{
    InstallBuiltInEffectsInSlots();
    auto* chain = dynamic_cast<CAudioSendsMgr*>(mSample->GetAudioSendsManager());
    ASSERT_NE(chain, nullptr);
    // Slots are counted from 1, and a chain without any needs one before an effect can be put into
    // slot 1.
    if (chain->GetNumOfAudioEffectControls() == 0) {
        std::uint32_t position = 1;
        ASSERT_EQ(chain->DoCommand(kChainCmdAddSlot, &position), 0);
    }
    CAudioEffectControl::NewEffectMsg message{1, CBuiltInEffectTable::kIDDelayWFbk};
    ASSERT_EQ(chain->GetEffectControl(1)->DoCommand(kSlotCmdNewEffect, &message), 0);
    CAudioEffect* delay = chain->GetEffectControl(1)->GetAudioEffect();
    ASSERT_NE(delay, nullptr);
    float ms = 100.0f;
    // Without feedback the impulse comes back once, so a single place has to be searched for it.
    float feedback = 0.0f;
    ASSERT_EQ(delay->DoCommand(kEfxDelayCmdSetDelayTime, &ms), 0);
    ASSERT_EQ(delay->DoCommand(kEfxFbkCmdSetFeedback, &feedback), 0);

    // The selection holds both the impulse at 30000 and its echo at 34410, so the echo is not cut
    // off.
    Select(25000, 40000);
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kProcessInsertChain, nullptr));
    ASSERT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
    EXPECT_EQ(UndoText(), "Undo Process Insert Efx");
    const SoundData echoed = Saved("echoed.wav");
    ASSERT_EQ(echoed.samples.size(), mOriginal.samples.size());
    // The impulse at 30000 comes back 100 ms (4410 frames) later.
    float largest = 0.0f;
    // Looks 10 frames to either side of 34410 in the first channel. Taking the difference from the
    // original keeps the signal already there from passing as an echo.
    for (std::size_t f = 34400; f < 34420; ++f)
        largest = std::max(largest, std::fabs(echoed.samples[2 * f] - mOriginal.samples[2 * f]));
    EXPECT_GT(largest, 0.1f);
    // An exact comparison, so an echo running past frame 40000 or a rewritten sample before 25000
    // would fail here.
    for (std::size_t i = 0; i < echoed.samples.size(); ++i) {
        const std::size_t frame = i / 2;
        if (frame < 25000 || frame >= 40000) {
            ASSERT_EQ(echoed.samples[i], mOriginal.samples[i]) << "frame " << frame;
        }
    }
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdUndo, nullptr));
    EXPECT_EQ(Saved("undone.wav").samples, mOriginal.samples);
}

} // namespace
