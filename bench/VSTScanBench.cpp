// The scan of Debian's VST folder (/usr/lib/vst): cold, with an empty
// plug-in database, so that every plug-in is described in a child process,
// and warm, where the database answers for every unchanged plug-in. The aim
// is a warm scan under 1/20 of a cold one. The cold scan, with one child per
// core and the suites' shared libraries preloaded for their plug-ins, also
// beside the same scan one plug-in at a time in plain children in the same
// run ("speedup": one at a time / at once) and beside one child per core
// without preloading ("at_once_plain_ms"). The descriptions of every mode
// must be the same ("descriptions_differ" counts those that are not). Forked
// children share the machine's cores, caches and memory, and a virtual
// machine may not give each of its cores a whole core: "machine_ceiling" is
// the speedup that the same number of children reach on a plain busy loop in
// the same run (from the best of three tries), the most that work split into
// processes without sharing any can gain here, and "of_ceiling" the scan's
// speedup as a share of it.
// Skipped where the folder is missing. Runs in its own VELMORA_HOME unless
// one is set.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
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
// than one after another, from the best of three tries of each: a try only
// loses time to other work on the machine, never gains it.
double MachineCeiling(unsigned inChildren)
{
    double one = 0.0;
    double many = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double single = SpinSeconds(1);
        const double together = SpinSeconds(inChildren);
        one = i == 0 ? single : std::min(one, single);
        many = i == 0 ? together : std::min(many, together);
    }
    return static_cast<double>(inChildren) * one / many;
}

// The descriptions of a scan's database, by path.
using Descriptions = std::map<std::string, VSTPlugInDescription>;

Descriptions Scan(benchmark::State& state)
{
    CVSTPlugInManager manager;
    manager.Initialize();
    state.counters["plug-ins"] = manager.GetNumOfEffects() + manager.GetNumOfSynths();
    state.counters["validated"] = manager.GetValidatedCount();
    Descriptions descriptions;
    for (const auto& row : manager.GetDatabase().GetRows())
        descriptions[row.path] = row.description;
    return descriptions;
}

// How many plug-ins inOther describes otherwise than inOne, or not at all.
double CountDifferences(const Descriptions& inOne, const Descriptions& inOther)
{
    double differ = 0;
    for (const auto& [path, description] : inOne) {
        const auto other = inOther.find(path);
        if (other == inOther.end() || !(other->second == description))
            ++differ;
    }
    return differ + static_cast<double>(inOther.size() > inOne.size() ? inOther.size() - inOne.size() : 0);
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

// Cold: the database emptied before each scan, which runs one plug-in at a
// time in plain children, then with one plain child per core, then with one
// child per core and preloading.
void BM_VSTScanCold(benchmark::State& state)
{
    const ScanSetUp setUp;
    if (setUp.database.empty()) {
        state.SkipWithError("no VST folder");
        return;
    }
    struct Mode {
        unsigned atOnce;
        bool preload;
        double seconds = 0.0;
        Descriptions descriptions;
    };
    std::array<Mode, 3> modes{{{1, false, 0.0, {}}, {0, false, 0.0, {}}, {0, true, 0.0, {}}}};
    Mode& single = modes[0];
    Mode& plain = modes[1];
    Mode& parallel = modes[2];
    for (auto _ : state) {
        for (Mode& mode : modes) {
            FileSystem::Delete(setUp.database);
            CVSTPlugInManager::SetValidationsAtOnce(mode.atOnce);
            CVSTPlugInManager::SetPreloadSharedLibraries(mode.preload);
            const auto start = std::chrono::steady_clock::now();
            mode.descriptions = Scan(state);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            mode.seconds += seconds;
            if (&mode == &parallel)
                state.SetIterationTime(seconds);
        }
    }
    CVSTPlugInManager::SetValidationsAtOnce(0);
    CVSTPlugInManager::SetPreloadSharedLibraries(true);
    const double iterations = static_cast<double>(state.iterations());
    const double ceiling = MachineCeiling(CWorkTeam::Cores());
    const double speedup = parallel.seconds > 0.0 ? single.seconds / parallel.seconds : 0.0;
    state.counters["machine_ceiling"] = ceiling;
    state.counters["of_ceiling"] = speedup / ceiling;
    state.counters["one_at_a_time_ms"] = 1000.0 * single.seconds / iterations;
    state.counters["at_once_plain_ms"] = 1000.0 * plain.seconds / iterations;
    state.counters["speedup"] = speedup;
    const double differ = CountDifferences(single.descriptions, parallel.descriptions) +
                          CountDifferences(single.descriptions, plain.descriptions);
    state.counters["descriptions_differ"] = differ;
    if (differ > 0)
        state.SkipWithError("the modes describe plug-ins differently");
}
BENCHMARK(BM_VSTScanCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
