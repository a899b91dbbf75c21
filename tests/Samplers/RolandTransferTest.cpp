// Roland S-5xx transfers against a simulated sampler written from Roland's
// exclusive protocol (request data, data sets of nibbles or packed samples,
// acknowledge, end of data): the exact request bytes, a whole directory, a
// sampler that sends more than an entry holds, and one wave received.
#include <gtest/gtest.h>

#include <deque>

#include "CAudioLoop.h"
#include "CMidiRolandMsg.h"
#include "CRolandSampler.h"
#include "SamplerTestSupport.h"
#include "StatusCodes.h"

using namespace samplertest;

namespace {

// Model 0x18 (3-byte addresses in 7-bit groups).
class SimulatedS550 {
public:
    explicit SimulatedS550(std::function<void(const Bytes&)> inSend) : mSend(std::move(inSend))
    {
        for (int e = 0; e < 32; ++e)
            for (int b = 0; b < 256; ++b)
                directory[e][b] = static_cast<std::uint8_t>((e * 7 + b * 3) & 0xFF);
        for (std::uint32_t i = 0; i < 2 * 12288; ++i)
            wave.push_back(static_cast<std::int16_t>((i * 37) % 4096 * 16 - 32768));
    }
    std::uint8_t directory[32][256];
    std::vector<std::int16_t> wave; // segments 0 and 1 of area 0
    int extraDataForEntry = -1;     // this entry gets a fifth data set
    std::vector<Bytes> requests;

    void Take(const Bytes& inBytes)
    {
        if (inBytes.size() < 6 || inBytes[0] != 0xF0 || inBytes[1] != 0x41 || inBytes[3] != 0x18)
            return;
        switch (inBytes[4]) {
        case 0x41: { // request data: address and size, 3 bytes each
            requests.push_back(inBytes);
            const std::uint32_t address = Linear(inBytes.data() + 5);
            mQueue.clear();
            if (address >= 0x2800 && address < 0x2800 + 32 * 0x100) {
                const int entry = static_cast<int>((address - 0x2800) / 0x100);
                const int sets = entry == extraDataForEntry ? 5 : 4;
                for (int s = 0; s < sets; ++s) {
                    Bytes body;
                    for (int b = 0; b < 64; ++b) {
                        const std::uint8_t v = s < 4 ? directory[entry][s * 64 + b] : 0xEE;
                        body.push_back(v >> 4);
                        body.push_back(v & 0x0F);
                    }
                    mQueue.push_back(DataSet(address + s * 0x40, body));
                }
            } else if (address >= 0x20000) { // wave memory of area 0 (08 00 00 in 7-bit groups)
                const std::uint32_t segment = (address - 0x20000) / 0x6000;
                for (std::uint32_t p = 0; p < 12288 / 64; ++p) {
                    Bytes body;
                    for (std::uint32_t i = 0; i < 64; ++i) {
                        const std::uint16_t s = static_cast<std::uint16_t>(wave[segment * 12288 + p * 64 + i]);
                        body.push_back(static_cast<std::uint8_t>((s >> 9) & 0x7F));
                        body.push_back(static_cast<std::uint8_t>((s >> 2) & 0x7C));
                    }
                    mQueue.push_back(DataSet(address, body));
                }
            }
            mQueue.push_back({0xF0, 0x41, 0x00, 0x18, 0x45, 0xF7});
            SendNext();
            break;
        }
        case 0x43: // acknowledge: the next message
            SendNext();
            break;
        default:
            break;
        }
    }

private:
    static std::uint32_t Linear(const std::uint8_t* inBytes)
    {
        return (static_cast<std::uint32_t>(inBytes[0]) << 14) | (static_cast<std::uint32_t>(inBytes[1]) << 7) | inBytes[2];
    }
    static Bytes DataSet(std::uint32_t inAddress, const Bytes& inBody)
    {
        Bytes m{0xF0, 0x41, 0x00, 0x18, 0x42, static_cast<std::uint8_t>((inAddress >> 14) & 0x7F),
                static_cast<std::uint8_t>((inAddress >> 7) & 0x7F), static_cast<std::uint8_t>(inAddress & 0x7F)};
        for (const std::uint8_t b : inBody)
            m.push_back(b);
        std::uint32_t sum = 0;
        for (std::size_t i = 5; i < m.size(); ++i)
            sum += m[i];
        m.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
        m.push_back(0xF7);
        return m;
    }
    void SendNext()
    {
        if (mQueue.empty())
            return;
        const Bytes next = mQueue.front();
        mQueue.pop_front();
        mSend(next);
    }
    std::function<void(const Bytes&)> mSend;
    std::deque<Bytes> mQueue;
};

class RolandTransferTest : public LoopbackSamplerTest {
protected:
    void SetUp() override
    {
        LoopbackSamplerTest::SetUp();
        mPeer = std::make_unique<SimulatedS550>([this](const Bytes& inBytes) { Reply(inBytes); });
        AddPeer([this](const Bytes& inBytes) { mPeer->Take(inBytes); });
    }
    std::unique_ptr<SimulatedS550> mPeer;
};

} // namespace

TEST(RolandMessageTest, RequestsChecksumsAndSampleWords)
{
    CMidiRolandMsg request(0x18, kRolRQD);
    request.BuildRolandMidiMessage(0, kRolRQD, CMidiSystemCommonMsg::SetLData(0x2800), 0x000200);
    EXPECT_EQ(Bytes(request.Bytes(), request.Bytes() + request.Length()),
              (Bytes{0xF0, 0x41, 0x00, 0x18, 0x41, 0x00, 0x50, 0x00, 0x00, 0x02, 0x00, 0x2E, 0xF7}));
    CMidiRolandMsg wide(0x1E, kRolRQD);
    wide.BuildRolandMidiMessage(0, kRolRQD, 0x01000000, 0x00000200);
    EXPECT_EQ(wide.Length(), 15);
    const std::uint16_t packed = CMidiRolandMsg::PacketSample(0x1234);
    const std::uint8_t pair[2] = {static_cast<std::uint8_t>(packed >> 8), static_cast<std::uint8_t>(packed)};
    EXPECT_EQ(CMidiRolandMsg::UnpacketSample(pair), 0x1230);

    // +1.0 is the largest word, not -32768; values beyond full scale are limited.
    CMidiRolandMsg data(0x18, kRolDAT);
    data.BuildRolandMidiMessage(0, kRolDAT, 0, 0);
    const float samples[3] = {1.0f, 3.0f, -1.0f};
    EXPECT_EQ(data.SetSamplesPacket(0, samples, 3), 3u);
    const std::uint8_t* words = data.Bytes() + 8;
    EXPECT_EQ(CMidiRolandMsg::UnpacketSample(words), 0x7FF0);
    EXPECT_EQ(CMidiRolandMsg::UnpacketSample(words + 2), 0x7FF0);
    EXPECT_EQ(CMidiRolandMsg::UnpacketSample(words + 4), 0x8000);
}

TEST_F(RolandTransferTest, ReadsTheWholeDirectoryAndDropsWhatPassesAnEntry)
{
    mPeer->extraDataForEntry = 3;
    std::vector<RolSamplerDirPrm> directory(32);
    CRolandSampler sampler(0x18);
    ASSERT_EQ(sampler.GetSampleList(In(), Out(), directory.data(), 0), 0);
    ASSERT_EQ(mPeer->requests.size(), 32u);
    EXPECT_EQ(mPeer->requests[0], (Bytes{0xF0, 0x41, 0x00, 0x18, 0x41, 0x00, 0x50, 0x00, 0x00, 0x02, 0x00, 0x2E, 0xF7}));
    EXPECT_EQ(mPeer->requests[2][5], 0x00);
    EXPECT_EQ(mPeer->requests[2][6], 0x54) << "entry 2 at 2A00";
    for (int e = 0; e < 32; ++e)
        ASSERT_EQ(0, std::memcmp(directory[e].bytes, mPeer->directory[e], 256)) << "entry " << e;

    // Another model, an area it does not have: refused before anything is sent.
    CRolandSampler wide(0x1E);
    const std::size_t sent = mSent.size();
    EXPECT_EQ(wide.GetSampleList(In(), Out(), directory.data(), 4), kStatusBadArgument);
    CRolandSampler unknown(0x20);
    EXPECT_EQ(unknown.GetSampleList(In(), Out(), directory.data(), 0), CRolandSampler::kUnknownModel);
    EXPECT_EQ(mSent.size(), sent);
}

TEST_F(RolandTransferTest, ReceivesTheWaveBetweenTheEntrysPoints)
{
    AudioFixture files;
    CAudioFile* file = files.Open("roland.aif", std::vector<float>(5, 0.1f), 1);
    ASSERT_NE(file, nullptr);
    std::vector<RolSamplerDirPrm> directory(32);
    RolSamplerDirPrm& entry = directory[1];
    entry.bytes[11] = 0;   // 30 kHz
    entry.bytes[13] = 0;   // area 0
    entry.bytes[14] = 0;   // first segment
    entry.bytes[15] = 2;   // two segments
    entry.bytes[18] = 100; // start 100
    entry.bytes[20] = 0x30;
    entry.bytes[21] = 0x64; // end 0x3064 = 12388
    entry.bytes[23] = 0x01;
    entry.bytes[24] = 0x00; // loop start 256
    entry.bytes[25] = 0;    // forward
    CRolandSampler sampler(0x18);
    ASSERT_EQ(sampler.DoMidiRx(directory.data(), In(), Out(), file, 1), 0);
    ASSERT_EQ(mPeer->requests.size(), 2u);
    EXPECT_EQ(Bytes(mPeer->requests[1].begin() + 5, mPeer->requests[1].begin() + 11),
              (Bytes{0x09, 0x40, 0x00, 0x01, 0x40, 0x00}));
    EXPECT_EQ(file->GetNumOfFrames(), 12288u);
    EXPECT_FLOAT_EQ(file->GetSamplingFreq(), 30000.0f);
    CAudioLoop loop;
    ASSERT_EQ(file->GetAudioLoop(&loop), 0);
    EXPECT_EQ(loop.GetLoopStart(), 156u);
    EXPECT_EQ(loop.GetLoopEnd(), 12288u);
    EXPECT_EQ(loop.GetLoopType(), kLoopForward);
    const std::vector<float> got = AudioFixture::ReadEdited(file);
    ASSERT_EQ(got.size(), 12288u);
    for (std::uint32_t i = 0; i < 12288; i += 97)
        ASSERT_EQ(got[i], static_cast<float>(static_cast<std::int16_t>(mPeer->wave[100 + i] & 0xFFF0)) / 32768.0f) << i;

    EXPECT_EQ(sampler.DoMidiRx(directory.data(), In(), Out(), file, 32), CRolandSampler::kBadIndex);
    EXPECT_EQ(sampler.DoMidiRx(directory.data(), In(), Out(), file, 2), CRolandSampler::kNoWaveData);
}
