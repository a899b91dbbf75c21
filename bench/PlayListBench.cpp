// The PlayList's hot paths. One 512-frame block of the render with 100
// regions on the timeline, reported as the share of the block's real-time
// length (11.6 ms at 44.1 kHz; aim under 0.10): "Crossfaded" has 100 regions
// of a second with cross-fades (two sound at any frame), "AllInTheBlock"
// packs 100 overlapping ten-frame regions into one block (each region reads,
// fades and adds). The burn source: an image drained through the tracks'
// sources in 2352-byte reads, as libburn reads them, beside `cat`, `cp` and
// `md5sum` of the same file in the same run ("vs_cat" and the others: their
// time / ours, so above 1 is faster than them; VELMORA_BENCH_BURN_MB sets the
// image size, 256 MB by default).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libburn/libburn.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchFolder.h"
#include "CAudioFileFactory.h"
#include "CAudioFileClipboard.h"
#include "CAudioSample.h"
#include "CLibburnDisc.h"
#include "CPlayList.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"

namespace {

std::string Folder()
{
    static const std::string folder = [] {
        const std::string made = MakeBenchFolder("playlist-bench");
        CAudioFileFactory::InitializeTempFolderFSSpec(nullptr);
        CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
        InstallEditingServices();
        return made;
    }();
    return folder;
}

std::string Tone(const std::string& inName, int inFrames)
{
    const std::string path = Folder() + "/" + inName;
    if (std::filesystem::exists(path))
        return path;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> frames(2 * static_cast<std::size_t>(inFrames));
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = 0.4f * static_cast<float>(std::sin(0.003 * static_cast<double>(i)));
    sf_writef_float(file, frames.data(), inFrames);
    sf_close(file);
    return path;
}

// 100 regions of inLength frames, each starting inStep frames after the last.
void HundredRegions(benchmark::State& ioState, std::uint32_t inLength, std::uint32_t inStep, std::uint32_t inAt)
{
    const std::string path = Tone("tone.aif", 44100 * 2);
    auto* playList = new CPlayList();
    playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0);
    for (std::uint32_t n = 0; n < 100; ++n) {
        auto* region = new CPlayListRegion();
        region->Initialize(FSRef{path}, n % 2 * 1000, n % 2 * 1000 + inLength, CXString("r"), 0, nullptr, nullptr);
        playList->DoInsertPlayListRegionAt(-1, new CPlayListRegionPrms(n * inStep, region, nullptr, nullptr));
        region->Release(nullptr);
    }
    for (std::int32_t n = 2; n <= 100; ++n)
        playList->UpdateTrackXFadeIn(n);
    playList->SetCycleMode(3, inAt, inAt + 512);
    playList->DoSetCycleON();
    playList->DoGoTo(inAt);
    playList->DoPlay(1);
    std::vector<float> left(512), right(512);
    float* out[2] = {left.data(), right.data()};
    double seconds = 0.0;
    for (auto _ : ioState) {
        const auto start = std::chrono::steady_clock::now();
        std::uint32_t produced = 0;
        playList->FillAudioBuffers(out, 2, 512, &produced, 0, 44100.0f, 1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(left.data());
    }
    const double perBlock = seconds / static_cast<double>(ioState.iterations());
    ioState.counters["us_per_block"] = perBlock * 1e6;
    ioState.counters["share_of_block"] = perBlock / (512.0 / 44100.0);
    playList->Release(nullptr);
}

void Crossfaded(benchmark::State& ioState)
{
    HundredRegions(ioState, 44100, 44100 - 4410, 50 * (44100 - 4410) - 200);
}

void AllInTheBlock(benchmark::State& ioState)
{
    HundredRegions(ioState, 10, 5, 0);
}

class FileImage : public CDBurnImageSource {
public:
    explicit FileImage(const std::string& inPath) : mFile(::open(inPath.c_str(), O_RDONLY)) {}
    ~FileImage() override { ::close(mFile); }
    std::int64_t ReadAt(std::uint64_t inOffset, std::uint8_t* outBytes, std::size_t inCount) override
    {
        return ::pread(mFile, outBytes, inCount, static_cast<off_t>(inOffset));
    }
    std::uint64_t GetSize() const override { return static_cast<std::uint64_t>(::lseek(mFile, 0, SEEK_END)); }

private:
    int mFile;
};

void BurnSourceDrain(benchmark::State& ioState)
{
    const char* megabytes = std::getenv("VELMORA_BENCH_BURN_MB");
    const std::uint64_t sectors = (megabytes != nullptr ? std::strtoull(megabytes, nullptr, 10) : 256) * 1024 * 1024 / 2352;
    const std::string path = Folder() + "/burn.img";
    if (!std::filesystem::exists(path) || std::filesystem::file_size(path) != sectors * 2352) {
        std::vector<std::uint8_t> block(2352 * 256);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>(i * 31);
        FILE* file = std::fopen(path.c_str(), "wb");
        for (std::uint64_t s = 0; s < sectors; s += 256)
            std::fwrite(block.data(), 2352, std::min<std::uint64_t>(256, sectors - s), file);
        std::fclose(file);
    }
    CDBurnLayout layout;
    for (int t = 0; t < 4; ++t)
        layout.tracks.push_back(CDBurnTrack{sectors / 4 * static_cast<std::uint64_t>(t),
                                            static_cast<std::uint32_t>(sectors / 4), 0, "", false, true});
    double ours = 0.0;
    const std::vector<std::pair<std::string, std::string>> peers = {
        {"cat", "cat '" + path + "' > /dev/null"},
        {"cp", "cp '" + path + "' '" + path + ".copy'"},
        {"md5sum", "md5sum '" + path + "' > /dev/null"},
    };
    std::vector<double> peerSeconds(peers.size(), 0.0);
    std::vector<std::uint8_t> sector(2352);
    for (auto _ : ioState) {
        CLibburnDisc disc;
        disc.Build(layout, std::make_shared<FileImage>(path));
        auto start = std::chrono::steady_clock::now();
        for (std::size_t t = 0; t < disc.GetTrackCount(); ++t) {
            burn::burn_source* source = disc.GetSource(t);
            while ((source->read != nullptr ? source->read(source, sector.data(), 2352)
                                            : source->read_xt(source, sector.data(), 2352)) > 0) {
            }
        }
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (std::size_t p = 0; p < peers.size(); ++p) {
            start = std::chrono::steady_clock::now();
            if (std::system(peers[p].second.c_str()) != 0)
                ioState.SkipWithError((peers[p].first + " failed").c_str());
            peerSeconds[p] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::filesystem::remove(path + ".copy");
    }
    const double bytes = static_cast<double>(sectors / 4 * 4 * 2352) * static_cast<double>(ioState.iterations());
    ioState.counters["MB_per_s"] = bytes / ours / 1e6;
    for (std::size_t p = 0; p < peers.size(); ++p)
        ioState.counters["vs_" + peers[p].first] = peerSeconds[p] / ours;
}

} // namespace

BENCHMARK(Crossfaded)->Name("PlayList/Block512/100Regions/Crossfaded")->Unit(benchmark::kMicrosecond);
BENCHMARK(AllInTheBlock)->Name("PlayList/Block512/100Regions/AllInTheBlock")->Unit(benchmark::kMicrosecond);
BENCHMARK(BurnSourceDrain)->Name("PlayList/BurnSourceDrain")->Unit(benchmark::kMillisecond)->Iterations(3);
