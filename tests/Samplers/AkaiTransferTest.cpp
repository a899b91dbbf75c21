// The Akai S1000-family sampler over SCSI against a simulated target
// written from Akai's exclusive protocol carried by SCSI (mode switch, send
// data, data byte enquiry, receive data): the model from the inquiry, the
// nibble-coded header and the raw little-endian data blocks of a send, the
// name lists, a sample's header and the raw blocks of a receive.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "CAkaiSampler.h"
#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CAudioMidiPrms.h"
#include "CAudioSelection.h"
#include "AlertPresenter.h"
#include "CMidiAkaiMsg.h"
#include "CSCSI.h"
#include "CSCSIRxTxPrms.h"
#include "CSamplerNetworkMngr.h"
#include "ScriptedAlertPresenter.h"
#include "CUndoRedoAction.h"
#include "SamplerTestSupport.h"
#include "ScsiTarget.h"
#include "StatusCodes.h"

using namespace samplertest;

namespace {

// Drives the sampler class, its message helpers and the transfer manager against a simulated SCSI
// target in place of hardware. The fixture registers that target with CSCSI, so the commands of a
// transfer land in Execute, which records what was sent and queues what is to be read back.
// Exclusive replies and raw sample words wait in two separate queues, chosen by the top bit of
// command byte 5; one command tells how much is waiting and another fetches it. Tests set the
// target's public fields first, run a transfer, then check the recorded traffic, the audio file
// and the last mode switch.
class SimulatedS1100 : public ScsiTarget {
public:
    // Kept apart from the names list: the misc data reply reports this number, while the name list
    // reply is built from names. Taking a header raises it, so a send changes what the next count
    // request returns.
    std::uint16_t samplesInMemory = 3;
    bool headerReplyOnly = false; // a plain command reply to the header, no acknowledge
    std::vector<Bytes> sysex;      // exclusive messages taken
    std::vector<Bytes> rawBlocks;  // raw data blocks taken
    // One entry for each mode switch, with the two command bytes packed as byte 2 times 2 plus
    // byte 3. The tests read a last entry of 0 as the return to MIDI operation.
    std::vector<std::uint8_t> modes;
    // What the sampler holds for a receive: the names in memory, one
    // sample's 192-byte header (little-endian numbers, name codes) and its words.
    std::vector<std::string> names{"KICK", "SNARE", "HAT"};
    std::uint16_t programs = 2;
    std::uint8_t header[192] = {};
    std::vector<std::int16_t> words;
    // Added to the true count in the name list reply only. With 3 names and 600 here the reply
    // claims 603 names, sent as the 7-bit pair 91 and 4, yet carries three.
    std::uint32_t listCountBeyondReply = 0; // a count that names more than the reply holds
    // Cuts the header reply to 100 of its 192 bytes, so it is still well formed and ends in 0xF7
    // but is 208 bytes long instead of 392.
    bool shortHeader = false;
    struct DataRequest {
        std::uint32_t first;
        std::uint32_t count;
    };
    // The word ranges asked for, in order of arrival, so a test can check how a receive was split
    // into blocks.
    std::vector<DataRequest> dataRequests;

    // Only target ID 0 answers, whatever the other two arguments are, so a transfer has to address
    // ID 0 to reach the simulation.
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
            // Copies no more than the caller's buffer takes, and reports the unused part of a
            // longer buffer in resid, as a real transfer that came up short would.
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
            // The top bit of command byte 5 marks sample data. Such a block is only recorded;
            // without the bit the bytes are an exclusive message, which Take answers at once so
            // that the reply is ready for the next enquiry.
            if ((cdb[5] & 0x80) != 0) {
                rawBlocks.push_back(message);
                break;
            }
            sysex.push_back(message);
            Take(message);
            break;
        }
        case 0x0D: {
            // Replies come in pieces to show that they are joined.
            const std::deque<std::uint8_t>& queue = (cdb[5] & 0x80) != 0 ? mRaw : mPending;
            // At most 700 reply bytes or 5000 raw bytes are announced at a time. A full block of
            // 16384 words is 32768 bytes, so a host that fetches what is announced needs seven
            // rounds: six of 5000 and one of 2768. An empty queue announces 0.
            const std::uint32_t n = static_cast<std::uint32_t>(
                std::min<std::size_t>(queue.size(), (cdb[5] & 0x80) != 0 ? 5000 : 700));
            data[0] = 0;
            data[1] = static_cast<std::uint8_t>(n >> 8);
            data[2] = static_cast<std::uint8_t>(n);
            break;
        }
        case 0x0E: {
            std::deque<std::uint8_t>& queue = (cdb[5] & 0x80) != 0 ? mRaw : mPending;
            const std::uint32_t n = ioHdr->dxfer_len;
            // Fetched bytes leave the queue, so the next enquiry reports only the remainder. If
            // the queue runs out first, the rest of the buffer is left as it was.
            for (std::uint32_t i = 0; i < n && !queue.empty(); ++i) {
                data[i] = queue.front();
                queue.pop_front();
            }
            break;
        }
        default:
            // Status 2 is the SCSI check condition, so a command the simulation doesn't know fails
            // visibly in the transfer that issued it.
            ioHdr->status = 2;
        }
    }

private:
    // A character's code is its position in the alphabet: '0' is 0, the space is 10, 'A' is 11 and
    // 'K' is 21. Anything absent, lower case included, becomes the space.
    static std::uint8_t Code(char inC)
    {
        static const std::string kAlphabet = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-.";
        const std::size_t at = kAlphabet.find(inC);
        return static_cast<std::uint8_t>(at == std::string::npos ? 10 : at);
    }
    // Closes the message with 0xF7 and replaces the pending queue, so a reply that was never read
    // is dropped instead of running into the next one.
    void Reply(Bytes inReply)
    {
        inReply.push_back(0xF7);
        mPending.assign(inReply.begin(), inReply.end());
    }
    void Take(const Bytes& inMessage)
    {
        // Messages that are too short or don't begin with 0xF0 0x47 get no reply and leave an
        // earlier pending reply in place. The opcode is read from byte 3.
        if (inMessage.size() < 6 || inMessage[0] != 0xF0 || inMessage[1] != 0x47)
            return;
        switch (inMessage[3]) {
        case 2: case 4: { // program or sample name list
            const bool samples = inMessage[3] == 4;
            std::vector<std::string> list = samples ? names : std::vector<std::string>(programs, "PROG");
            const std::uint32_t count = static_cast<std::uint32_t>(list.size()) + listCountBeyondReply;
            // The reply opcode is the request's plus one: 3 for programs, 5 for samples. The count
            // follows as two 7-bit bytes, low part first, since bytes inside an exclusive message
            // must stay below 0x80.
            Bytes reply{0xF0, 0x47, 0x00, static_cast<std::uint8_t>(samples ? 5 : 3), 0x48,
                        static_cast<std::uint8_t>(count & 0x7F), static_cast<std::uint8_t>(count >> 7)};
            // Names travel as fixed fields of 12 codes, padded with spaces, and nothing separates
            // them; "HAT" takes as much room as a full name.
            for (const std::string& name : list)
                for (int c = 0; c < 12; ++c)
                    reply.push_back(Code(c < static_cast<int>(name.size()) ? name[c] : ' '));
            Reply(reply);
            break;
        }
        case 10: { // sample header request: opcode 11 with the header nibbled from byte 7
            // The sample number is echoed from the request but doesn't select anything: the same
            // header answers for each number.
            Bytes reply{0xF0, 0x47, 0x00, 11, 0x48, inMessage[5], inMessage[6]};
            const int bytes = shortHeader ? 100 : 192;
            // The low nibble goes first, so 0xA5 is sent as 0x05 0x0A. The full reply is 7 leading
            // bytes, 384 nibbles and the end byte, 392 in all.
            for (int i = 0; i < bytes; ++i) {
                reply.push_back(header[i] & 0x0F);
                reply.push_back(header[i] >> 4);
            }
            Reply(reply);
            break;
        }
        case 12: { // sample data request: first word and count as 28-bit values
            // Joins four 7-bit bytes, lowest first. Bytes 0x40 0x38 0x00 0x00 give 64 + 56 * 128 =
            // 7232. The first word stands at byte 7 and the count at byte 11, after the two bytes
            // of the sample number.
            const auto seven = [&](int inAt) {
                return static_cast<std::uint32_t>(inMessage[inAt] | (inMessage[inAt + 1] << 7) |
                                                  (inMessage[inAt + 2] << 14) | (inMessage[inAt + 3] << 21));
            };
            const DataRequest request{seven(7), seven(11)};
            dataRequests.push_back(request);
            // Stops at the end of words even when more was asked for. Shrinking words therefore
            // makes the data dry up in the middle of a block, which is how a test imitates a
            // sampler that stops sending.
            for (std::uint32_t w = 0; w < request.count && request.first + w < words.size(); ++w) {
                const auto word = static_cast<std::uint16_t>(words[request.first + w]);
                mRaw.push_back(static_cast<std::uint8_t>(word & 0xFF));
                mRaw.push_back(static_cast<std::uint8_t>(word >> 8));
            }
            break;
        }
        case 51: { // misc data request: item 9 samples, item 8 programs, 2 bytes little-endian, nibbled
            const std::uint16_t count = inMessage[5] == 8 ? programs : samplesInMemory;
            const std::uint8_t value[2] = {static_cast<std::uint8_t>(count & 0xFF),
                                           static_cast<std::uint8_t>(count >> 8)};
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
            // The tests look for the header of an appended sample to carry the count from before
            // this step, so the count moves only once the header has been taken.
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
    std::deque<std::uint8_t> mRaw;
};

// Installs the simulated target and a scripted progress display around each test. Both are reached
// through static calls, so the destructor takes them out again before the members go; otherwise
// CSCSI would keep a pointer to a destroyed mTarget.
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
    // Handed to CProgressBarUser and not deleted here; the pointer is kept so that a test can
    // press Stop or count the updates.
    CScriptedProgressDisplay* mDisplay = nullptr;
    SCSIInterface mAddress;
    AudioFixture mFiles;
};

} // namespace

TEST(AkaiMessageTest, RequestsNibblesAndNames)
{
    std::uint8_t m[32];
    ASSERT_EQ(CMidiAkaiMsg::BuildRequest(m, 0, 10, 300, 0, 0, 0), 8u);
    // Sample 300 is 2 * 128 + 44, so it appears as 0x2C 0x02, low seven bits first.
    EXPECT_EQ(Bytes(m, m + 8), (Bytes{0xF0, 0x47, 0x00, 0x0A, 0x48, 0x2C, 0x02, 0xF7}));
    // Opcode 1 is not one the builder makes a request for, and a length of 0 says so.
    EXPECT_EQ(CMidiAkaiMsg::BuildRequest(m, 0, 1, 0, 0, 0, 0), 0u);
    const std::uint8_t byte = 0xA5;
    EXPECT_EQ(CMidiAkaiMsg::Nibbleize(m, &byte, 0, 1), 2u);
    // An end byte placed after the two nibbles must not count as data: three bytes in still give
    // one byte out, written over the start of the same buffer.
    m[2] = 0xF7;
    EXPECT_EQ(CMidiAkaiMsg::UNNibbleize(m, 0, 3), 1u);
    EXPECT_EQ(m[0], 0xA5);
    std::uint8_t codes[12];
    CMidiAkaiMsg::ConvertASCIIName("kick_01     ", codes);
    // Lower case letters take the codes of their capitals, and the underscore, which has no code,
    // becomes the space code 10.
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
    // The descriptor is a length byte followed by its characters, hence the offset of 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(descriptor + 1), descriptor[0]), " S1100 ");

    std::vector<float> frames(20000);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.01) * 0.8);
    CAudioFile* file = mFiles.Open("akai.aif", frames, 1);
    ASSERT_NE(file, nullptr);
    float* buffers[1] = {frames.data()};
    unsigned long read = 0;
    // Reads the file back into frames, so the words sent are later compared with what the file
    // really holds and not with the sine before it was stored.
    ASSERT_EQ(file->ReadSync(buffers, 1, 20000, &read, 0, 0, 1), 0);
    CAudioSelection all(0, 0, 20000);
    const unsigned char name[] = "\x04LOOP";
    ASSERT_EQ(sampler.ScsiTx(file, &all, 5, name), 0);

    const Bytes* header = nullptr;
    // Keeps the last message with opcode 11, the sample header, among the counts and other
    // requests sent around it.
    for (const Bytes& m : mTarget.sysex)
        if (m[3] == 11)
            header = &m;
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->size(), 392u);
    EXPECT_EQ((*header)[5] | ((*header)[6] << 7), 3) << "appended after the 3 samples in memory";
    // A block holds 8192 words, or 16384 bytes. 20000 frames make two full blocks and 20000 -
    // 16384 = 3616 words, which are 7232 bytes.
    ASSERT_EQ(mTarget.rawBlocks.size(), 3u);
    EXPECT_EQ(mTarget.rawBlocks[0].size(), 16384u);
    EXPECT_EQ(mTarget.rawBlocks[1].size(), 16384u);
    EXPECT_EQ(mTarget.rawBlocks[2].size(), 7232u);
    for (std::size_t f = 0; f < 20000; f += 333) {
        // Finds the frame in the recorded blocks: frame 8325 is word 133 of block 1, at byte 266.
        // The stride of 333 samples all three blocks without checking each word.
        const Bytes& block = mTarget.rawBlocks[f / 8192];
        const std::size_t at = (f % 8192) * 2;
        const auto word = static_cast<std::int16_t>(block[at] | (block[at + 1] << 8));
        // Scaling is by 32768 with truncation towards zero, so a peak of 0.8 gives 26214 and not a
        // rounded value.
        EXPECT_EQ(word, static_cast<std::int16_t>(std::trunc(frames[f] * 32768.0))) << f;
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
    // Counts all exclusive messages, not only headers, to show that the refusal comes before
    // anything is sent for this file.
    const std::size_t sent = mTarget.sysex.size();
    CAudioSelection some(0, 0, 100);
    EXPECT_EQ(sampler.ScsiTx(fast, &some, 5, name), kStatusBadArgument);
    EXPECT_EQ(mTarget.sysex.size(), sent);
}

namespace {

// Writes the lowest byte first: 40000 is 0x9C40 and becomes 0x40 0x9C, then zeros up to inCount.
// inCount may be at most 4, because a shift by 32 bits or more is undefined for this type.
void PutLE(std::uint8_t* outBytes, std::uint32_t inValue, int inCount)
{
    for (int i = 0; i < inCount; ++i)
        outBytes[i] = static_cast<std::uint8_t>(inValue >> (8 * i));
}

// A sample header as an S1000 holds it: name codes, little-endian numbers.
void MakeHeader(std::uint8_t* outHeader, std::uint32_t inLength, std::uint32_t inAt, std::uint32_t inLoopLength,
                std::uint8_t inPlayback, std::uint16_t inRate, std::uint8_t inNote)
{
    // Cleared first, so fields not set below read as zero and nothing from an earlier header
    // remains.
    std::memset(outHeader, 0, 192);
    outHeader[0] = 3;
    outHeader[2] = inNote;
    CMidiAkaiMsg::ConvertASCIIName("PAD 1       ", outHeader + 3);
    outHeader[19] = inPlayback;
    PutLE(outHeader + 26, inLength, 4);
    // The loop is stored as its end point and its length, not as start and end. At 30000 with
    // length 20000 it runs from 10000 to 30000.
    PutLE(outHeader + 38, inAt, 4);
    PutLE(outHeader + 44, inLoopLength, 4);
    PutLE(outHeader + 138, inRate, 2);
}

} // namespace

TEST(AkaiMessageTest, TemplatesRepliesAndDataRequest)
{
    const std::pair<const char*, std::size_t> sizes[] = {
        {CMidiAkaiMsg::SampleHeaderTemplate(), 192}, {CMidiAkaiMsg::ProgramTemplate(), 192},
        {CMidiAkaiMsg::KeygroupTemplate(), 192},     {CMidiAkaiMsg::DrumTemplate(), 162},
        {CMidiAkaiMsg::FXTemplate(), 64},            {CMidiAkaiMsg::ReverbTemplate(), 64},
        {CMidiAkaiMsg::VolumeTemplate(), 16},        {CMidiAkaiMsg::VolumeEntryTemplate(), 48},
        {CMidiAkaiMsg::DirEntryTemplate(), 24}};
    // A template has one character for each byte of its record, so its length must equal the
    // record size; a character too few would shift the fields behind it.
    for (const auto& [layout, size] : sizes)
        EXPECT_EQ(std::strlen(layout), size) << layout;

    // 'L' and 'W' fields become big-endian, names ASCII, other bytes stay.
    std::uint8_t block[8] = {0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 11, 99};
    // The dashes after 'L' and 'W' stand for the remaining bytes of the field. Code 11 becomes
    // 'A', and 99, which lies beyond the alphabet, becomes a space.
    CMidiAkaiMsg::UnpackIt(block, "L---W-NN", 8);
    EXPECT_EQ(Bytes(block, block + 8), (Bytes{0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 'A', ' '}));

    std::uint8_t m[32];
    // 300 is the sample number, 16384 the first word and 7232 the count. 16384 is 2 to the power
    // 14, so only its third 7-bit byte is set.
    ASSERT_EQ(CMidiAkaiMsg::BuildSampleDataRequest(m, 300, 16384, 7232), 18u);
    EXPECT_EQ(Bytes(m, m + 18), (Bytes{0xF0, 0x47, 0x00, 12, 0x48, 0x2C, 0x02, 0x00, 0x00, 0x01, 0x00, 0x40, 0x38,
                                       0x00, 0x00, 0x01, 0x00, 0xF7}));

    CMidiAkaiMsg reply;
    std::uint32_t length = 0;
    std::uint8_t status[] = {0xF0, 0x47, 0x00, 1, 0x48, 3, 1, 0x10, 0x01, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0xF7};
    // The reply is decoded in the buffer passed in. The 15 bytes between the five leading bytes
    // and the end byte move to the front, and numbers become big-endian there: the 7-bit pair 0x10
    // 0x01 turns into 0x00 0x90.
    ASSERT_EQ(reply.MIDIDispatchReply(status, sizeof(status), &length), 0);
    EXPECT_EQ(length, 15u);
    EXPECT_EQ(Bytes(status, status + 6), (Bytes{0x01, 0x03, 0x00, 0x90, 0x00, 0x00}));
    // Four 7-bit bytes 1, 0, 0, 0 become a big-endian 1, so the set byte moves from position 6 to
    // position 9 of the result.
    EXPECT_EQ(status[9], 1);
    EXPECT_EQ(status[14], 9);

    // A list whose count names more names than the reply carries is cut to those it carries.
    Bytes list{0xF0, 0x47, 0x00, 5, 0x48, 0x7F, 0x7F};
    // Codes 11 to 22 are the letters A to L: one name, under a count of 0x7F 0x7F, which claims
    // 16383.
    for (int i = 0; i < 12; ++i)
        list.push_back(static_cast<std::uint8_t>(11 + i));
    list.push_back(0xF7);
    ASSERT_EQ(reply.MIDIDispatchReply(list.data(), static_cast<std::uint32_t>(list.size()), &length), 0);
    EXPECT_EQ(list[0] * 256 + list[1], 1);
    EXPECT_EQ(std::string(list.begin() + 2, list.begin() + 14), "ABCDEFGHIJKL");

    // A misc reply of type 6 is a length-byte name; a type above 6 is refused.
    Bytes name{0xF0, 0x47, 0x00, 52, 0x48, 0, 0, 6, 0, 0, 0, 0};
    // Code 19 is 'I' and goes out as the nibbles 3 and 1; the other eleven codes are spaces.
    // Decoded, the name takes one length byte and 12 characters, 13 bytes.
    for (int i = 0; i < 12; ++i) {
        name.push_back(static_cast<std::uint8_t>((i == 0 ? 19 : 10) & 0x0F));
        name.push_back(static_cast<std::uint8_t>((i == 0 ? 19 : 10) >> 4));
    }
    name.push_back(0xF7);
    ASSERT_EQ(reply.MIDIDispatchReply(name.data(), static_cast<std::uint32_t>(name.size()), &length), 0);
    EXPECT_EQ(length, 13u);
    EXPECT_EQ(name[0], 12);
    EXPECT_EQ(name[1], 'I');
    Bytes bad{0xF0, 0x47, 0x00, 52, 0x48, 0, 0, 9, 0, 0, 0, 0, 0xF7};
    EXPECT_EQ(reply.MIDIDispatchReply(bad.data(), static_cast<std::uint32_t>(bad.size()), &length),
              CMidiAkaiMsg::kBadReply);
}

TEST_F(AkaiTransferTest, ListsTheNamesAndProgramsInMemory)
{
    CAkaiSampler sampler(&mAddress);
    unsigned char slots[512][16];
    // Starts at a wrong value, so the check below proves that the call sets it.
    unsigned long count = 99;
    ASSERT_EQ(sampler.ListOfSampleNames(slots, &count), 0);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(slots[1] + 1), slots[1][0]), "SNARE       ");
    EXPECT_EQ(slots[3][0], 0) << "slots past the names are empty";
    EXPECT_EQ(slots[511][0], 0);
    std::int16_t programs = 0;
    sampler.ListOfProgramNames(programs);
    EXPECT_EQ(programs, 2);
    ASSERT_EQ(sampler.ProgramsInMemory(programs), 0);
    EXPECT_EQ(programs, 2);

    // A sampler that names more samples than it sends gives only those it sent.
    mTarget.listCountBeyondReply = 600;
    ASSERT_EQ(sampler.ListOfSampleNames(slots, &count), 0);
    EXPECT_EQ(count, 3u);
    // An empty memory gives no names.
    mTarget.listCountBeyondReply = 0;
    mTarget.names.clear();
    ASSERT_EQ(sampler.ListOfSampleNames(slots, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(mTarget.modes.back(), 0) << "back in MIDI operation";
}

TEST_F(AkaiTransferTest, ReceivesASampleInBlocksAsOneEdit)
{
    const std::uint32_t frames = 40000;
    MakeHeader(mTarget.header, frames, 30000, 20000, 0, 32000, 48);
    // A ramp that wraps through the whole 16-bit range about every 1771 words. Words taken from
    // the neighbouring block would be off by a quarter of that range, so a misplaced block shows
    // up.
    for (std::uint32_t i = 0; i < frames; ++i)
        mTarget.words.push_back(static_cast<std::int16_t>((static_cast<std::int32_t>(i) * 37) % 65536 - 32768));
    CAudioFile* file = mFiles.Open("akai-rx.aif", std::vector<float>(20, 0.25f), 1);
    ASSERT_NE(file, nullptr);
    CAkaiSampler sampler(&mAddress);
    // The receive is one edit of the file: the undo prepared before it gives the old audio back.
    CUndoRedoAction undo;
    ASSERT_EQ(undo.Initialize(), 0);
    // Must come before the receive, since it is the old 20 frames that DoUndo is to bring back.
    ASSERT_EQ(file->PrepareUndo(&undo), 0);

    CAudioFilePrms* prms = new CAudioFilePrms;
    unsigned char name[16] = {};
    ASSERT_EQ(sampler.GetSamplePrms(4, prms, name), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "PAD 1       ");
    EXPECT_EQ(prms->GetNumOfFrames(), frames);
    EXPECT_FLOAT_EQ(prms->GetSamplingFreq(), 32000.0f);
    // Parameter objects are given up through Release, not with delete.
    prms->Release(nullptr);

    ASSERT_EQ(sampler.ScsiRx(file, 4), 0);
    ASSERT_EQ(mTarget.dataRequests.size(), 3u);
    // 40000 words split into two blocks of 16384 and a rest of 7232, each starting where the one
    // before ended.
    const std::uint32_t expected[3][2] = {{0, 16384}, {16384, 16384}, {32768, 7232}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mTarget.dataRequests[i].first, expected[i][0]);
        EXPECT_EQ(mTarget.dataRequests[i].count, expected[i][1]);
    }
    EXPECT_EQ(mDisplay->GetUpdateCount(), 2u);
    ASSERT_EQ(file->GetNumOfFrames(), frames);
    EXPECT_FLOAT_EQ(file->GetSamplingFreq(), 32000.0f);
    CAudioLoop loop;
    file->GetAudioLoop(&loop);
    EXPECT_EQ(loop.GetLoopType(), kLoopForward);
    // The header gives the end and the length, so the start is 30000 - 20000.
    EXPECT_EQ(loop.GetLoopStart(), 10000u);
    EXPECT_EQ(loop.GetLoopEnd(), 30000u);
    CAudioMidiPrms midi;
    ASSERT_EQ(file->GetAudioMidiPrms(&midi), 0);
    EXPECT_EQ(midi.mBaseNote, 48);
    const std::vector<float> got = AudioFixture::ReadEdited(file);
    ASSERT_EQ(got.size(), frames);
    for (std::uint32_t i = 0; i < frames; i += 97)
        ASSERT_EQ(got[i], static_cast<float>(mTarget.words[i]) / 32768.0f) << i;
    EXPECT_EQ(mTarget.modes.back(), 0) << "back in MIDI operation";
    ASSERT_EQ(file->DoUndo(&undo), 0);
    EXPECT_EQ(file->GetNumOfFrames(), 20u);
    EXPECT_EQ(AudioFixture::ReadEdited(file)[3], 0.25f);
    ASSERT_EQ(file->DisposeUndoRedoAction(&undo), 0);
    EXPECT_EQ(sampler.ScsiRx(file, 513), CAkaiSampler::kBadSampleNumber);
    // The null pointers show that the number is checked before the outputs are used.
    EXPECT_EQ(sampler.GetSamplePrms(513, nullptr, nullptr), CAkaiSampler::kBadSampleNumber);
}

TEST_F(AkaiTransferTest, TheTransferManagerReceivesOnlySamplesTheSamplerHolds)
{
    ScriptedAlertPresenter alerts;
    // Declared after alerts, so it is destroyed first and the presenter outlives its installation.
    AlertPresenter::Installer installed(alerts);
    const std::uint32_t frames = 500;
    MakeHeader(mTarget.header, frames, 0, 0, 2, 44100, 60);
    for (std::uint32_t i = 0; i < frames; ++i)
        mTarget.words.push_back(static_cast<std::int16_t>(i * 11));
    CAudioFile* file = mFiles.Open("akai-mgr-rx.aif", std::vector<float>(20, 0.25f), 1);
    ASSERT_NE(file, nullptr);
    CSamplerNetworkMngr manager;
    // Three names in memory: samples 0 to 2.
    struct Case {
        std::uint16_t number;
        OSStatus status;
    };
    // 3 is the first number past the names and 2 the last valid one. The case that succeeds stands
    // last because it replaces the file's audio, while the refused ones check that its 20 frames
    // remain.
    for (const Case& c : {Case{3, kScsiNoSuchSample}, Case{200, kScsiNoSuchSample}, Case{2, 0}}) {
        SCOPED_TRACE(c.number);
        CSCSIRxTxPrms prms(1, c.number);
        SCSIInterface address;
        // Reads the address, changes only the ID and writes it back, so the other fields keep
        // their values.
        prms.GetSCSIInterface(&address);
        address.scsiID = 0;
        prms.SetSCSIInterface(address);
        mTarget.dataRequests.clear();
        // Taken before each case, so a refusal is shown to raise exactly one more alert.
        const std::size_t shown = alerts.GetCount();
        EXPECT_EQ(manager.DoScsiRx(file, &prms), c.status);
        if (c.status != 0) {
            EXPECT_TRUE(mTarget.dataRequests.empty()) << "nothing was asked of the sampler";
            EXPECT_EQ(alerts.GetCount(), shown + 1);
            EXPECT_EQ(file->GetNumOfFrames(), 20u) << "the file is as it was";
        } else {
            EXPECT_EQ(file->GetNumOfFrames(), frames);
        }
    }
    // An empty memory holds no sample 0.
    mTarget.names.clear();
    CSCSIRxTxPrms first(1, 0);
    SCSIInterface address;
    first.GetSCSIInterface(&address);
    address.scsiID = 0;
    first.SetSCSIInterface(address);
    EXPECT_EQ(manager.DoScsiRx(file, &first), kScsiNoSuchSample);
}

TEST_F(AkaiTransferTest, LoopsThatTheSampleCannotHoldArriveAsNoLoop)
{
    struct Case {
        const char* what;
        std::uint32_t at;
        std::uint32_t loopLength;
        std::uint8_t playback;
    };
    // Each header describes 1000 frames. In the first case the start would be 100 - 300, which
    // falls below zero and would wrap in unsigned arithmetic; in the second the loop ends 4000
    // frames past the sample.
    const Case cases[] = {
        {"a loop longer than its at point", 100, 300, 0},
        {"an at point beyond the sample", 5000, 10, 0},
        {"playback without loop", 800, 200, 2},
    };
    for (const Case& c : cases) {
        std::uint8_t header[192];
        MakeHeader(header, 1000, c.at, c.loopLength, c.playback, 44100, 60);
        // The conversion takes the unpacked form with big-endian numbers, so the raw header has to
        // pass through its template first.
        CMidiAkaiMsg::UnpackIt(header, CMidiAkaiMsg::SampleHeaderTemplate(), 192);
        CAudioFilePrms* prms = new CAudioFilePrms;
        ASSERT_EQ(CAkaiSampler::SampleHdr2AudioFilePrms(header, prms, nullptr), 0) << c.what;
        EXPECT_EQ(prms->GetLoopType(), kLoopNone) << c.what;
        prms->Release(nullptr);
    }
}

TEST_F(AkaiTransferTest, AFailedOrCancelledReceiveLeavesTheFileAsItWas)
{
    MakeHeader(mTarget.header, 40000, 0, 0, 2, 44100, 60);
    mTarget.words.assign(40000, 1234);
    CAudioFile* file = mFiles.Open("akai-kept.aif", std::vector<float>(20, 0.25f), 1);
    ASSERT_NE(file, nullptr);
    CAkaiSampler sampler(&mAddress);
    // The stop comes after the first update, when part of the audio has already arrived, so the
    // test covers a transfer given up midway.
    mDisplay->PressStopAfterUpdates(1);
    EXPECT_EQ(sampler.ScsiRx(file, 1), kStatusUserCanceled);
    EXPECT_EQ(file->GetNumOfFrames(), 20u);
    EXPECT_EQ(mTarget.modes.back(), 0) << "back in MIDI operation";

    // A header cut short, and data that stops arriving, fail without touching the file.
    mTarget.shortHeader = true;
    EXPECT_NE(sampler.ScsiRx(file, 1), 0);
    mTarget.shortHeader = false;
    // The first block asks for 16384 words but only 100 come. After those 200 bytes the enquiry
    // reports 0, and the receive must fail instead of keeping the fragment.
    mTarget.words.resize(100);
    EXPECT_EQ(sampler.ScsiRx(file, 1), kScsiNoDevice);
    EXPECT_EQ(file->GetNumOfFrames(), 20u);
    const std::vector<float> got = AudioFixture::ReadEdited(file);
    ASSERT_EQ(got.size(), 20u);
    EXPECT_EQ(got[7], 0.25f);
}
