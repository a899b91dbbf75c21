// Opening a one-hour 16-bit stereo WAVE file as the editor opens it, until
// its waveform overview is ready (and a one-second one: the cost of an open
// whatever the file), beside reading the same bytes once (the
// floor: what `cat` does), both with the file's pages in the page cache
// (warm) and with them dropped from it first (cold: posix_fadvise, for this
// file only). The peak memory of the open is reported as a counter: MB of
// resident size above the size before the open, after the allocator gave
// back what it held free.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchWave.h"
#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "FileSystem.h"

namespace {

constexpr std::uint64_t kFrameBytes = 4;

std::string BenchFolder()
{
    // The program's folders go under VELMORA_HOME; a run by hand gets one.
    if (std::getenv("VELMORA_HOME") == nullptr) {
        char pattern[] = "/tmp/velmora-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern); made != nullptr)
            setenv("VELMORA_HOME", made, 1);
    }
    const std::string folder = std::string(std::getenv("VELMORA_HOME")) + "/bench";
    FileSystem::CreateFolders(folder);
    return folder;
}

constexpr std::uint64_t kWaveHeaderBytes = 44;

// A file of the seconds, made once per run: a 16-bit stereo 44.1 kHz WAVE
// file written in large pieces.
std::string MakeWaveFile(std::uint64_t inSeconds)
{
    const std::string file = BenchFolder() + "/" + std::to_string(inSeconds) + "s.wav";
    const std::uint64_t total = inSeconds * 44100 * kFrameBytes;
    FileSystem::CatalogInfo info;
    if (FileSystem::GetCatalogInfo(file, info) == 0 &&
        static_cast<std::uint64_t>(info.dataLogicalSize) == total + kWaveHeaderBytes)
        return file;
    WriteNoiseWave(file, total);
    return file;
}

const std::string& WaveFile(std::uint64_t inSeconds)
{
    static std::map<std::uint64_t, std::string> files;
    auto found = files.find(inSeconds);
    if (found == files.end())
        found = files.emplace(inSeconds, MakeWaveFile(inSeconds)).first;
    return found->second;
}

long ProcStatusKB(const char* inField)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string field = std::string(inField) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    }
    return 0;
}

void ResetPeakResidentSize()
{
    // Memory freed earlier would otherwise be reused without showing.
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Drops the file's pages from the page cache (cold runs).
void DropFromPageCache(const std::string& inPath)
{
    const int descriptor = ::open(inPath.c_str(), O_RDONLY);
    if (descriptor >= 0) {
        ::fdatasync(descriptor);
        ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
        ::close(descriptor);
    }
}

// Reads the whole file in 1 MiB pieces (what cat does); answers the bytes.
std::uint64_t ReadWhole(const std::string& inPath, std::vector<char>& ioBuffer)
{
    const int descriptor = ::open(inPath.c_str(), O_RDONLY);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got = ::pread(descriptor, ioBuffer.data(), ioBuffer.size(), static_cast<off_t>(total));
        if (got <= 0)
            break;
        total += static_cast<std::uint64_t>(got);
    }
    ::close(descriptor);
    return total;
}

void BM_ReadFileOnce(benchmark::State& ioState)
{
    const std::uint64_t seconds = static_cast<std::uint64_t>(ioState.range(0));
    const std::string& path = WaveFile(seconds);
    const bool cold = ioState.range(1) != 0;
    std::vector<char> buffer(1 << 20);
    for (auto _ : ioState) {
        if (cold) {
            ioState.PauseTiming();
            DropFromPageCache(path);
            ioState.ResumeTiming();
        }
        benchmark::DoNotOptimize(ReadWhole(path, buffer));
    }
    ioState.SetBytesProcessed(static_cast<std::int64_t>(ioState.iterations() * seconds * 44100 * kFrameBytes));
}
// Seconds and cold: one hour warm and cold, and one second warm (what an
// open costs whatever the file).
void Files(benchmark::internal::Benchmark* inBenchmark)
{
    inBenchmark->ArgNames({"seconds", "cold"})->Args({3600, 0})->Args({3600, 1})->Args({1, 0});
}

BENCHMARK(BM_ReadFileOnce)->Apply(Files)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenFileToOverviewReady(benchmark::State& ioState)
{
    const std::uint64_t seconds = static_cast<std::uint64_t>(ioState.range(0));
    const std::string& path = WaveFile(seconds);
    const bool cold = ioState.range(1) != 0;
    CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
    FSRef ref{path};
    double peakAboveStartMB = 0;
    // The floor beside each open: reading the same bytes, in the same state
    // of the page cache.
    std::vector<char> piece(1 << 20);
    double floorSeconds = 0;
    double openSeconds = 0;
    for (auto _ : ioState) {
        ioState.PauseTiming();
        // Warm: read once first, so that neither finds pages the machine
        // let go of since the last pass.
        if (cold)
            DropFromPageCache(path);
        else
            benchmark::DoNotOptimize(ReadWhole(path, piece));
        const auto floorStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadWhole(path, piece));
        floorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - floorStart).count();
        if (cold)
            DropFromPageCache(path);
        ResetPeakResidentSize();
        const long before = ProcStatusKB("VmRSS");
        ioState.ResumeTiming();
        const auto openStart = std::chrono::steady_clock::now();
        CAudioFile* file = nullptr;
        // As the editor opens a document: with its overview, editable.
        const OSStatus status =
            CAudioFileFactory::GetAudioFileFactory()->GetAudioFileFromFile(&file, &ref, 1, 3, 0, 1, 0, nullptr);
        openSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - openStart).count();
        ioState.PauseTiming();
        if (status != 0 || file == nullptr || !file->HasGraphicOverview()) {
            ioState.SkipWithError("the file did not open with its overview");
            break;
        }
        peakAboveStartMB = std::max(peakAboveStartMB, (ProcStatusKB("VmHWM") - before) / 1024.0);
        file->Release(nullptr);
        ioState.ResumeTiming();
    }
    ioState.counters["peak_MB_above_start"] = peakAboveStartMB;
    ioState.counters["x_read_floor"] = floorSeconds > 0 ? openSeconds / floorSeconds : 0;
    ioState.SetBytesProcessed(static_cast<std::int64_t>(ioState.iterations() * seconds * 44100 * kFrameBytes));
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
}
BENCHMARK(BM_OpenFileToOverviewReady)->Apply(Files)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
