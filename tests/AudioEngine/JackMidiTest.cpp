// JACK MIDI on a real JACK server (its dummy backend): an independent peer
// (Python's mido on its rtmidi JACK backend) sends notes, a controller and a
// 127-byte dump that must reach an IRQ receiver of ours byte for byte, and a
// note and a dump we send must be printed exactly by jack_midi_dump listening
// on our output; a server that stops and starts again while a note is held
// ends that note and gets our ports and connections back. Skipped when
// jackd, jack_midi_dump or the Python peer is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <jack/jack.h>
#include <jack/midiport.h>

#include "CCoreMIDIInPort.h"
#include "CCoreMIDIOutPort.h"
#include "CJackMidiBackend.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDI_IRQController.h"
#include "CXAHostTimeBase.h"
#include "JackTestServer.h"
#include "MidiDeviceWait.h"
#include "MidiTestSupport.h"
#include "StEnvironmentVariable.h"

namespace {

using namespace std::chrono_literals;

// A child process with its standard input and output on pipes.
class Child {
public:
    bool Start(const std::vector<std::string>& inArguments)
    {
        int toChild[2];
        int fromChild[2];
        // Close-on-exec: the child keeps only its own ends (as 0 and 1), so
        // that closing our end of its input is the end of its input.
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return false;
        mPid = ::fork();
        if (mPid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            std::vector<char*> argv;
            for (const std::string& argument : inArguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        mIn = toChild[1];
        mOut = fromChild[0];
        ::fcntl(mOut, F_SETFL, O_NONBLOCK);
        return mPid > 0;
    }
    ~Child() { Stop(); }

    // Closes its input (the Python peer then ends by itself), then sends the
    // signal to a child still running after inGrace (one that never ends by
    // itself, as jack_midi_dump, needs none), and kills one that is still
    // there 2 s later (a signal ignored since its start).
    void Stop(std::chrono::milliseconds inGrace = 2000ms, int inSignal = SIGINT)
    {
        if (mIn >= 0)
            ::close(mIn);
        mIn = -1;
        if (mPid > 0) {
            int status = 0;
            const auto ended = [&] { return ::waitpid(mPid, &status, WNOHANG) == mPid; };
            if (!WaitFor(ended, inGrace)) {
                ::kill(mPid, inSignal);
                if (!WaitFor(ended, 2000ms)) {
                    ::kill(mPid, SIGKILL);
                    ::waitpid(mPid, &status, 0);
                }
            }
        }
        mPid = -1;
        if (mOut >= 0)
            ::close(mOut);
        mOut = -1;
    }

    void Write(const std::string& inText) { [[maybe_unused]] auto n = ::write(mIn, inText.data(), inText.size()); }

    // Everything printed so far.
    const std::string& Output()
    {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(mOut, buffer, sizeof buffer)) > 0)
            mText.append(buffer, static_cast<std::size_t>(n));
        return mText;
    }
    std::size_t Lines() { return static_cast<std::size_t>(std::count(Output().begin(), Output().end(), '\n')); }

private:
    pid_t mPid = -1;
    int mIn = -1;
    int mOut = -1;
    std::string mText;
};

const char kPeerScript[] = R"(
import sys, mido
backend = mido.Backend('mido.backends.rtmidi/UNIX_JACK')
out = backend.open_output('peer-out', client_name=sys.argv[1])
print('ready', flush=True)
while sys.stdin.readline().strip() == 'go':
    out.send(mido.Message('note_on', channel=3, note=60, velocity=100))
    out.send(mido.Message('control_change', channel=3, control=7, value=99))
    out.send(mido.Message('note_off', channel=3, note=60, velocity=64))
    out.send(mido.Message('sysex', data=[(i * 5 + 1) & 0x7F for i in range(125)]))
)";

MidiBytes PeerDump()
{
    MidiBytes bytes{0xF0};
    for (int i = 0; i < 125; ++i)
        bytes.push_back(static_cast<std::uint8_t>((i * 5 + 1) & 0x7F));
    bytes.push_back(0xF7);
    return bytes;
}

// The hexadecimal bytes of each line jack_midi_dump printed ("   0: 90 3c 64 note on ...").
std::vector<MidiBytes> DumpedMessages(const std::string& inOutput)
{
    std::vector<MidiBytes> messages;
    std::istringstream lines(inOutput);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::istringstream tokens(line.substr(colon + 1));
        std::string token;
        MidiBytes bytes;
        while (tokens >> token && token.size() == 2 && std::isxdigit(token[0]) && std::isxdigit(token[1]))
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
        messages.push_back(bytes);
    }
    return messages;
}

// A JACK client of the test's own with one MIDI output port "out": each
// message put in goes out in the next cycle.
class JackNoteSender {
public:
    bool Open(const std::string& inName)
    {
        mClient = jack_client_open(inName.c_str(), JackNoStartServer, nullptr);
        if (mClient == nullptr)
            return false;
        mPort = jack_port_register(mClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(mClient, &JackNoteSender::Process, this);
        return mPort != nullptr && jack_activate(mClient) == 0;
    }
    ~JackNoteSender() { Close(); }
    void Close()
    {
        if (mClient != nullptr)
            jack_client_close(mClient);
        mClient = nullptr;
    }
    // False while the one before has not gone out.
    bool Send(std::uint8_t inStatus, std::uint8_t inKey, std::uint8_t inVelocity)
    {
        if (mPending.load())
            return false;
        mMessage = {inStatus, inKey, inVelocity};
        mPending.store(true);
        return true;
    }
    jack_client_t* Client() const { return mClient; }

private:
    static int Process(jack_nframes_t inFrames, void* inSelf)
    {
        auto* self = static_cast<JackNoteSender*>(inSelf);
        void* buffer = jack_port_get_buffer(self->mPort, inFrames);
        jack_midi_clear_buffer(buffer);
        if (self->mPending.load()) {
            if (jack_midi_data_t* space = jack_midi_event_reserve(buffer, 0, self->mMessage.size()))
                std::memcpy(space, self->mMessage.data(), self->mMessage.size());
            self->mPending.store(false);
        }
        return 0;
    }

    jack_client_t* mClient = nullptr;
    jack_port_t* mPort = nullptr;
    std::array<jack_midi_data_t, 3> mMessage{};
    std::atomic<bool> mPending{false};
};

class JackMidiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access("/usr/bin/jackd", X_OK) != 0)
            GTEST_SKIP() << "jackd is not installed";
        mServer = JackTestServer::kName;
        ::setenv("JACK_DEFAULT_SERVER", mServer.c_str(), 1);
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        mMidiChoice.emplace("VELMORA_MIDI", "jack");
        if (!mJackd.Start(mServer))
            GTEST_SKIP() << "jackd could not start";
        mClient = new CCoreMIDIClient;
        ASSERT_EQ(mClient->Initialize(TypeCode("Vlmr"), LStr255("Velmora")), 0);
        ASSERT_EQ(mClient->SignInToMidi(), 0);
        ASSERT_EQ(mClient->GetCoreMIDIClientRef()->GetKind(), CMidiBackend::Kind::kJack);
    }

    // Our client leaves the server before the peers stop: a server in
    // synchronous mode would otherwise wait out each vanished peer.
    void CloseClient()
    {
        if (mClient != nullptr)
            mClient->Release(nullptr);
        mClient = nullptr;
    }

    void TearDown() override
    {
        CloseClient();
        mPeer.Stop();
        mJackd.Stop(SIGTERM);
        mJackd.RemoveLeftovers();
        mMidiChoice.reset();
        ::unsetenv("JACK_NO_START_SERVER");
        ::unsetenv("JACK_DEFAULT_SERVER");
    }


    std::string mServer;
    JackTestServer mJackd;
    Child mPeer; // the peer of the test: the Python client or jack_midi_dump
    CCoreMIDIClient* mClient = nullptr;
    std::optional<StEnvironmentVariable> mMidiChoice;
};

} // namespace

TEST_F(JackMidiTest, AnIndependentPeerReachesOurIRQReceiverByteForByte)
{
    if (::access("/usr/bin/python3", X_OK) != 0 ||
        std::system("/usr/bin/python3 -c 'import mido, rtmidi' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-mido and python3-rtmidi are not installed";
    const std::string peerName = "velmora-peer-" + std::to_string(::getpid());
    Child& peer = mPeer;
    ASSERT_TRUE(peer.Start({"/usr/bin/python3", "-c", kPeerScript, peerName}));
    ASSERT_TRUE(WaitFor([&] { return peer.Output().find("ready") != std::string::npos; }, 10000ms));

    CMIDIInPort* port = CMIDIInOutPortMngr::CreateMIDIInPort();
    ASSERT_EQ(port->Initialize(mClient, 128, 128, 0xFFFFFFFFu), 0);
    const std::int32_t device = WaitForMidiDevice(*port, peerName + " - peer-out");
    ASSERT_GE(device, 0);
    auto controller = std::make_unique<CMIDI_IRQController>(port);
    RecordingMidiReceiver receiver;
    controller->AddIRQReceiver(&receiver);
    // On a loaded machine the peer's client may not be active yet when we
    // connect (JACK then refuses): select again and ask for another batch.
    bool all = false;
    for (int attempt = 0; attempt < 5 && !all; ++attempt) {
        std::int32_t none = -1;
        std::int32_t select = device;
        port->DoCommand(kMIDIPortCmdSelectDevice, &none);
        ASSERT_EQ(port->DoCommand(kMIDIPortCmdSelectDevice, &select), 0);
        ASSERT_EQ(port->MIDIPortGetSelectedDevice(), device);
        peer.Write("go\n");
        all = WaitFor([&] { return receiver.Count() >= 4; }, 4000ms);
    }
    const std::vector<MidiBytes> expected{
        {0x93, 60, 100}, {0xB3, 7, 99}, {0x83, 60, 64}, PeerDump()};
    EXPECT_TRUE(all);
    auto messages = receiver.Messages();
    messages.resize(std::min<std::size_t>(messages.size(), 4));
    EXPECT_EQ(messages, expected) << "the first batch that arrived";
    const std::uint64_t now = CXAHostTimeBase::GetCurrentTimeInNanos();
    const auto stamps = receiver.Stamps();
    for (std::size_t i = 0; i + 1 < stamps.size(); ++i) {
        EXPECT_GT(stamps[i], now - 10'000'000'000ull) << "stamped in host nanoseconds";
        EXPECT_LE(stamps[i], now + 1'000'000'000ull);
    }
    MIDIPacket packet{};
    ASSERT_EQ(port->RxSysExMessage(&packet), 1);
    EXPECT_EQ(MidiBytes(packet.data, packet.data + packet.length), PeerDump());
    ASSERT_EQ(port->RxMessage(&packet), 1);
    EXPECT_EQ(MidiBytes(packet.data, packet.data + packet.length), (MidiBytes{0x93, 60, 100}));

    controller->RemoveIRQReceiver(&receiver);
    controller.reset();
    port->Release(nullptr);
    CloseClient();
    peer.Stop();
}

TEST_F(JackMidiTest, WhatWeSendIsPrintedExactlyByJackMidiDump)
{
    if (::access("/usr/bin/jack_midi_dump", X_OK) != 0)
        GTEST_SKIP() << "jack_midi_dump is not installed";
    const std::string dumpName = "velmora-dump-" + std::to_string(::getpid());
    Child& dump = mPeer;
    ASSERT_TRUE(dump.Start({"/usr/bin/stdbuf", "-oL", "/usr/bin/jack_midi_dump", dumpName}));

    CMIDIOutPort* port = CMIDIInOutPortMngr::CreateMIDIOutPort();
    ASSERT_EQ(port->Initialize(mClient, 0, 0, 0xFFFFFFFFu), 0);
    const std::int32_t device = WaitForMidiDevice(*port, dumpName + " - input");
    ASSERT_GE(device, 0);
    std::int32_t select = device;
    ASSERT_EQ(port->DoCommand(kMIDIPortCmdSelectDevice, &select), 0);

    MIDIPacket note{};
    note.length = 3;
    note.data[0] = 0x95;
    note.data[1] = 64;
    note.data[2] = 80;
    MIDIPacket sysex{};
    const MidiBytes dumpBytes = PeerDump();
    sysex.length = static_cast<std::uint16_t>(dumpBytes.size());
    std::memcpy(sysex.data, dumpBytes.data(), dumpBytes.size());
    // A client's port is listed before the client is active, and JACK refuses
    // connections to it until then; on a loaded machine the dump client may
    // also miss what came first: send again until it prints.
    for (int attempt = 0; attempt < 5 && dump.Lines() < 2; ++attempt) {
        if (!WaitFor([&] { return port->TxMessage(&note) == 0; }, 5000ms))
            continue;
        ASSERT_EQ(port->TxSysExMessage(&sysex), 0);
        WaitFor([&] { return dump.Lines() >= 2; }, 5000ms);
    }
    auto messages = DumpedMessages(dump.Output());
    messages.resize(std::min<std::size_t>(messages.size(), 2));
    const std::vector<MidiBytes> expected{{0x95, 64, 80}, dumpBytes};
    EXPECT_EQ(messages, expected) << dump.Output();
    EXPECT_NE(dump.Output().find("note on  (channel  5): pitch  64, velocity  80"), std::string::npos);
    port->Release(nullptr);
    CloseClient();
    dump.Stop(0ms);
}

TEST_F(JackMidiTest, AServerThatComesBackGetsOurPortsAndConnectionsBackAndNoNoteStaysHeld)
{
    const std::string senderName = "velmora-keys-" + std::to_string(::getpid());
    auto sender = std::make_unique<JackNoteSender>();
    ASSERT_TRUE(sender->Open(senderName));
    CMIDIInPort* port = CMIDIInOutPortMngr::CreateMIDIInPort();
    ASSERT_EQ(port->Initialize(mClient, 128, 128, 0xFFFFFFFFu), 0);
    std::int32_t device = WaitForMidiDevice(*port, senderName + " - out");
    ASSERT_GE(device, 0);
    auto controller = std::make_unique<CMIDI_IRQController>(port);
    RecordingMidiReceiver receiver;
    controller->AddIRQReceiver(&receiver);
    ASSERT_EQ(port->DoCommand(kMIDIPortCmdSelectDevice, &device), 0);
    const std::string ourPort = "Velmora:in_1";
    const auto reaches = [&](std::size_t inCount, std::uint8_t inKey) {
        return WaitFor(
            [&] {
                sender->Send(0x91, inKey, 90);
                return receiver.Count() >= inCount;
            },
            5000ms);
    };
    ASSERT_TRUE(reaches(1, 60)) << "a note through " << ourPort;

    // The server goes while the key is held: the note must not keep sounding.
    sender->Close();
    mJackd.Stop(SIGTERM);
    mJackd.RemoveLeftovers();
    EXPECT_TRUE(WaitFor([&] { return port->MIDIPortGetNumOfDevices() == 0; }, 5000ms));
    EXPECT_EQ(receiver.Messages().back(), (MidiBytes{0x81, 60, 0}));

    // Our client comes back first; the keyboard's follows.
    ASSERT_TRUE(mJackd.Start(mServer));
    auto* backend = static_cast<CJackMidiBackend*>(mClient->GetCoreMIDIClientRef());
    EXPECT_TRUE(WaitFor(
        [&] {
            port->MIDIPortGetNumOfDevices();
            return backend->GetClientName() == "Velmora";
        },
        5000ms));
    sender = std::make_unique<JackNoteSender>();
    ASSERT_TRUE(sender->Open(senderName));
    EXPECT_EQ(WaitForMidiDevice(*port, senderName + " - out"), device) << "the list shows the devices again";
    EXPECT_EQ(port->MIDIPortGetSelectedDevice(), device) << "the port chosen is still chosen";
    jack_port_t* ours = jack_port_by_name(sender->Client(), ourPort.c_str());
    ASSERT_NE(ours, nullptr) << ourPort << " is back under its name";
    if (const char** peers = jack_port_get_all_connections(sender->Client(), ours)) {
        EXPECT_EQ(std::string(peers[0]), senderName + ":out");
        jack_free(peers);
    } else {
        ADD_FAILURE() << ourPort << " is connected to nothing";
    }
    const std::size_t before = receiver.Count();
    ASSERT_TRUE(reaches(before + 1, 62));
    EXPECT_EQ(receiver.Messages()[before], (MidiBytes{0x91, 62, 90}));

    controller->RemoveIRQReceiver(&receiver);
    controller.reset();
    port->Release(nullptr);
    CloseClient();
    sender.reset();
}
