// The scan of Debian's VST folder (/usr/lib/vst): cold, with an empty
// plug-in database, so that every plug-in is described in a child process,
// and warm, where the database answers for every unchanged plug-in. The aim
// is a warm scan under 1/20 of a cold one. Skipped where the folder is
// missing. Runs in its own VELMORA_HOME unless one is set.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "CAudioFileFactory.h"
#include "CVSTPlugInManager.h"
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

void Scan(benchmark::State& state)
{
    CVSTPlugInManager manager;
    manager.Initialize();
    state.counters["plug-ins"] = manager.GetNumOfEffects() + manager.GetNumOfSynths();
    state.counters["validated"] = manager.GetValidatedCount();
}

// Scans with a database kept warm or emptied before each scan; the question
// about new plug-ins is answered "OK" by the scripted alerts.
void ScanBenchmark(benchmark::State& state, bool inCold)
{
    const std::string database = PrepareScan();
    if (database.empty()) {
        state.SkipWithError("no VST folder");
        return;
    }
    ScriptedAlertPresenter alerts;
    AlertPresenter::Installer installer(alerts);
    if (!inCold && !FileSystem::Exists(database)) {
        CVSTPlugInManager first;
        first.Initialize();
    }
    for (auto _ : state) {
        if (inCold) {
            state.PauseTiming();
            FileSystem::Delete(database);
            state.ResumeTiming();
        }
        Scan(state);
    }
}

void BM_VSTScanCold(benchmark::State& state)
{
    ScanBenchmark(state, true);
}
BENCHMARK(BM_VSTScanCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_VSTScanWarm(benchmark::State& state)
{
    ScanBenchmark(state, false);
}
BENCHMARK(BM_VSTScanWarm)->Unit(benchmark::kMillisecond);

} // namespace
