// The SCSI transport and the SMDI sampler: building and decoding the SG_IO
// request alone, the device list from a sysfs tree, sense lines, and SMDI
// transfers against a simulated target behind the transport.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CSCSI.h"
#include "CSMDIMessage.h"
#include "CAudioFilePrms.h"
#include "CAudioMidiPrms.h"
#include "CSMDISampler.h"
#include "SamplerTestSupport.h"
#include "SimulatedSMDITarget.h"
#include "StatusCodes.h"

using namespace samplertest;

TEST(SgIoTest, BuildsTheRequestAndJudgesTheOutcome)
{
    // Bytes 2 to 4 are the transfer length, 0x001000 = 4096, the size of data.
    const std::uint8_t cdb[6] = {0x08, 0, 0, 0x10, 0, 0};
    std::uint8_t data[4096];
    std::uint8_t sense[18];
    sg_io_hdr_t hdr;
    BuildSgIoHdr(&hdr, cdb, 6, data, 4096, kScsiDirFromDevice, sense);
    EXPECT_EQ(hdr.interface_id, 'S');
    EXPECT_EQ(hdr.dxfer_direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(hdr.dxfer_len, 4096u);
    // Milliseconds, as the sg driver counts them: 10 seconds.
    EXPECT_EQ(hdr.timeout, 10000u);
    EXPECT_EQ(hdr.mx_sb_len, 18);
    EXPECT_EQ(hdr.cmd_len, 6);
    BuildSgIoHdr(&hdr, cdb, 6, data, 10, kScsiDirToDevice, sense);
    EXPECT_EQ(hdr.dxfer_direction, SG_DXFER_TO_DEV);
    BuildSgIoHdr(&hdr, cdb, 6, nullptr, 0, kScsiDirNone, sense);
    EXPECT_EQ(hdr.dxfer_direction, SG_DXFER_NONE);

    struct Case {
        const char* name;
        std::uint8_t status;
        std::uint16_t host, driver;
        int resid;
        bool allowShort;
        OSStatus expected;
    };
    // Two rows fix the meaning of driver status 0x08: it only says that sense data is there. With
    // a good status it is no error, and with status 2 the result is the check condition and not a
    // transport error.
    const Case cases[] = {
        {"good", 0, 0, 0, 0, false, 0},
        {"check condition", 2, 0, 0x08, 0, false, kScsiStatusNotGood},
        {"busy", 8, 0, 0, 0, false, kScsiStatusNotGood},
        {"host error", 0, 0x01, 0, 0, false, kScsiTransportError},
        {"driver error", 0, 0, 0x06, 0, false, kScsiTransportError},
        {"sense only flag", 0, 0, 0x08, 0, false, 0},
        {"short", 0, 0, 0, 12, false, kScsiShortTransfer},
        {"short allowed", 0, 0, 0, 12, true, 0},
    };
    for (const Case& c : cases) {
        // The header is rebuilt for each case so that no outcome field of the previous one stays
        // set.
        BuildSgIoHdr(&hdr, cdb, 6, data, 4096, kScsiDirFromDevice, sense);
        hdr.status = c.status;
        hdr.host_status = c.host;
        hdr.driver_status = c.driver;
        // The number of bytes not transferred; 12 means that 4084 of the 4096 arrived.
        hdr.resid = c.resid;
        hdr.sb_len_wr = 40; // more than the buffer: only 18 are kept
        const ScsiOutcome outcome = DecodeSgIoHdr(hdr);
        EXPECT_EQ(outcome.senseLength, 18) << c.name;
        EXPECT_EQ(ScsiOutcomeStatus(outcome, c.allowShort), c.expected) << c.name;
    }
}

TEST(SgIoTest, ListsProcessorDevicesInHCTLOrder)
{
    namespace fs = std::filesystem;
    // The process number keeps test runs side by side out of each other's trees.
    const fs::path root = fs::temp_directory_path() / ("velmora-sysfs-" + std::to_string(::getpid()));
    fs::remove_all(root);
    struct Dev {
        const char* sg;
        const char* hctl;
        int type;
    };
    // sg2 has type 5 and must be left out. The others sort by address and not by name: 0:0:2:0
    // (sg3), 0:0:5:0 (sg1), 1:0:4:0 (sg0). The host counts before the target, which is why target
    // 5 is ahead of target 4.
    for (const Dev& d : {Dev{"sg0", "1:0:4:0", 3}, Dev{"sg1", "0:0:5:0", 3}, Dev{"sg2", "0:0:1:0", 5},
                         Dev{"sg3", "0:0:2:0", 3}}) {
        const fs::path target = root / "devices" / d.hctl;
        fs::create_directories(target);
        std::ofstream(target / "type") << d.type << "\n";
        fs::create_directories(root / "class" / "scsi_generic" / d.sg);
        // As in sysfs, device is a link to the directory that holds type and whose name is the
        // address.
        fs::create_directory_symlink(target, root / "class" / "scsi_generic" / d.sg / "device");
    }
    const auto devices = CSCSI::ListDevices(3, root.string());
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].path, "/dev/sg3");
    EXPECT_EQ(devices[1].path, "/dev/sg1");
    EXPECT_EQ(devices[2].path, "/dev/sg0");
    // A tree that does not exist gives an empty list and no exception.
    EXPECT_TRUE(CSCSI::ListDevices(3, (root / "none").string()).empty());
    fs::remove_all(root);

    // Fixed format sense data: key in byte 2, ASC in byte 12, ASCQ in byte 13.
    const std::uint8_t sense[18] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x00};
    EXPECT_EQ(CSCSI::SenseString(sense, true), "Key: $05, ASC: $24, ASCQ: $00  Illegal Request, Invalid field in CDB");
    // With ASC 0x40 the ASCQ is the number of the failed component, so 0x85 goes into the text.
    // Passing false leaves out the codes in front.
    const std::uint8_t diag[18] = {0x70, 0, 0x0F, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x40, 0x85};
    EXPECT_EQ(CSCSI::SenseString(diag, false), "Unknown Sense Code, Diagnostic failure on component $85");
}

namespace {

// Target, progress display and buffer length are all held by classes rather than objects, so the
// destructor has to put each of them back or later tests would inherit them.
class SMDITransferTest : public ::testing::Test {
protected:
    SMDITransferTest()
    {
        CSCSI::SetSimulatedTarget(&mTarget);
        mDisplay = new CScriptedProgressDisplay;
        CProgressBarUser::AssignProgressBarImp(mDisplay);
        mAddress.scsiID = 2;
    }
    ~SMDITransferTest() override
    {
        CProgressBarUser::ReleaseProgressBarImp();
        CSCSI::SetSimulatedTarget(nullptr);
        CSMDISampler::SetNegSMDIBufferLength(4096);
    }
    VirtualTicks mTicks;
    SimulatedSMDITarget mTarget;
    CScriptedProgressDisplay* mDisplay = nullptr;
    SCSIInterface mAddress;
    AudioFixture mFiles;
};

} // namespace

TEST_F(SMDITransferTest, SendsWholeFramesInNegotiatedPackets)
{
    std::vector<float> frames(10001);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<float>(static_cast<int>(i * 13 % 65536) - 32768) / 32768.0f;
    CAudioFile* file = mFiles.Open("smdi.aif", frames, 1);
    ASSERT_NE(file, nullptr);
    float* buffers[1] = {frames.data()};
    unsigned long read = 0;
    // Replaces the computed ramp by what the file holds, which is what the packets are compared
    // with.
    ASSERT_EQ(file->ReadSync(buffers, 1, 10001, &read, 0, 0, 1), 0);

    CSMDISampler sampler(1, &mAddress);
    ASSERT_TRUE(sampler.IsSamplerThere());
    CAudioSelection all(0, 0, 10001);
    const unsigned char name[] = "\x05Piano";
    ASSERT_EQ(sampler.ScsiTx(file, &all, 12, name), 0);
    EXPECT_EQ(sampler.GetPacketLength(), 4096u) << "the smaller of the offered 8192 and the configured 4096";
    // 37 bytes in front of the name and 16 of name, filled up with spaces.
    ASSERT_EQ(mTarget.header.size(), 53u);
    EXPECT_EQ(std::string(mTarget.header.begin() + 37, mTarget.header.end()), "Piano           ");
    // A packet of 4096 bytes holds 2048 frames; 10001 = 4 * 2048 + 1809, so the fifth packet is
    // short and no frame is split.
    ASSERT_EQ(mTarget.packets.size(), 5u);
    for (std::size_t p = 0; p < 5; ++p) {
        EXPECT_EQ(mTarget.packetNumbers[p], p);
        EXPECT_EQ(mTarget.packets[p].size(), p < 4 ? 4096u : 1809u * 2) << p;
    }
    for (std::size_t f = 0; f < 10001; f += 101) {
        const auto& packet = mTarget.packets[f / 2048];
        const std::size_t at = (f % 2048) * 2;
        // The higher byte goes first. The sample is cut toward zero, not rounded.
        const auto word = static_cast<std::int16_t>((packet[at] << 8) | packet[at + 1]);
        EXPECT_EQ(word, static_cast<std::int16_t>(std::trunc(frames[f] * 32768.0))) << f;
    }

    // Nobody at the address: -10200 from the transport, not a silent success.
    SCSIInterface away = mAddress;
    away.scsiID = 5;
    CSMDISampler absent(1, &away);
    EXPECT_FALSE(absent.IsSamplerThere());
    EXPECT_EQ(absent.ScsiTx(file, &all, 12, name), kScsiNoDevice);
    // ID 9 is refused as an address, while ID 5 above is a valid address at which nothing answers;
    // the two give different errors.
    away.scsiID = 9;
    CSMDISampler invalid(1, &away);
    EXPECT_EQ(invalid.ScsiTx(file, &all, 12, name), kScsiBadAddress);
    EXPECT_EQ(invalid.GetUnitSCSIError(), kScsiBadAddress);
    EXPECT_EQ(sampler.ScsiTx(file, &all, 8192, name), CSMDISampler::kBadSampleNumber);
}

TEST_F(SMDITransferTest, ReceivesASampleAndFailsOnCheckCondition)
{
    // The values run from -17000 to 17993, within 16 bits and no two alike, so a lost or repeated
    // packet shows.
    for (int i = 0; i < 5000; ++i)
        mTarget.served.push_back(static_cast<std::int16_t>(i * 7 - 17000));
    CAudioFile* file = mFiles.Open("smdi-rx.aif", std::vector<float>(20, 0.25f), 1);
    ASSERT_NE(file, nullptr);
    CSMDISampler sampler(0, &mAddress);
    ASSERT_EQ(sampler.ScsiRx(file, 3), 0);
    EXPECT_EQ(file->GetNumOfFrames(), 5000u);
    EXPECT_FLOAT_EQ(file->GetSamplingFreq(), 44100.0f);
    CAudioLoop loop;
    file->GetAudioLoop(&loop);
    EXPECT_EQ(loop.GetLoopStart(), 10u);
    EXPECT_EQ(loop.GetLoopEnd(), 90u);
    const std::vector<float> got = AudioFixture::ReadEdited(file);
    ASSERT_EQ(got.size(), 5000u);
    for (int i = 0; i < 5000; i += 49)
        ASSERT_EQ(got[i], static_cast<float>(mTarget.served[i]) / 32768.0f) << i;

    CAudioFile* other = mFiles.Open("smdi-kept.aif", std::vector<float>(20, 0.25f), 1);
    ASSERT_NE(other, nullptr);
    mTarget.checkConditionOnReceive = true;
    // The failed receive leaves the file as it was opened, with 20 frames.
    EXPECT_EQ(sampler.ScsiRx(other, 3), kScsiStatusNotGood);
    EXPECT_EQ(other->GetNumOfFrames(), 20u);
}

TEST(SMDIMessageTest, BuildsAndClassifies)
{
    std::uint8_t m[64];
    // An SMDI message has 11 bytes of header, and a data packet adds 3 for its number: 11 + 3 + 6
    // = 20. The additional length counts only what follows the header, 3 + 6 = 9.
    EXPECT_EQ(CSMDIMessage::BuildDataPck(m, 1, reinterpret_cast<const std::uint8_t*>("abcdef"), 6), 20u);
    EXPECT_EQ(CSMDIMessage::GetSMDIAdditionalMsgLen(m), 9u);
    EXPECT_EQ(CSMDIMessage::CheckMessage(m, 20), kSMDIDataPacket);
    CSMDIMessage::BuildHeader(m, 0x0122, 5, 6);
    EXPECT_EQ(CSMDIMessage::CheckMessage(m, 17), kSMDITransferAck);
    CSMDIMessage::BuildHeader(m, 0x0111, 0, 0);
    EXPECT_EQ(CSMDIMessage::CheckMessage(m, 11), kSMDIOther);
    m[0] = 'X';
    EXPECT_EQ(CSMDIMessage::CheckMessage(m, 11), kSMDINotSMDI);
    // The ends of the range: 0 and 16385 are refused, and 16384 is still taken.
    EXPECT_EQ(CSMDISampler::SetNegSMDIBufferLength(0), kStatusBadArgument);
    EXPECT_EQ(CSMDISampler::SetNegSMDIBufferLength(16385), kStatusBadArgument);
    EXPECT_EQ(CSMDISampler::SetNegSMDIBufferLength(16384), 0);
    CSMDISampler::SetNegSMDIBufferLength(4096);
    // A header whose name passes the message's end is refused.
    CSMDIMessage::SampleHeader header;
    header.nameLength = 5;
    const std::uint32_t length = CSMDIMessage::BuildSampleHeader(m, header);
    EXPECT_EQ(CSMDIMessage::GetSampleHeader(m, length, &header), 0);
    // Byte 36 is the length of the name that begins at byte 37, so 200 characters would run past
    // the message.
    m[36] = 200;
    EXPECT_EQ(CSMDIMessage::GetSampleHeader(m, length, &header), kSMDIReplyTooLong);
}

TEST_F(SMDITransferTest, ListsNamesAndReadsParametersEndingTheProcedure)
{
    mTarget.served.assign(3000, 5);
    // Samples from 4 on are empty, so a list of four from number 2 gives two names and two times "
    // empty".
    mTarget.firstEmpty = 4;
    CSMDISampler sampler(0, &mAddress);
    unsigned char names[4][33];
    ASSERT_EQ(sampler.ListOfSampleNames(names, 2, 4), 0);
    const char* expected[4] = {"Test", "Test", " empty", " empty"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(reinterpret_cast<char*>(names[i] + 1), names[i][0]), expected[i]) << i;
    // One end of procedure closes the whole list, not each name in it.
    EXPECT_EQ(mTarget.endsOfProcedure, 1u);

    CAudioFilePrms* prms = new CAudioFilePrms;
    unsigned char name[256] = {};
    ASSERT_EQ(sampler.GetSamplePrms(3, prms, name), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Test");
    EXPECT_EQ(prms->GetNumOfFrames(), 3000u);
    EXPECT_FLOAT_EQ(prms->GetSamplingFreq(), 44100.0f);
    EXPECT_EQ(prms->GetLoopStart(), 10u);
    EXPECT_EQ(prms->GetLoopEnd(), 90u);
    CAudioMidiPrms midi;
    prms->GetAudioMidiPrms(&midi);
    EXPECT_EQ(midi.mBaseNote, 60);
    // The list ended one procedure and GetSamplePrms another.
    EXPECT_EQ(mTarget.endsOfProcedure, 2u);
    // Number 5 is a possible number that holds no sample, 8192 is no sample number at all: two
    // different errors.
    EXPECT_EQ(sampler.GetSamplePrms(5, prms, name), kScsiNoSuchSample);
    EXPECT_EQ(sampler.GetSamplePrms(8192, prms, name), CSMDISampler::kBadSampleNumber);
    prms->Release(nullptr);
}
