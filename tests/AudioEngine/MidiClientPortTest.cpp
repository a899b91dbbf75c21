// The MIDI client, ports, port managers and controllers over the loopback
// network: endpoint order, names and IDs, device choice, the port list,
// polling and waiting, and sending to a virtual destination that answers
// inside the send.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "CCoreMIDIInPort.h"
#include "CCoreMIDIOutPort.h"
#include "CMIDIController.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDIInOutPortSysExMngr.h"
#include "CMIDIQueue.h"
#include "CMIDI_IRQController.h"
#include "CMidiChannelVoicesMsg.h"
#include "CMidiSystemRealTimeMsg.h"
#include "MidiEndpoint.h"
#include "MidiMessageSplitter.h"
#include "MidiTestSupport.h"
#include "StatusCodes.h"

namespace {

// Turns a length-prefixed device name into a std::string: byte 0 holds the length and the text
// starts at byte 1 with no terminating zero, so "No Device" is a 9 followed by nine characters.
// The length has to come from byte 0, since nothing marks the end of the text.
std::string Name(ConstStringPtr inName)
{
    return std::string(reinterpret_cast<const char*>(inName + 1), inName[0]);
}

// Gives the tests the base fixture's signed-in mClient and a list of ports to let go at the end. A
// port handed to Keep must not also be released by the test, or by signing the client out, because
// TearDown releases it once more.
class MidiClientPortTest : public LoopbackClientTest {
protected:
    // Releases the kept ports before the base fixture takes its own state down, because an
    // initialised port still holds a reference on mClient.
    void TearDown() override
    {
        for (CMIDIPort* port : mPorts)
            port->Release(nullptr);
        mPorts.clear();
        LoopbackClientTest::TearDown();
    }
    // Takes over the reference that came with creating the port and returns the same pointer.
    // Being a template, it preserves the caller's port type, so creation and Keep fit in one
    // expression.
    template <typename Port>
    Port* Keep(Port* inPort)
    {
        mPorts.push_back(inPort);
        return inPort;
    }
    std::vector<CMIDIPort*> mPorts;
};

} // namespace

// Feeds in an unsorted list with a duplicated name, then checks the order, the display names and
// the IDs after the call has rearranged the vector in place.
TEST(MidiEndpointTest, SortedByClientThenPortWithStableIDs)
{
    std::vector<MidiEndpoint> endpoints(4);
    endpoints[0].client = "Synth";
    endpoints[0].port = "B";
    endpoints[1].client = "Keys";
    endpoints[1].port = "Out";
    endpoints[2].client = "Synth";
    endpoints[2].port = "A";
    endpoints[3].client = "Synth";
    endpoints[3].port = "A";
    endpoints[3].address = 9;
    NameAndNumberMidiEndpoints(endpoints);
    EXPECT_EQ(endpoints[0].displayName, "Keys - Out");
    EXPECT_EQ(endpoints[1].displayName, "Synth - A");
    EXPECT_EQ(endpoints[2].displayName, "Synth - A");
    EXPECT_EQ(endpoints[3].displayName, "Synth - B");
    // Both entries read "Synth - A", so an ID made from the names alone would be the same for both
    // and a stored ID could not tell them apart.
    EXPECT_NE(endpoints[1].uniqueID, endpoints[2].uniqueID) << "duplicates get an ordinal";
    // Address 9 marks the duplicate that was entered last; it has to come second of the two, which
    // shows that the address travels with its entry through the sort.
    EXPECT_EQ(endpoints[2].address, 9u);

    // The same names in another order and run give the same IDs.
    std::vector<MidiEndpoint> again(2);
    // Entered as Synth, Keys and sorted to Keys, Synth. "Synth - B" is therefore index 1 here but
    // index 3 in the first list, and the equal IDs show that neither position nor list length goes
    // into them.
    again[0].client = "Synth";
    again[0].port = "B";
    again[1].client = "Keys";
    again[1].port = "Out";
    NameAndNumberMidiEndpoints(again);
    EXPECT_EQ(again[0].uniqueID, endpoints[0].uniqueID);
    EXPECT_EQ(again[1].uniqueID, endpoints[3].uniqueID);

    // An endpoint without a client name shows its port name alone, without the " - " separator.
    std::vector<MidiEndpoint> alone(1);
    alone[0].port = "Virtual";
    NameAndNumberMidiEndpoints(alone);
    EXPECT_EQ(alone[0].displayName, "Virtual");
}

TEST(MidiMessageSplitterTest, OnePacketPerMessage)
{
    // One stream with each awkward case in a row: complete channel messages of three and two
    // bytes, real-time bytes outside and inside a system-exclusive message, data bytes without a
    // status byte, and a message cut off by the end of the input.
    const MidiBytes stream{0x90, 60, 100, 0xF8, 0xC1, 5, 0xF0, 1, 2, 0xFE, 3, 0xF7, 0x04, 0x05, 0xF7, 0xB0, 7};
    std::vector<MidiBytes> packets;
    SplitMidiBytes(stream.data(), stream.size(), [&](const std::uint8_t* inData, std::size_t inLength) {
        packets.emplace_back(inData, inData + inLength);
    });
    // The 0xFE inside the system-exclusive message gets its own packet and splits the message into
    // {0xF0, 1, 2} and {3, 0xF7}. The stray 4, 5 run on to the next 0xF7, and the unfinished
    // {0xB0, 7} is passed on as it stands, so no input byte is lost or reordered.
    const std::vector<MidiBytes> expected{{0x90, 60, 100}, {0xF8},       {0xC1, 5},    {0xF0, 1, 2},
                                          {0xFE},          {3, 0xF7},    {4, 5, 0xF7}, {0xB0, 7}};
    EXPECT_EQ(packets, expected);

    // A 600-byte system-exclusive message exceeds the 256 bytes of one packet, so it comes out in
    // pieces: 256 + 256 + 88 = 600.
    MidiBytes big(600, 0x11);
    big.front() = 0xF0;
    big.back() = 0xF7;
    std::vector<std::size_t> sizes;
    SplitMidiBytes(big.data(), big.size(), [&](const std::uint8_t*, std::size_t inLength) { sizes.push_back(inLength); });
    EXPECT_EQ(sizes, (std::vector<std::size_t>{256, 256, 88}));
}

TEST_F(MidiClientPortTest, DevicesNamesAndSelection)
{
    // Added as B, then A, to show that device indices follow the sorted names: A becomes device 0
    // and B device 1.
    CLoopbackMidiNetwork::AddSource("Synth", "B");
    CLoopbackMidiNetwork::AddSource("Synth", "A");
    CCoreMIDIInPort* port = Keep(static_cast<CCoreMIDIInPort*>(CMIDIInOutPortMngr::CreateMIDIInPort()));
    EXPECT_EQ(port->MIDIPortGetNumOfDevices(), 0u) << "before Initialize the port has no client";
    // The last argument is the device index to select, so the port starts on device 1, "Synth -
    // B".
    ASSERT_EQ(port->Initialize(mClient, 0, 0, 1), 0);
    EXPECT_EQ(port->MIDIPortGetNumOfDevices(), 2u);
    EXPECT_EQ(port->MIDIPortGetSelectedDevice(), 1);
    EXPECT_EQ(port->GetSource().port, "B");

    Str255 name;
    ASSERT_EQ(port->MIDIPortGetDeviceName(name, 0), 0);
    EXPECT_EQ(Name(name), "Synth - A");
    // With two devices the valid indices are 0 and 1. Index 2 is refused, yet the name is still
    // filled in, so a caller that ignores the status reads "No Device" and not an uninitialised
    // buffer.
    EXPECT_EQ(port->MIDIPortGetDeviceName(name, 2), kStatusMidiBadDevice);
    EXPECT_EQ(Name(name), "No Device");
    EXPECT_EQ(mClient->MIDIPortGetDeviceName(name, 0, 3), kStatusMidiBadPortType);

    // The command takes the index through a pointer, and -1 is a valid choice meaning no device.
    // It succeeds, unlike an index past the end, and the unique ID then reads 0.
    std::int32_t none = -1;
    EXPECT_EQ(port->DoCommand(kMIDIPortCmdSelectDevice, &none), 0);
    EXPECT_EQ(port->MIDIPortGetSelectedDevice(), -1);
    EXPECT_EQ(port->GetEndpointUniqueID(), 0);
    EXPECT_EQ(port->DoSelectDevice(3), kStatusMidiBadDevice);
    // A null argument returns 0 here, where a bad index gives an error status.
    EXPECT_EQ(port->DoCommand(kMIDIPortCmdSelectDevice, nullptr), 0);

    std::int32_t first = 0;
    port->DoCommand(kMIDIPortCmdSelectDevice, &first);
    // Emptying the network does not tell the port to deselect, but the selected index must still
    // read -1, since device 0 no longer exists.
    CLoopbackMidiNetwork::Reset();
    EXPECT_EQ(port->MIDIPortGetSelectedDevice(), -1) << "the endpoint has gone";
}

TEST_F(MidiClientPortTest, PortIDsAndThePortList)
{
    CMIDIInPort* a = Keep(CMIDIInOutPortMngr::CreateMIDIInPort());
    CMIDIOutPort* b = Keep(CMIDIInOutPortMngr::CreateMIDIOutPort());
    // Input and output ports draw their IDs from one sequence, so this holds only if no other port
    // is created between the two.
    EXPECT_EQ(b->GetPortID(), a->GetPortID() + 1);
    // Detaching from an empty list and detaching a port that is not in a filled list give
    // different statuses. Initialize is what attaches a port, so the first case has to be checked
    // before it.
    EXPECT_EQ(mClient->DetachMIDIPort(a), kStatusMidiPortListEmpty);
    ASSERT_EQ(a->Initialize(mClient, 0, 0, 0), 0);
    EXPECT_EQ(mClient->GetNumOfAttachedPorts(), 1u);
    EXPECT_EQ(mClient->DetachMIDIPort(b), kStatusMidiPortNotInList);
    EXPECT_EQ(mClient->GetNumOfAttachedPorts(), 1u);
    // One reference is the fixture's and one is a's; b was never initialised and holds none.
    EXPECT_EQ(mClient->GetNumOfReferences(), 2) << "a port holds one reference on its client";

    CCoreMIDIClient unsigned_;
    EXPECT_EQ(unsigned_.MIDIPortGetNumOfDevices(1), 0u) << "not signed in";
}

TEST_F(MidiClientPortTest, SigningOutReleasesEachAttachedPortOnce)
{
    // These two ports are not handed to Keep: signing out releases one reference of each, and a
    // second release in TearDown would hit a port that is already gone.
    CMIDIInPort* a = CMIDIInOutPortMngr::CreateMIDIInPort();
    CMIDIOutPort* b = CMIDIInOutPortMngr::CreateMIDIOutPort();
    ASSERT_EQ(a->Initialize(mClient, 0, 0, 0), 0);
    ASSERT_EQ(b->Initialize(mClient, 0, 0, 0), 0);
    // Brings a to two references and leaves b at one, so the single release per port at sign-out
    // takes a to 1 and b to 0. The pointer b must not be used after that.
    a->AddRef(nullptr);
    ASSERT_EQ(mClient->SignOutFromMidi(), 0);
    EXPECT_EQ(a->GetNumOfReferences(), 1) << "b is gone, a keeps the test's reference";
    // A surviving port stays in the client's list after sign-out; its last Release is what takes
    // it out.
    EXPECT_EQ(mClient->GetNumOfAttachedPorts(), 1u);
    a->Release(nullptr);
    EXPECT_EQ(mClient->GetNumOfAttachedPorts(), 0u);
}

TEST_F(MidiClientPortTest, ManagersMakeTheirPorts)
{
    CMIDIInOutPortMngr inputOnly;
    // A second argument of 1 makes the input port only; 0 makes both ports, as the sending test
    // below relies on.
    ASSERT_EQ(inputOnly.Initialize(mClient, 1), 0);
    EXPECT_NE(inputOnly.GetMIDIInPort(), nullptr);
    EXPECT_EQ(inputOnly.GetMIDIOutPort(), nullptr);
    EXPECT_NE(inputOnly.GetMIDIInPort()->GetInputQueue(), nullptr);
    EXPECT_EQ(inputOnly.GetMIDIInPort()->GetInputQueue()->GetCapacity(), 128u);

    CLoopbackMidiNetwork::AddSource("Sampler", "Out 1");
    CLoopbackMidiNetwork::AddSource("Sampler", "Out 2");
    // The default device is static and read at Initialize, so it has to be set first. Two sources
    // have indices 0 and 1, so 2 leaves the port with no device.
    CMIDIInOutPortSysExMngr::SetMIDIDefaultSysExInPortID(2);
    ASSERT_EQ(CMIDIInOutPortSysExMngr::CreateMIDIInOutPortSysExMngr(), 0);
    CMIDIInOutPortSysExMngr* sampler = CMIDIInOutPortSysExMngr::GetMIDIInOutPortSysExMngr();
    ASSERT_EQ(sampler->Initialize(mClient, 0), 0);
    EXPECT_EQ(sampler->GetMIDIInPort()->MIDIPortGetSelectedDevice(), -1) << "device 2 of two sources";
    CMIDIInOutPortSysExMngr::DisposeMIDIInOutPortSysExMngr();
    // The default outlives the manager, so it goes back to 0 here; otherwise later managers would
    // start from device 2.
    CMIDIInOutPortSysExMngr::SetMIDIDefaultSysExInPortID(0);
    EXPECT_EQ(CMIDIInOutPortSysExMngr::GetMIDIInOutPortSysExMngr(), nullptr);
}

TEST_F(MidiClientPortTest, ControllersPollWaitAndMoveTheirRegistration)
{
    CLoopbackMidiNetwork::SetSynchronous(true);
    const std::uint32_t source = CLoopbackMidiNetwork::AddSource("Keys", "Out");
    // Both ports listen to device 0, so each message from the source reaches both of them. The
    // check on the moved registration below depends on this.
    CMIDIInPort* first = Keep(CMIDIInOutPortMngr::CreateMIDIInPort());
    CMIDIInPort* second = Keep(CMIDIInOutPortMngr::CreateMIDIInPort());
    ASSERT_EQ(first->Initialize(mClient, 128, 128, 0), 0);
    ASSERT_EQ(second->Initialize(mClient, 128, 128, 0), 0);

    CMIDIController poller(first);
    RecordingMidiReceiver ordinary;
    poller.AddReceiver(&ordinary);
    const MidiBytes notes[3] = {{0x90, 1, 1}, {0x90, 2, 2}, {0x90, 3, 3}};
    for (const MidiBytes& note : notes)
        CLoopbackMidiNetwork::SendFromSource(source, note.data(), note.size());
    EXPECT_EQ(poller.MIDIPoll(), 0);
    EXPECT_EQ(ordinary.Count(), 3u);
    // The poller is declared before the receiver and so outlives it; it must let go of the
    // receiver's address while that is still valid.
    poller.RemoveReceiver(&ordinary);

    // The wait keeps only a message of the wanted kind.
    const MidiBytes clock{0xF8};
    // The note is queued ahead of the clock. Waiting for a real-time message takes out and drops
    // the note on the way, which is why the later wait for a voice message finds nothing and
    // returns 0.
    CLoopbackMidiNetwork::SendFromSource(source, notes[0].data(), notes[0].size());
    CLoopbackMidiNetwork::SendFromSource(source, clock.data(), clock.size());
    CMidiSystemRealTimeMsg realTime;
    EXPECT_EQ(first->WaitForMIDIMessage(&realTime, 1, 0, 3), 1);
    EXPECT_EQ(realTime.GetMidiDataPacket()->data[0], 0xF8);
    CMidiChannelVoicesMsg voice;
    EXPECT_EQ(first->WaitForMIDIMessage(&voice, 1, 0, 2), 0) << "nothing left: times out";

    RecordingMidiReceiver irq;
    // Held by a unique_ptr so that the test can destroy it early and see that the port no longer
    // points to it.
    auto controller = std::make_unique<CMIDI_IRQController>(first);
    controller->AddIRQReceiver(&irq);
    // Moving to another port has to undo the registration at the old one. Otherwise both ports
    // would report the next note and the count would be 2.
    controller->SetMIDIInPort(second);
    EXPECT_EQ(first->GetMIDI_IRQController(), nullptr);
    EXPECT_EQ(second->GetMIDI_IRQController(), controller.get());
    CLoopbackMidiNetwork::SendFromSource(source, notes[1].data(), notes[1].size());
    EXPECT_EQ(irq.Count(), 1u) << "told once, by the second port only";
    controller->RemoveIRQReceiver(&irq);
    controller.reset();
    EXPECT_EQ(second->GetMIDI_IRQController(), nullptr);
}

TEST_F(MidiClientPortTest, NotesHeldWhenTheInputChangesAreReleased)
{
    // A note whose note-off the port will no longer pass on (another channel
    // chosen, another device, the device gone) is released at the change;
    // a note already released, or still reachable, is not.
    CLoopbackMidiNetwork::SetSynchronous(true);
    const std::uint32_t keys = CLoopbackMidiNetwork::AddSource("Keys", "Out");
    CLoopbackMidiNetwork::AddSource("Pads", "Out");
    struct Case {
        const char* change;
        std::int32_t command;
        std::int32_t value;
        std::vector<MidiBytes> released;
    };
    // Two notes are still held at the change: 60 on the first channel and 62 on the second.
    // Channel values count from 0, so 1 keeps 0x91 messages and only 60 is released, as 0x80, 60,
    // 0; the value 16 passes all channels, so nothing is released.
    const Case cases[] = {
        {"channel 2 only", kMIDIPortCmdSetInputChannel, 1, {{0x80, 60, 0}}},
        {"all channels", kMIDIPortCmdSetInputChannel, 16, {}},
        {"another device", kMIDIPortCmdSelectDevice, 1, {{0x80, 60, 0}, {0x81, 62, 0}}},
        {"no device", kMIDIPortCmdSelectDevice, -1, {{0x80, 60, 0}, {0x81, 62, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        CMIDIInPort* port = Keep(CMIDIInOutPortMngr::CreateMIDIInPort());
        ASSERT_EQ(port->Initialize(mClient, 0, 0, 0), 0);
        RecordingMidiReceiver irq;
        CMIDI_IRQController controller(port);
        controller.AddIRQReceiver(&irq);
        // Note 64 ends with a note-off and note 65 with a note-on of velocity 0. Both count as
        // released, so neither may appear again at the change.
        const MidiBytes played[] = {{0x90, 60, 100}, {0x91, 62, 100}, {0x90, 64, 100},
                                    {0x80, 64, 0},   {0x90, 65, 90},  {0x90, 65, 0}};
        for (const MidiBytes& message : played)
            CLoopbackMidiNetwork::SendFromSource(keys, message.data(), message.size());
        // Has to be an ASSERT: the comparison below skips the first six messages, and with fewer
        // the iterator range would be invalid.
        ASSERT_EQ(irq.Count(), std::size(played));

        std::int32_t value = c.value;
        port->DoCommand(c.command, &value);
        const std::vector<MidiBytes> all = irq.Messages();
        EXPECT_EQ(std::vector<MidiBytes>(all.begin() + std::size(played), all.end()), c.released);
        // Released once: a second change has nothing left to release.
        port->DoCommand(c.command, &value);
        EXPECT_EQ(irq.Count(), std::size(played) + c.released.size());
        controller.RemoveIRQReceiver(&irq);
    }
}

TEST_F(MidiClientPortTest, SendingToAVirtualDestinationThatAnswersInsideTheSend)
{
    CLoopbackMidiNetwork::SetSynchronous(true);
    const std::uint32_t answers = CLoopbackMidiNetwork::AddSource("Sampler", "Out");
    std::vector<MidiBytes> received;
    // The answer is sent from within the callback, so it arrives at the input port while
    // TxSysExMessage is still running. A send that held a lock the receiving side also needs would
    // never return.
    CLoopbackMidiNetwork::AddDestination("Sampler", "In", [&](const std::uint8_t* inData, std::size_t inLength) {
        received.emplace_back(inData, inData + inLength);
        const MidiBytes ack{0xF0, 0x7E, 0x00, 0x7F, 0x00, 0xF7};
        CLoopbackMidiNetwork::SendFromSource(answers, ack.data(), ack.size());
    });
    CMIDIInOutPortMngr ports;
    ASSERT_EQ(ports.Initialize(mClient, 0), 0);
    CCoreMIDIOutPort* out = static_cast<CCoreMIDIOutPort*>(ports.GetMIDIOutPort());
    EXPECT_EQ(out->GetDestination().displayName, "Sampler - In");

    MIDIPacket dump{};
    dump.length = 4;
    const std::uint8_t bytes[] = {0xF0, 0x7E, 0x01, 0xF7};
    std::memcpy(dump.data, bytes, 4);
    ASSERT_EQ(out->TxSysExMessage(&dump), 0);
    ASSERT_EQ(received.size(), 1u);
    MIDIPacket answer{};
    // No wait or poll comes first: the answer must already be queued when the send returns.
    EXPECT_EQ(ports.GetMIDIInPort()->RxSysExMessage(&answer), 1) << "the answer arrived inside the send";

    // Each send is copied: changing the packet afterwards changes nothing sent.
    dump.data[2] = 0x02;
    ASSERT_EQ(out->TxSysExMessage(&dump), 0);
    EXPECT_EQ(received[0][2], 0x01);
    EXPECT_EQ(received[1][2], 0x02);

    EXPECT_EQ(out->TxSysExMessage(nullptr), ToShortStatus(kStatusNilPointer));
    // Leaves room for the fields before the data plus 257 data bytes, so the length of 257, one
    // more than a packet holds, still describes memory that the test owns.
    std::vector<std::uint8_t> storage(16 + 257);
    auto* tooLong = reinterpret_cast<MIDIPacket*>(storage.data());
    tooLong->length = 257;
    EXPECT_EQ(out->TxSysExMessage(tooLong), ToShortStatus(kStatusAssertion));
    EXPECT_EQ(received.size(), 2u) << "nothing sent";
    // The cast makes the argument a single byte; a plain 0xFA would be an int.
    EXPECT_EQ(out->TxMessage(static_cast<std::uint8_t>(0xFA)), 0);
    EXPECT_EQ(received.back(), MidiBytes{0xFA});
}
