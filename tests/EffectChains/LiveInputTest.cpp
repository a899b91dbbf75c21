// The live input on a synchronous Null device: channels and frames it
// renders, an input that is off, its buffers and its stored record.

#include "CAudioDriver.h"
#include "CAudioInput.h"
#include "ChainTestSupport.h"
#include "EngineTestDoubles.h"
#include "NullAudioTestSupport.h"

namespace {

class LiveInput : public ChainTest {
protected:
    LiveInput() : mAudio({InputDevice()})
    {
        EXPECT_EQ(mAudio.Open(), 0);
        CAudioDriver::SetPlayUsingIRQFlag(true);
    }
    static NullAudioDeviceConfig InputDevice()
    {
        NullAudioDeviceConfig config;
        config.uid = "Duplex";
        config.inputStreams = {2};
        config.outputStreams = {2};
        config.bufferFrames = 256;
        return config;
    }
    // One device cycle whose input frame n is n + 1 on the left and -(n + 1) on the right.
    void FeedOneBlock()
    {
        std::vector<float> input;
        for (int f = 0; f < 256; ++f) {
            input.push_back(static_cast<float>(f + 1));
            input.push_back(-static_cast<float>(f + 1));
        }
        mAudio.Device().RunCycles(1, &input);
    }

    NullAudioSetup mAudio;
};

TEST_F(LiveInput, RendersTheLastInputBlockThroughItsChainAtMostTwoChannels)
{
    CAudioInput input;
    ASSERT_EQ(input.Initialize(nullptr, 2, 8192, 0), 0);
    auto* chain = dynamic_cast<CAudioSendsMgr*>(input.GetAudioSendsManager());
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetOwner(), &input); // component 0 of the mixer views
    ASSERT_EQ(Load(*chain, 1, 1, kDoubleID), 0);
    FeedOneBlock();

    std::vector<std::vector<float>> buffers(4, std::vector<float>(512, 7.0f));
    float* out[4] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data()};
    std::uint32_t produced = 0;
    // Off: nothing.
    EXPECT_EQ(input.FillAudioBuffers(0, out, 4, 256, &produced, 0, 44100.0f), 0);
    EXPECT_EQ(produced, 0u);
    std::uint32_t on = 1;
    input.DoCommand(kAGCmdTurnOn, &on);
    EXPECT_EQ(input.FillAudioBuffers(0, out, 4, 256, &produced, 0, 44100.0f), 0);
    ASSERT_EQ(produced, 256u);
    EXPECT_EQ(buffers[0][0], 2.0f);
    EXPECT_EQ(buffers[1][255], -512.0f);
    EXPECT_EQ(buffers[2][0], 7.0f); // only two channels
    EXPECT_EQ(input.FillAudioBuffers(0, out, 2, 0, &produced, 0, 44100.0f), -9380);

    // Without the chain's effects (sends off) the raw block comes through.
    std::uint32_t off = 0;
    input.DoCommand(kAGCmdSetSendsOn, &off);
    EXPECT_EQ(input.FillAudioBuffers(0, out, 2, 256, &produced, 0, 44100.0f), 0);
    EXPECT_EQ(buffers[0][0], 1.0f);
}

TEST_F(LiveInput, ZeroFramesOfBuffersFailAndLeaveTheInputLocked)
{
    CAudioInput input;
    ASSERT_EQ(input.Initialize(nullptr, 0, 8192, 0), 0);
    EXPECT_FALSE(input.IsLocked());
    EXPECT_EQ(input.AllocateAudioBuffers(0, 2), 2395);
    EXPECT_TRUE(input.IsLocked());
    std::vector<float> left(16);
    float* out[1] = {left.data()};
    std::uint32_t produced = 1;
    EXPECT_EQ(input.FillAudioBuffers(0, out, 1, 16, &produced, 0, 44100.0f), 3290);
    EXPECT_EQ(produced, 0u);
    input.Unlock();
}

TEST_F(LiveInput, RecordOfAnotherVersionFails)
{
    CAudioInput input;
    ASSERT_EQ(input.Initialize(nullptr, 0, 8192, 0), 0);
    MemoryStream stream;
    ASSERT_EQ(input.WriteProjectData(&stream, nullptr), 0);
    stream.Rewind();
    EXPECT_EQ(input.ReadProjectData(&stream, nullptr), 0);
    // The version follows the second 'aInp'.
    std::vector<unsigned char>& bytes = stream.Bytes();
    std::size_t at = 0;
    for (std::size_t i = 4; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], "aInp", 4) == 0) {
            at = i + 4;
            break;
        }
    ASSERT_GT(at, 0u);
    bytes[at] = 0x3F; // 1.0
    bytes[at + 1] = 0x80;
    bytes[at + 2] = 0;
    bytes[at + 3] = 0;
    stream.Rewind();
    EXPECT_EQ(input.ReadProjectData(&stream, nullptr), 5925);
}

} // namespace
