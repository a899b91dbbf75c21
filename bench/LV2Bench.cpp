// The LV2 host's costs beside their floors measured in the same run:
// 256 stereo frames through the host and mda Delay beside lilv_instance_run
// of a bare instance of the same plug-in (the host's share of a block: input
// and output copies, controls, atom buffers, balance and meters), and the
// scan of the world beside lilv's lv2ls on the same search path.

#include <benchmark/benchmark.h>

#include <lilv/lilv.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CAUPlugIn.h"
#include "CLV2World.h"

namespace {

constexpr std::uint32_t kFrames = 256;
constexpr const char* kDelayURI = "http://drobilla.net/plugins/mda/Delay";

const CLV2World::PlugInEntry* DelayEntry()
{
    ::setenv("LV2_PATH", "/usr/lib/lv2", 0);
    return CLV2World::Get().FindPlugIn(std::string(kDelayURI));
}

void BM_LV2HostDelay256(benchmark::State& state)
{
    const CLV2World::PlugInEntry* entry = DelayEntry();
    auto* plugIn = new CAUPlugIn;
    if (entry == nullptr || plugIn->Load(entry->description, 44100.0f, 1) != 0) {
        plugIn->Release(nullptr);
        state.SkipWithError("mda Delay not installed");
        return;
    }
    plugIn->DoTurnOn(1);
    std::vector<float> left(kFrames, 0.25f), right(kFrames, -0.25f), outLeft(kFrames), outRight(kFrames);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    std::uint32_t produced = 0;
    for (auto _ : state) {
        plugIn->ProcessAudioBuffers(0, in, out, 2, kFrames, &produced, 0, 44100.0f, 0);
        benchmark::DoNotOptimize(outLeft.data());
    }
    plugIn->Release(nullptr);
}
BENCHMARK(BM_LV2HostDelay256);

// The floor: the same plug-in instantiated by lilv alone, its ports connected
// once, run on the same buffers.
void BM_LV2BareDelay256(benchmark::State& state)
{
    const CLV2World::PlugInEntry* entry = DelayEntry();
    if (entry == nullptr) {
        state.SkipWithError("mda Delay not installed");
        return;
    }
    LilvInstance* instance = lilv_plugin_instantiate(entry->plugin, 44100.0, nullptr);
    if (instance == nullptr) {
        state.SkipWithError("not instantiated");
        return;
    }
    const LilvPlugin* plugin = entry->plugin;
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> controls(ports), minimum(ports), maximum(ports), defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    std::vector<float> left(kFrames, 0.25f), right(kFrames, -0.25f), outLeft(kFrames), outRight(kFrames);
    float* audioIn[2] = {left.data(), right.data()};
    float* audioOut[2] = {outLeft.data(), outRight.data()};
    std::size_t ins = 0, outs = 0;
    const CLV2World::Nodes& nodes = CLV2World::Get().GetNodes();
    for (std::uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        const bool input = lilv_port_is_a(plugin, port, nodes.inputPort);
        if (lilv_port_is_a(plugin, port, nodes.audioPort)) {
            lilv_instance_connect_port(instance, p, input ? audioIn[ins++ % 2] : audioOut[outs++ % 2]);
        } else {
            controls[p] = defaults[p];
            lilv_instance_connect_port(instance, p, &controls[p]);
        }
    }
    lilv_instance_activate(instance);
    for (auto _ : state) {
        lilv_instance_run(instance, kFrames);
        benchmark::DoNotOptimize(outLeft.data());
    }
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}
BENCHMARK(BM_LV2BareDelay256);

// The world's load and scan (names, kinds, identities) against lv2ls, a
// process of lilv's that loads the same world and lists its plug-ins.
void BM_LV2Scan(benchmark::State& state)
{
    ::setenv("LV2_PATH", "/usr/lib/lv2", 0);
    for (auto _ : state) {
        CLV2World::Reload();
        benchmark::DoNotOptimize(CLV2World::Get().GetPlugIns().size());
    }
}
BENCHMARK(BM_LV2Scan)->Unit(benchmark::kMillisecond);

void BM_LV2Lv2ls(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system("LV2_PATH=/usr/lib/lv2 lv2ls >/dev/null 2>&1"));
}
BENCHMARK(BM_LV2Lv2ls)->Unit(benchmark::kMillisecond);

} // namespace
