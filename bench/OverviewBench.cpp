// Opening a one-hour 16-bit stereo file until its waveform overview is
// ready, beside reading the same bytes once; the peak memory of the open is
// reported as a counter (MB above the resident size before the open).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "FileSystem.h"

namespace {

constexpr std::uint64_t kOneHourFrames = 3600ull * 44100;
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

// The one-hour file, made once per run: raw 16-bit big-endian stereo.
const std::string& OneHourFile()
{
    static const std::string path = [] {
        const std::string file = BenchFolder() + "/one-hour.raw";
        const std::uint64_t total = kOneHourFrames * kFrameBytes;
        FileSystem::CatalogInfo info;
        if (FileSystem::GetCatalogInfo(file, info) == 0 && static_cast<std::uint64_t>(info.dataLogicalSize) == total)
            return file;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::vector<char> block(1 << 22);
        std::uint32_t state = 1;
        for (char& byte : block) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<char>(state >> 24);
        }
        for (std::uint64_t written = 0; written < total; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), total - written)));
        return file;
    }();
    return path;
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
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_ReadOneHourFileOnce(benchmark::State& ioState)
{
    const std::string& path = OneHourFile();
    std::vector<char> buffer(1 << 20);
    for (auto _ : ioState) {
        const int descriptor = ::open(path.c_str(), O_RDONLY);
        std::uint64_t total = 0;
        for (;;) {
            const ssize_t got = ::pread(descriptor, buffer.data(), buffer.size(), static_cast<off_t>(total));
            if (got <= 0)
                break;
            total += static_cast<std::uint64_t>(got);
        }
        ::close(descriptor);
        benchmark::DoNotOptimize(total);
    }
    ioState.SetBytesProcessed(static_cast<std::int64_t>(ioState.iterations() * kOneHourFrames * kFrameBytes));
}
BENCHMARK(BM_ReadOneHourFileOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenOneHourFileToOverviewReady(benchmark::State& ioState)
{
    const std::string& path = OneHourFile();
    CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
    CAudioFilePrms prms;
    prms.SetNumOfChannels(2);
    prms.SetBitPerSample(16);
    prms.SetByteOrder(1);
    FSRef ref{path};
    double peakAboveStartMB = 0;
    for (auto _ : ioState) {
        ioState.PauseTiming();
        const long before = ProcStatusKB("VmRSS");
        ResetPeakResidentSize();
        ioState.ResumeTiming();
        CAudioFile* file = nullptr;
        const OSStatus status =
            CAudioFileFactory::GetAudioFileFactory()->GetAudioFileFromFile(&file, &ref, 1, 3, 0, 1, 1, &prms);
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
    ioState.SetBytesProcessed(static_cast<std::int64_t>(ioState.iterations() * kOneHourFrames * kFrameBytes));
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
}
BENCHMARK(BM_OpenOneHourFileToOverviewReady)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
