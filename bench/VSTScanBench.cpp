// The scan of Debian's VST folder (/usr/lib/vst): cold, with an empty
// plug-in database, so that every plug-in is described in a child process,
// and warm, where the database answers for every unchanged plug-in. The aim
// is a warm scan under 1/20 of a cold one. The cold scan, with one child per
// core, also beside the same scan one plug-in at a time in the same run
// ("speedup": one at a time / at once). Forked children share the machine's
// cores, caches and memory, and a virtual machine may not give each of its
// cores a whole core: "machine_ceiling" is the speedup that the same number
// of children reach on a plain busy loop in the same run, the most any
// work split into processes can gain here, and "of_ceiling" the scan's
// speedup as a share of it.
// Skipped where the folder is missing. Runs in its own VELMORA_HOME unless
// one is set.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/wait.h>
#include <unistd.h>

#include "CAudioFileFactory.h"
#include "CVSTPlugInManager.h"
#include "CWorkTeam.h"
#include "FileSystem.h"
#include "ScriptedAlertPresenter.h"

namespace {

constexpr const char* kSystemFolder = "/usr/lib/vst";

// The database file, in a private home; empty when the scan cannot run.
std::string PrepareScan()
{
    if (!std::filesystem::is_directory(kSystemFolder))
        return {};
    if (std::getenv("VELMORA_HOME") == nullptr) {
        char pattern[] = "/tmp/velmora-bench-XXXXXX";
        if (const char* made = ::mkdtemp(pattern); made != nullptr) {
            ::setenv("VELMORA_HOME", made, 1);
            // The private home goes when the run ends.
            std::atexit([] {
                std::error_code error;
                std::filesystem::remove_all(std::getenv("VELMORA_HOME"), error);
            });
        }
    }
    ::setenv("VST_PATH", kSystemFolder, 1);
    FSRef folder;
    if (CAudioFileFactory::InitializeSuppFolderFSSpec(nullptr) != 0 || CAudioFileFactory::GetSuppFolderFSRef(&folder) != 0)
        return {};
    return FileSystem::Join(folder.path, CVSTPlugInManager::kDatabaseFileName);
}

// Seconds for inChildren forked children that each spin the same loop.
double SpinSeconds(unsigned inChildren)
{
    const auto start = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < inChildren; ++i) {
        if (::fork() == 0) {
            volatile std::uint64_t sum = 0;
            for (std::uint64_t n = 0; n < 300'000'000; ++n)
                sum = sum + n * n;
            ::_exit(0);
        }
    }
    while (::wait(nullptr) > 0) {
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How much faster inChildren children at once get through the same loops
// than one after another.
double MachineCeiling(unsigned inChildren)
{
    const double one = SpinSeconds(1);
    return static_cast<double>(inChildren) * one / SpinSeconds(inChildren);
}

void Scan(benchmark::State& state)
{
    CVSTPlugInManager manager;
    manager.Initialize();
    state.counters["plug-ins"] = manager.GetNumOfEffects() + manager.GetNumOfSynths();
    state.counters["validated"] = manager.GetValidatedCount();
}

// A scan's database file and the scripted alerts that answer "OK" to the
// question about new plug-ins.
struct ScanSetUp {
    std::string database = PrepareScan();
    ScriptedAlertPresenter alerts;
    AlertPresenter::Installer installer{alerts};
};

// Warm: the database is made once and kept.
void BM_VSTScanWarm(benchmark::State& state)
{
    const ScanSetUp setUp;
    if (setUp.database.empty()) {
        state.SkipWithError("no VST folder");
        return;
    }
    const std::string& database = setUp.database;
    if (!FileSystem::Exists(database)) {
        CVSTPlugInManager first;
        first.Initialize();
    }
    for (auto _ : state)
        Scan(state);
}
BENCHMARK(BM_VSTScanWarm)->Unit(benchmark::kMillisecond);

// Cold: the database emptied before each scan, which runs with one child per
// core and then one plug-in at a time.
void BM_VSTScanCold(benchmark::State& state)
{
    const ScanSetUp setUp;
    if (setUp.database.empty()) {
        state.SkipWithError("no VST folder");
        return;
    }
    const std::string& database = setUp.database;
    double parallel = 0.0;
    double single = 0.0;
    for (auto _ : state) {
        for (const unsigned atOnce : {1u, 0u}) {
            FileSystem::Delete(database);
            CVSTPlugInManager::SetValidationsAtOnce(atOnce);
            const auto start = std::chrono::steady_clock::now();
            Scan(state);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            (atOnce == 1 ? single : parallel) += seconds;
            if (atOnce == 0)
                state.SetIterationTime(seconds);
        }
    }
    CVSTPlugInManager::SetValidationsAtOnce(0);
    const double ceiling = MachineCeiling(CWorkTeam::Cores());
    state.counters["machine_ceiling"] = ceiling;
    state.counters["of_ceiling"] = parallel > 0.0 ? single / parallel / ceiling : 0.0;
    state.counters["one_at_a_time_ms"] = 1000.0 * single / static_cast<double>(state.iterations());
    state.counters["speedup"] = parallel > 0.0 ? single / parallel : 0.0;
}
BENCHMARK(BM_VSTScanCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
