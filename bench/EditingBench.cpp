// The editing model's hot paths. Sixteen audio samples playing a 48 kHz file
// into a 44.1 kHz mix at tune 0.7 in 512-frame cycles, reported as the share
// of one core (the cycle's time over its real-time length, floor 0). Gain,
// normalisation, reversal and peak statistics of 16-bit stereo, a minute long
// (VELMORA_BENCH_EDIT_SECONDS sets another length, 3600 for an hour), each
// beside sox doing the same in the same run ("vs_sox": ours / sox).

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "CAEPreviewer.h"
#include "CAudioEffect.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CAudioFileProcessor.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"

namespace {

// The static local runs its set-up once, on the first call, and later calls return a copy of the
// stored path. MakeFile builds its paths through here, so a benchmark that makes its file first
// has the temporary folder, the factory instance and the editing services in place before it opens
// anything.
std::string Folder()
{
    static const std::string folder = [] {
        const std::string made = MakeBenchFolder("editing-bench");
        CAudioFileFactory::InitializeTempFolderFSSpec(nullptr);
        CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
        InstallEditingServices();
        return made;
    }();
    return folder;
}

// A 16-bit stereo sine; with inClickEvery, a three-sample click every that
// many frames.
std::string MakeFile(const std::string& inName, int inRate, int inSeconds, int inClickEvery = 0)
{
    const std::string path = Folder() + "/" + inName;
    // A file is reused by name alone; its rate, length and clicks are not compared. Whatever
    // varies must therefore be part of the name, as in "stereo60s.aif".
    if (std::filesystem::exists(path))
        return path;
    SF_INFO info{};
    info.samplerate = inRate;
    info.channels = 2;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> block(2 * 4096);
    // Whole blocks are written, so the length is rounded up to a multiple of 4096 frames: 60 s at
    // 44100 asks for 2,646,000 frames and gets 646 blocks, 2,646,016 frames. Callers take the real
    // length from GetNumOfFrames.
    for (int n = 0; n < inRate * inSeconds; n += 4096) {
        for (int i = 0; i < 4096; ++i) {
            float value = 0.5f * static_cast<float>(std::sin(0.01 * (n + i)));
            // With inClickEvery 2400 the raised frames are 0 to 2, 2400 to 2402 and so on. The
            // sine peaks at 0.5, so a click reaches at most 0.9 and does not clip in 16 bits.
            if (inClickEvery > 0 && (n + i) % inClickEvery < 3)
                value += 0.4f;
            block[2 * i] = block[2 * i + 1] = value;
        }
        sf_writef_float(file, block.data(), 4096);
    }
    sf_close(file);
    return path;
}

// Opens sixteen separate samples on one file and times only the rendering, since all the set-up is
// done before the loop. The counter is a rate turned upside down: the library divides the rendered
// seconds by the CPU time used, then inverts. One cycle stands for 512 / 44100 s, about 11.6 ms,
// so 1.16 ms of work for the sixteen gives a share of 0.1.
void SixteenPlayers(benchmark::State& ioState)
{
    const std::string path = MakeFile("players48k.aif", 48000, 20);
    std::vector<CAudioSample*> samples;
    for (int i = 0; i < 16; ++i) {
        auto* sample = new CAudioSample();
        sample->Initialize(FSRef{path}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr);
        std::uint32_t on = 1;
        sample->DoCommand(kAGCmdTurnOn, &on);
        float tune = 0.7f;
        sample->DoCommand(kPlayerCmdSetTune, &tune);
        std::uint32_t cycle = 1;
        sample->DoCommand(kTransportCmdSetCycle, &cycle);
        sample->DoCommand(kTransportCmdPlay, nullptr);
        samples.push_back(sample);
    }
    std::vector<float> left(512);
    std::vector<float> right(512);
    // The sixteen samples are handed the same two buffers within a cycle, so these must hold the
    // 512 frames asked for below.
    float* out[2] = {left.data(), right.data()};
    for (auto _ : ioState) {
        for (CAudioSample* sample : samples) {
            std::uint32_t produced = 0;
            sample->FillAudioBuffers(0, out, 2, 512, &produced, 1, 44100.0f);
        }
        benchmark::DoNotOptimize(left.data());
    }
    // Real time of the cycles rendered, against the time they took.
    ioState.counters["core_share"] = benchmark::Counter(
        static_cast<double>(ioState.iterations()) * 512.0 / 44100.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (CAudioSample* sample : samples)
        sample->Release(nullptr);
}
BENCHMARK(SixteenPlayers)->Unit(benchmark::kMicrosecond);

// Halves its input: the cheapest effect, so the previewer's own work shows.
class HalfGain : public CAudioEffect {
public:
    using CAudioEffect::ProcessAudioBuffers;
    // The count is the smaller of the input frames and the output's capacity, so 512 frames into
    // room for 300 write 300 and report 300. outProduced is written unconditionally and must not
    // be null. The using-declaration keeps the base class's other overloads visible, which this
    // override would otherwise hide.
    OSStatus ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                 std::uint32_t inFrames, std::uint32_t inCapacity, std::uint32_t* outProduced,
                                 std::uint8_t, float, std::uint8_t) override
    {
        const std::uint32_t n = std::min(inFrames, inCapacity);
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t i = 0; i < n; ++i)
                outOutput[c][i] = 0.5f * inInput[c][i];
        *outProduced = n;
        return 0;
    }
};

// One render cycle of an effect previewer (a 48 kHz file through the effect
// into a 44.1 kHz 512-frame period) as a share of the period's real time
// (floor 0; aim under 5 %).
void PreviewerCycle(benchmark::State& ioState)
{
    const std::string path = MakeFile("preview48k.aif", 48000, 20);
    auto* sample = new CAudioSample();
    sample->Initialize(FSRef{path}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr);
    std::uint32_t on = 1;
    sample->DoCommand(kAGCmdTurnOn, &on);
    // The same variable serves both commands, as each takes a pointer to a 1.
    sample->DoCommand(kTransportCmdSetCycle, &on);
    auto* effect = new HalfGain();
    auto* previewer = new CAEPreviewer();
    previewer->Initialize(sample, effect, 2);
    // The benchmark gives up its own reference once the previewer has been given the effect, so
    // nothing below may use this pointer. The sample's reference is kept until the end.
    effect->Release(nullptr);
    // Play goes to the previewer here, not to the sample as in SixteenPlayers.
    previewer->DoCommand(kTransportCmdPlay, nullptr);
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* out[2] = {left.data(), right.data()};
    // One pass renders 512 / 44100 s, about 11.6 ms of sound, so the 5 % aim leaves about 0.58 ms
    // for it.
    for (auto _ : ioState) {
        std::uint32_t produced = 0;
        previewer->FillAudioBuffers(0, out, 2, 512, &produced, 0, 44100.0f);
        benchmark::DoNotOptimize(left.data());
    }
    ioState.counters["period_share"] = benchmark::Counter(
        static_cast<double>(ioState.iterations()) * 512.0 / 44100.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The previewer goes before the sample it was initialised with.
    previewer->Release(nullptr);
    sample->Release(nullptr);
}
BENCHMARK(PreviewerCycle)->Unit(benchmark::kMicrosecond);

// The steady clock cannot jump when the system time is set, so differences stay valid.
double Seconds(std::chrono::steady_clock::time_point inStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inStart).count();
}

// One operation of ours on a minute of 16-bit stereo beside the sox command.
void BesideSox(benchmark::State& ioState, std::int32_t inCode, const char* inSox)
{
    const char* seconds = std::getenv("VELMORA_BENCH_EDIT_SECONDS");
    // An unset variable, zero, a negative number or text that atoi reads as 0 gives 60 seconds.
    // The length also goes into the file name, so a run with 3600 does not pick up the one-minute
    // file.
    const int length = seconds != nullptr && std::atoi(seconds) > 0 ? std::atoi(seconds) : 60;
    const std::string path = MakeFile("stereo" + std::to_string(length) + "s.aif", 44100, length);
    double ours = 0.0;
    double theirs = 0.0;
    for (auto _ : ioState) {
        CAudioFile* file = nullptr;
        const FSRef ref{path};
        // Each round opens a new object, so an edit does not start from the previous round's
        // result. Opening lies outside our time, whereas the time for sox covers its whole
        // process, with start, reading and any writing.
        CAudioFile::CreateAudioFile(&file, &ref, 0, 7, 0, nullptr);
        CAudioSelection all(kChannelBoth, 0, file->GetNumOfFrames());
        auto start = std::chrono::steady_clock::now();
        // Code 0 is this function's own sign for the peak statistics; other values are passed to
        // DoEdit as operation codes.
        if (inCode == 0) {
            CAudioFile::PeakStatistics stats;
            file->GetAudioFilePeakStatistic(&all, &stats);
        } else {
            // The three edits share this parameter block. Its gain of 0.5 matches the "vol 0.5"
            // that Gain hands to sox.
            CEPrmsApplyGain prms;
            prms.mSelection = &all;
            prms.mGain = 0.5;
            file->DoEdit(inCode, &prms);
        }
        const double mine = Seconds(start);
        file->Release(nullptr);
        start = std::chrono::steady_clock::now();
        // inSox holds the output followed by the effect, giving "sox -D in.aif out.aif vol 0.5".
        // The -D switches off the dither sox could otherwise add, and the redirection hides the
        // report that stats prints on the error stream.
        const std::string command = std::string("sox -D ") + path + " " + inSox + " 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            ioState.SkipWithError("sox failed");
        const double peer = Seconds(start);
        // Only our own time becomes the benchmark's time, which UseManualTime requires in each
        // round; the time for sox shows up in the ratio alone.
        ioState.SetIterationTime(mine);
        ours += mine;
        theirs += peer;
    }
    // Below 1 we are faster: 0.2 s against 0.8 s gives 0.25.
    ioState.counters["vs_sox"] = theirs > 0.0 ? ours / theirs : 0.0;
}

void Gain(benchmark::State& ioState)
{
    // The temporary string lives until the whole call has returned, so the pointer from c_str
    // stays valid throughout BesideSox.
    BesideSox(ioState, CAudioFileProcessor::kOpCodeApplyGain, (Folder() + "/out.aif vol 0.5").c_str());
}
void Normalize(benchmark::State& ioState)
{
    BesideSox(ioState, CAudioFileProcessor::kOpCodeNormalize, (Folder() + "/out.aif norm").c_str());
}
void Reverse(benchmark::State& ioState)
{
    BesideSox(ioState, CAudioFileProcessor::kOpCodeReverse, (Folder() + "/out.aif reverse").c_str());
}
void PeakStatistics(benchmark::State& ioState)
{
    // The -n takes the place of an output file, so sox only reads and measures.
    BesideSox(ioState, 0, "-n stats");
}
// Two fixed rounds keep the library from repeating the sox process until its minimum time is
// reached.
BENCHMARK(Gain)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Normalize)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Reverse)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(PeakStatistics)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);


// Declicking a minute of 48 kHz stereo with a click every 50 ms
// (VELMORA_BENCH_DECLICK_SECONDS sets another length), in times real time
// ("x_realtime"), beside ffmpeg's adeclick on the same file in the same run
// ("vs_ffmpeg": ours / ffmpeg's time; "ffmpeg_x_realtime").
// VELMORA_BENCH_DECLICK_KEEP=FILE keeps our result there as planar raw
// floats (left, then right), to compare two builds sample by sample.
void KeepPlanar(CAudioFile& inFile, const char* inPath)
{
    const std::uint32_t frames = inFile.GetNumOfFrames();
    const std::uint16_t channels = inFile.GetNumOfChannels();
    std::vector<std::vector<float>> planar(channels, std::vector<float>(frames));
    // These pointers refer into planar, which must not be resized while they are in use.
    std::vector<float*> buffers(channels);
    for (std::uint16_t c = 0; c < channels; ++c)
        buffers[c] = planar[c].data();
    unsigned long got = 0;
    inFile.ResetSyncAudioBuffers(1);
    // The whole file is read in one call, so memory grows with its length: about 23 MB for a
    // stereo minute at 48 kHz. A failed read leaves no output file.
    if (inFile.ReadSync(buffers.data(), channels, frames, &got, 0, 0, 1) != 0)
        return;
    if (FILE* out = std::fopen(inPath, "wb"); out != nullptr) {
        // Only the frames really read are written, so the right channel starts at byte got * 4.
        for (const std::vector<float>& channel : planar)
            std::fwrite(channel.data(), sizeof(float), got, out);
        std::fclose(out);
    }
}

void Declick(benchmark::State& ioState)
{
    const char* seconds = std::getenv("VELMORA_BENCH_DECLICK_SECONDS");
    const int length = seconds != nullptr && std::atoi(seconds) > 0 ? std::atoi(seconds) : 60;
    const std::string path = MakeFile("clicks" + std::to_string(length) + "s.aif", 48000, length, 2400);
    // Checked before any timing, so a machine without ffmpeg reports an error and not a
    // meaningless ratio.
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
        ioState.SkipWithError("ffmpeg is missing");
        return;
    }
    double ours = 0.0;
    double theirs = 0.0;
    for (auto _ : ioState) {
        CAudioFile* file = nullptr;
        const FSRef ref{path};
        CAudioFile::CreateAudioFile(&file, &ref, 0, 7, 0, nullptr);
        CAudioSelection all(kChannelBoth, 0, file->GetNumOfFrames());
        // The declicker is reached through the development operation code with this 0 behind
        // mOpData; the variable must outlive DoEdit.
        std::int32_t selector = 0;
        CEPrmsForTesting prms;
        prms.mSelection = &all;
        prms.mOpData = &selector;
        auto start = std::chrono::steady_clock::now();
        if (file->DoEdit(CAudioFileProcessor::kOpCodeDevelopment, &prms) != 0)
            ioState.SkipWithError("declicking failed");
        const double mine = Seconds(start);
        // Our time has already been taken, so saving the result does not count. It must come
        // before Release, and a further round would overwrite the file.
        if (const char* keep = std::getenv("VELMORA_BENCH_DECLICK_KEEP"); keep != nullptr)
            KeepPlanar(*file, keep);
        file->Release(nullptr);
        start = std::chrono::steady_clock::now();
        // The -y lets ffmpeg replace the output of an earlier round without asking.
        const std::string command =
            "ffmpeg -y -loglevel error -i '" + path + "' -af adeclick '" + Folder() + "/adeclick.wav'";
        if (std::system(command.c_str()) != 0)
            ioState.SkipWithError("ffmpeg failed");
        const double peer = Seconds(start);
        ioState.SetIterationTime(mine);
        ours += mine;
        theirs += peer;
    }
    const double iterations = static_cast<double>(ioState.iterations());
    // Seconds of sound per second of work: one 60 s round done in 1.5 s gives 40.
    ioState.counters["x_realtime"] = ours > 0.0 ? length * iterations / ours : 0.0;
    ioState.counters["ffmpeg_x_realtime"] = theirs > 0.0 ? length * iterations / theirs : 0.0;
    ioState.counters["vs_ffmpeg"] = theirs > 0.0 ? ours / theirs : 0.0;
}
BENCHMARK(Declick)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
