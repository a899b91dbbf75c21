// The MD5 digest and the writing of a DDP image over a large file, each
// measured beside its peer in the same iteration: md5sum over the same file,
// and cp plus md5sum for the image (the writer copies the audio and digests
// every file it wrote). The file stays in the page cache, so both sides read
// from memory. Counters: our rate and the peer's in MB/s, and their ratio
// (above 1: we are faster).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CAudioCDTrackInfo.h"
#include "CDDPImageWriter.h"
#include "CFile.h"
#include "CMD5Encoder.h"
#include "FileSystem.h"
#include "TPPArray.h"

namespace {

// Builds one large file, then times our code and a shell command over it in turn within each
// iteration. Both sides add to running totals, which Report turns into rates and a ratio once the
// loop ends. Only our side is passed to SetIterationTime, so the time the library prints leaves
// the peer out. A third benchmark digests a memory buffer, with no file and no peer. The size is a
// whole number of 1 MiB blocks and of 4-byte frames, and the code below relies on both.
constexpr std::int64_t kFileBytes = 256LL * 1024 * 1024;

std::string BenchFolder()
{
    const char* home = std::getenv("VELMORA_HOME");
    const std::string folder = std::string(home != nullptr ? home : "/tmp") + "/bench-ddp";
    FileSystem::CreateFolders(folder);
    return folder;
}

// A file of kFileBytes of varied bytes, made once per run.
const std::string& LargeFile()
{
    // The static's initialiser runs on the first call only; later calls get the same path without
    // writing again.
    static const std::string path = [] {
        const std::string file = BenchFolder() + "/large.pcm";
        std::vector<char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 2654435761u >> 11);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (std::int64_t written = 0; written < kFileBytes; written += static_cast<std::int64_t>(block.size())) {
            // The block's index, 0 to 255, goes into its first byte, so no two of the 256 blocks
            // are alike.
            block[0] = static_cast<char>(written >> 20);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        // The stream is local to the lambda, so it is flushed and closed before a caller gets the
        // path.
        return file;
    }();
    return path;
}

double Seconds(std::chrono::steady_clock::time_point inFrom)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inFrom).count();
}

// Times and bytes are totals over the iterations. With 2 s for ours and 3 s for the peer, the
// ratio is 1.5.
void Report(benchmark::State& ioState, double inOurs, double inPeer, double inBytes)
{
    ioState.counters["ours_MBps"] = inBytes / inOurs / 1e6;
    ioState.counters["peer_MBps"] = inBytes / inPeer / 1e6;
    ioState.counters["ratio"] = inPeer / inOurs;
}

void BM_MD5FileBesideMd5sum(benchmark::State& ioState)
{
    const std::string& path = LargeFile();
    const std::string command = "md5sum '" + path + "' > /dev/null";
    double ours = 0, peer = 0;
    for (auto _ : ioState) {
        // The span takes in opening and closing the file, since md5sum does that too; the peer's
        // span also includes starting a shell.
        auto start = std::chrono::steady_clock::now();
        CFile file(FSRef{path});
        file.OpenDataFork(1);
        CMD5Encoder encoder;
        encoder.DigestStream(&file);
        file.CloseDataFork();
        benchmark::DoNotOptimize(encoder.GetDigest());
        const double elapsed = Seconds(start);
        ours += elapsed;
        // UseManualTime needs this call in each iteration.
        ioState.SetIterationTime(elapsed);
        start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            ioState.SkipWithError("md5sum failed");
        peer += Seconds(start);
    }
    Report(ioState, ours, peer, static_cast<double>(kFileBytes) * static_cast<double>(ioState.iterations()));
}
BENCHMARK(BM_MD5FileBesideMd5sum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_MD5Buffer(benchmark::State& ioState)
{
    // 64 MiB, filled by the same multiplicative pattern as the file, before timing starts.
    std::vector<std::uint8_t> buffer(64 << 20);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::uint8_t>(i * 2654435761u >> 11);
    for (auto _ : ioState)
        benchmark::DoNotOptimize(CMD5Encoder::Of(buffer.data(), buffer.size()));
    ioState.SetBytesProcessed(ioState.iterations() * static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(BM_MD5Buffer)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_DDPWriteBesideCpAndMd5sum(benchmark::State& ioState)
{
    const std::string& path = LargeFile();
    const std::string folder = BenchFolder() + "/image";
    const std::string copy = BenchFolder() + "/copy.pcm";
    // With && a failed cp skips md5sum and still gives a non-zero status, so one check covers
    // both.
    const std::string command = "cp '" + path + "' '" + copy + "' && md5sum '" + copy + "' > /dev/null";
    // A frame is 4 bytes, two 16-bit channels, which makes 67,108,864 frames, about 25 minutes at
    // 44.1 kHz.
    const std::uint64_t frames = static_cast<std::uint64_t>(kFileBytes) / 4;
    // The track entries are made once and serve all iterations, so they are released only after
    // the loop.
    TPPArray<CAudioCDTrackInfo*> tracks;
    tracks.AddItem(new CAudioCDTrackInfo(nullptr, 88200, 88200, 0, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, 1));
    tracks.AddItem(new CAudioCDTrackInfo(nullptr, 0, frames / 2, 0, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, 1));
    CAudioCDTrackInfo disc;
    double ours = 0, peer = 0;
    for (auto _ : ioState) {
        // The writer is built anew in each iteration and its whole work is timed, along with
        // opening and closing the audio file.
        auto start = std::chrono::steady_clock::now();
        CFile audio(FSRef{path});
        audio.OpenDataFork(1);
        CDDPImageWriter writer;
        // The folder is the same in each iteration, as is the peer's copy, so both sides write to
        // the same paths again.
        if (writer.WriteImage(folder, &audio, disc, tracks, frames, true) != 0)
            ioState.SkipWithError("the DDP image was not written");
        audio.CloseDataFork();
        const double elapsed = Seconds(start);
        ours += elapsed;
        ioState.SetIterationTime(elapsed);
        start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            ioState.SkipWithError("cp or md5sum failed");
        peer += Seconds(start);
    }
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
    Report(ioState, ours, peer, static_cast<double>(kFileBytes) * static_cast<double>(ioState.iterations()));
}
BENCHMARK(BM_DDPWriteBesideCpAndMd5sum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
