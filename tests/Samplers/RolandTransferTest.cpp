// Roland S-5xx transfers against a simulated sampler written from Roland's
// exclusive protocol (request data, data sets of nibbles or packed samples,
// acknowledge, end of data; want to send, data sets each acknowledged):
// the exact request bytes, a whole directory, a sampler that sends more than
// an entry holds, one wave received, and a selection sent and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>

#include "AlertPresenter.h"
#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CMidiRolandMsg.h"
#include "CRolandSampler.h"
#include "SamplerTestSupport.h"
#include "ScriptedAlertPresenter.h"
#include "StatusCodes.h"

using namespace samplertest;

namespace {

// Model 0x18 (3-byte addresses in 7-bit groups).
class SimulatedS550 {
public:
    // The callback carries the sampler's messages back to the code under test. The directory
    // pattern gives the four 64-byte sets of an entry different first bytes, 0, 192, 128 and 64
    // above the entry's own, so a misplaced set shows.
    explicit SimulatedS550(std::function<void(const Bytes&)> inSend) : mSend(std::move(inSend))
    {
        for (int e = 0; e < 32; ++e)
            for (int b = 0; b < 256; ++b)
                directory[e][b] = static_cast<std::uint8_t>((e * 7 + b * 3) & 0xFF);
        // The words are multiples of 16 (word 1 is 592 - 32768 = -32176), so the 12 bits that
        // cross the link carry them whole.
        for (std::uint32_t i = 0; i < 2 * 12288; ++i)
            wave.push_back(static_cast<std::int16_t>((i * 37) % 4096 * 16 - 32768));
    }
    std::uint8_t directory[32][256];
    std::vector<std::int16_t> wave; // segments 0 and 1 of area 0
    int extraDataForEntry = -1;     // this entry gets a fifth data set
    std::vector<Bytes> requests;
    // What a send brings: want-to-send messages, data sets with a good
    // checksum, ends of data; how the sampler answers the wave's data sets.
    std::vector<Bytes> wantToSend;
    int dataSets = 0;
    int badChecksums = 0;
    int ends = 0;
    // Silent withholds the acknowledge of the wave's want to send; the last two answer the second
    // wave data set with a rejection or an error in place of the acknowledge. The exchange of the
    // directory entry is the same in all four.
    enum class WaveAnswer { Ack, Silent, RejectSecond, ErrorSecond };
    WaveAnswer waveAnswer = WaveAnswer::Ack;
    // Faults of the served data sets, by their count from 0: a data byte
    // changed (the checksum no longer fits) or the last data byte left out.
    enum class Damage { Checksum, CutShort };
    // A fault is erased once served, so the same set asked for again arrives whole. Resends take a
    // count too and shift the counts of the sets after them.
    std::map<int, Damage> damageOnce;
    bool damageAll = false;
    int errorsTaken = 0;
    int rejectionsTaken = 0;

    // Dispatches on the command byte at index 4. The receiver sets the pace: a request queues the
    // whole answer and sends its first message, and each acknowledge then releases one more.
    // Messages for another maker or model are ignored.
    void Take(const Bytes& inBytes)
    {
        if (inBytes.size() < 6 || inBytes[0] != 0xF0 || inBytes[1] != 0x41 || inBytes[3] != 0x18)
            return;
        switch (inBytes[4]) {
        case 0x40: // want to send: address and size
            wantToSend.push_back(inBytes);
            mReceiveAt = Linear(inBytes.data() + 5);
            // Silent applies from 0x20000 up only, so the entry at 0x2800 is still acknowledged
            // and the transfer gets as far as the wave.
            if (!(mReceiveAt >= 0x20000 && waveAnswer == WaveAnswer::Silent))
                mSend(kAck);
            break;
        case 0x42: // data set: the entry's bytes as nibbles or packed samples
            Store(inBytes);
            break;
        case 0x45:
            ++ends;
            break;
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
                        // High nibble first: 0xA7 goes as 0A 07, which keeps the top bit of the
                        // data bytes clear as system exclusive demands.
                        body.push_back(v >> 4);
                        body.push_back(v & 0x0F);
                    }
                    mQueue.push_back(DataSet(address + s * 0x40, body));
                }
            } else if (address >= 0x20000) { // wave memory of area 0 (08 00 00 in 7-bit groups)
                // A segment is 12288 samples of two addresses each, 0x6000. Address 09 40 00 is
                // 0x26000, hence segment 1. The whole segment is served whatever size was asked
                // for.
                const std::uint32_t segment = (address - 0x20000) / 0x6000;
                for (std::uint32_t p = 0; p < 12288 / 64; ++p) {
                    Bytes body;
                    for (std::uint32_t i = 0; i < 64; ++i) {
                        const std::uint16_t s = static_cast<std::uint16_t>(wave[segment * 12288 + p * 64 + i]);
                        // The word's top 7 bits go first, the next 5 into bits 6 to 2 of the
                        // second byte: 0x1234 becomes 09 0C, and its low 4 bits are lost.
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
        case 0x4E: // error: the last data set again
            ++errorsTaken;
            // mLast is the intact copy, and it passes through Serve again, so the resend can be
            // damaged in its turn.
            Serve(mLast);
            break;
        case 0x4F:
            ++rejectionsTaken;
            mQueue.clear();
            break;
        default:
            break;
        }
    }

private:
    static inline const Bytes kAck{0xF0, 0x41, 0x00, 0x18, 0x43, 0xF7};

    // Checks the sum, writes the data by address into the directory or the wave, then answers. The
    // answer is chosen after the write, so a rejected second wave set is in the wave all the same.
    void Store(const Bytes& inBytes)
    {
        std::uint32_t sum = 0;
        for (std::size_t i = 5; i + 1 < inBytes.size(); ++i)
            sum += inBytes[i];
        // Address, data and checksum must add up to a multiple of 128. A set that fails is counted
        // and gets no answer at all.
        if (inBytes.size() < 10 || sum % 128 != 0) {
            ++badChecksums;
            return;
        }
        ++dataSets;
        const std::uint32_t address = Linear(inBytes.data() + 5);
        const std::size_t count = inBytes.size() - 10; // header, address, checksum, F7
        if (address >= 0x2800 && address < 0x2800 + 32 * 0x100) {
            const std::uint32_t entry = (address - 0x2800) / 0x100;
            // Addresses count nibbles here, two to a byte: 0x2C80 is entry 4, byte 0x80 / 2 = 64.
            const std::uint32_t first = (address - 0x2800) % 0x100 / 2;
            for (std::size_t n = 0; n + 1 < count && first + n / 2 < 256; n += 2)
                directory[entry][first + n / 2] = static_cast<std::uint8_t>((inBytes[8 + n] << 4) | inBytes[9 + n]);
        } else if (address >= 0x20000) {
            // Two addresses to a sample, so 0x26000 gives 0x6000 / 2 = 12288, the first word of
            // segment 1.
            const std::uint32_t first = (address - 0x20000) / 2;
            for (std::size_t n = 0; n + 1 < count && first + n / 2 < wave.size(); n += 2) {
                const std::uint32_t v = (static_cast<std::uint32_t>(inBytes[8 + n]) << 9) |
                                        (static_cast<std::uint32_t>(inBytes[9 + n]) << 2);
                wave[first + n / 2] = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
            }
            // Counts over the life of the object; a new transfer does not reset it, so once
            // passed, the count of 2 does not come back.
            ++mWaveSets;
            if (mWaveSets == 2 && waveAnswer == WaveAnswer::RejectSecond) {
                mSend({0xF0, 0x41, 0x00, 0x18, 0x4F, 0xF7});
                return;
            }
            if (mWaveSets == 2 && waveAnswer == WaveAnswer::ErrorSecond) {
                mSend({0xF0, 0x41, 0x00, 0x18, 0x4E, 0xF7});
                return;
            }
        }
        mSend(kAck);
    }
    // Joins three 7-bit groups into one number: 00 50 00 is 0x50 << 7 = 0x2800, and 08 00 00 is 8
    // << 14 = 0x20000.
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
        // Brings the sum to a multiple of 128. The outer modulo matters when it already is one:
        // 128 would be no valid data byte, 0 is.
        m.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
        m.push_back(0xF7);
        return m;
    }
    // The message leaves the queue before it is sent, so an acknowledge arriving during the send
    // finds the next one in front. After the end of data the queue is empty and an acknowledge
    // brings nothing.
    void SendNext()
    {
        if (mQueue.empty())
            return;
        mLast = mQueue.front();
        mQueue.pop_front();
        Serve(mLast);
    }
    // Only data sets can be damaged; the end of data passes unchanged and takes no count.
    void Serve(const Bytes& inMessage)
    {
        if (inMessage.size() < 10 || inMessage[4] != 0x42) {
            mSend(inMessage);
            return;
        }
        const int count = mServedSets++;
        auto found = damageOnce.find(count);
        if (found == damageOnce.end() && !damageAll) {
            mSend(inMessage);
            return;
        }
        const Damage damage = found != damageOnce.end() ? found->second : Damage::Checksum;
        if (found != damageOnce.end())
            damageOnce.erase(found);
        Bytes bad = inMessage;
        // Index 9 is the second data byte. Flipping its bit 2 moves the sum by 4, so the checksum
        // no longer fits, and leaves the byte below 0x80. The other fault removes the byte in
        // front of the checksum and F7.
        if (damage == Damage::Checksum)
            bad[9] ^= 0x04;
        else
            bad.erase(bad.end() - 3);
        mSend(bad);
    }
    std::function<void(const Bytes&)> mSend;
    std::deque<Bytes> mQueue;
    Bytes mLast;
    int mServedSets = 0;
    std::uint32_t mReceiveAt = 0;
    int mWaveSets = 0;
};

class RolandTransferTest : public LoopbackSamplerTest {
protected:
    void SetUp() override
    {
        LoopbackSamplerTest::SetUp();
        mPeer = std::make_unique<SimulatedS550>([this](const Bytes& inBytes) { Reply(inBytes); });
        // The lambda looks mPeer up at each message, so a test can replace the sampler by a new
        // one without adding a peer again.
        AddPeer([this](const Bytes& inBytes) { mPeer->Take(inBytes); });
    }
    std::unique_ptr<SimulatedS550> mPeer;
    ScriptedAlertPresenter mAlerts;
    // Takes a reference to mAlerts, which therefore has to be declared first and is destroyed
    // later.
    AlertPresenter::Installer mInstaller{mAlerts};
};

// A ramp over the whole 16-bit range.
std::vector<float> Ramp(std::uint32_t inFrames)
{
    // Steps of 37 * 16 = 592 keep the words multiples of 16. The ramp wraps after frame 110 (65120
    // - 32768); frame 111 is 176 - 32768.
    std::vector<float> out;
    for (std::uint32_t i = 0; i < inFrames; ++i)
        out.push_back(static_cast<float>(static_cast<std::int32_t>((i * 37u * 16u) % 65536u) - 32768) / 32768.0f);
    return out;
}

// Entry inIndex: wave in area 0 from segment inFirst, inSegments long.
RolSamplerDirPrm& WaveEntry(std::vector<RolSamplerDirPrm>& ioDirectory, std::uint16_t inIndex,
                            std::uint8_t inFirst, std::uint8_t inSegments)
{
    // Start, end and loop points stay as they were and are the caller's to set. The reference
    // points into the vector, so it lasts only until the vector is resized.
    RolSamplerDirPrm& entry = ioDirectory[inIndex];
    CRolandSampler::SetSampleName(&entry, "PIANO");
    entry.bytes[13] = 0;
    entry.bytes[14] = inFirst;
    entry.bytes[15] = inSegments;
    return entry;
}

} // namespace

TEST(RolandMessageTest, RequestsChecksumsAndSampleWords)
{
    CMidiRolandMsg request(0x18, kRolRQD);
    // SetLData splits the linear address into 7-bit groups, 0x2800 to 00 50 00, while the size is
    // given already split, 00 02 00 for 256. The checksum covers address and size: 0x50 + 0x02 =
    // 82, and 128 - 82 = 46 = 0x2E.
    request.BuildRolandMidiMessage(0, kRolRQD, CMidiSystemCommonMsg::SetLData(0x2800), 0x000200);
    EXPECT_EQ(Bytes(request.Bytes(), request.Bytes() + request.Length()),
              (Bytes{0xF0, 0x41, 0x00, 0x18, 0x41, 0x00, 0x50, 0x00, 0x00, 0x02, 0x00, 0x2E, 0xF7}));
    CMidiRolandMsg wide(0x1E, kRolRQD);
    wide.BuildRolandMidiMessage(0, kRolRQD, 0x01000000, 0x00000200);
    // Model 0x1E has addresses and sizes of 4 bytes: 5 of header, 4 + 4, checksum and F7 make 15,
    // against 13 above.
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
    // The largest word, 0x7FFF, with its low four bits dropped.
    EXPECT_EQ(CMidiRolandMsg::UnpacketSample(words), 0x7FF0);
    EXPECT_EQ(CMidiRolandMsg::UnpacketSample(words + 2), 0x7FF0);
    EXPECT_EQ(CMidiRolandMsg::UnpacketSample(words + 4), 0x8000);
}

TEST_F(RolandTransferTest, ReadsTheWholeDirectoryAndDropsWhatPassesAnEntry)
{
    // Entry 3 then sends 320 bytes where 256 fit; the surplus must neither fail the list nor
    // change an entry.
    mPeer->extraDataForEntry = 3;
    std::vector<RolSamplerDirPrm> directory(32);
    CRolandSampler sampler(0x18);
    ASSERT_EQ(sampler.GetSampleList(In(), Out(), directory.data(), 0), 0);
    ASSERT_EQ(mPeer->requests.size(), 32u);
    EXPECT_EQ(mPeer->requests[0], (Bytes{0xF0, 0x41, 0x00, 0x18, 0x41, 0x00, 0x50, 0x00, 0x00, 0x02, 0x00, 0x2E, 0xF7}));
    EXPECT_EQ(mPeer->requests[2][5], 0x00);
    // 0x54 << 7 = 0x2A00, which is 0x2800 + 2 * 0x100.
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
    // Points are three bytes with the highest first: bytes 16 to 18 the start, 19 to 21 the end,
    // 22 to 24 the loop start.
    entry.bytes[18] = 100; // start 100
    entry.bytes[20] = 0x30;
    entry.bytes[21] = 0x64; // end 0x3064 = 12388
    entry.bytes[23] = 0x01;
    entry.bytes[24] = 0x00; // loop start 256
    entry.bytes[25] = 0;    // forward
    CRolandSampler sampler(0x18);
    ASSERT_EQ(sampler.DoMidiRx(directory.data(), In(), Out(), file, 1), 0);
    // Samples 100 to 12387 reach 100 words into the second segment, so both segments have to be
    // requested.
    ASSERT_EQ(mPeer->requests.size(), 2u);
    EXPECT_EQ(Bytes(mPeer->requests[1].begin() + 5, mPeer->requests[1].begin() + 11),
              (Bytes{0x09, 0x40, 0x00, 0x01, 0x40, 0x00}));
    EXPECT_EQ(file->GetNumOfFrames(), 12288u);
    EXPECT_FLOAT_EQ(file->GetSamplingFreq(), 30000.0f);
    CAudioLoop loop;
    ASSERT_EQ(file->GetAudioLoop(&loop), 0);
    // Loop points in the file count from its first frame: 256 - 100 = 156.
    EXPECT_EQ(loop.GetLoopStart(), 156u);
    EXPECT_EQ(loop.GetLoopEnd(), 12288u);
    EXPECT_EQ(loop.GetLoopType(), kLoopForward);
    const std::vector<float> got = AudioFixture::ReadEdited(file);
    ASSERT_EQ(got.size(), 12288u);
    // The mask drops the 4 bits that do not cross the link. The last frame checked, 12222, is word
    // 12322 and so lies in segment 1.
    for (std::uint32_t i = 0; i < 12288; i += 97)
        ASSERT_EQ(got[i], static_cast<float>(static_cast<std::int16_t>(mPeer->wave[100 + i] & 0xFFF0)) / 32768.0f) << i;

    EXPECT_EQ(sampler.DoMidiRx(directory.data(), In(), Out(), file, 32), CRolandSampler::kBadIndex);
    EXPECT_EQ(sampler.DoMidiRx(directory.data(), In(), Out(), file, 2), CRolandSampler::kNoWaveData);
}

TEST_F(RolandTransferTest, ADamagedDataSetIsAskedForAgainAndNeverKept)
{
    struct Case {
        const char* name;
        SimulatedS550::Damage damage;
    };
    const Case cases[] = {{"wrong checksum", SimulatedS550::Damage::Checksum},
                          {"cut short", SimulatedS550::Damage::CutShort}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mPeer = std::make_unique<SimulatedS550>([this](const Bytes& inBytes) { Reply(inBytes); });
        AudioFixture files;
        CAudioFile* file = files.Open("damaged.aif", std::vector<float>(5, 0.1f), 1);
        ASSERT_NE(file, nullptr);
        std::vector<RolSamplerDirPrm> directory(32);
        // Set 1 of the directory's first entry, then set 5 of the wave.
        mPeer->damageOnce = {{1, c.damage}, {32 * 4 + 5, c.damage}};
        CRolandSampler sampler(0x18);
        ASSERT_EQ(sampler.GetSampleList(In(), Out(), directory.data(), 0), 0);
        EXPECT_EQ(std::memcmp(directory[0].bytes, mPeer->directory[0], 128), 0);
        // Entry 3 now holds the sampler's pattern bytes, so segments, start and end are all
        // overwritten to describe one whole segment.
        RolSamplerDirPrm& entry = WaveEntry(directory, 3, 0, 1);
        entry.bytes[16] = entry.bytes[17] = entry.bytes[18] = 0;
        entry.bytes[19] = 0x00;
        entry.bytes[20] = 0x30;
        entry.bytes[21] = 0x00; // end 12288
        ASSERT_EQ(sampler.DoMidiRx(directory.data(), In(), Out(), file, 3), 0);
        // One error answer for each fault. The directory took counts 0 to 128, its 128 sets and
        // one resend, so count 133 was the wave's fifth set.
        EXPECT_EQ(mPeer->errorsTaken, 2);
        const std::vector<float> got = AudioFixture::ReadEdited(file);
        ASSERT_EQ(got.size(), 12288u);
        for (std::uint32_t i = 0; i < 12288; ++i)
            ASSERT_EQ(got[i], static_cast<float>(static_cast<std::int16_t>(mPeer->wave[i] & 0xFFF0)) / 32768.0f) << i;
    }

    // A link that damages every data set: given up with a rejection, the file kept.
    mPeer = std::make_unique<SimulatedS550>([this](const Bytes& inBytes) { Reply(inBytes); });
    mPeer->damageAll = true;
    AudioFixture files;
    CAudioFile* file = files.Open("kept.aif", std::vector<float>(5, 0.1f), 1);
    ASSERT_NE(file, nullptr);
    std::vector<RolSamplerDirPrm> directory(32);
    WaveEntry(directory, 0, 0, 1).bytes[20] = 0x30;
    CRolandSampler sampler(0x18);
    EXPECT_EQ(sampler.DoMidiRx(directory.data(), In(), Out(), file, 0), CRolandSampler::kSamplerError);
    // Each retry is one error answer; when the retries are used up, a single rejection closes the
    // exchange.
    EXPECT_EQ(mPeer->errorsTaken, CRolandSampler::kMaxDataSetRetries);
    EXPECT_EQ(mPeer->rejectionsTaken, 1);
    EXPECT_EQ(file->GetNumOfFrames(), 5u);
}

TEST_F(RolandTransferTest, SendsTheEntryAndTheSelectionThenReadsThemBack)
{
    AudioFixture files;
    CAudioFile* file = files.Open("send.aif", Ramp(300), 1, 22050);
    ASSERT_NE(file, nullptr);
    CAudioLoop fileLoop(70, 120, kLoopForward);
    ASSERT_EQ(file->SetAudioLoop(&fileLoop), 0);
    std::vector<RolSamplerDirPrm> directory(32);
    RolSamplerDirPrm& entry = WaveEntry(directory, 4, 1, 1);
    // The selection runs from frame 50 up to 150, 150 not included: 100 frames.
    CAudioSelection range(0, 50, 150);
    CRolandSampler sampler(0x18);
    ASSERT_EQ(sampler.DoMidiTx(directory.data(), In(), Out(), file, &range, 4), 0);

    // The entry went first, to where the directory is read from (2C00), in
    // two data sets of 64 bytes; then the wave to segment 1 of area 0
    // (09 40 00), 200 bytes, as 64 + 36 samples; each exchange ended.
    ASSERT_EQ(mPeer->wantToSend.size(), 2u);
    // Entry 4 is at 0x2800 + 0x400 = 0x2C00, sent as 00 58 00. The size 00 02 00 is 256 nibbles,
    // so 128 bytes of the entry travel.
    EXPECT_EQ(mPeer->wantToSend[0],
              (Bytes{0xF0, 0x41, 0x00, 0x18, 0x40, 0x00, 0x58, 0x00, 0x00, 0x02, 0x00, 0x26, 0xF7}));
    EXPECT_EQ(Bytes(mPeer->wantToSend[1].begin() + 5, mPeer->wantToSend[1].begin() + 11),
              (Bytes{0x09, 0x40, 0x00, 0x00, 0x01, 0x48}));
    EXPECT_EQ(mPeer->dataSets, 4);
    EXPECT_EQ(mPeer->badChecksums, 0);
    EXPECT_EQ(mPeer->ends, 2);
    EXPECT_EQ(mSent.back(), (Bytes{0xF0, 0x41, 0x00, 0x18, 0x45, 0xF7}));

    // The entry as filled: name kept, 22050 Hz (byte 11 clear), the loop
    // 20..70 relative to the selection, start 0, base note, fine tune.
    EXPECT_EQ(CRolandSampler::GetSampleName(entry), "PIANO   ");
    EXPECT_EQ(entry.bytes[11], 0);
    EXPECT_EQ(entry.bytes[25], kLoopForward);
    // The end point is the loop's end, 120 - 50 = 70, and not the selection's 100 frames; the loop
    // start is 70 - 50 = 20.
    EXPECT_EQ(Bytes(entry.bytes + 16, entry.bytes + 25), (Bytes{0, 0, 0, 0, 0, 70, 0, 0, 20}));
    EXPECT_EQ(entry.bytes[37], 100);
    EXPECT_EQ(0, std::memcmp(mPeer->directory[4], entry.bytes, 128));
    // The sampler keeps the top 12 bits of each of the file's words.
    std::vector<float> kept;
    for (const float x : AudioFixture::ReadEdited(file))
        kept.push_back(static_cast<float>(static_cast<std::int16_t>(std::lround(x * 32768.0f) & 0xFFF0)) / 32768.0f);
    ASSERT_EQ(kept.size(), 300u);
    for (std::uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(mPeer->wave[12288 + i] / 32768.0f, kept[50 + i]) << i;

    // Read back: the directory entry and the wave between its start and end
    // points (the end point is the loop end).
    std::vector<RolSamplerDirPrm> read(32);
    ASSERT_EQ(sampler.GetSampleList(In(), Out(), read.data(), 0), 0);
    EXPECT_EQ(0, std::memcmp(read[4].bytes, entry.bytes, 128));
    CAudioFile* back = files.Open("back.aif", std::vector<float>(3, 0.0f), 1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(sampler.DoMidiRx(read.data(), In(), Out(), back, 4), 0);
    const std::vector<float> got = AudioFixture::ReadEdited(back);
    // Frames 70 to 99 of the selection were stored but lie beyond the end point, so 70 frames come
    // back, 50 to 119 of the file.
    EXPECT_EQ(got, std::vector<float>(kept.begin() + 50, kept.begin() + 120));
    CAudioLoop loop;
    ASSERT_EQ(back->GetAudioLoop(&loop), 0);
    EXPECT_EQ(loop.GetLoopStart(), 20u);
    EXPECT_EQ(loop.GetLoopEnd(), 70u);
}

TEST_F(RolandTransferTest, RefusesWhatTheSamplerCannotTakeBeforeSendingAnything)
{
    AudioFixture files;
    CAudioFile* mono = files.Open("mono.aif", std::vector<float>(12289, 0.25f), 1);
    CAudioFile* stereo = files.Open("stereo.aif", std::vector<float>(200, 0.25f), 2);
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(stereo, nullptr);
    struct Case {
        const char* what;
        std::uint8_t model;
        CAudioFile* file;
        std::int16_t channel;
        std::uint32_t frames;
        std::uint16_t index;
        std::uint8_t area;
        std::uint8_t segments;
        OSStatus expected;
        bool alert;
    };
    const Case cases[] = {
        {"both channels of a stereo file", 0x18, stereo, 2, 100, 0, 0, 1, CRolandSampler::kBothChannels, true},
        {"longer than the entry's segments", 0x18, mono, 0, 12289, 0, 0, 1, CRolandSampler::kSelectionTooLong, true},
        {"an entry without segments", 0x18, mono, 0, 100, 0, 0, 0, CRolandSampler::kNoWaveData, false},
        {"an index past the directory", 0x18, mono, 0, 100, 32, 0, 1, CRolandSampler::kBadIndex, false},
        {"an area the model lacks", 0x18, mono, 0, 100, 0, 2, 1, kStatusBadArgument, false},
        {"an unknown model", 0x20, mono, 0, 100, 0, 0, 1, CRolandSampler::kUnknownModel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One element more than the directory has, so that index 32 can be filled and compared
        // here without leaving the vector.
        std::vector<RolSamplerDirPrm> directory(33);
        RolSamplerDirPrm& entry = WaveEntry(directory, c.index, 0, c.segments);
        entry.bytes[13] = c.area;
        // A send that goes through fills the entry in, so a refused one has to be shown to have
        // left it alone.
        const RolSamplerDirPrm before = entry;
        const std::size_t alerts = mAlerts.GetCount();
        CAudioSelection range(c.channel, 0, c.frames);
        CRolandSampler sampler(c.model);
        EXPECT_EQ(sampler.DoMidiTx(directory.data(), In(), Out(), c.file, &range, c.index), c.expected);
        EXPECT_TRUE(mSent.empty());
        EXPECT_EQ(0, std::memcmp(before.bytes, entry.bytes, sizeof(entry.bytes)));
        EXPECT_EQ(mAlerts.GetCount(), alerts + (c.alert ? 1 : 0));
    }
}

TEST_F(RolandTransferTest, ASendThatTheSamplerStopsOrTheUserCancelsEndsWithARejection)
{
    AudioFixture files;
    CAudioFile* file = files.Open("stop.aif", Ramp(1000), 1);
    ASSERT_NE(file, nullptr);
    using Answer = SimulatedS550::WaveAnswer;
    struct Case {
        const char* what;
        Answer answer;
        std::uint32_t cancelAfterUpdates; // 0: never
        OSStatus expected;
    };
    const Case cases[] = {
        {"rejection", Answer::RejectSecond, 0, CRolandSampler::kSamplerRejected},
        {"error", Answer::ErrorSecond, 0, CRolandSampler::kSamplerError},
        {"no acknowledge of the wave", Answer::Silent, 0, kSamplerNoReply},
        {"cancelled", Answer::Ack, 3, kSamplerCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPeer->waveAnswer = c.answer;
        mPeer->ends = 0;
        if (c.cancelAfterUpdates != 0)
            mDisplay->PressStopAfterUpdates(c.cancelAfterUpdates);
        std::vector<RolSamplerDirPrm> directory(32);
        WaveEntry(directory, 0, 0, 1);
        // 1000 frames make 16 data sets, 15 of 64 and one of 40, so a stop at the second comes
        // well before the end.
        CAudioSelection range(0, 0, 1000);
        CRolandSampler sampler(0x18);
        const std::uint32_t ticks = VirtualTicks::Now();
        EXPECT_EQ(sampler.DoMidiTx(directory.data(), In(), Out(), file, &range, 0), c.expected);
        ASSERT_FALSE(mSent.empty());
        EXPECT_EQ(mSent.back(), (Bytes{0xF0, 0x41, 0x00, 0x18, 0x4F, 0xF7}));
        EXPECT_EQ(mPeer->ends, 1) << "the entry's exchange ended, the wave's did not";
        if (c.answer == Answer::Silent) {
            EXPECT_GE(VirtualTicks::Now() - ticks, CMIDISampler::GetTicksToWaitMidiMsg());
        }
        mSent.clear();
        // The count of wave sets runs on in an old sampler: after a rejected second set it stands
        // at 2, and the next case's second set would not trigger its answer.
        mPeer = std::make_unique<SimulatedS550>([this](const Bytes& inBytes) { Reply(inBytes); });
    }
}
