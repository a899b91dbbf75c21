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
// The stored PlayList: its record of 99 regions over 20 files read back from
// a file beside opening those 20 files plainly ("vs_plain", aim under 1.5),
// and the full-data undo of those 99 regions (keep and restore) as a share of
// one 33 ms tick ("of_tick", aim under 1). The CD image: a 74-minute PlayList
// at 48 kHz rendered as a dithered 44.1 kHz image beside
// `sox rate -v 44100 dither -s` of the same audio in the same run ("vs_sox",
// aim under 1; VELMORA_BENCH_IMAGE_MINUTES sets the length).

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
#include "CFile.h"
#include "CPlayListRegionPrms.h"
#include "FileForks.h"

namespace {

// The first call makes the folder and sets up the audio file factory and the editing services;
// later calls return the stored path. Tone, StoreFile and the burn benchmark all reach their paths
// through here, so the set-up has run before the first region or sample is made.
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

// Writes a stereo 16-bit AIFF once and hands back its path afterwards. A file already there is
// returned whatever its length or rate, so each name must stand for one pair of inFrames and
// inRate: "tone.aif" is 88200 frames at 44.1 kHz, "minute48k.aif" 2880000 at 48 kHz.
std::string Tone(const std::string& inName, int inFrames, int inRate = 44100)
{
    const std::string path = Folder() + "/" + inName;
    if (std::filesystem::exists(path))
        return path;
    SF_INFO info{};
    info.samplerate = inRate;
    info.channels = 2;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> frames(2 * static_cast<std::size_t>(inFrames));
    // The index runs over interleaved samples, so left takes the even and right the odd ones, and
    // each channel moves 0.006 radians a frame: about 42 Hz at 44.1 kHz.
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = 0.4f * static_cast<float>(std::sin(0.003 * static_cast<double>(i)));
    sf_writef_float(file, frames.data(), inFrames);
    sf_close(file);
    return path;
}

// 100 regions of inLength frames, each starting inStep frames after the last.
void HundredRegions(benchmark::State& ioState, std::uint32_t inLength, std::uint32_t inStep, std::uint32_t inAt)
{
    // Tone comes first because its call to Folder also installs the services the regions below are
    // made with.
    const std::string path = Tone("tone.aif", 44100 * 2);
    auto* playList = new CPlayList();
    playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0);
    for (std::uint32_t n = 0; n < 100; ++n) {
        auto* region = new CPlayListRegion();
        // Even regions read from source frame 0 and odd ones from 1000, so neighbours differ in
        // content. With the longest length used, 44100, an odd region ends at source frame 45100,
        // inside the 88200 frames of the tone.
        region->Initialize(FSRef{path}, n % 2 * 1000, n % 2 * 1000 + inLength, CXString("r"), 0, nullptr, nullptr);
        playList->DoInsertPlayListRegionAt(-1, new CPlayListRegionPrms(n * inStep, region, nullptr, nullptr));
        // Gives up this function's own reference; the region is not touched here after the insert.
        region->Release(nullptr);
    }
    // Runs once the regions are all in the list, as a fade-in depends on the region before.
    // Numbers here start at 1, and the first region has no predecessor to fade from, so the loop
    // begins at 2.
    for (std::int32_t n = 2; n <= 100; ++n)
        playList->UpdateTrackXFadeIn(n);
    // The cycle is exactly as long as one request, 512 frames from inAt, so that repeated calls
    // keep rendering the same stretch instead of running on along the timeline.
    playList->SetCycleMode(3, inAt, inAt + 512);
    playList->DoSetCycleON();
    playList->DoGoTo(inAt);
    playList->DoPlay(1);
    std::vector<float> left(512), right(512);
    float* out[2] = {left.data(), right.data()};
    double seconds = 0.0;
    for (auto _ : ioState) {
        // Only the render call sits between the two clock readings; the counters come from this
        // sum and not from the framework's own timing.
        const auto start = std::chrono::steady_clock::now();
        std::uint32_t produced = 0;
        playList->FillAudioBuffers(out, 2, 512, &produced, 0, 44100.0f, 1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(left.data());
    }
    const double perBlock = seconds / static_cast<double>(ioState.iterations());
    ioState.counters["us_per_block"] = perBlock * 1e6;
    // A block lasts 512 / 44100 s = 11.6 ms, so a render of 116 us reports 0.01.
    ioState.counters["share_of_block"] = perBlock / (512.0 / 44100.0);
    playList->Release(nullptr);
}

// Regions start 39690 frames apart and overlap by 4410. The block begins at 50 * 39690 - 200 =
// 1984300, so the region at index 49 plays alone for 200 frames; index 50 then enters at 1984500
// and both are mixed for the remaining 312.
void Crossfaded(benchmark::State& ioState)
{
    HundredRegions(ioState, 44100, 44100 - 4410, 50 * (44100 - 4410) - 200);
}

// Region n covers frames 5n to 5n + 10, so the last one starts at 495 and ends at 505, within the
// 512-frame block. Apart from the edges, each frame mixes two regions, and the cost is mostly that
// of starting and ending regions.
void AllInTheBlock(benchmark::State& ioState)
{
    HundredRegions(ioState, 10, 5, 0);
}

// Serves an image file by absolute offset. It owns the descriptor from construction to
// destruction. pread neither uses nor moves the file position, so the lseek in GetSize cannot
// disturb a read. Short counts, 0 at the end and -1 on failure go to the caller as pread gives
// them.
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
    // The multiplication comes first and the division drops the partial sector: 256 MB is
    // 268435456 bytes, which gives 114130 sectors of 2352 bytes.
    const std::uint64_t sectors = (megabytes != nullptr ? std::strtoull(megabytes, nullptr, 10) : 256) * 1024 * 1024 / 2352;
    const std::string path = Folder() + "/burn.img";
    // The size is compared as well as the name, so a changed VELMORA_BENCH_BURN_MB rebuilds the
    // image instead of measuring the old one.
    if (!std::filesystem::exists(path) || std::filesystem::file_size(path) != sectors * 2352) {
        std::vector<std::uint8_t> block(2352 * 256);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint8_t>(i * 31);
        FILE* file = std::fopen(path.c_str(), "wb");
        // Writes 256 sectors at a time and cuts the last write to what is left: 210 sectors when
        // there are 114130.
        for (std::uint64_t s = 0; s < sectors; s += 256)
            std::fwrite(block.data(), 2352, std::min<std::uint64_t>(256, sectors - s), file);
        std::fclose(file);
    }
    // Four equal tracks laid end to end. Integer division can leave up to three sectors outside
    // them: 114130 / 4 is 28532, so 114128 are covered and two are not.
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
        // Draining uses the sources up, so each pass builds a new disc; the clock starts after
        // Build, leaving that cost out.
        CLibburnDisc disc;
        disc.Build(layout, std::make_shared<FileImage>(path));
        auto start = std::chrono::steady_clock::now();
        for (std::size_t t = 0; t < disc.GetTrackCount(); ++t) {
            burn::burn_source* source = disc.GetSource(t);
            // libburn sources provide either read or read_xt and leave read null in the second
            // case. The loop stops at 0, the end of the track, and also at a negative result.
            while ((source->read != nullptr ? source->read(source, sector.data(), 2352)
                                            : source->read_xt(source, sector.data(), 2352)) > 0) {
            }
        }
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The other programs run right after our drain, in the same pass and on the same file.
        // Their times include starting the shell that std::system uses.
        for (std::size_t p = 0; p < peers.size(); ++p) {
            start = std::chrono::steady_clock::now();
            if (std::system(peers[p].second.c_str()) != 0)
                ioState.SkipWithError((peers[p].first + " failed").c_str());
            peerSeconds[p] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // Removed outside the timed stretch, so that cp creates a new file in each pass.
        std::filesystem::remove(path + ".copy");
    }
    // Counts the sectors that the four tracks cover, not the whole image, to match what was
    // drained.
    const double bytes = static_cast<double>(sectors / 4 * 4 * 2352) * static_cast<double>(ioState.iterations());
    ioState.counters["MB_per_s"] = bytes / ours / 1e6;
    for (std::size_t p = 0; p < peers.size(); ++p)
        ioState.counters["vs_" + peers[p].first] = peerSeconds[p] / ours;
}

// The PlayList with its undo hooks open to the benchmark.
struct StoredPlayList : CPlayList {
    using CPlayList::DoFullDataUndoSelf;
    using CPlayList::PrepareFullDataUndoSelf;
};

// 99 regions of 30000 frames, each from one of 20 files in turn.
StoredPlayList* NinetyNineRegions(std::vector<std::string>& outFiles)
{
    // Appends the 20 paths to outFiles, which ProjectOf99Regions later opens one by one for its
    // plain side.
    for (int f = 0; f < 20; ++f)
        outFiles.push_back(Tone("source" + std::to_string(f) + ".aif", 44100 * 3));
    auto* playList = new StoredPlayList();
    playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0);
    for (std::uint32_t n = 0; n < 99; ++n) {
        auto* region = new CPlayListRegion();
        // The index n % 20 gives files 0 to 18 five regions each and file 19 four. Starts of 0,
        // 1000 or 2000 keep the ranges within the first 32000 of each file's 132300 frames.
        region->Initialize(FSRef{outFiles[n % 20]}, n % 3 * 1000, n % 3 * 1000 + 30000, CXString("r"), 0, nullptr,
                           nullptr);
        // Regions lie 30000 frames apart and are 30000 long, so they meet without overlapping. The
        // caller receives the list and must release it.
        playList->DoInsertPlayListRegionAt(-1, new CPlayListRegionPrms(n * 30000, region, nullptr, nullptr));
        region->Release(nullptr);
    }
    return playList;
}

// A file of this run to store into, opened read-write.
std::unique_ptr<CFile, void (*)(CFile*)> StoreFile(const std::string& inName)
{
    // Any earlier file is removed and an empty one created, so the record starts without old bytes
    // and the file exists before CFile opens it.
    const std::string path = Folder() + "/" + inName;
    std::filesystem::remove(path);
    std::FILE* made = std::fopen(path.c_str(), "wb");
    if (made != nullptr)
        std::fclose(made);
    // CFile is reference counted, so the deleter closes the fork and releases the object instead
    // of deleting it.
    std::unique_ptr<CFile, void (*)(CFile*)> file(new CFile(FSRef{path}), [](CFile* inFile) {
        inFile->CloseDataFork();
        inFile->Release(nullptr);
    });
    file->OpenDataFork(FileForks::kReadWritePermission);
    return file;
}

void ProjectOf99Regions(benchmark::State& ioState)
{
    std::vector<std::string> files;
    StoredPlayList* stored = NinetyNineRegions(files);
    auto record = StoreFile("playlist.record");
    // The record is written once, before the timing; each pass only reads it back.
    stored->WriteProjectData(record.get(), nullptr);
    stored->Release(nullptr);
    double load = 0.0, plain = 0.0;
    for (auto _ : ioState) {
        auto start = std::chrono::steady_clock::now();
        auto* playList = new CPlayList();
        playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0);
        // Writing the record, and each read after that, leaves the marker past the data, so it
        // goes back to the start before every load.
        record->SetMarker(0, CXStream::kFromStart);
        if (playList->ReadProjectData(record.get(), nullptr) != 0 || playList->GetRegionsCount() != 99)
            ioState.SkipWithError("the record did not read back");
        // Releasing the list counts towards the load, just as releasing each sample counts towards
        // the plain side.
        playList->Release(nullptr);
        load += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        // Opens each file once, 20 in all, although the record holds 99 regions; a load that
        // opened a file per region would show up as a high ratio.
        for (const std::string& path : files) {
            auto* sample = new CAudioSample();
            sample->Initialize(FSRef{path}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr);
            sample->Release(nullptr);
        }
        plain += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ioState.counters["load_ms"] = load / static_cast<double>(ioState.iterations()) * 1e3;
    ioState.counters["plain_ms"] = plain / static_cast<double>(ioState.iterations()) * 1e3;
    ioState.counters["vs_plain"] = load / plain;
}

void UndoOf99Regions(benchmark::State& ioState)
{
    std::vector<std::string> files;
    StoredPlayList* playList = NinetyNineRegions(files);
    auto block = StoreFile("playlist.undo");
    double seconds = 0.0;
    for (auto _ : ioState) {
        const auto start = std::chrono::steady_clock::now();
        // Rewinding here makes each pass overwrite the same block instead of lengthening the file.
        block->SetMarker(0, CXStream::kFromStart);
        playList->PrepareFullDataUndoSelf(nullptr, block.get());
        // Keeping the undo data moved the marker to its end; the restore has to read from where
        // that data began.
        block->SetMarker(0, CXStream::kFromStart);
        if (playList->DoFullDataUndoSelf(nullptr, block.get()) != 0)
            ioState.SkipWithError("the undo block did not restore");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double each = seconds / static_cast<double>(ioState.iterations());
    ioState.counters["ms"] = each * 1e3;
    // A pass of 3.3 ms gives 0.1 of the 33 ms tick.
    ioState.counters["of_tick"] = each / 0.033;
    playList->Release(nullptr);
}

// A stream that takes every byte and keeps none.
class DiscardingStream : public CXStream {
public:
    // Moves the marker on by the count, so positions advance as they would for stored data.
    // ioCount stays as it came and the result is 0, which tells the writer that everything was
    // taken.
    OSStatus PutBytes(const void*, std::int64_t& ioCount) override
    {
        SetMarker(ioCount, kFromMarker);
        return 0;
    }
};

void CDImage48kHz(benchmark::State& ioState)
{
    const char* minutesText = std::getenv("VELMORA_BENCH_IMAGE_MINUTES");
    // At least one minute: 0 or text without a number becomes 1, which keeps a region on the
    // timeline and the repeat count for sox from going negative.
    const int minutes = minutesText != nullptr ? std::max(1, std::atoi(minutesText)) : 74;
    const std::string minute = Tone("minute48k.aif", 48000 * 60, 48000);
    auto* playList = new CPlayList();
    playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0);
    for (int n = 0; n < minutes; ++n) {
        auto* region = new CPlayListRegion();
        region->Initialize(FSRef{minute}, 0, 48000 * 60, CXString("m"), 0, nullptr, nullptr);
        // The cast makes the product unsigned 32-bit arithmetic. In a 74-minute list the last
        // region starts at 73 * 2880000 = 210240000.
        playList->DoInsertPlayListRegionAt(-1, new CPlayListRegionPrms(static_cast<std::uint32_t>(n) * 48000 * 60,
                                                                       region, nullptr, nullptr));
        region->Release(nullptr);
    }
    // The dither choice is a static setting shared between lists, so it is kept here and put back
    // after the loop.
    const std::uint8_t dither = CPlayList::GetPLDitherOnCDImage();
    CPlayList::SetPLDitherOnCDImage(1);
    // sox counts the repeats after the first playing, hence minutes - 1: 73 repeats make 74
    // minutes. Its output is raw 16-bit data sent to /dev/null, as ours goes to a stream that
    // stores nothing.
    const std::string sox = "sox '" + minute + "' -b 16 -t raw /dev/null repeat " + std::to_string(minutes - 1) +
                            " rate -v 44100 dither -s";
    double ours = 0.0, peer = 0.0;
    for (auto _ : ioState) {
        DiscardingStream sink;
        auto start = std::chrono::steady_clock::now();
        std::uint64_t frames = 0;
        if (playList->RenderCDImage(&sink, 0, &frames) != 0)
            ioState.SkipWithError("the image was not made");
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        if (std::system(sox.c_str()) != 0)
            ioState.SkipWithError("sox failed");
        peer += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    CPlayList::SetPLDitherOnCDImage(dither);
    ioState.counters["s"] = ours / static_cast<double>(ioState.iterations());
    ioState.counters["sox_s"] = peer / static_cast<double>(ioState.iterations());
    ioState.counters["vs_sox"] = ours / peer;
    playList->Release(nullptr);
}

} // namespace

// A fixed iteration count lets the framework call the function once, so costly set-up is not
// repeated while it searches for a count.
BENCHMARK(ProjectOf99Regions)->Name("PlayList/Record/99Regions20Files")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(UndoOf99Regions)->Name("PlayList/FullDataUndo/99Regions")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(CDImage48kHz)->Name("PlayList/CDImage/48kHzDithered")->Unit(benchmark::kSecond)->Iterations(1);
// Without a fixed count the framework may call the function several times with growing counts. The
// list is then rebuilt each time, but Tone reuses its file.
BENCHMARK(Crossfaded)->Name("PlayList/Block512/100Regions/Crossfaded")->Unit(benchmark::kMicrosecond);
BENCHMARK(AllInTheBlock)->Name("PlayList/Block512/100Regions/AllInTheBlock")->Unit(benchmark::kMicrosecond);
BENCHMARK(BurnSourceDrain)->Name("PlayList/BurnSourceDrain")->Unit(benchmark::kMillisecond)->Iterations(3);
