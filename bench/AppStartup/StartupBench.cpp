// Warm start-up of the application to its event loop (preferences, plug-in
// folders and recent files already made by an earlier start), then its
// tear-down, beside the floor measured in the same run: a bare Qt main
// window with a menu bar shown and closed. The aim is to stay within 3
// times the floor. Measured twice:
// - as processes: the real velmora started with a quit request waiting
//   (SIGTERM, blocked until the start-up is done, so it is taken by the
//   event loop's first turn), beside velmora_bare_qt_window, a program that
//   shows the bare window and quits from its event loop's first turn; wall
//   time, with the children's CPU time as a counter;
// - in this process, where Qt is already started: the application's own
//   start-up work beside the bare window alone.
// Each start is made with no plug-in (VST_PATH and LV2_PATH name an empty
// folder) and with 50 VST plug-ins already known from an earlier start
// (copies of the test plug-in).

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

double ChildrenCPUSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Starts inProgram and waits for its end; with inQuitRequest, a SIGTERM
// waits for it from the start (blocked across the exec, as velmora blocks it
// until its start-up is done). False when the program does not end with 0.
bool RunProcess(const char* inProgram, bool inQuitRequest)
{
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &term, &old);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!inQuitRequest)
            ::sigprocmask(SIG_SETMASK, &old, nullptr);
        ::execl(inProgram, inProgram, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    if (child < 0)
        return false;
    if (inQuitRequest)
        ::kill(child, SIGTERM);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double TimeOne(const char* inProgram, bool inQuitRequest)
{
    const auto start = std::chrono::steady_clock::now();
    if (!RunProcess(inProgram, inQuitRequest))
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BareQtWindowProcess(benchmark::State& ioState)
{
    const double cpuBefore = ChildrenCPUSeconds();
    for (auto _ : ioState) {
        const double seconds = TimeOne(VELMORA_BARE_QT_WINDOW, false);
        if (seconds < 0) {
            ioState.SkipWithError("the bare window's program did not end with 0");
            break;
        }
        ioState.SetIterationTime(seconds);
    }
    ioState.counters["cpu_ms"] = benchmark::Counter((ChildrenCPUSeconds() - cpuBefore) * 1000.0,
                                                    benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BareQtWindowProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each iteration also starts the bare window's program just before, so that
// the ratio compares starts made under the same load of the machine.
void BM_WarmStartUpProcess(benchmark::State& ioState)
{
    ::setenv("VST_PATH", (gHome / (ioState.range(0) != 0 ? "fifty" : "none")).c_str(), 1);
    double floor = 0.0;
    double total = 0.0;
    for (auto _ : ioState) {
        const double bare = TimeOne(VELMORA_BARE_QT_WINDOW, false);
        const double seconds = TimeOne(VELMORA_PROGRAM, true);
        if (bare < 0 || seconds < 0) {
            ioState.SkipWithError("a program did not end with 0");
            break;
        }
        floor += bare;
        total += seconds;
        ioState.SetIterationTime(seconds);
    }
    ioState.counters["floor_ms"] =
        benchmark::Counter(floor * 1000.0, benchmark::Counter::kAvgIterations);
    ioState.counters["ratio"] = floor > 0 ? total / floor : 0.0;
}
BENCHMARK(BM_WarmStartUpProcess)->Arg(0)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);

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
