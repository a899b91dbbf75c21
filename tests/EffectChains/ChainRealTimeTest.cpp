// The audio path of a chain and its slots allocates nothing, takes no lock
// and touches no file: built-in effects, the VST host, an empty slot that is
// on, a slot that produces nothing, slot gains and meters.

#include "ChainTestSupport.h"
#include "RealTimeCounters.h"

namespace {

class ChainRealTime : public ChainTest {};

TEST_F(ChainRealTime, ProcessingAllocatesNothingAndTakesNoLock)
{
    auto chain = MakeChain(6);
    ASSERT_EQ(Load(*chain, 1, 1, CBuiltInEffectTable::kID7BandsEQ), 0);
    ASSERT_EQ(Load(*chain, 2, 2, 0), 0);
    ASSERT_EQ(Load(*chain, 3, 1, CBuiltInEffectTable::kIDDelayWFbk), 0);
    ASSERT_EQ(Load(*chain, 4, 1, CBuiltInEffectTable::kIDChorus), 0);
    ASSERT_EQ(Load(*chain, 5, 1, kSilentID), 0);
    std::uint32_t on = 1;
    chain->GetEffectControl(6)->DoCommand(kAGCmdTurnOn, &on);
    CAudioExtSendsMgr::ComponentGainsMsg gains{6, {0.5f}, {0.25f}};
    chain->DoCommand(kChainCmdSetSndChGain, &gains);

    std::vector<float> left(512, 0.1f);
    std::vector<float> right(512, -0.1f);
    std::vector<float> outLeft(512);
    std::vector<float> outRight(512);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    std::uint32_t produced = 0;
    chain->ProcessAudioBuffersASync(0, in, out, 2, 512, 512, &produced, 0, 44100.0f); // warm

    RealTimeCounters::CountOnThisThread(true);
    const RealTimeCounters::Counts before = RealTimeCounters::Get();
    for (std::uint32_t block = 1; block <= 200; ++block) {
        chain->ProcessAudioBuffersASync(block * 512, in, out, 2, 512, 512, &produced, block % 2, 44100.0f);
        chain->WillProcessAudioBuffers();
    }
    const RealTimeCounters::Counts used = RealTimeCounters::Get() - before;
    RealTimeCounters::CountOnThisThread(false);
    EXPECT_EQ(produced, 512u);
    EXPECT_EQ(used.allocations, 0);
    EXPECT_EQ(used.locks, 0);
    EXPECT_EQ(used.fileCalls, 0);
}

} // namespace
