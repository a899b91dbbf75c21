// The sampler transfers' own CPU per packet against the time the packet
// takes on its cable: a Sample Dump Standard packet (127 bytes, 40.6 ms on a
// MIDI cable at 320 us a byte) packed and, received, checked and decoded;
// an SMDI packet of 2048 16-bit frames built and passed through the SCSI
// transport to a target that takes it. "of_midi_packet" is the measured time
// divided by 40.6 ms (aim: under 1/40). The reply wait reports the CPU time
// it used as a fraction of the wall time it waited on an empty queue
// ("cpu_of_wall", aim: near zero), and that CPU scaled to a 600-tick wait.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <vector>

#include "CCoreMIDIClient.h"
#include "CLoopbackMidiNetwork.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDIInPort.h"
#include "CMidiSDSHandshake.h"
#include "CMidiSDSPacket.h"
#include "CSCSI.h"
#include "CSDSSampler.h"
#include "CSMDIMessage.h"
#include "LString.h"
#include "SampleWords.h"
#include "ScsiTarget.h"

namespace {

constexpr double kMidiPacketSeconds = 127 * 320e-6;

double Seconds(clockid_t inClock)
{
    timespec now{};
    clock_gettime(inClock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU per packet as a fraction of one MIDI packet's cable time.
void ReportOfMidiPacket(benchmark::State& state, double inCpuSeconds)
{
    const double perPacket = state.iterations() > 0 ? inCpuSeconds / static_cast<double>(state.iterations()) : 0.0;
    state.counters["of_midi_packet"] = perPacket / kMidiPacketSeconds;
}

std::vector<float> Signal(std::size_t inCount)
{
    std::vector<float> out(inCount);
    for (std::size_t i = 0; i < inCount; ++i)
        out[i] = static_cast<float>((static_cast<int>(i * 7919 % 65536) - 32768) / 32768.0);
    return out;
}

void BM_SDSPacketSendAndReceive(benchmark::State& state)
{
    const std::vector<float> samples = Signal(40);
    std::vector<float> decoded(40);
    CMidiSDSPacket sent;
    sent.IMidiSDSPacket(0, 0);
    CMidiSDSPacket received;
    const double cpu0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        sent.SetDataPacket(samples.data(), 40, 16);
        sent.IncRunningPacket();
        received.AssignMidiDataPacket(sent.GetMidiDataPacket());
        if (received.IsIntact())
            received.GetSamples(decoded.data(), 40, 16);
        benchmark::DoNotOptimize(decoded.data());
    }
    ReportOfMidiPacket(state, Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0);
}
BENCHMARK(BM_SDSPacketSendAndReceive);

class SinkTarget : public ScsiTarget {
public:
    bool IsPresent(int, int, int) const override { return true; }
    void Execute(sg_io_hdr_t* ioHdr) override
    {
        mBytes += ioHdr->dxfer_len;
        ioHdr->status = 0;
        ioHdr->resid = 0;
    }
    std::uint64_t mBytes = 0;
};

void BM_SMDIPacketSend(benchmark::State& state)
{
    SinkTarget target;
    CSCSI::SetSimulatedTarget(&target);
    const std::vector<float> samples = Signal(2048);
    std::vector<std::uint8_t> message(CSMDIMessage::kBufferBytes);
    SCSIInterface address;
    CSMDIMessage link(&address);
    std::uint32_t number = 0;
    const double cpu0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        std::uint8_t* data = message.data() + 14;
        for (const float s : samples) {
            const auto word = static_cast<std::uint16_t>(SampleWords::FromFloat(s));
            *data++ = static_cast<std::uint8_t>(word >> 8);
            *data++ = static_cast<std::uint8_t>(word);
        }
        const std::uint32_t length = CSMDIMessage::BuildDataPck(message.data(), number++, message.data() + 14, 4096);
        link.SMSendData(message.data(), length, nullptr, 0, nullptr);
    }
    benchmark::DoNotOptimize(target.mBytes);
    ReportOfMidiPacket(state, Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0);
    CSCSI::SetSimulatedTarget(nullptr);
}
BENCHMARK(BM_SMDIPacketSend);

// A wait of 30 ticks (0.5 s) on an empty queue with the real clock.
void BM_ReplyWaitCPU(benchmark::State& state)
{
    ::setenv("VELMORA_MIDI", "loopback", 1);
    CLoopbackMidiNetwork::Reset();
    CLoopbackMidiNetwork::AddSource("Bench", "Out");
    auto* client = new CCoreMIDIClient;
    client->Initialize(TypeCode("Vlmr"), LStr255("Velmora"));
    client->SignInToMidi();
    CMIDIInPort* port = CMIDIInOutPortMngr::CreateMIDIInPort();
    port->Initialize(client, 0, 128, 0);
    const std::uint32_t ticks = CMIDISampler::GetTicksToWaitMidiMsg();
    CMIDISampler::SetTicksToWaitMidiMsg(30);
    CSDSSampler sampler;
    CMidiSDSHandshake reply(kSDSAck);
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double cpu0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
        const double wall0 = Seconds(CLOCK_MONOTONIC);
        benchmark::DoNotOptimize(sampler.GetSDSMidiMessage(port, reply, kSDSAck, nullptr));
        cpu += Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
        wall += Seconds(CLOCK_MONOTONIC) - wall0;
    }
    CMIDISampler::SetTicksToWaitMidiMsg(ticks);
    state.counters["cpu_of_wall"] = wall > 0.0 ? cpu / wall : 0.0;
    state.counters["cpu_ms_per_600_ticks"] = wall > 0.0 ? cpu / wall * 10.0 * 1000.0 : 0.0;
    port->Release(nullptr);
    client->Release(nullptr);
    CLoopbackMidiNetwork::Reset();
}
BENCHMARK(BM_ReplyWaitCPU)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
