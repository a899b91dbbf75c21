// The marker drawer over a file with 5,000 generic markers and 500
// regions: building all rows when the drawer is made (aim 200 ms), and
// following an undo that gives back every marker and region (aim 500 ms),
// each beside the model's own work (the floor: adding the markers and
// regions to the model with no drawer listening).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <QWidget>

#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CXDrawerWindow.h"
#include "CXMarkerManagerGUI.h"
#include "CXMarkerMgrWnd.h"
#include "CollapsableTree.h"
#include "EditorBench.h"

namespace {

using namespace editorbench;

constexpr std::uint32_t kMarkers = 5000;
constexpr std::uint32_t kRegions = 500;

double Seconds(std::chrono::steady_clock::time_point inStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inStart).count();
}

void AddMarkersAndRegions(CAudioSample* inSample)
{
    for (std::uint32_t i = 0; i < kMarkers; ++i) {
        MarkerPositionParams add;
        add.position = (i * 7919u) % (44100u * 60u);
        inSample->DoCommand(kCmdAddGenericMarker, &add);
    }
    for (std::uint32_t i = 0; i < kRegions; ++i) {
        AudioRegionParams add;
        add.start = i * 5000;
        add.end = i * 5000 + 4000;
        inSample->DoCommand(kCmdAddRegion, &add);
    }
}

// A sample of a minute with the markers (in a shuffled order) and regions;
// the model's own time to take them.
CAudioSample* Populated(double* outModelSeconds = nullptr)
{
    const std::string path = MakeFile("drawer.aif", 1, 60, [](std::int64_t, int) { return 0.0f; });
    CAudioSample* sample = Open(path, 0);
    const auto start = std::chrono::steady_clock::now();
    AddMarkersAndRegions(sample);
    if (outModelSeconds != nullptr)
        *outModelSeconds = Seconds(start);
    return sample;
}

void BM_DrawerBuild(benchmark::State& ioState)
{
    double modelSeconds = 0.0;
    CAudioSample* sample = Populated(&modelSeconds);
    QWidget parent;
    double total = 0.0;
    for (auto _ : ioState) {
        CXMarkerMgrWnd drawer(&parent, kWindowEdgeLeft);
        const auto start = std::chrono::steady_clock::now();
        drawer.Initialize(sample);
        const double took = Seconds(start);
        total += took;
        ioState.SetIterationTime(took);
        benchmark::DoNotOptimize(drawer.GetTable()->GetRegionsHeaderRow());
    }
    const double perBuild = total / static_cast<double>(std::max<benchmark::IterationCount>(1, ioState.iterations()));
    ioState.counters["floor_ms"] = modelSeconds * 1e3;
    ioState.counters["x_floor"] = modelSeconds > 0.0 ? perBuild / modelSeconds : 0.0;
    ioState.counters["x_aim"] = perBuild / 0.2;
    sample->Release(nullptr);
}
BENCHMARK(BM_DrawerBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// What the model does when an undo gives the markers and regions back: it
// removes every generic marker (2009) and region (2505) and adds each again.
double ReAddEverything(CAudioSample* inSample)
{
    const auto start = std::chrono::steady_clock::now();
    inSample->DoCommand(kCmdRemoveAllGenericMarkers, nullptr);
    inSample->DoCommand(kCmdRemoveAllRegions, nullptr);
    AddMarkersAndRegions(inSample);
    return Seconds(start);
}

void BM_DrawerFollowsAnUndoOfEveryMarker(benchmark::State& ioState)
{
    CAudioSample* sample = Populated();
    const double floor = ReAddEverything(sample); // no drawer listening
    QWidget parent;
    auto drawer = std::make_unique<CXMarkerMgrWnd>(&parent, kWindowEdgeLeft);
    drawer->Initialize(sample);
    double total = 0.0;
    for (auto _ : ioState) {
        const double took = ReAddEverything(sample);
        total += took;
        ioState.SetIterationTime(took);
    }
    const double perUndo = total / static_cast<double>(std::max<benchmark::IterationCount>(1, ioState.iterations()));
    ioState.counters["floor_ms"] = floor * 1e3;
    ioState.counters["x_floor"] = floor > 0.0 ? perUndo / floor : 0.0;
    ioState.counters["x_aim"] = perUndo / 0.5;
    ioState.counters["rows"] = drawer->GetTable()->GetCollapsableTree().CountAllNodes();
    drawer.reset();
    sample->Release(nullptr);
}
BENCHMARK(BM_DrawerFollowsAnUndoOfEveryMarker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
