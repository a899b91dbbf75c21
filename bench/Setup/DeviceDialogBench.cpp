// Opening the audio device settings dialog over ten Null devices (loading
// the window, wrapping its 21 controls and building every menu from the
// driver) beside the floor measured in the same run: a bare QDialog with
// the same 13 menus, 2 check boxes and 6 texts filled with as many items.
// The aim is to stay within 3 times the floor. load_us and menus_us split
// the time between loading the interface file and building the menus.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>

#include "../../tests/AudioEngine/NullAudioTestSupport.h"
#include "CXCoreAudioDriverDLG.h"
#include "CXCoreAudioDriverGUI.h"
#include "CXViewRegistry.h"

namespace {

constexpr int kDevices = 10;

std::vector<NullAudioDeviceConfig> TenDevices()
{
    std::vector<NullAudioDeviceConfig> devices;
    for (int i = 0; i < kDevices; ++i) {
        NullAudioDeviceConfig config;
        config.uid = "Null " + std::to_string(i);
        config.name = config.uid;
        config.inputSources = {"Line", "Microphone"};
        devices.push_back(config);
    }
    return devices;
}

// Time spent loading the window and building the menus, summed over runs.
double sLoadSeconds = 0.0;
double sBuildSeconds = 0.0;

void OpenDialog(CCoreAudioDriver* inDriver)
{
    const auto start = std::chrono::steady_clock::now();
    CXCoreAudioDriverDLG dialog;
    dialog.FinishCreate();
    const auto loaded = std::chrono::steady_clock::now();
    dialog.GetDriverGUI()->SetManager(inDriver);
    sLoadSeconds += std::chrono::duration<double>(loaded - start).count();
    sBuildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - loaded).count();
    benchmark::DoNotOptimize(dialog.GetDriverGUI());
    dialog.GetDriverGUI()->SetManager(nullptr);
}

void OpenBareDialog()
{
    QDialog dialog;
    for (int menu = 0; menu < 13; ++menu) {
        auto* box = new QComboBox(&dialog);
        const int items = menu < 3 ? kDevices : 8;
        for (int i = 0; i < items; ++i)
            box->addItem(QString::number(i));
        box->setCurrentIndex(1);
    }
    for (int i = 0; i < 2; ++i)
        (new QCheckBox(&dialog))->setChecked(true);
    for (int i = 0; i < 6; ++i)
        new QLabel(QStringLiteral("44100 Hz"), &dialog);
    benchmark::DoNotOptimize(&dialog);
}

template <typename Run> double SecondsPer(Run inRun, int inRounds)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < inRounds; ++i)
        inRun();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / inRounds;
}

void BM_DeviceDialogOpen(benchmark::State& state)
{
    NullAudioSetup audio(TenDevices());
    if (audio.Open() != 0) {
        state.SkipWithError("no driver");
        return;
    }
    // The floor as the best of five runs of 60, so that a moment of load on
    // the machine does not make the ratio look better than it is.
    double floor = SecondsPer(OpenBareDialog, 60);
    for (int run = 1; run < 5; ++run)
        floor = std::min(floor, SecondsPer(OpenBareDialog, 60));
    sLoadSeconds = 0.0;
    sBuildSeconds = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        OpenDialog(audio.Driver());
    const double perOpen = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = perOpen / floor;
    const double runs = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["load_us"] = sLoadSeconds / runs * 1e6;
    state.counters["menus_us"] = sBuildSeconds / runs * 1e6;
}
BENCHMARK(BM_DeviceDialogOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    QApplication application(argc, argv);
    CXViewRegistry::RegisterFrameworkClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
