// A Sample Dump Standard exchange over a real JACK server (dummy backend)
// with an independent peer: a sampler written in Python with mido from the
// MMA specification takes our dump and serves one of its own. The samples
// must arrive exactly. Skipped when jackd or python3-mido is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>

#include "../AudioEngine/JackTestServer.h"
#include "../AudioEngine/MidiDeviceWait.h"
#include "CCoreMIDIClient.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDIInPort.h"
#include "CMIDIOutPort.h"
#include "CMIDIPort.h"
#include "CSDSSampler.h"
#include "LString.h"
#include "StEnvironmentVariable.h"

// Exchanges sample dumps with a Python process over JACK and checks both directions word for word.
// The peer announces itself on its standard output, which is polled through a pipe, and later
// prints the words it took there. A ping must be answered before the dumps start, because both
// MIDI connections have to stand for the handshake. The ports, the client and the peer are all
// gone before the server is stopped.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// mido hands over exclusive data without 0xF0 and 0xF7, so indices are one lower than on the wire.
// A 16-bit word fills three 7-bit bytes from the top, leaving two bits in the last: 0x8001 travels
// as 0x40, 0x00, 0x20. Packets hold 40 words, so 100 words need three, the last padded with zeros
// when serving. While serving, each acknowledge releases one packet, the first being the answer to
// the dump header.
const char kSamplerScript[] = R"(
import sys, mido
backend = mido.Backend('mido.backends.rtmidi/UNIX_JACK')
inp = backend.open_input('peer-in', client_name=sys.argv[1])
out = backend.open_output('peer-out', client_name=sys.argv[1] + '-out')
print('ready', flush=True)

def checksum(body):
    s = 0
    for b in body:
        s ^= b
    return s & 0x7F

def seven3(v):
    return [v & 0x7F, (v >> 7) & 0x7F, (v >> 14) & 0x7F]

served = [(i * 613 + 5) % 65536 for i in range(100)]
taking = None
serving = None
for msg in inp:
    if msg.type != 'sysex':
        continue
    d = list(msg.data)
    if d[:2] == [0x7D, 0x01]:
        out.send(mido.Message('sysex', data=[0x7D, 0x02]))
        continue
    if len(d) < 4 or d[0] != 0x7E:
        continue
    cc, cmd = d[1], d[2]
    if cmd == 0x01:
        taking = {'bits': d[5], 'length': d[9] | (d[10] << 7) | (d[11] << 14), 'words': []}
        out.send(mido.Message('sysex', data=[0x7E, cc, 0x7F, 0]))
    elif cmd == 0x02 and taking is not None:
        if len(d) != 125 or checksum(d[0:124]) != d[124]:
            out.send(mido.Message('sysex', data=[0x7E, cc, 0x7E, d[3]]))
            continue
        data = d[4:124]
        for i in range(40):
            b = data[i * 3:i * 3 + 3]
            taking['words'].append((b[0] << 9) | (b[1] << 2) | (b[2] >> 5))
        out.send(mido.Message('sysex', data=[0x7E, cc, 0x7F, d[3]]))
        if len(taking['words']) >= taking['length']:
            print('took ' + ' '.join(str(w) for w in taking['words'][:taking['length']]), flush=True)
            taking = None
    elif cmd == 0x03:
        serving = {'cc': cc, 'next': 0}
        period = seven3(22675)
        length = seven3(len(served))
        out.send(mido.Message('sysex', data=[0x7E, cc, 0x01, d[3], d[4], 16] + period + length + [0, 0, 0] + length + [0x7F]))
    elif cmd == 0x7F and serving is not None:
        n = serving['next']
        if n * 40 >= len(served):
            serving = None
            continue
        body = [0x7E, cc, 0x02, n & 0x7F]
        for w in range(40):
            v = served[n * 40 + w] if n * 40 + w < len(served) else 0
            body += [(v >> 9) & 0x7F, (v >> 2) & 0x7F, (v & 3) << 5]
        body.append(checksum(body))
        serving['next'] = n + 1
        out.send(mido.Message('sysex', data=body))
)";

// A child process whose standard output is read line by line.
class Peer {
public:
    // Connects the child's standard output to a pipe and discards its error output. The argument
    // pointers refer to the strings in inArguments, which only have to live until the spawn
    // returns. The first argument must be a path, since posix_spawn does not search PATH.
    bool Start(const std::vector<std::string>& inArguments)
    {
        int toUs[2];
        if (::pipe(toUs) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toUs[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, toUs[0]);
        std::vector<char*> argv;
        for (const std::string& a : inArguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        // The argument list has to end with a null pointer.
        argv.push_back(nullptr);
        const int failed = ::posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toUs[1]);
        // Stored even if the spawn failed, so the destructor closes the read end. It is then made
        // non-blocking, which lets Output poll without waiting for the child to print.
        mOut = toUs[0];
        ::fcntl(mOut, F_SETFL, O_NONBLOCK);
        return failed == 0;
    }
    // Asks the child to end and then waits for it, so that no zombie process stays behind.
    ~Peer()
    {
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
        if (mOut >= 0)
            ::close(mOut);
    }
    // Appends whatever has arrived and returns all text since the start. The loop ends when
    // nothing is waiting, where read gives -1, or at the end of the output, where it gives 0. Text
    // already read stays, so a later search can still find it.
    const std::string& Output()
    {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(mOut, buffer, sizeof buffer)) > 0)
            mText.append(buffer, static_cast<std::size_t>(n));
        return mText;
    }

private:
    pid_t mPid = -1;
    int mOut = -1;
    std::string mText;
};


} // namespace

TEST(JackSDSTest, AnMMASamplerInPythonTakesAndServesADump)
{
    if (::access("/usr/bin/jackd", X_OK) != 0)
        GTEST_SKIP() << "jackd is not installed";
    if (std::system("/usr/bin/python3 -c 'import mido, rtmidi' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-mido and python3-rtmidi are not installed";
    const std::string server = JackTestServer::kName;
    ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    // Placed before the client is created, so that the choice of JACK is in force when MIDI is set
    // up.
    const StEnvironmentVariable midiChoice("VELMORA_MIDI", "jack");
    JackTestServer jackd;
    if (!jackd.Start(server))
        GTEST_SKIP() << "jackd could not start";
    {
        // The process ID keeps the port names of parallel runs apart.
        const std::string name = "velmora-sampler-" + std::to_string(::getpid());
        Peer peer;
        ASSERT_TRUE(peer.Start({"/usr/bin/python3", "-c", kSamplerScript, name}));
        // The script prints this only after both of its ports are open, so looking for the devices
        // earlier could miss them.
        ASSERT_TRUE(WaitFor([&] { return peer.Output().find("ready") != std::string::npos; }, 15000ms));

        auto* client = new CCoreMIDIClient;
        ASSERT_EQ(client->Initialize(TypeCode("Vlmr"), LStr255("Velmora")), 0);
        ASSERT_EQ(client->SignInToMidi(), 0);
        CMIDIInPort* in = CMIDIInOutPortMngr::CreateMIDIInPort();
        CMIDIOutPort* out = CMIDIInOutPortMngr::CreateMIDIOutPort();
        ASSERT_EQ(in->Initialize(client, 0, 128, 0xFFFFFFFFu), 0);
        ASSERT_EQ(out->Initialize(client, 0, 0, 0xFFFFFFFFu), 0);
        // Our input listens to the peer's output and the reverse. The peer opens its two ports as
        // separate clients, hence the "-out" in only one of the names.
        std::int32_t source = WaitForMidiDevice(*in, name + "-out - peer-out");
        std::int32_t destination = WaitForMidiDevice(*out, name + " - peer-in");
        ASSERT_GE(source, 0);
        ASSERT_GE(destination, 0);
        // Until both connections stand, a ping goes unanswered: select again and retry.
        bool linked = false;
        MIDIPacket ping{};
        const std::uint8_t pingBytes[] = {0xF0, 0x7D, 0x01, 0xF7};
        // The length counts the start and end bytes as well; the script sees just 0x7D 0x01.
        ping.length = 4;
        std::memcpy(ping.data, pingBytes, 4);
        for (int attempt = 0; attempt < 10 && !linked; ++attempt) {
            in->DoCommand(kMIDIPortCmdSelectDevice, &source);
            out->DoCommand(kMIDIPortCmdSelectDevice, &destination);
            out->TxSysExMessage(&ping);
            MIDIPacket answer{};
            // Each attempt waits up to a second for an answer, so ten failed attempts take about
            // ten seconds.
            linked = WaitFor([&] { return in->RxSysExMessage(&answer) != 0; }, 1000ms);
        }
        ASSERT_TRUE(linked);

        CSDSSampler sampler;
        sampler.SetUseMidiHandshaking(1);
        CSDSSampler::Dump dump;
        for (int i = 0; i < 100; ++i)
            dump.samples.push_back(static_cast<float>(std::sin(i * 0.1) * 0.9));
        ASSERT_EQ(sampler.TxDumps(in, out, {dump}, 4, 1), 0);
        ASSERT_TRUE(WaitFor([&] { return peer.Output().find("took") != std::string::npos; }, 10000ms));
        // Skips the four letters of "took" and leaves the numbers.
        std::istringstream took(peer.Output().substr(peer.Output().find("took") + 4));
        for (int i = 0; i < 100; ++i) {
            int word = -1;
            took >> word;
            // Dump words are unsigned with silence at 32768, so taking that away gives the signed
            // sample. The first sample, 0, arrives as word 32768.
            ASSERT_EQ(word - 32768, static_cast<int>(std::trunc(dump.samples[i] * 32768.0))) << i;
        }

        CSDSSampler::Dump received;
        ASSERT_EQ(sampler.RxDump(in, out, 7, 1, &received), 0);
        // Three packets carry 120 words, and the length in the dump header cuts off the 20 of
        // padding.
        ASSERT_EQ(received.samples.size(), 100u);
        // The peer sends a period of 22675 nanoseconds, which works out at about 44101 Hz; the
        // receiver is expected to give the standard rate of 44100.
        EXPECT_EQ(received.rate, 44100u);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(received.samples[i], static_cast<float>(((i * 613 + 5) % 65536) - 32768) / 32768.0f) << i;

        // The ports were initialized with the client, so they are released before it.
        in->Release(nullptr);
        out->Release(nullptr);
        client->Release(nullptr);
    }
    // Stopped only after the block above has ended the peer and released our client, so neither
    // loses its server while in use.
    jackd.Stop(SIGTERM);
    jackd.RemoveLeftovers();
    ::unsetenv("JACK_NO_START_SERVER");
    ::unsetenv("JACK_DEFAULT_SERVER");
}
