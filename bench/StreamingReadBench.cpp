// The audio thread's read of one 512-frame cycle from a streaming audio file
// (the block in a playback buffer, the next one loaded on the I/O thread),
// and an overview request served from the cache file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CAudioFileHD.h"
#include "CAudioFileOverviewHD.h"
#include "CAudioFilePrms.h"
#include "COverviewBuffer.h"
#include "CPhDirectFile.h"
#include "FileSystem.h"

namespace {

// Both benchmarks work on one generated file of raw 16-bit stereo samples, written on first use
// and then shared. An OpenFile pairs a physical file with the audio file read through it, opens
// both in its constructor and releases both in its destructor, so opening stays outside the timed
// loops. One loop walks a play position through the file cycle by cycle; the other repeats the
// same overview request.
constexpr unsigned long kFrames = 44100 * 20;

std::string MakeFile()
{
    if (std::getenv("VELMORA_HOME") == nullptr) {
        char pattern[] = "/tmp/velmora-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern); made != nullptr)
            setenv("VELMORA_HOME", made, 1);
    }
    const std::string folder = std::string(std::getenv("VELMORA_HOME")) + "/bench";
    FileSystem::CreateFolders(folder);
    const std::string path = folder + "/twenty-seconds.raw";
    // A frame takes 4 bytes, two channels of 16 bits, so 882,000 frames make 3,528,000 bytes.
    std::vector<char> bytes(kFrames * 4);
    std::uint32_t state = 7;
    for (char& byte : bytes) {
        // The fixed seed gives the same noise on each run, and the top byte is taken because the
        // low bits of such a generator repeat in short cycles.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

struct OpenFile {
    explicit OpenFile(std::uint16_t inProperties)
    {
        static const std::string path = MakeFile();
        FSRef ref{path};
        CAudioFilePrms prms;
        prms.SetNumOfChannels(2);
        prms.SetBitPerSample(16);
        prms.SetByteOrder(1);
        std::int16_t permission = 1;
        physical->Prepare(&ref, false, &permission, true, &prms);
        physical->Initialize(false, false, nullptr, false);
        file->Initialize(physical, inProperties);
    }
    ~OpenFile()
    {
        file->Release(nullptr);
        physical->Release(nullptr);
    }
    CPhysicalFile* physical = new CPhDirectFile();
    CAudioFileHD* file = new CAudioFileHD();
};

void BM_ReadASyncCycle(benchmark::State& ioState)
{
    OpenFile open(CAudioFile::kPropPlayback);
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* buffers[2] = {left.data(), right.data()};
    unsigned long position = 0;
    std::int64_t total = 0;
    std::int64_t full = 0;
    for (auto _ : ioState) {
        unsigned long delivered = 0;
        const OSStatus status = open.file->ReadASync(buffers, 2, 512, &delivered, position, 0, 1);
        // A call that delivers nothing leaves the position where it is, so the next one asks for
        // the same frames again; the end of the range starts over from 0.
        position = status == kStatusEndOfPlayRange ? 0 : position + delivered;
        total += static_cast<std::int64_t>(delivered);
        full += delivered == 512 ? 1 : 0;
        benchmark::DoNotOptimize(left.data());
    }
    // Frames delivered (calls while a block is on its way deliver none).
    ioState.SetItemsProcessed(total);
    // Averaged over the iterations: 0.9 means that nine calls in ten delivered a whole cycle.
    ioState.counters["full_cycles"] = benchmark::Counter(static_cast<double>(full), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadASyncCycle);

void BM_OverviewFromCacheFile(benchmark::State& ioState)
{
    OpenFile open(CAudioFile::kPropSyncRead);
    auto* overview = new CAudioFileOverviewHD();
    overview->Initialize(open.file, nullptr, 0);
    COverviewBuffer buffer;
    const auto pixels = static_cast<std::uint32_t>(ioState.range(0));
    // 882,000 frames over 1000 pixels give 882, cut to 768, a multiple of 128, so the request
    // covers 768,000 frames and stays inside the file. More than 6890 pixels would make this 0.
    buffer.Initialize(2, pixels, 0, static_cast<std::int32_t>(kFrames / pixels / 128 * 128));
    for (auto _ : ioState)
        benchmark::DoNotOptimize(overview->GetOverviews(&buffer, pixels));
    ioState.SetItemsProcessed(ioState.iterations() * pixels);
    overview->Release(nullptr);
}
BENCHMARK(BM_OverviewFromCacheFile)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
