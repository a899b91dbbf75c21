// The audio processor's own behaviour: the latency delay, the mix modes and
// their buffer steps, the balance clamp, the bypass command and the MIDI link
// reaching the processor on the MIDI input thread.
#include <gtest/gtest.h>

#include <vector>

#include "CAudioIOProcessor.h"
#include "CLoopbackMidiNetwork.h"
#include "CMIDIInPort.h"
#include "MidiTestSupport.h"
#include "StatusCodes.h"

namespace {

// Counts history clears and keeps the MIDI messages it receives.
class ProbeProcessor : public CAudioIOProcessor {
public:
    // Its receiver uses its own members: it unlinks before they go.
    ~ProbeProcessor() override { UnsignToMIDIIn(); }

    // Bypass commands run on the test's own thread, so the plain counter needs no lock.
    OSStatus DoClearProcessorHistorySelf() override
    {
        ++clears;
        return 0;
    }
    OSStatus DoReceiveMIDIPacket(const MIDIPacket* inPacket) override
    {
        // In asynchronous mode packets arrive on the MIDI input thread, so the list is guarded.
        // The bytes are copied, which leaves the list independent of the packet.
        std::lock_guard<std::mutex> lock(mutex);
        received.emplace_back(inPacket->data, inPacket->data + inPacket->length);
        return 0;
    }
    int clears = 0;
    std::mutex mutex;
    std::vector<MidiBytes> received;
};

} // namespace

TEST(AudioIOProcessorTest, LatencyDelayMovesAnImpulseByItsLength)
{
    CAudioIOProcessor processor;
    ASSERT_EQ(processor.AllocateIOLatencyDelay(64), 0);
    // The outputs start at 9 so that a sample the delay never writes cannot pass for silence. The
    // two impulses have opposite signs, which would reveal swapped channels.
    std::vector<float> inLeft(200, 0.0f), inRight(200, 0.0f), outLeft(200, 9.0f), outRight(200, 9.0f);
    inLeft[0] = 1.0f;
    inRight[0] = -1.0f;
    float* in[2] = {inLeft.data(), inRight.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    ASSERT_EQ(processor.ProcessIOLatencyDelay(in, out, 2, 200), 0);
    for (std::size_t i = 0; i < 200; ++i) {
        // An impulse at sample 0 leaves at sample 64. The 64 samples before it must be zeros from
        // the empty delay and not old memory.
        EXPECT_EQ(outLeft[i], i == 64 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(outRight[i], i == 64 ? -1.0f : 0.0f) << i;
    }

    // A length of 0 takes the delay away again, and nothing of the earlier 64 samples may leak
    // into the next block.
    ASSERT_EQ(processor.AllocateIOLatencyDelay(0), 0);
    std::fill(outLeft.begin(), outLeft.end(), 9.0f);
    ASSERT_EQ(processor.ProcessIOLatencyDelay(in, out, 1, 200), 0);
    EXPECT_EQ(outLeft, inLeft) << "no delay copies";
    EXPECT_EQ(processor.ProcessIOLatencyDelay(nullptr, out, 1, 200), ToShortStatus(kStatusNilPointer));
    EXPECT_EQ(processor.ProcessIOLatencyDelay(in, out, 0, 200), ToShortStatus(kStatusAssertion));
}

TEST(AudioIOProcessorTest, MixModesAndTheirSteps)
{
    // The channel counts and the code choose the mode; the remaining values are what that mode
    // does to one frame.
    struct Case {
        std::uint16_t source;
        std::uint16_t dest;
        std::int16_t code;
        std::int16_t mode;
        float inLeft, inRight;   // after the input step (from 1, 3)
        float outLeft;           // after the output step (from 2, 4)
    };
    // In the input step modes 0, 1, 4 and 5 put the left sample on both sides, 2 and 3 the right
    // one, and 6 and 7 change nothing. In the output step modes 0, 2, 4 and 7 make the left sample
    // the mean, (2 + 4) / 2 = 3, and the others keep 2. In the last two cases a count of 3 leads
    // to mode 6.
    const Case cases[] = {
        {2, 1, 0, 0, 1, 1, 3}, {2, 2, 0, 1, 1, 1, 2}, {2, 1, 1, 2, 3, 3, 3}, {2, 2, 1, 3, 3, 3, 2},
        {1, 1, 0, 4, 1, 1, 3}, {1, 2, 1, 5, 1, 1, 2}, {2, 2, 2, 6, 1, 3, 2}, {2, 1, 2, 7, 1, 3, 3},
        {2, 3, 0, 6, 1, 3, 2}, {3, 2, 0, 6, 1, 3, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CAudioIOProcessor::GetMixMode(c.source, c.dest, c.code), c.mode)
            << c.source << " " << c.dest << " " << c.code;
        float left = 1.0f, right = 3.0f;
        float* buffers[2] = {&left, &right};
        CAudioIOProcessor::ProcessInputBufferByMixMode(buffers, 2, 1, c.mode);
        EXPECT_EQ(left, c.inLeft) << c.mode;
        EXPECT_EQ(right, c.inRight) << c.mode;
        // Both steps work in place, so the samples are set anew before the output step.
        left = 2.0f;
        right = 4.0f;
        CAudioIOProcessor::ProcessOutputBufferByMixMode(buffers, 2, 1, c.mode);
        EXPECT_EQ(left, c.outLeft) << c.mode;
        // The array has a single entry here, so a step that reached for a second channel would
        // read past its end.
        float mono = 5.0f;
        float* one[1] = {&mono};
        CAudioIOProcessor::ProcessOutputBufferByMixMode(one, 1, 1, c.mode);
        EXPECT_EQ(mono, 5.0f) << "one channel is left alone";
    }
}

TEST(AudioIOProcessorTest, BalanceGainsAndBypassCommands)
{
    struct BalanceCase {
        double value;
        OSStatus status;
        float stored;
    };
    // A value out of range is reported as an error and yet stored at the nearest limit: 1.5
    // becomes 1.0 and -0.2 becomes 0.0.
    for (const BalanceCase c : {BalanceCase{1.5, kStatusBadArgument, 1.0f}, BalanceCase{-0.2, kStatusBadArgument, 0.0f},
                                BalanceCase{0.5, 0, 0.5f}}) {
        // A new processor for each value, so a balance left by the previous case cannot hide a
        // missing store.
        CAudioIOProcessor processor;
        double value = c.value;
        EXPECT_EQ(processor.DoCommand(kAIOPCmdSetBalance, &value), c.status) << c.value;
        EXPECT_EQ(processor.GetExfBalance(), c.stored) << c.value;
    }

    ProbeProcessor processor;
    std::uint32_t on = 1;
    EXPECT_EQ(processor.DoCommand(kAIOPCmdSetBypass, &on), 0);
    EXPECT_TRUE(processor.IsEffectBypassON());
    EXPECT_EQ(processor.clears, 1) << "bypass on clears the history";
    std::uint32_t off = 0;
    EXPECT_EQ(processor.DoCommand(kAIOPCmdSetBypass, &off), 0);
    EXPECT_EQ(processor.clears, 1) << "bypass off clears nothing";

    CAudioGenerator::SetGainMsg gain{0.5f};
    // Channels are 0 and 1. Index 2 gets the same answer as a gain that is already set, and
    // neither channel changes.
    EXPECT_EQ(processor.DoSetInputChannelGain(&gain, 2), 2399);
    EXPECT_EQ(processor.DoCommand(kAIOPCmdSetInputGainLeft, &gain), 0);
    EXPECT_EQ(processor.DoCommand(kAIOPCmdSetInputGainLeft, &gain), 2399) << "unchanged";
    EXPECT_EQ(processor.GetInputChannelGain(0), 0.5f);
    // The left command must leave the right channel at its initial 1.0.
    EXPECT_EQ(processor.GetInputChannelGain(1), 1.0f);
}

class ProcessorMidiLinkTest : public LoopbackClientTest {};

TEST_F(ProcessorMidiLinkTest, LinkedProcessorHearsItsSourceUntilUnlinked)
{
    // Deliveries now finish inside SendFromSource, so the received messages can be read at once
    // and without the lock.
    CLoopbackMidiNetwork::SetSynchronous(true);
    const std::uint32_t source = CLoopbackMidiNetwork::AddSource("Keys", "Out");
    auto processor = std::make_unique<ProbeProcessor>();
    ASSERT_EQ(processor->SignToMIDIIn(), 0);
    ASSERT_NE(processor->GetMIDIInPort(), nullptr);
    EXPECT_EQ(mClient->GetNumOfAttachedPorts(), 1u);
    // A note-on message, and below it the MIDI timing clock, a real time message of one byte.
    const MidiBytes note{0x90, 64, 90};
    const MidiBytes clock{0xF8};
    CLoopbackMidiNetwork::SendFromSource(source, clock.data(), clock.size());
    CLoopbackMidiNetwork::SendFromSource(source, note.data(), note.size());
    EXPECT_EQ(processor->received, std::vector<MidiBytes>{note}) << "a port without queues drops real time";
    ASSERT_EQ(processor->UnsignToMIDIIn(), 0);
    EXPECT_EQ(mClient->GetNumOfAttachedPorts(), 0u);
    // The same note is sent again after the unlinking. The count staying at 1 shows that the
    // processor is no longer reached.
    CLoopbackMidiNetwork::SendFromSource(source, note.data(), note.size());
    EXPECT_EQ(processor->received.size(), 1u);
}

TEST_F(ProcessorMidiLinkTest, UnlinkingWhileTheMidiThreadDeliversIsSafe)
{
    // Asynchronous mode: deliveries run on the loopback's MIDI input thread.
    const std::uint32_t source = CLoopbackMidiNetwork::AddSource("Keys", "Out");
    // Where a message is when the processor goes depends on timing, so the race is run 20 times.
    // How many messages arrive differs from run to run and is not checked; the test passes by
    // finishing without a crash or a hang.
    for (int round = 0; round < 20; ++round) {
        auto processor = std::make_unique<ProbeProcessor>();
        ASSERT_EQ(processor->SignToMIDIIn(), 0);
        const MidiBytes note{0x90, 64, 90};
        for (int i = 0; i < 50; ++i)
            CLoopbackMidiNetwork::SendFromSource(source, note.data(), note.size());
        processor.reset(); // unlinks and frees while messages are still arriving
    }
}
