// The Akai S1000-family sampler over SCSI against a simulated target
// written from Akai's exclusive protocol carried by SCSI (mode switch, send
// data, data byte enquiry, receive data): the model from the inquiry, the
// nibble-coded header and the raw little-endian data blocks of a send.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "CAkaiSampler.h"
#include "CAudioSelection.h"
#include "CMidiAkaiMsg.h"
#include "CSCSI.h"
#include "SamplerTestSupport.h"
#include "ScsiTarget.h"
#include "StatusCodes.h"

using namespace samplertest;

namespace {

class SimulatedS1100 : public ScsiTarget {
public:
    std::uint16_t samplesInMemory = 3;
    bool headerReplyOnly = false; // a plain command reply to the header, no acknowledge
    std::vector<Bytes> sysex;      // exclusive messages taken
    std::vector<Bytes> rawBlocks;  // raw data blocks taken
    std::vector<std::uint8_t> modes;

    bool IsPresent(int, int inTarget, int) const override { return inTarget == 0; }
    void Execute(sg_io_hdr_t* ioHdr) override
    {
        const std::uint8_t* cdb = ioHdr->cmdp;
        auto* data = static_cast<std::uint8_t*>(ioHdr->dxferp);
        ioHdr->status = 0;
        ioHdr->resid = 0;
        switch (cdb[0]) {
        case 0x00:
            break;
        case 0x12: {
            const std::uint8_t inquiry[9] = {0xC7, 0, 0, 0, 0, 0, 0x48, 7, 3};
            const std::uint32_t n = std::min<std::uint32_t>(ioHdr->dxfer_len, 9);
            std::memcpy(data, inquiry, n);
            ioHdr->resid = static_cast<int>(ioHdr->dxfer_len - n);
            break;
        }
        case 0x09:
            modes.push_back(static_cast<std::uint8_t>(cdb[2] * 2 + cdb[3]));
            break;
        case 0x0C: {
            const Bytes message(data, data + ioHdr->dxfer_len);
            if ((cdb[5] & 0x80) != 0) {
                rawBlocks.push_back(message);
                break;
            }
            sysex.push_back(message);
            Take(message);
            break;
        }
        case 0x0D: {
            // Replies come in two pieces to show that they are joined.
            const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(mPending.size(), 7));
            data[0] = 0;
            data[1] = static_cast<std::uint8_t>(n >> 8);
            data[2] = static_cast<std::uint8_t>(n);
            break;
        }
        case 0x0E: {
            const std::uint32_t n = ioHdr->dxfer_len;
            for (std::uint32_t i = 0; i < n && !mPending.empty(); ++i) {
                data[i] = mPending.front();
                mPending.pop_front();
            }
            break;
        }
        default:
            ioHdr->status = 2;
        }
    }

private:
    void Take(const Bytes& inMessage)
    {
        if (inMessage.size() < 6 || inMessage[0] != 0xF0 || inMessage[1] != 0x47)
            return;
        switch (inMessage[3]) {
        case 51: { // misc data request: item 9 is the number of samples, 2 bytes little-endian, nibbled
            const std::uint8_t value[2] = {static_cast<std::uint8_t>(samplesInMemory & 0xFF),
                                           static_cast<std::uint8_t>(samplesInMemory >> 8)};
            Bytes reply{0xF0, 0x47, 0x00, 52, 0x48, inMessage[5], inMessage[6], inMessage[7], 0, 0, 2, 0};
            for (std::uint8_t b : value) {
                reply.push_back(b & 0x0F);
                reply.push_back(b >> 4);
            }
            reply.push_back(0xF7);
            mPending.assign(reply.begin(), reply.end());
            break;
        }
        case 11: // a sample header: acknowledged as a sample dump would be
            ++samplesInMemory;
            mPending = headerReplyOnly ? std::deque<std::uint8_t>{0xF0, 0x47, 0x00, 22, 0x48, 0x00, 0xF7}
                                       : std::deque<std::uint8_t>{0xF0, 0x7E, 0x00, 0x7F, 0x00, 0xF7};
            break;
        case 20:
            --samplesInMemory;
            mPending = {0xF0, 0x47, 0x00, 22, 0x48, 0x00, 0xF7};
            break;
        default:
            break;
        }
    }
    std::deque<std::uint8_t> mPending;
};

class AkaiTransferTest : public ::testing::Test {
protected:
    AkaiTransferTest()
    {
        CSCSI::SetSimulatedTarget(&mTarget);
        mDisplay = new CScriptedProgressDisplay;
        CProgressBarUser::AssignProgressBarImp(mDisplay);
    }
    ~AkaiTransferTest() override
    {
        CProgressBarUser::ReleaseProgressBarImp();
        CSCSI::SetSimulatedTarget(nullptr);
    }
    VirtualTicks mTicks;
    SimulatedS1100 mTarget;
    CScriptedProgressDisplay* mDisplay = nullptr;
    SCSIInterface mAddress;
    AudioFixture mFiles;
};

} // namespace

TEST(AkaiMessageTest, RequestsNibblesAndNames)
{
    std::uint8_t m[32];
    ASSERT_EQ(CMidiAkaiMsg::BuildRequest(m, 0, 10, 300, 0, 0, 0), 8u);
    EXPECT_EQ(Bytes(m, m + 8), (Bytes{0xF0, 0x47, 0x00, 0x0A, 0x48, 0x2C, 0x02, 0xF7}));
    EXPECT_EQ(CMidiAkaiMsg::BuildRequest(m, 0, 1, 0, 0, 0, 0), 0u);
    const std::uint8_t byte = 0xA5;
    EXPECT_EQ(CMidiAkaiMsg::Nibbleize(m, &byte, 0, 1), 2u);
    m[2] = 0xF7;
    EXPECT_EQ(CMidiAkaiMsg::UNNibbleize(m, 0, 3), 1u);
    EXPECT_EQ(m[0], 0xA5);
    std::uint8_t codes[12];
    CMidiAkaiMsg::ConvertASCIIName("kick_01     ", codes);
    EXPECT_EQ(Bytes(codes, codes + 12), (Bytes{21, 19, 13, 21, 10, 0, 1, 10, 10, 10, 10, 10}));
    CMidiAkaiMsg reply;
    std::uint8_t error[] = {0xF0, 0x47, 0x00, 22, 0x48, 2, 0xF7};
    std::uint32_t length = 0;
    EXPECT_EQ(reply.MIDIDispatchReply(error, sizeof(error), &length), -10501);
}

TEST_F(AkaiTransferTest, RecognisesTheS1100AndSendsHeaderAndLittleEndianBlocks)
{
    CAkaiSampler sampler(&mAddress);
    ASSERT_TRUE(sampler.IsSamplerThere());
    EXPECT_EQ(sampler.GetModel(), TypeCode("S110"));
    unsigned char descriptor[8] = {};
    ASSERT_EQ(sampler.GetDescriptor(descriptor), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(descriptor + 1), descriptor[0]), " S1100 ");

    std::vector<float> frames(20000);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.01) * 0.8);
    CAudioFile* file = mFiles.Open("akai.aif", frames, 1);
    ASSERT_NE(file, nullptr);
    float* buffers[1] = {frames.data()};
    unsigned long read = 0;
    ASSERT_EQ(file->ReadSync(buffers, 1, 20000, &read, 0, 0, 1), 0);
    CAudioSelection all(0, 0, 20000);
    const unsigned char name[] = "\x04LOOP";
    ASSERT_EQ(sampler.ScsiTx(file, &all, 5, name), 0);

    const Bytes* header = nullptr;
    for (const Bytes& m : mTarget.sysex)
        if (m[3] == 11)
            header = &m;
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->size(), 392u);
    EXPECT_EQ((*header)[5] | ((*header)[6] << 7), 3) << "appended after the 3 samples in memory";
    ASSERT_EQ(mTarget.rawBlocks.size(), 3u);
    EXPECT_EQ(mTarget.rawBlocks[0].size(), 16384u);
    EXPECT_EQ(mTarget.rawBlocks[1].size(), 16384u);
    EXPECT_EQ(mTarget.rawBlocks[2].size(), 7232u);
    for (std::size_t f = 0; f < 20000; f += 333) {
        const Bytes& block = mTarget.rawBlocks[f / 8192];
        const std::size_t at = (f % 8192) * 2;
        const auto word = static_cast<std::int16_t>(block[at] | (block[at + 1] << 8));
        EXPECT_EQ(word, static_cast<std::int16_t>(std::trunc(frames[f] * 32767.0))) << f;
    }
    EXPECT_EQ(mTarget.modes.back(), 0) << "back in MIDI operation";

    EXPECT_EQ(sampler.ScsiTx(file, &all, 513, name), CAkaiSampler::kBadSampleNumber);
    // A header answered without the acknowledge that asks for the data is a failure, not a send.
    mTarget.headerReplyOnly = true;
    const std::size_t blocks = mTarget.rawBlocks.size();
    EXPECT_EQ(sampler.ScsiTx(file, &all, 5, name), CMidiAkaiMsg::kUnhandledReply);
    EXPECT_EQ(mTarget.rawBlocks.size(), blocks);
    mTarget.headerReplyOnly = false;
    // A rate the header's 16 bits cannot hold is refused, not sent as another.
    CAudioFile* fast = mFiles.Open("fast.aif", std::vector<float>(100, 0.1f), 1, 96000);
    ASSERT_NE(fast, nullptr);
    const std::size_t sent = mTarget.sysex.size();
    CAudioSelection some(0, 0, 100);
    EXPECT_EQ(sampler.ScsiTx(fast, &some, 5, name), kStatusBadArgument);
    EXPECT_EQ(mTarget.sysex.size(), sent);
}
