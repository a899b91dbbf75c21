// The 'MidP' record of a MIDI port and the 'aIOp' record of an audio
// processor, against bytes written out by hand, and how reading them chooses
// devices: a stored device that is gone, a stored "none", a processor record
// with a MIDI part read without a MIDI client.
#include <gtest/gtest.h>

#include "AlertPresenter.h"
#include "AudioEngineStatus.h"
#include "CAudioIOProcessor.h"
#include "CCoreMIDIInPort.h"
#include "CMIDIInOutPortMngr.h"
#include "CProjectClient.h"
#include "EngineTestDoubles.h"
#include "MidiTestSupport.h"
#include "ScriptedAlertPresenter.h"

namespace {

// A stream that starts out holding the given bytes, its marker at 0.
class BytesStream : public MemoryStream {
public:
    // Writing leaves the marker behind the last byte, so it is rewound for the first read to start
    // at byte 0.
    explicit BytesStream(const std::vector<unsigned char>& inBytes)
    {
        WriteBlock(inBytes.data(), static_cast<std::int64_t>(inBytes.size()));
        Rewind();
    }
};

// Appends the highest byte first: the shifts 24, 16, 8, 0 turn 0x00000102 into 00 00 01 02
// whatever the byte order of the machine. The cast keeps only the low eight bits of each shifted
// value.
void Put32(std::vector<unsigned char>& ioBytes, std::uint32_t inValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        ioBytes.push_back(static_cast<unsigned char>(inValue >> shift));
}

// Copies the bit pattern and not the numeric value, so 1.0f becomes 3F 80 00 00.
void PutFloat(std::vector<unsigned char>& ioBytes, float inValue)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &inValue, 4);
    Put32(ioBytes, bits);
}

// Builds six fields of four bytes, 24 in all: tag, version, port type, number of devices present,
// selected device and channel. A device of -1 is stored as FF FF FF FF.
std::vector<unsigned char> MidP(std::int32_t inType, std::int32_t inCount, std::int32_t inDevice,
                                std::int32_t inChannel, float inVersion = 1.1f)
{
    std::vector<unsigned char> bytes;
    Put32(bytes, TypeCode("MidP"));
    PutFloat(bytes, inVersion);
    Put32(bytes, static_cast<std::uint32_t>(inType));
    Put32(bytes, static_cast<std::uint32_t>(inCount));
    Put32(bytes, static_cast<std::uint32_t>(inDevice));
    Put32(bytes, static_cast<std::uint32_t>(inChannel));
    return bytes;
}

// A processor record: the generator's part (off, unity gains, no mix), then
// the processor's fields and, from version 5.0, the MIDI flag and part.
std::vector<unsigned char> Processor(float inVersion, float inLeft, float inRight, unsigned char inBypass,
                                     float inBalance, const std::vector<unsigned char>* inMidi)
{
    // The generator's part takes 21 bytes and the processor's fields another 21, so a record
    // before version 5.0 has 42. The flag makes it 46, and a MIDI part 70.
    std::vector<unsigned char> bytes;
    Put32(bytes, TypeCode("aIOp"));
    // The generator's part has its own version, which stays 5.0 even when inVersion asks for an
    // older processor part.
    PutFloat(bytes, 5.0f);
    bytes.push_back(0);
    PutFloat(bytes, 1.0f);
    PutFloat(bytes, 1.0f);
    Put32(bytes, 0);
    Put32(bytes, TypeCode("aIOp"));
    PutFloat(bytes, inVersion);
    PutFloat(bytes, inLeft);
    PutFloat(bytes, inRight);
    bytes.push_back(inBypass);
    PutFloat(bytes, inBalance);
    // Below 5.0 not even the flag is written, and inMidi is ignored.
    if (inVersion >= 5.0f) {
        Put32(bytes, inMidi != nullptr ? 1u : 0u);
        if (inMidi != nullptr)
            bytes.insert(bytes.end(), inMidi->begin(), inMidi->end());
    }
    return bytes;
}

// Offers three sources, so the valid devices are 0 to 2 and the records carry a count of 3. Alerts
// go to mAlerts, where the tests count them. It must be declared before mInstaller, which refers
// to it: members are built in order and destroyed in reverse.
class MidiProjectDataTest : public LoopbackClientTest {
protected:
    void SetUp() override
    {
        LoopbackClientTest::SetUp();
        for (const char* name : {"A", "B", "C"})
            CLoopbackMidiNetwork::AddSource("Synth", name);
    }
    void TearDown() override
    {
        // The ports go before the base fixture's teardown, as they still refer to mClient.
        for (CMIDIPort* port : mPorts)
            port->Release(nullptr);
        mPorts.clear();
        LoopbackClientTest::TearDown();
    }
    // Returns a port that starts on device 0 and is released in TearDown. The check is an EXPECT
    // because a fatal ASSERT cannot be used in a function that returns a value.
    CMIDIInPort* MakeInPort()
    {
        CMIDIInPort* port = CMIDIInOutPortMngr::CreateMIDIInPort();
        EXPECT_EQ(port->Initialize(mClient, 0, 0, 0), 0);
        mPorts.push_back(port);
        return port;
    }

    std::vector<CMIDIPort*> mPorts;
    ScriptedAlertPresenter mAlerts;
    AlertPresenter::Installer mInstaller{mAlerts};
};

} // namespace

TEST_F(MidiProjectDataTest, PortRecordIsTwentyFourBytesAsWrittenByHand)
{
    CMIDIInPort* port = MakeInPort();
    std::int32_t device = 1;
    std::int32_t channel = 5;
    port->DoCommand(kMIDIPortCmdSelectDevice, &device);
    port->DoCommand(kMIDIPortCmdSetChannel, &channel);
    MemoryStream stream;
    std::uint32_t written = 0;
    ASSERT_EQ(port->WriteProjectData(&stream, &written), 0);
    EXPECT_EQ(written, CMIDIPort::kProjectRecordSize);
    // Type 1 is the input port, 3 the number of sources present, then the device and channel
    // chosen above.
    EXPECT_EQ(stream.Bytes(), MidP(1, 3, 1, 5));

    CMIDIInPort* other = MakeInPort();
    // Uses a device and channel other than those the new port starts with, so the values seen
    // afterwards can only come from the record.
    BytesStream input(MidP(1, 3, 2, 9));
    std::uint32_t read = 0;
    ASSERT_EQ(other->ReadProjectData(&input, &read), 0);
    EXPECT_EQ(read, 24u);
    EXPECT_EQ(other->MIDIPortGetSelectedDevice(), 2);
    EXPECT_EQ(other->GetMidiInputChannel(), 9);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

TEST_F(MidiProjectDataTest, StoredDevicesThatAreGoneOrNone)
{
    struct Case {
        const char* name;
        std::int32_t device;
        std::size_t alerts;
        std::int32_t selected;
        std::int16_t channel;
    };
    // All three records store channel 7. When the device is gone the port falls back to channel 0
    // as well, while a stored "none" is a valid choice and keeps the 7.
    const Case cases[] = {
        {"device 5 of 3 present: alert, no device, channel 0", 5, 1, -1, 0},
        {"a stored -1 means none: no alert, the channel stays", -1, 0, -1, 7},
        {"a present device", 0, 0, 0, 7},
    };
    for (const Case& c : cases) {
        // The presenter is shared by the cases and its count adds up, so it is emptied before each
        // one.
        mAlerts.ClearRecords();
        CMIDIInPort* port = MakeInPort();
        BytesStream input(MidP(1, 3, c.device, 7));
        // A missing device is reported by an alert only; reading still succeeds.
        ASSERT_EQ(port->ReadProjectData(&input, nullptr), 0) << c.name;
        EXPECT_EQ(mAlerts.GetCount(), c.alerts) << c.name;
        EXPECT_EQ(port->MIDIPortGetSelectedDevice(), c.selected) << c.name;
        EXPECT_EQ(port->GetMidiInputChannel(), c.channel) << c.name;
    }
}

TEST_F(MidiProjectDataTest, PortRecordRefusals)
{
    CMIDIInPort* port = MakeInPort();
    std::vector<unsigned char> foreign = MidP(1, 3, 0, 0);
    foreign[0] = 'X';
    BytesStream foreignStream(foreign);
    EXPECT_EQ(port->ReadProjectData(&foreignStream, nullptr), kStatusProjectDataForeign);
    BytesStream version(MidP(1, 3, 0, 0, 1.2f));
    std::uint32_t read = 0;
    // Version 1.2 is refused right after the tag and version, 4 + 4 bytes, so the count read is 8.
    EXPECT_EQ(port->ReadProjectData(&version, &read), kStatusProjectVersionUnreadable);
    EXPECT_EQ(read, 8u);
    // A record of type 2 has a valid tag and version but does not fit an input port.
    BytesStream type(MidP(2, 3, 0, 0));
    EXPECT_EQ(port->ReadProjectData(&type, nullptr), kStatusProjectDataUnusable);
    std::vector<unsigned char> truncated = MidP(1, 3, 0, 0);
    // Fourteen bytes end in the middle of the count field: 4 + 4 + 4 + 2. Only failure is required
    // here, not a particular status.
    truncated.resize(14);
    BytesStream shortStream(truncated);
    EXPECT_NE(port->ReadProjectData(&shortStream, nullptr), 0);
}

TEST_F(MidiProjectDataTest, ProcessorRecordWithAndWithoutItsMidiPart)
{
    CAudioIOProcessor plain;
    CAudioGenerator::SetGainMsg gain{0.5f};
    // Channel 1 is the right one: the gain of 0.5 shows up in the record's second gain, and the
    // left stays at 1.0.
    plain.DoSetInputChannelGain(&gain, 1);
    plain.SetEffectBypassFlag(1);
    plain.DoSetExfBalance(0.25f);
    MemoryStream stream;
    std::uint32_t written = 0;
    ASSERT_EQ(plain.WriteProjectData(&stream, &written), 0);
    EXPECT_EQ(stream.Bytes(), Processor(5.0f, 1.0f, 0.5f, 1, 0.25f, nullptr));
    EXPECT_EQ(written, stream.Bytes().size());

    CAudioIOProcessor linked;
    ASSERT_EQ(linked.SignToMIDIIn(), 0);
    ASSERT_TRUE(linked.IsItSignedToMIDIIn());
    std::int32_t device = 2;
    linked.GetMIDIInPort()->DoCommand(kMIDIPortCmdSelectDevice, &device);
    MemoryStream linkedStream;
    ASSERT_EQ(linked.WriteProjectData(&linkedStream, nullptr), 0);
    // No channel was set on this port, so the record carries 16, the value for all channels.
    const std::vector<unsigned char> midi = MidP(1, 3, 2, 16);
    EXPECT_EQ(linkedStream.Bytes(), Processor(5.0f, 1.0f, 1.0f, 0, 1.0f, &midi));

    CAudioIOProcessor reader;
    BytesStream input(Processor(5.0f, 0.7f, 0.8f, 0, 0.5f, &midi));
    std::uint32_t read = 0;
    ASSERT_EQ(reader.ReadProjectData(&input, &read), 0);
    EXPECT_EQ(read, input.Bytes().size());
    // The reader never signed to MIDI itself; the flag in the record makes it do so, and the part
    // behind it then selects device 2.
    ASSERT_TRUE(reader.IsItSignedToMIDIIn());
    EXPECT_EQ(reader.GetMIDIInPort()->MIDIPortGetSelectedDevice(), 2);
    EXPECT_FLOAT_EQ(reader.GetInputChannelGain(0), 0.7f);
    EXPECT_FLOAT_EQ(reader.GetExfBalance(), 0.5f);
}

TEST_F(MidiProjectDataTest, OlderProcessorRecordsCarryNoMidiPart)
{
    CAudioIOProcessor reader;
    std::vector<unsigned char> bytes = Processor(4.5f, 0.9f, 1.0f, 1, 0.75f, nullptr);
    const std::size_t recordSize = bytes.size();
    // Placed exactly where a 5.0 record has its MIDI flag. A reader that ignored the version would
    // take this 1 as "MIDI part follows" and read past the 42 bytes of the record.
    Put32(bytes, 1); // what follows the record, not part of it
    BytesStream input(bytes);
    std::uint32_t read = 0;
    ASSERT_EQ(reader.ReadProjectData(&input, &read), 0);
    EXPECT_EQ(read, recordSize);
    EXPECT_FALSE(reader.IsItSignedToMIDIIn());
    EXPECT_TRUE(reader.IsEffectBypassON());
}

TEST_F(MidiProjectDataTest, AMidiPartReadWithoutAClientIsSkipped)
{
    // Without a current client the processor cannot sign to MIDI, so it has no port that could
    // read the part.
    CMIDIClient::SetCurrentMIDIClient(nullptr);
    const std::vector<unsigned char> midi = MidP(1, 3, 2, 16);
    std::vector<unsigned char> bytes = Processor(5.0f, 0.6f, 1.0f, 0, 1.0f, &midi);
    const std::size_t recordSize = bytes.size();
    Put32(bytes, TypeCode("next"));
    BytesStream input(bytes);
    CAudioIOProcessor reader;
    std::uint32_t read = 0;
    ASSERT_EQ(reader.ReadProjectData(&input, &read), 0);
    // The 24 bytes of the MIDI part count as read even though nothing uses them: 46 + 24 = 70.
    EXPECT_EQ(read, recordSize);
    EXPECT_FALSE(reader.IsItSignedToMIDIIn());
    EXPECT_FLOAT_EQ(reader.GetInputChannelGain(0), 0.6f);
    // Reads the four bytes behind the record. If the MIDI part had not been skipped, the tag
    // 'MidP' would come out here.
    int next = 0;
    input >> next;
    EXPECT_EQ(static_cast<OSType>(next), TypeCode("next")) << "the data behind the record survive";
}
