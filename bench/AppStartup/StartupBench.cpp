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
//
// Opening a file: the real program started with a 1-, 10- or 60-minute
// 16-bit stereo WAVE file (warm: read once before), timed until its editor
// has painted the file's waveform (the program writes a byte to the
// descriptor VELMORA_FIRST_WAVEFORM_FD names), beside the library's open of
// the same file with its overview (in this process) and the bare window's
// program timed to its window's first paint in the same way
// (VELMORA_FIRST_PAINT_FD), in the same iteration. The aim: the program
// within 1.5 times the library's open plus the bare window's first paint
// ("x_budget" at most 1, from the iterations' sums; "x_budget_median", the
// median of the iterations' own ratios). The bare window's run to its end
// (it quits before it paints) is reported beside, as "bare_end_ms".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "../BenchWave.h"
#include "AlertPresenter.h"
#include "CAudioFile.h"
#include "CAudioFileFactory.h"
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

// A 16-bit stereo 44.1 kHz WAVE file of the minutes, made once per run.
std::string WaveFile(std::int64_t inMinutes)
{
    static std::map<std::int64_t, std::string> files;
    if (const auto found = files.find(inMinutes); found != files.end())
        return found->second;
    const std::string path = (gHome / ("open" + std::to_string(inMinutes) + "min.wav")).string();
    const std::uint64_t data = static_cast<std::uint64_t>(inMinutes) * 60 * 44100 * 4;
    WriteNoiseWave(path, data);
    files.emplace(inMinutes, path);
    return path;
}

// Reads the file once, so that its pages are in the page cache.
void WarmUp(const std::string& inPath)
{
    std::vector<char> piece(1 << 20);
    const int descriptor = ::open(inPath.c_str(), O_RDONLY);
    std::int64_t at = 0;
    for (ssize_t got = 1; descriptor >= 0 && got > 0; at += got)
        got = ::pread(descriptor, piece.data(), piece.size(), at);
    if (descriptor >= 0)
        ::close(descriptor);
}

// The library's open as the editor makes it: with its overview, editable.
double LibraryOpenSeconds(const std::string& inPath)
{
    const bool made = CAudioFileFactory::GetAudioFileFactory() == nullptr;
    if (made)
        CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
    FSRef ref{inPath};
    const auto start = std::chrono::steady_clock::now();
    CAudioFile* file = nullptr;
    const OSStatus status =
        CAudioFileFactory::GetAudioFileFactory()->GetAudioFileFromFile(&file, &ref, 1, 3, 0, 1, 0, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool opened = status == 0 && file != nullptr && file->HasGraphicOverview();
    if (file != nullptr)
        file->Release(nullptr);
    if (made)
        CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
    return opened ? seconds : -1.0;
}

// The program the open benchmark starts: VELMORA_BENCH_PROGRAM names
// another build of it (an earlier one, to compare in the same run).
const char* ProgramToOpen()
{
    const char* named = std::getenv("VELMORA_BENCH_PROGRAM");
    return named != nullptr && *named != 0 ? named : VELMORA_PROGRAM;
}

// Starts inProgram (on inPath when it is not empty) with inVariable naming a
// descriptor, and answers the seconds until a byte comes on it (-1 when none
// came within a minute); the program is then asked to quit and waited for.
double SecondsToFirstPaint(const char* inProgram, const std::string& inPath, const char* inVariable)
{
    int channel[2] = {-1, -1};
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return -1.0;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int descriptor = ::dup(channel[1]);
        ::setenv(inVariable, std::to_string(descriptor).c_str(), 1);
        if (inPath.empty())
            ::execl(inProgram, inProgram, static_cast<char*>(nullptr));
        else
            ::execl(inProgram, inProgram, inPath.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(channel[1]);
    double seconds = -1.0;
    if (child > 0) {
        pollfd wait{channel[0], POLLIN, 0};
        char byte = 0;
        if (::poll(&wait, 1, 60000) == 1 && ::read(channel[0], &byte, 1) == 1)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ::kill(child, SIGTERM);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(channel[0]);
    return seconds;
}

// The program on the file, to its first painted waveform.
double ProgramOpenSeconds(const std::string& inPath)
{
    return SecondsToFirstPaint(ProgramToOpen(), inPath, "VELMORA_FIRST_WAVEFORM_FD");
}

// The bare window's program, to the end of its window's first paint.
double BareFirstPaintSeconds()
{
    return SecondsToFirstPaint(VELMORA_BARE_QT_WINDOW, std::string(), "VELMORA_FIRST_PAINT_FD");
}

void BM_OpenFileToFirstWaveform(benchmark::State& ioState)
{
    ::setenv("VST_PATH", (gHome / "none").c_str(), 1);
    const std::string path = WaveFile(ioState.range(0));
    double library = 0.0;
    double bare = 0.0;
    double bareEnd = 0.0;
    double total = 0.0;
    std::vector<double> ratios;
    for (auto _ : ioState) {
        WarmUp(path);
        const double libraryOne = LibraryOpenSeconds(path);
        const double bareEndOne = TimeOne(VELMORA_BARE_QT_WINDOW, false);
        const double bareOne = BareFirstPaintSeconds();
        const double seconds = ProgramOpenSeconds(path);
        if (libraryOne < 0 || bareEndOne < 0 || bareOne < 0 || seconds < 0) {
            ioState.SkipWithError("an open or the bare window failed");
            break;
        }
        library += libraryOne;
        bare += bareOne;
        bareEnd += bareEndOne;
        total += seconds;
        ratios.push_back(seconds / (1.5 * libraryOne + bareOne));
        ioState.SetIterationTime(seconds);
    }
    ioState.counters["library_ms"] = benchmark::Counter(library * 1000.0, benchmark::Counter::kAvgIterations);
    ioState.counters["bare_ms"] = benchmark::Counter(bare * 1000.0, benchmark::Counter::kAvgIterations);
    ioState.counters["bare_end_ms"] = benchmark::Counter(bareEnd * 1000.0, benchmark::Counter::kAvgIterations);
    ioState.counters["x_library"] = library > 0 ? total / library : 0.0;
    ioState.counters["x_budget"] = library > 0 ? total / (1.5 * library + bare) : 0.0;
    // The iterations' own ratios, each of starts made one after the other:
    // their median leaves out an iteration that a busy moment of the
    // machine slowed.
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        const std::size_t middle = ratios.size() / 2;
        ioState.counters["x_budget_median"] =
            ratios.size() % 2 != 0 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2.0;
    }
}
BENCHMARK(BM_OpenFileToFirstWaveform)
    ->ArgName("minutes")
    ->Arg(1)
    ->Arg(10)
    ->Arg(60)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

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
