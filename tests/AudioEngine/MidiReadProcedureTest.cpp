// The input port's read procedure, one table of cases run three ways: sent by
// a virtual source of the loopback network, handed over as a hand-built packet
// list, and carried as ALSA sequencer events built by hand and translated
// (no sequencer device needed). What reaches the input queue, the
// system-exclusive queue and the IRQ receivers must be the same each way.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <memory>
#include <string>

#include "AlsaSeqTranslation.h"
#include "CCoreMIDIInPort.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDIQueue.h"
#include "CMIDI_IRQController.h"
#include "MidiTestSupport.h"

namespace {

// Builds MIDI traffic, feeds it to an input port and compares what comes out with a table of
// expectations. Each case gets its own client, port, controller and recorder; a test then delivers
// the packets by its own route, and Check drains both queues and reads the recorder. The routes
// differ in grouping: one hands the whole list to a single hook call, the other two go packet by
// packet, so a dump split over packets has to be collected across calls. A separate table checks
// the event translation alone, byte for byte.
MidiBytes Dump(std::size_t inLength, std::uint8_t inSeed = 1)
{
    MidiBytes bytes(inLength);
    bytes.front() = 0xF0;
    for (std::size_t i = 1; i + 1 < inLength; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + inSeed) & 0x7F);
    bytes.back() = 0xF7;
    return bytes;
}

MidiBytes Concat(const MidiBytes& a, const MidiBytes& b)
{
    MidiBytes joined;
    joined.reserve(a.size() + b.size());
    for (std::uint8_t byte : a)
        joined.push_back(byte);
    for (std::uint8_t byte : b)
        joined.push_back(byte);
    return joined;
}

// Filled by position in Cases, so a field added or moved here shifts the meaning of the
// initializers there. The three expected lists are compared whole, order included.
struct ReadCase {
    const char* name;
    // 3 lets through channel messages whose status has the low nibble 3, such as 0x93; 16 lets
    // every channel through.
    std::int16_t channel = 16;
    // False asks for an input queue of size 0 instead of 128.
    bool inputQueue = true;
    bool locked = false;
    std::vector<MidiBytes> packets;
    std::vector<MidiBytes> queued;    // in the input queue, in order
    std::vector<MidiBytes> sysex;     // in the system-exclusive queue
    std::vector<MidiBytes> broadcast; // told to the IRQ receivers
};

std::vector<ReadCase> Cases()
{
    const MidiBytes noteCh4{0x93, 60, 100};
    const MidiBytes noteCh5{0x94, 61, 100};
    const MidiBytes clock{0xF8};
    // F0, eighteen data bytes below 0x80, F7. The data start 8, 15, 22, so a lost or swapped piece
    // changes the record.
    const MidiBytes dump = Dump(20);
    std::vector<ReadCase> cases;
    cases.push_back({"channel 3 passes 0x93 and drops 0x94", 3, true, false, {noteCh4, noteCh5}, {noteCh4}, {},
                     {noteCh4}});
    cases.push_back({"channel 16 passes both", 16, true, false, {noteCh4, noteCh5}, {noteCh4, noteCh5}, {},
                     {noteCh4, noteCh5}});
    cases.push_back({"real time with an input queue", 16, true, false, {clock}, {clock}, {}, {clock}});
    cases.push_back({"real time without an input queue is neither queued nor told", 16, false, false,
                     {clock, noteCh4}, {}, {}, {noteCh4}});
    // Split 7 + 7 + 6: only the first packet starts with F0 and only the last ends with F7, so the
    // record can't be complete before the third arrives.
    cases.push_back({"a dump in three packets is one record", 16, true, false,
                     {MidiBytes(dump.begin(), dump.begin() + 7), MidiBytes(dump.begin() + 7, dump.begin() + 14),
                      MidiBytes(dump.begin() + 14, dump.end())},
                     {}, {dump}, {dump}});
    // Another length and seed make the two records distinct. Joined they take 29 bytes, with F7
    // and F0 side by side at offsets 19 and 20.
    const MidiBytes second = Dump(9, 5);
    cases.push_back({"two dumps in one packet are two records", 16, true, false, {Concat(dump, second)}, {},
                     {dump, second}, {dump, second}});
    // The note behind the oversized dump shows that the port still takes the next message.
    cases.push_back({"a 300-byte dump makes no record", 16, true, false, {Dump(300), noteCh4}, {noteCh4}, {},
                     {noteCh4}});
    cases.push_back({"a locked port changes nothing", 16, true, true, {noteCh4, dump, clock}, {}, {}, {}});
    // The closing F7 must not end a dump that never began.
    cases.push_back({"data before the first F0 make no record", 16, true, false, {MidiBytes{0x10, 0x11, 0xF7}}, {},
                     {}, {}});
    return cases;
}

class ReadProcedureTest : public LoopbackClientTest {
protected:
    // A failing ASSERT leaves only this function: the failure is recorded, but the calling test
    // runs on.
    void MakePort(const ReadCase& inCase)
    {
        // The source exists before Initialize, which is expected to select it as device 0.
        mSource = CLoopbackMidiNetwork::AddSource("Keys", "Out");
        mPort = static_cast<CCoreMIDIInPort*>(CMIDIInOutPortMngr::CreateMIDIInPort());
        ASSERT_NE(mPort, nullptr);
        ASSERT_EQ(mPort->Initialize(mClient, inCase.inputQueue ? 128 : 0, 128, 0), 0);
        ASSERT_EQ(mPort->MIDIPortGetSelectedDevice(), 0);
        std::int32_t channel = inCase.channel;
        mPort->DoCommand(kMIDIPortCmdSetInputChannel, &channel);
        mReceiver = std::make_unique<RecordingMidiReceiver>();
        mController = std::make_unique<CMIDI_IRQController>(mPort);
        mController->AddIRQReceiver(mReceiver.get());
        // Locked last, so the channel command reaches a port that is still open.
        if (inCase.locked)
            mPort->Lock();
    }
    // Runs once per case and again from the framework after the last one. Each call needs a SetUp
    // before the next, because the base class releases its client here and SetUp makes the new
    // one.
    void TearDown() override
    {
        // The controller was given the recorder's plain pointer and built on the port, so it lets
        // go of the recorder first, then is destroyed, and the port is released last.
        if (mController)
            mController->RemoveIRQReceiver(mReceiver.get());
        mController.reset();
        mReceiver.reset();
        if (mPort != nullptr) {
            while (mPort->IsLocked())
                mPort->Unlock();
            mPort->Release(nullptr);
            mPort = nullptr;
        }
        LoopbackClientTest::TearDown();
    }

    // Reads until the port returns 0, so the chosen queue is empty afterwards and its contents can
    // be checked only once.
    std::vector<MidiBytes> Drain(bool inSysEx)
    {
        std::vector<MidiBytes> result;
        MIDIPacket packet{};
        while ((inSysEx ? mPort->RxSysExMessage(&packet) : mPort->RxMessage(&packet)) != 0)
            result.emplace_back(packet.data, packet.data + packet.length);
        return result;
    }

    void Check(const ReadCase& inCase, const char* inWay)
    {
        SCOPED_TRACE(std::string(inCase.name) + " / " + inWay);
        EXPECT_EQ(Drain(false), inCase.queued);
        EXPECT_EQ(Drain(true), inCase.sysex);
        EXPECT_EQ(mReceiver->Messages(), inCase.broadcast);
        // Messages are copied before stamps, and the recorder adds both under one lock, so
        // stamps[i] exists for every i used and belongs to messages[i].
        const auto messages = mReceiver->Messages();
        const auto stamps = mReceiver->Stamps();
        for (std::size_t i = 0; i < messages.size(); ++i) {
            // PacketListBuilder stamps its packets 1000 by default, so on those routes a 0 can't
            // come from the packets that carried the dump.
            if (messages[i].front() == 0xF0) {
                EXPECT_EQ(stamps[i], 0u) << "a collected dump is stamped 0";
            }
        }
    }

    std::uint32_t mSource = 0;
    CCoreMIDIInPort* mPort = nullptr;
    std::unique_ptr<CMIDI_IRQController> mController;
    std::unique_ptr<RecordingMidiReceiver> mReceiver;
};

// A sequencer event carrying the bytes of one short message or a piece of a dump.
snd_seq_event_t AlsaEvent(const MidiBytes& inBytes)
{
    snd_seq_event_t event{};
    const std::uint8_t status = inBytes.at(0);
    if (status == 0xF8) {
        event.type = SND_SEQ_EVENT_CLOCK;
    } else if ((status & 0xF0) == 0x90) {
        event.type = SND_SEQ_EVENT_NOTEON;
        event.data.note.channel = status & 0x0F;
        event.data.note.note = inBytes.at(1);
        event.data.note.velocity = inBytes.at(2);
    } else {
        // Every other first byte lands here, including later pieces of a dump, which start with a
        // data byte such as 0x32 instead of F0.
        event.type = SND_SEQ_EVENT_SYSEX;
        event.flags = SND_SEQ_EVENT_LENGTH_VARIABLE;
        event.data.ext.len = static_cast<unsigned>(inBytes.size());
        // The event points into inBytes without copying, so those bytes must outlive it.
        event.data.ext.ptr = const_cast<std::uint8_t*>(inBytes.data());
    }
    return event;
}

} // namespace

TEST_F(ReadProcedureTest, ThroughTheLoopbackNetwork)
{
    CLoopbackMidiNetwork::SetSynchronous(true);
    for (const ReadCase& c : Cases()) {
        TearDown();
        SetUp();
        // SetUp has reset the network, so the mode is asked for again. Check reads the queues
        // without waiting, hence delivery must be finished when SendFromSource returns.
        CLoopbackMidiNetwork::SetSynchronous(true);
        MakePort(c);
        for (const MidiBytes& packet : c.packets)
            ASSERT_TRUE(CLoopbackMidiNetwork::SendFromSource(mSource, packet.data(), packet.size()));
        Check(c, "loopback");
    }
}

TEST_F(ReadProcedureTest, ThroughOnePacketList)
{
    for (const ReadCase& c : Cases()) {
        TearDown();
        SetUp();
        MakePort(c);
        // The 300-byte dump stays a single packet here, longer than kMIDIPacketMaxData.
        PacketListBuilder list(c.packets);
        CCoreMIDIInPort::CoreMIDIReadHook(list.List(), mPort);
        Check(c, "packet list");
    }
}

TEST_F(ReadProcedureTest, ThroughTranslatedSequencerEvents)
{
    for (const ReadCase& c : Cases()) {
        TearDown();
        SetUp();
        MakePort(c);
        for (const MidiBytes& packet : c.packets) {
            const snd_seq_event_t event = AlsaEvent(packet);
            std::uint8_t scratch[3];
            const std::uint8_t* data = nullptr;
            std::size_t length = 0;
            ASSERT_TRUE(TranslateAlsaSeqEvent(event, scratch, data, length));
            // Checked before the port sees the bytes, so a translation error isn't mistaken for
            // one of the read procedure.
            ASSERT_EQ(MidiBytes(data, data + length), packet) << c.name;
            // The sequencer's input thread hands a long event over in 256-byte packets.
            std::vector<MidiBytes> pieces;
            // 300 bytes give pieces of 256 and 44; a three-byte note gives one piece.
            for (std::size_t at = 0; at < length; at += kMIDIPacketMaxData)
                pieces.emplace_back(data + at, data + std::min(length, at + kMIDIPacketMaxData));
            PacketListBuilder list(pieces);
            CCoreMIDIInPort::CoreMIDIReadHook(list.List(), mPort);
        }
        Check(c, "sequencer events");
    }
}

TEST(AlsaSeqTranslationTest, ShortMessagesAndRealTime)
{
    struct Case {
        snd_seq_event_type_t type;
        int channel;
        int a;
        int b;
        MidiBytes expected;
    };
    // Pitch bend is signed around its centre: 0 becomes 0x2000, sent low seven bits first as 00
    // 40, while -8192 gives 00 00 and 8191 gives 7F 7F. Song position 300 is 2 * 128 + 44, hence
    // 2C 02. Program change and channel pressure carry their number in b.
    const Case cases[] = {
        {SND_SEQ_EVENT_NOTEOFF, 2, 64, 0, {0x82, 64, 0}},
        {SND_SEQ_EVENT_KEYPRESS, 15, 1, 2, {0xAF, 1, 2}},
        {SND_SEQ_EVENT_CONTROLLER, 0, 7, 100, {0xB0, 7, 100}},
        {SND_SEQ_EVENT_PGMCHANGE, 9, 0, 42, {0xC9, 42}},
        {SND_SEQ_EVENT_CHANPRESS, 1, 0, 33, {0xD1, 33}},
        {SND_SEQ_EVENT_PITCHBEND, 0, 0, 0, {0xE0, 0x00, 0x40}},
        {SND_SEQ_EVENT_PITCHBEND, 0, 0, -8192, {0xE0, 0x00, 0x00}},
        {SND_SEQ_EVENT_PITCHBEND, 0, 0, 8191, {0xE0, 0x7F, 0x7F}},
        {SND_SEQ_EVENT_SONGPOS, 0, 0, 300, {0xF2, 0x2C, 0x02}},
        {SND_SEQ_EVENT_START, 0, 0, 0, {0xFA}},
        {SND_SEQ_EVENT_STOP, 0, 0, 0, {0xFC}},
        {SND_SEQ_EVENT_SENSING, 0, 0, 0, {0xFE}},
    };
    for (const Case& c : cases) {
        snd_seq_event_t event{};
        event.type = c.type;
        // The event data is a union, so only the view that fits the type is filled: note for
        // note-off and key pressure, control for the other rows.
        if (c.type == SND_SEQ_EVENT_NOTEOFF || c.type == SND_SEQ_EVENT_KEYPRESS) {
            event.data.note.channel = static_cast<unsigned char>(c.channel);
            event.data.note.note = static_cast<unsigned char>(c.a);
            event.data.note.velocity = static_cast<unsigned char>(c.b);
        } else {
            event.data.control.channel = static_cast<unsigned char>(c.channel);
            event.data.control.param = static_cast<unsigned>(c.a);
            event.data.control.value = c.b;
        }
        std::uint8_t scratch[3];
        const std::uint8_t* data = nullptr;
        std::size_t length = 0;
        ASSERT_TRUE(TranslateAlsaSeqEvent(event, scratch, data, length)) << c.type;
        EXPECT_EQ(MidiBytes(data, data + length), c.expected) << c.type;
    }
    // A port announcement stands for no MIDI bytes, so the translation has to answer false.
    snd_seq_event_t announce{};
    announce.type = SND_SEQ_EVENT_PORT_START;
    std::uint8_t scratch[3];
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    EXPECT_FALSE(TranslateAlsaSeqEvent(announce, scratch, data, length));
}
