// Warm start-up of the application to the point where the event loop would
// run (preferences, plug-in folders and recent files already made by an
// earlier start), then its tear-down; reported beside the floor measured in
// the same run: a bare Qt main window with a menu bar shown and closed. The
// aim is to stay within 3 times the floor... of the start-up work that is
// the application's own. No plug-in is scanned (VST_PATH and LV2_PATH name
// an empty folder).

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

void BM_WarmStartUp(benchmark::State& ioState)
{
    for (auto _ : ioState) {
        CVelmoraApp app;
        if (!app.StartUp())
            ioState.SkipWithError("start-up failed");
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_WarmStartUp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
    fs::create_directories(home / "none");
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
    {
        CVelmoraApp first; // the first start makes the files a warm start finds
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
