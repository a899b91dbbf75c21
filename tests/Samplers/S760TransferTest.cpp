// The Roland S-760 sampler over its MIDI link and SCSI: the simulated
// device of the test support answers both.
#include <gtest/gtest.h>

#include <cmath>

#include "CAudioSelection.h"
#include "CAudioFilePrms.h"
#include "CAudioMidiPrms.h"
#include "CS760Sampler.h"
#include "CSCSI.h"
#include "SamplerTestSupport.h"
#include "SimulatedS760.h"
#include "StatusCodes.h"

using namespace samplertest;

namespace {

// One simulated device stands behind both links, so the remote mode that MIDI opens and the data
// that SCSI carries are checked on the same object.
class S760TransferTest : public LoopbackSamplerTest {
protected:
    void SetUp() override
    {
        LoopbackSamplerTest::SetUp();
        CSCSI::SetSimulatedTarget(&mTarget);
        AddPeer([this](const Bytes& inBytes) { Reply(mTarget.TakeMidi(inBytes)); });
        mAddress.scsiID = SimulatedS760::kTarget;
    }
    void TearDown() override
    {
        // The target is set on the class, not on an object, so without this the pointer would
        // outlive mTarget.
        CSCSI::SetSimulatedTarget(nullptr);
        LoopbackSamplerTest::TearDown();
    }
    // Declared before mTarget, which is built with its address.
    std::vector<std::string> mEvents;
    SimulatedS760 mTarget{&mEvents};
    SCSIInterface mAddress;
    AudioFixture mFiles;
};

} // namespace

TEST_F(S760TransferTest, OpensRemoteModeThenSendsTheBlockAndSegments)
{
    std::vector<float> frames(10000);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<float>(std::cos(static_cast<double>(i) * 0.003) * 0.7);
    CAudioFile* file = mFiles.Open("s760.aif", frames, 1);
    ASSERT_NE(file, nullptr);
    float* buffers[1] = {frames.data()};
    unsigned long read = 0;
    // Reads the file back into frames, so that the later comparison is with the samples the file
    // holds and not with the computed cosine.
    ASSERT_EQ(file->ReadSync(buffers, 1, 10000, &read, 0, 0, 1), 0);
    CS760Sampler sampler(&mAddress);
    CAudioSelection all(0, 0, 10000);
    const unsigned char name[] = "\x03Pad";
    ASSERT_EQ(sampler.ScsiTx(file, &all, 7, name, In(), Out(), 0x10), 0);

    ASSERT_FALSE(mSent.empty());
    // The byte before F7 is the checksum of address and data alone: 01 + 08 + 01 = 10, and 128 -
    // 10 = 118 = 0x76. The third byte is the device number 0x10 passed to ScsiTx.
    EXPECT_EQ(mSent[0], (Bytes{0xF0, 0x41, 0x10, 0x34, 0x12, 0x01, 0x00, 0x00, 0x08, 0x00, 0x01, 0x76, 0xF7}));
    ASSERT_FALSE(mEvents.empty());
    EXPECT_EQ(mEvents[0], "midi") << "remote mode before any SCSI command";
    EXPECT_FALSE(mTarget.remote) << "closed again";
    ASSERT_EQ(mTarget.blocks.size(), 1u);
    EXPECT_EQ(mTarget.blocks[0].size(), 56u);
    EXPECT_EQ(mTarget.blocks[0][52], 1) << "44100 Hz";
    // A segment takes 4608 words: 10000 = 2 * 4608 + 784, so a third, partly filled one is needed.
    ASSERT_EQ(mTarget.segments.size(), 3u);
    for (std::size_t s = 0; s < 3; ++s) {
        // 8 bytes of header and 4608 words of 2 bytes. Byte 1 is the segment's number and byte 3
        // how many there are.
        EXPECT_EQ(mTarget.segments[s].size(), 9224u);
        EXPECT_EQ(mTarget.segments[s][1], s);
        EXPECT_EQ(mTarget.segments[s][3], 3);
    }
    const Bytes& last = mTarget.segments[2];
    // Word 784 is the first after the last frame, word 4607 the segment's last.
    EXPECT_EQ(last[8 + 2 * 784], 0);
    EXPECT_EQ(last[8 + 2 * 4607 + 1], 0) << "padded with zero words";
    for (std::size_t f = 0; f < 10000; f += 211) {
        // The conversion cuts toward zero, it does not round.
        EXPECT_EQ(mTarget.TakenWord(f), static_cast<std::int16_t>(std::trunc(frames[f] * 32768.0))) << f;
    }

    // Not enough room, and a rate outside the sampler's table: refused.
    mTarget.freeSegments = 2;
    // The same selection needs three segments and two are free.
    EXPECT_EQ(sampler.ScsiTx(file, &all, 7, name, In(), Out(), 0x10), CS760Sampler::kNoRoom);
    CAudioFile* odd = mFiles.Open("odd.aif", std::vector<float>(100, 0.1f), 1, 96000);
    ASSERT_NE(odd, nullptr);
    CAudioSelection some(0, 0, 100);
    EXPECT_EQ(sampler.ScsiTx(odd, &some, 7, name, In(), Out(), 0x10), kStatusBadArgument);
}

TEST_F(S760TransferTest, ReceivesAndFailsOnCheckCondition)
{
    for (int i = 0; i < 2 * 4608; ++i)
        mTarget.served.push_back(static_cast<std::int16_t>(i * 3 - 9000));
    CAudioFile* file = mFiles.Open("in.aif", std::vector<float>(30, 0.2f), 1);
    ASSERT_NE(file, nullptr);
    CS760Sampler sampler(&mAddress);
    ASSERT_EQ(sampler.ScsiRx(file, 2, In(), Out(), 0x10), 0);
    EXPECT_EQ(file->GetNumOfFrames(), 9216u);
    EXPECT_FLOAT_EQ(file->GetSamplingFreq(), 22050.0f);
    const std::vector<float> got = AudioFixture::ReadEdited(file);
    ASSERT_EQ(got.size(), 9216u);
    // Frame 5000 is word 392 of the second segment, so this also checks that the segments are
    // joined in order.
    EXPECT_EQ(got[5000], static_cast<float>(mTarget.served[5000]) / 32768.0f);

    CAudioFile* kept = mFiles.Open("kept.aif", std::vector<float>(30, 0.2f), 1);
    ASSERT_NE(kept, nullptr);
    mTarget.checkOnDataReceive = true;
    // The failure comes while samples are being received, and the file must still have its 30
    // frames afterwards.
    EXPECT_EQ(sampler.ScsiRx(kept, 2, In(), Out(), 0x10), kScsiStatusNotGood);
    EXPECT_EQ(kept->GetNumOfFrames(), 30u);
    EXPECT_FALSE(mTarget.remote) << "remote mode closed after the failure";
}

TEST_F(S760TransferTest, ListsTheSampleDirectoryAndReadsParametersInRemoteMode)
{
    // Samples 0 to 2 have names; from number 3 on the list reads " empty".
    mTarget.namedSamples = 3;
    CS760Sampler sampler(&mAddress);
    static unsigned char names[512][33];
    ASSERT_EQ(sampler.ListOfSampleNames(names, In(), Out(), 0x10), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(names[2] + 1), names[2][0]), "WAVE 2          ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(names[3] + 1), names[3][0]), " empty");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(names[511] + 1), names[511][0]), " empty");
    // The progress display moves once for each of the 512 numbers, empty ones included.
    EXPECT_EQ(mDisplay->GetUpdateCount(), 512u);
    EXPECT_FALSE(mTarget.remote) << "remote mode closed again";

    mTarget.served.assign(2 * 4608, 100);
    CAudioFilePrms* prms = new CAudioFilePrms;
    unsigned char name[17] = {};
    ASSERT_EQ(sampler.GetSamplePrms(1, In(), Out(), prms, name, 0x10), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "WAVE 1          ");
    EXPECT_EQ(prms->GetNumOfFrames(), 9216u);
    EXPECT_FLOAT_EQ(prms->GetSamplingFreq(), 22050.0f);
    EXPECT_EQ(prms->GetLoopType(), static_cast<std::uint16_t>(kLoopForward));
    EXPECT_EQ(prms->GetLoopStart(), 16u);
    EXPECT_EQ(prms->GetLoopEnd(), 9000u);
    CAudioMidiPrms midi;
    prms->GetAudioMidiPrms(&midi);
    EXPECT_EQ(midi.mBaseNote, 72);
    EXPECT_EQ(sampler.GetSamplePrms(513, In(), Out(), prms, name, 0x10), CS760Sampler::kBadSampleNumber);
    // The object is given up through Release, not delete, and only after the refused call above,
    // which still takes the pointer.
    prms->Release(nullptr);
    EXPECT_FALSE(mTarget.remote);
}
