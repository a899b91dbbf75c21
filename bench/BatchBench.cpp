// A batch run beside sox: stereo 48 kHz WAVE files through DC removal,
// fades of 100/200 ms, normalise to -1 dB and conversion to 44.1 kHz 16-bit,
// against `sox --norm=-1 in.wav -b 16 out.wav rate -v 44100 fade t 0.1 -0 0.2`
// on each file. The counters give both wall times, their ratio and the bytes
// written. The file length defaults to 20 s (VELMORA_BATCH_BENCH_SECONDS for
// others, 180 for the full-size run).

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CAudioSample.h"
#include "CBatchProcessor.h"

namespace {

// Makes twenty tone files once, then sends the same set through two pipelines, each timed by its
// own steady_clock span. In the loop the output folders are emptied, sox runs first with one
// process per file, and a new CBatchProcessor then takes its items, output format and settings
// before a single run command. The factory and clipboard instances are made before the first
// sample and disposed of after the last one is released. The totals leave the loop as counters.
constexpr int kFiles = 20;

// The seed shifts both tones by 1 Hz a file: seed 3 gives 223 Hz left and 333 Hz right. The
// offsets +0.02 and -0.01 are the DC for the batch to remove. A path that can't be opened leaves
// no file.
void WriteSource(const std::string& inPath, std::size_t inFrames, int inSeed)
{
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return;
    std::vector<float> block(2 * 48000);
    for (std::size_t done = 0; done < inFrames;) {
        const std::size_t frames = std::min<std::size_t>(48000, inFrames - done);
        for (std::size_t f = 0; f < frames; ++f) {
            // Time counts from the start of the file, not of the block, so the sine has no phase
            // jump at a block border.
            const double t = static_cast<double>(done + f) / 48000.0;
            block[2 * f] = static_cast<float>(0.4 * std::sin(2 * M_PI * (220 + inSeed) * t) + 0.02);
            block[2 * f + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * (330 + inSeed) * t) - 0.01);
        }
        sf_writef_float(file, block.data(), static_cast<sf_count_t>(frames));
        done += frames;
    }
    sf_close(file);
}

std::uint64_t FolderBytes(const std::string& inFolder)
{
    std::uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(inFolder))
        bytes += entry.file_size();
    return bytes;
}

void BM_BatchRunBesideSox(benchmark::State& ioState)
{
    const char* seconds = std::getenv("VELMORA_BATCH_BENCH_SECONDS");
    // The default gives 960,000 frames. The product is formed in int before the cast, so it holds
    // up to 44,739 s.
    const std::size_t frames = static_cast<std::size_t>(48000 * (seconds != nullptr ? std::atoi(seconds) : 20));
    const std::string folder = MakeBenchFolder("batch");
    const std::string sources = folder + "/in", batchOut = folder + "/batch", soxOut = folder + "/sox";
    for (const std::string& each : {sources, batchOut, soxOut})
        std::filesystem::create_directories(each);
    std::vector<std::string> paths;
    for (int n = 0; n < kFiles; ++n) {
        paths.push_back(sources + "/s" + std::to_string(n) + ".wav");
        WriteSource(paths.back(), frames, n);
    }
    const bool haveSox = std::system("command -v sox >/dev/null 2>&1") == 0;
    CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
    InstallEditingServices();
    CAudioFileClipboard::CreateAudioFileClipStaticInstance();

    double soxSeconds = 0.0, batchSeconds = 0.0;
    std::uint64_t written = 0;
    for (auto _ : ioState) {
        // Old output must go, or FolderBytes would count it too.
        std::filesystem::remove_all(batchOut);
        std::filesystem::remove_all(soxOut);
        std::filesystem::create_directories(batchOut);
        std::filesystem::create_directories(soxOut);
        if (haveSox) {
            const auto start = std::chrono::steady_clock::now();
            for (int n = 0; n < kFiles; ++n) {
                const std::string command = "sox --norm=-1 " + paths[n] + " -b 16 " + soxOut + "/s" +
                                            std::to_string(n) + ".wav rate -v 44100 fade t 0.1 -0 0.2";
                if (std::system(command.c_str()) != 0)
                    ioState.SkipWithError("sox failed");
            }
            soxSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        CBatchProcessor batch;
        batch.Initialize(batchOut, 0, CBatchProcessor::kDefaultBufferFrames, 0);
        std::vector<CAudioSample*> samples;
        for (const std::string& path : paths) {
            auto* sample = new CAudioSample();
            sample->Initialize(FSRef{path}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr);
            samples.push_back(sample);
            BatchNewItem request;
            request.owner = sample;
            batch.DoCommand(kBPCmdAddItem, &request);
        }
        // The same depth and rate as in the sox command; DC removal has no counterpart there.
        BatchOutFilePrms out;
        out.fileFormat = BatchOutFilePrms::kFormatWAVE;
        out.channels = 2;
        out.bits = 16;
        out.sampleRate = 44100;
        out.quality = 4;
        batch.DoCommand(kBPCmdSetOutFile, &out);
        for (std::uint32_t id : {kBatchFuncDCOffset, kBatchFuncFades, kBatchFuncNormalize}) {
            std::uint32_t on = id;
            batch.DoCommand(kBPCmdSwitchOn, &on);
        }
        BatchFadeMsg fades{100, 200, 0.5, 0.75};
        batch.DoCommand(kBPCmdSetFades, &fades);
        float level = -1.0f;
        batch.DoCommand(kBPCmdSetNormalizeTo, &level);
        // Started after the items and settings are in, so batchSeconds covers the run command
        // alone.
        const auto start = std::chrono::steady_clock::now();
        if (batch.DoCommand(kBPCmdRunAll, nullptr) != 0)
            ioState.SkipWithError("batch run failed");
        batchSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // For 20 s files expect about 70.6 MB: 20 files of 882,000 frames at 4 bytes, plus
        // headers.
        written = FolderBytes(batchOut);
        // Items go before their owner: the batch was given the sample's pointer, so the sample is
        // released only once its items are removed.
        for (CAudioSample* sample : samples) {
            batch.DoRemoveItemsByFileOwner(sample);
            sample->Release(nullptr);
        }
    }
    ioState.counters["batch_s"] = batchSeconds;
    ioState.counters["sox_s"] = soxSeconds;
    // Below 1 the batch was faster; 0 means sox wasn't found.
    ioState.counters["batch_per_sox"] = soxSeconds > 0.0 ? batchSeconds / soxSeconds : 0.0;
    ioState.counters["bytes_written"] = static_cast<double>(written);
    CAudioFileClipboard::DisposeAudioFileClipStaticInstance();
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
}
BENCHMARK(BM_BatchRunBesideSox)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
