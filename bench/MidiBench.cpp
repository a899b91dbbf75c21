// The MIDI read path as a message crosses it: cut into packets, routed to the
// connected port, parsed and filtered by the port's read procedure, written
// into its queue and broadcast to 8 IRQ receivers, here driven by the
// loopback network's synchronous mode (which adds its own sender look-up).
// Reported against the time the message takes on a MIDI cable (320 us a
// byte): "of_cable" is the measured time divided by the cable time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "CCoreMIDIClient.h"
#include "CLoopbackMidiNetwork.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDIInPort.h"
#include "CMIDI_IRQController.h"
#include "CReceiver.h"
#include "LString.h"
#include "MidiStatus.h"

namespace {

constexpr double kCableSecondsPerByte = 320e-6;

class SumReceiver : public CReceiver {
public:
    OSStatus ListenToMessageFromController(std::int32_t, void* inParam) override
    {
        mSum += static_cast<const MIDIPacket*>(inParam)->length;
        return 0;
    }
    std::int64_t mSum = 0;
};

void RunReadPath(benchmark::State& state, const std::vector<std::uint8_t>& inMessage)
{
    ::setenv("VELMORA_MIDI", "loopback", 1);
    CLoopbackMidiNetwork::Reset();
    CLoopbackMidiNetwork::SetSynchronous(true);
    const std::uint32_t source = CLoopbackMidiNetwork::AddSource("Bench", "Out");
    auto* client = new CCoreMIDIClient;
    client->Initialize(TypeCode("Vlmr"), LStr255("Velmora"));
    client->SignInToMidi();
    CMIDIInPort* port = CMIDIInOutPortMngr::CreateMIDIInPort();
    port->Initialize(client, 128, 128, 0);
    std::vector<SumReceiver> receivers(8);
    {
        CMIDI_IRQController controller(port);
        for (SumReceiver& receiver : receivers)
            controller.AddIRQReceiver(&receiver);
        MIDIPacket drained{};
        for (auto _ : state) {
            CLoopbackMidiNetwork::SendFromSource(source, inMessage.data(), inMessage.size(), 1);
            while (port->RxMessage(&drained) != 0 || port->RxSysExMessage(&drained) != 0) {
            }
        }
        benchmark::DoNotOptimize(receivers.front().mSum);
        for (SumReceiver& receiver : receivers)
            controller.RemoveIRQReceiver(&receiver);
    }
    state.counters["of_cable"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kCableSecondsPerByte * static_cast<double>(inMessage.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    port->Release(nullptr);
    client->Release(nullptr);
    CLoopbackMidiNetwork::Reset();
    ::unsetenv("VELMORA_MIDI");
}

void BM_MidiReadPathNote(benchmark::State& state)
{
    RunReadPath(state, {0x90, 60, 100});
}
BENCHMARK(BM_MidiReadPathNote);

void BM_MidiReadPathDump256(benchmark::State& state)
{
    std::vector<std::uint8_t> dump(256, 0x11);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    RunReadPath(state, dump);
}
BENCHMARK(BM_MidiReadPathDump256);

} // namespace
