// Sample Dump Standard transfers against a simulated sampler on the
// synchronous loopback network, on virtual ticks: the exact header, packet
// contents and checksums, pacing without handshaking, NAK and time-out
// handling, receiving with repeats, waits and damaged packets, and a
// receive that fails leaving the open file as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CMidiSDSHandshake.h"
#include "CMidiSDSHeader.h"
#include "CMidiSDSPacket.h"
#include "CSDSSampler.h"
#include "CSamplerNetworkMngr.h"
#include "SimulatedSDSSampler.h"
#include "StatusCodes.h"

using namespace samplertest;

namespace {

// A 16-bit word of a 3-byte packet word, as a signed value.
int Word16(const Bytes& inPacket, int inIndex)
{
    // The words start after the five bytes F0 7E, device, 02 and packet number. Each holds 16 bits
    // left-justified in three 7-bit bytes, so the last byte gives only its top two bits. The
    // coding is offset binary: 7F 7F 60 gives 0xFFFF, which is 32767, and 40 00 00 gives 0.
    const std::uint8_t* w = inPacket.data() + 5 + inIndex * 3;
    const int u = (w[0] << 9) | (w[1] << 2) | (w[2] >> 5);
    return u - 0x8000;
}

// Joins the simulated sampler to the loopback peer and gives it delayed actions. What we send
// reaches Take inside our own send call, and the sampler's answers come back through Reply.
// Anything it defers waits in mDue until the virtual clock reaches the due tick.
class SDSTransferTest : public LoopbackSamplerTest {
protected:
    void SetUp() override
    {
        LoopbackSamplerTest::SetUp();
        mPeer = std::make_unique<SimulatedSDSSampler>([this](const Bytes& inBytes) { Reply(inBytes); });
        // The due time is absolute. The clock steps before the hook runs, so a delay must be at
        // least one tick to be noticed.
        mPeer->later = [this](std::uint32_t inTicks, std::function<void()> inAction) {
            mDue.emplace_back(VirtualTicks::Now() + inTicks, std::move(inAction));
        };
        VirtualTicks::sOnTick = [this]() {
            for (std::size_t i = 0; i < mDue.size(); ++i) {
                // The match is exact and one action runs per tick, so actions scheduled by a test
                // need different due ticks.
                if (mDue[i].first == VirtualTicks::Now()) {
                    // The action is moved out and erased before it runs, because it may schedule
                    // another one and so reallocate mDue. The return then ends the loop, whose
                    // index would no longer be reliable.
                    auto action = std::move(mDue[i].second);
                    mDue.erase(mDue.begin() + static_cast<std::ptrdiff_t>(i));
                    action();
                    return;
                }
            }
        };
        // This comes after mPeer is set, since the handler dereferences it for each message sent.
        AddPeer([this](const Bytes& inBytes) { mPeer->Take(inBytes); });
    }
    std::unique_ptr<SimulatedSDSSampler> mPeer;
    std::vector<std::pair<std::uint32_t, std::function<void()>>> mDue;
    AudioFixture mFiles;
};

} // namespace

TEST(SDSMessageTest, NumbersChecksumsAndWords)
{
    // Numbers travel as 7-bit groups, one to a byte: 0x2800 is 0x50 * 128, so 0x50 lands in the
    // second byte. Likewise 300 = 2 * 128 + 44 becomes 02 and 2C, and on the wire the low group
    // goes first.
    EXPECT_EQ(CMidiSystemCommonMsg::SetLData(0x2800), 0x5000u);
    EXPECT_EQ(CMidiSystemCommonMsg::SetSData(300), 0x022C);
    const std::uint8_t bytes[3] = {0x2C, 0x02, 0x00};
    EXPECT_EQ(CMidiSystemCommonMsg::Data2Long(bytes), 300u);

    CMidiSDSHandshake request(kSDSRequest);
    request.IMidiSDSRqst(300, 0);
    EXPECT_EQ(Bytes(request.Bytes(), request.Bytes() + request.Length()),
              (Bytes{0xF0, 0x7E, 0x00, 0x03, 0x2C, 0x02, 0xF7}));

    CMidiSDSPacket packet;
    packet.IMidiSDSPacket(127, 3);
    // The packet number has seven bits, so 127 is followed by 0.
    packet.IncRunningPacket();
    EXPECT_EQ(packet.GetRunningPacket(), 0);
    // 0.0, -1.0 (the lowest word), 1.0 and values beyond full scale (clamped,
    // never wrapped).
    const float samples[] = {0.0f, -1.0f, 1.0f, 1.5f, -7.0f};
    EXPECT_EQ(packet.SetDataPacket(samples, 5, 16), 0);
    const std::uint8_t* w = packet.Bytes() + 5;
    EXPECT_EQ(Bytes(w, w + 15), (Bytes{0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x7F, 0x60, 0x7F, 0x7F, 0x60, 0x00,
                                       0x00, 0x00}));
    EXPECT_TRUE(packet.IsIntact());
    std::vector<float> many(50, 0.25f);
    // A packet carries 120 data bytes. At three bytes for a 16-bit sample that is 40 samples, so
    // 50 must be refused.
    EXPECT_EQ(packet.SetDataPacket(many.data(), 50, 16), CMidiSDSPacket::kTooManySamples);
    // Byte 30 lies in the data, which the XOR checksum covers, so one flipped bit is enough to
    // break it.
    packet.Bytes()[30] ^= 1;
    EXPECT_FALSE(packet.IsIntact()) << "a changed byte breaks the checksum";

    CMidiSDSHeader header;
    header.IMidiSDSHeader(1, 16, 44100, 10, 0, 10, 0x7F, 0);
    // The period is in whole nanoseconds: 1e9 / 44100 = 22675.7 is cut to 22675. Dividing back
    // gives about 44101.4, so a plain inverse is not enough to get the 44100 expected here.
    EXPECT_EQ(header.GetSamplePeriod(), 22675u);
    EXPECT_EQ(header.GetSampleFrequency(), 44100u);
}

TEST_F(SDSTransferTest, SendsTheExactHeaderAndChecksummedPackets)
{
    std::vector<float> frames(100);
    // The ramp runs from -32768 to 99 * 611 - 32768 = 27721, so it covers the lowest word and both
    // signs without wrapping.
    for (int i = 0; i < 100; ++i)
        frames[i] = static_cast<float>((i * 611) % 65536 - 32768) / 32768.0f;
    CAudioFile* file = mFiles.Open("send.aif", frames, 1);
    ASSERT_NE(file, nullptr);
    const CAudioLoop loop(10, 90, kLoopForward);
    ASSERT_EQ(file->SetAudioLoop(&loop), 0);
    CAudioSelection all(0, 0, 100);
    // The words are the 16-bit words of the samples the file gives (x * 32768).
    float* buffers[1] = {frames.data()};
    unsigned long delivered = 0;
    ASSERT_EQ(file->ReadSync(buffers, 1, 100, &delivered, 0, 0, 1), 0);

    CSDSSampler sampler;
    sampler.SetUseMidiHandshaking(1);
    ASSERT_EQ(sampler.SDSMidiTx(In(), Out(), file, &all, 300, 16, 3), 0);
    ASSERT_EQ(mPeer->dumps.size(), 1u);
    // After the device byte 03 and the type 01 come the number 300 (2C 02), 16 bits (10), the
    // period 13 31 01 = 19 + 49 * 128 + 16384 = 22675, the length 100 (64), the loop from 10 (0A)
    // to 90 (5A) and the loop code 00.
    EXPECT_EQ(mPeer->dumps[0].header, (Bytes{0xF0, 0x7E, 0x03, 0x01, 0x2C, 0x02, 0x10, 0x13, 0x31, 0x01, 0x64,
                                             0x00, 0x00, 0x0A, 0x00, 0x00, 0x5A, 0x00, 0x00, 0x00, 0xF7}));
    const auto& packets = mPeer->dumps[0].packets;
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(mPeer->badChecksums, 0);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(packets[p][4], p);
        for (int w = 0; w < 40; ++w) {
            const int at = p * 40 + w;
            // The last packet holds 20 samples and 20 unused words. Zero bytes decode as the
            // lowest word in offset binary, not as silence, hence -0x8000 from word 100 on.
            const int expected = at < 100 ? static_cast<int>(std::trunc(frames[at] * 32768.0)) : -0x8000;
            if (at < 100)
                EXPECT_EQ(Word16(packets[p], w), expected) << at;
            else
                EXPECT_EQ(Word16(packets[p], w), -0x8000) << "all-zero bytes after the data, word " << at;
        }
    }
}

TEST_F(SDSTransferTest, WithoutHandshakingTheHeaderIsFollowedBy120Ticks)
{
    // The sampler takes the messages without answering, so the sender has only time to go by. The
    // 50 samples fill two packets, which makes three messages with the header.
    mPeer->handshake = false;
    CSDSSampler::Dump dump;
    dump.samples.assign(50, 0.5f);
    CSDSSampler sampler;
    ASSERT_EQ(sampler.TxDumps(In(), Out(), {dump}, 7, 0), 0);
    ASSERT_EQ(mSent.size(), 3u);
    EXPECT_GE(mSentAt[1] - mSentAt[0], 120u);
}

TEST_F(SDSTransferTest, StereoGoesAsTwoSamples)
{
    std::vector<float> frames;
    for (int i = 0; i < 30; ++i) {
        frames.push_back(0.25f);
        frames.push_back(-0.5f);
    }
    CAudioFile* file = mFiles.Open("stereo.aif", frames, 2);
    ASSERT_NE(file, nullptr);
    CAudioSelection both(2, 0, 30);
    CSDSSampler sampler;
    sampler.SetUseMidiHandshaking(1);
    // Each channel becomes a dump of its own, numbered n and n + 1. Starting at 16382 puts the
    // second on 16383, the highest 14-bit number.
    ASSERT_EQ(sampler.SDSMidiTx(In(), Out(), file, &both, 16382, 16, 0), 0);
    ASSERT_EQ(mPeer->dumps.size(), 2u);
    EXPECT_EQ(mPeer->dumps[0].header[4] | (mPeer->dumps[0].header[5] << 7), 16382);
    EXPECT_EQ(mPeer->dumps[1].header[4] | (mPeer->dumps[1].header[5] << 7), 16383);
    EXPECT_EQ(Word16(mPeer->dumps[0].packets[0], 0), static_cast<int>(0.25 * 32768));
    EXPECT_EQ(Word16(mPeer->dumps[1].packets[0], 0), static_cast<int>(-0.5 * 32768));

    // Sample n + 1 must fit 14 bits too: refused before anything is sent.
    const std::size_t sent = mSent.size();
    EXPECT_EQ(sampler.SDSMidiTx(In(), Out(), file, &both, 16383, 16, 0), CSDSSampler::kBadSampleNumber);
    EXPECT_EQ(mSent.size(), sent);
}

TEST_F(SDSTransferTest, RefusesWhatTheHeaderCannotCarry)
{
    CSDSSampler sampler;
    CSDSSampler::Dump tooLong;
    // The header gives the length and each loop point three 7-bit bytes, so one word beyond the
    // limit cannot be written there.
    tooLong.samples.resize(CMidiSDSHeader::kMaxWords + 1);
    CSDSSampler::Dump badLoop;
    badLoop.samples.resize(10);
    badLoop.loopEnd = CMidiSDSHeader::kMaxWords + 1;
    CSDSSampler::Dump badBits;
    badBits.samples.resize(10);
    // A packet word has at most four 7-bit bytes, which is 28 bits.
    badBits.bits = 29;
    EXPECT_EQ(sampler.TxDumps(In(), Out(), {tooLong}, 0, 0), kStatusBadArgument);
    EXPECT_EQ(sampler.TxDumps(In(), Out(), {badLoop}, 0, 0), kStatusBadArgument);
    EXPECT_EQ(sampler.TxDumps(In(), Out(), {badBits}, 0, 0), CSDSSampler::kBadBits);
    // Both the number and the bits are wrong here; the expected status fixes that the number is
    // checked first.
    EXPECT_EQ(sampler.TxDumps(In(), Out(), {badBits}, 16384, 0), CSDSSampler::kBadSampleNumber);
    EXPECT_TRUE(mSent.empty());
}

TEST_F(SDSTransferTest, ANakResendsThePacketAndAMissingAckEndsTheSend)
{
    // The simulated sampler does not store a packet it answers with NAK. Its dump therefore still
    // holds three packets, while mSent counts both sendings of packet 1.
    mPeer->nakOnce = {1};
    CSDSSampler::Dump dump;
    dump.samples.assign(100, 0.1f);
    CSDSSampler sampler;
    sampler.SetUseMidiHandshaking(1);
    ASSERT_EQ(sampler.TxDumps(In(), Out(), {dump}, 0, 0), 0);
    ASSERT_EQ(mPeer->dumps[0].packets.size(), 3u);
    EXPECT_EQ(mPeer->dumps[0].packets[1][4], 1);
    EXPECT_EQ(mSent.size(), 5u) << "header, packets 0, 1, 1 again, 2";

    // A sampler that goes silent after the header: 10000, a cancel is sent, and no more packets.
    mSent.clear();
    CLoopbackMidiNetwork::Reset();
    CLoopbackMidiNetwork::SetSynchronous(true);
    int packets = 0;
    // The endpoints are made before the ports below, which connect to what exists at that time.
    // The handler also needs the source to acknowledge the header.
    const std::uint32_t source = CLoopbackMidiNetwork::AddSource("Mute", "Out");
    (void)source;
    CLoopbackMidiNetwork::AddDestination("Mute", "In", [&](const std::uint8_t* inData, std::size_t inLength) {
        if (inLength > 3 && inData[3] == 0x02)
            ++packets;
        // Only the header (type 01) gets an ACK. Data packets are counted and left unanswered,
        // which leaves the sender to time out on packet 0.
        if (inLength > 3 && inData[3] == 0x01)
            CLoopbackMidiNetwork::SendFromSource(source, Bytes{0xF0, 0x7E, 0, 0x7F, 0, 0xF7}.data(), 6);
    });
    CMIDIInOutPortMngr ports;
    ASSERT_EQ(ports.Initialize(mClient, 0), 0);
    ASSERT_EQ(ports.GetMIDIInPort()->Initialize(mClient, 0, 128, 0), 0);
    ASSERT_EQ(ports.GetMIDIOutPort()->Initialize(mClient, 0, 0, 0), 0);
    const std::uint32_t before = VirtualTicks::Now();
    EXPECT_EQ(sampler.TxDumps(ports.GetMIDIInPort(), ports.GetMIDIOutPort(), {dump}, 0, 0), kSamplerNoReply);
    EXPECT_EQ(packets, 1) << "the send ends at the first unanswered packet";
    EXPECT_GE(VirtualTicks::Now() - before, 600u);
}

TEST_F(SDSTransferTest, ReceivesThroughRepeatsWaitsAndDamagedPackets)
{
    // Words of 14 bits take two bytes, so 60 fit in a packet and 200 words make packets 0 to 3.
    // The repeat, the wait and the damage each strike a different packet.
    mPeer->serveBits = 14;
    for (std::uint32_t i = 0; i < 200; ++i)
        mPeer->serveWords.push_back((i * 83 + 5) % 16384);
    mPeer->repeat = {1};
    mPeer->waitBefore = {2};
    mPeer->corruptOnce = {3};
    CAudioFile* file = mFiles.Open("receive.aif", std::vector<float>(10, 0.5f), 1, 22050);
    ASSERT_NE(file, nullptr);

    CSDSSampler sampler;
    ASSERT_EQ(sampler.SDSMidiRx(In(), Out(), file, 5, 0), 0);
    EXPECT_EQ(file->GetNumOfFrames(), 200u);
    // The file was opened at 22050, so this shows that the rate now comes from the period in the
    // served header.
    EXPECT_FLOAT_EQ(file->GetSamplingFreq(), 44100.0f);
    const std::vector<float> got = AudioFixture::ReadEdited(file);
    ASSERT_EQ(got.size(), 200u);
    // The served words are offset binary, with 8192 as zero: the first word, 5, becomes -8187 /
    // 8192. Fourteen bits fit exactly in the file's 16, so the comparison can be exact.
    for (std::uint32_t i = 0; i < 200; ++i)
        ASSERT_EQ(got[i], (static_cast<float>(mPeer->serveWords[i]) - 8192.0f) / 8192.0f) << i;
    EXPECT_EQ(AudioFixture::Read(mFiles.Path("receive.aif")).size(), 10u) << "the disk file waits for a save";
    int naks = 0;
    // The list also holds the dump request and our ACKs, so the type byte picks out the NAKs.
    for (const Bytes& reply : mPeer->received)
        naks += reply[3] == 0x7E ? 1 : 0;
    EXPECT_EQ(naks, 1) << "only the damaged packet is asked for again";
    // The clock starts at 1000. Packet 2 arrives 400 silent ticks plus 500 ticks after the WAIT,
    // 900 in all.
    EXPECT_GE(VirtualTicks::Now(), 1000u + 900u) << "the WAIT extended the wait beyond one wait time";
    EXPECT_FALSE(mPeer->cancelled);
}

TEST_F(SDSTransferTest, ACancelledReceiveLeavesTheFileAsItWas)
{
    for (std::uint32_t i = 0; i < 200; ++i)
        mPeer->serveWords.push_back(i);
    const std::vector<float> original(10, 0.5f);
    CAudioFile* file = mFiles.Open("kept.aif", original, 1);
    ASSERT_NE(file, nullptr);
    // The 200 words need four packets, so a stop after two progress updates falls in the middle of
    // the transfer.
    mDisplay->PressStopAfterUpdates(2);
    CSDSSampler sampler;
    EXPECT_EQ(sampler.SDSMidiRx(In(), Out(), file, 5, 0), kSamplerCancelled);
    // The simulated sampler sets this flag when it gets a CANCEL, so the stop must also be told to
    // the sampler.
    EXPECT_TRUE(mPeer->cancelled);
    EXPECT_EQ(file->GetNumOfFrames(), 10u);
    EXPECT_EQ(AudioFixture::Read(mFiles.Path("kept.aif")), original);
}

TEST_F(SDSTransferTest, ASamplerThatCancelsEndsTheTransferAsCancelledByIt)
{
    // Its CANCEL is not a protocol fault: the status says the sampler ended
    // it, nothing is echoed back, no more packets go, and the file stays.
    for (std::uint32_t i = 0; i < 200; ++i)
        mPeer->serveWords.push_back(i * 50);
    const std::vector<float> original(10, 0.5f);
    CAudioFile* file = mFiles.Open("kept.aif", original, 1);
    ASSERT_NE(file, nullptr);
    CSDSSampler::Dump dump;
    dump.samples.assign(200, 0.1f);

    struct Case {
        const char* when;
        bool send;
        std::function<void(SimulatedSDSSampler&)> arrange;
    };
    // The cases cancel at different depths: before any header, after packets 0 and 1 have been
    // received, and on the second packet we send.
    const Case cases[] = {
        {"the request", false, [](SimulatedSDSSampler& p) { p.cancelRequest = true; }},
        {"a packet it serves", false, [](SimulatedSDSSampler& p) { p.cancelServing = {2}; }},
        {"a packet it takes", true, [](SimulatedSDSSampler& p) { p.cancelOn = {1}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // One simulated sampler serves all the cases, so the faults and results of the case before
        // must be cleared first.
        mPeer->cancelRequest = false;
        mPeer->cancelServing.clear();
        mPeer->cancelOn.clear();
        mPeer->dumps.clear();
        mPeer->cancelled = false;
        c.arrange(*mPeer);
        CSDSSampler sampler;
        sampler.SetUseMidiHandshaking(1);
        if (c.send) {
            EXPECT_EQ(sampler.TxDumps(In(), Out(), {dump}, 0, 0), CSDSSampler::kCancelledBySampler);
            ASSERT_EQ(mPeer->dumps.size(), 1u);
            // Packet 0 was stored and the cancelled packet 1 was not. A later packet would be
            // stored too and raise the count.
            EXPECT_EQ(mPeer->dumps[0].packets.size(), 1u) << "nothing sent after the cancelled packet";
        } else {
            EXPECT_EQ(sampler.SDSMidiRx(In(), Out(), file, 5, 0), CSDSSampler::kCancelledBySampler);
            EXPECT_EQ(file->GetNumOfFrames(), 10u);
            EXPECT_EQ(AudioFixture::Read(mFiles.Path("kept.aif")), original);
        }
        EXPECT_FALSE(mPeer->cancelled) << "the sampler's own cancel is not answered with one";
    }
    EXPECT_EQ(CSamplerNetworkMngr::MidiMessageIndex(CSDSSampler::kCancelledBySampler), 16);
}

TEST_F(SDSTransferTest, ANewFileReplacesItsTargetOnlyWhenTheSampleArrivedWhole)
{
    const std::string target = mFiles.Path("chosen.aif");
    const std::vector<float> original(7, 0.5f);
    ASSERT_NE(mFiles.Open("chosen.aif", original, 1), nullptr);
    for (std::uint32_t i = 0; i < 150; ++i)
        mPeer->serveWords.push_back((i * 97) % 16384);

    // Cancelled half way: the file the user chose to replace is still there, unchanged.
    mDisplay->PressStopAfterUpdates(1);
    CSDSSampler sampler;
    EXPECT_EQ(sampler.SDSMidiRx(In(), Out(), target, 3, 0), kSamplerCancelled);
    EXPECT_EQ(AudioFixture::Read(target), original);

    // The limit is set far above the updates of a three-packet transfer, so the stop is not
    // pressed again. The same sampler object must work after its cancelled receive.
    mDisplay->PressStopAfterUpdates(1000);
    ASSERT_EQ(sampler.SDSMidiRx(In(), Out(), target, 3, 0), 0);
    int rate = 0;
    // Given a path instead of an open file, the receive must leave the finished sample on disk,
    // with no separate save.
    const std::vector<float> got = AudioFixture::Read(target, &rate);
    ASSERT_EQ(got.size(), 150u);
    EXPECT_EQ(rate, 44100);
    for (std::uint32_t i = 0; i < 150; ++i)
        ASSERT_EQ(got[i], (static_cast<float>(mPeer->serveWords[i]) - 8192.0f) / 8192.0f) << i;
}
