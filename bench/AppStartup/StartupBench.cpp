// Warm start-up of the application to the point where the event loop would
// run (preferences, plug-in folders and recent files already made by an
// earlier start), then its tear-down; reported beside the floor measured in
// the same run: a bare Qt main window with a menu bar shown and closed. The
// aim is to stay within 3 times the floor... of the start-up work that is
// the application's own. The start is measured with no plug-in (VST_PATH and
// LV2_PATH name an empty folder) and with 50 VST plug-ins already known from
// an earlier start (copies of the test plug-in).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "AlertPresenter.h"
#include "CVelmoraApp.h"
#include "ScriptedAlertPresenter.h"

namespace {

void BM_BareQtWindow(benchmark::State& ioState)
{
    for (auto _ : ioState) {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
        window.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond);

std::filesystem::path gHome;

void BM_WarmStartUp(benchmark::State& ioState)
{
    const bool plugIns = ioState.range(0) != 0;
    ::setenv("VST_PATH", (gHome / (plugIns ? "fifty" : "none")).c_str(), 1);
    for (auto _ : ioState) {
        CVelmoraApp app;
        if (!app.StartUp())
            ioState.SkipWithError("start-up failed");
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_WarmStartUp)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
    fs::create_directories(home / "none");
    gHome = home;
    fs::create_directories(home / "fifty");
#ifdef VELMORA_TEST_GAIN_PLUGIN
    for (int i = 0; i < 50; ++i)
        fs::copy_file(VELMORA_TEST_GAIN_PLUGIN, home / "fifty" / ("gain" + std::to_string(i) + ".so"));
#endif
    ::setenv("VELMORA_HOME", home.c_str(), 1);
    ::setenv("VST_PATH", (home / "none").c_str(), 1);
    ::setenv("LV2_PATH", (home / "none").c_str(), 1);
    ::setenv("VELMORA_AUDIO_BACKEND", "null", 0);
    ::setenv("VELMORA_MIDI", "loopback", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    QApplication application(argc, argv);
    ScriptedAlertPresenter alerts;
    AlertPresenter::SetCurrent(&alerts);
    for (const char* folder : {"none", "fifty"}) {
        // The first start makes the files a warm start finds (and knows the
        // plug-ins).
        ::setenv("VST_PATH", (home / folder).c_str(), 1);
        CVelmoraApp first;
        first.StartUp();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AlertPresenter::SetCurrent(nullptr);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
