// Off-line time stretching of one minute of a stereo tone at half speed,
// through the editor's edit command, beside rubberband and soundstretch on
// the same file: each as times real time (seconds of input per second).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CAudioEffect.h"
#include "CAudioFile.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CAudioFileProcessor.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CRTTimeStretcher.h"
#include "FSRef.h"

namespace {

// A tone file made by sox is the common input. In each iteration a fresh copy of it is opened and
// stretched by the edit command, which is handed a StretchEffect, a thin adapter that forwards the
// processing to the CRTTimeStretcher it owns. The two command line tools then stretch the source
// file itself. Only the edit counts as the iteration's time; the tools' times are summed and come
// out as counters.
constexpr std::uint32_t kUnit = 512;
constexpr std::uint32_t kUnits = 32;

class StretchEffect : public CAudioEffect {
public:
    explicit StretchEffect(double inRatio) : mRatio(inRatio)
    {
        mStretcher.Initialize(kUnits, kUnits, 2.0, 2, kUnit);
        mStretcher.SetNextTStretchingRatio(inRatio);
    }
    // Output frames per input frame: a ratio of 0.5 gives 2.0, so 60 seconds become 120.
    double GetOffLineIORatio() const override { return 1.0 / mRatio; }
    // The getter is called through a cast, so a StretchEffect should not be declared const: a
    // change made by the getter would then be undefined behaviour.
    std::uint32_t GetIOLatency() const override { return const_cast<CRTTimeStretcher&>(mStretcher).GetIOLatency(); }
    std::uint32_t GetNumOfFramesOnBufferOut() const override
    {
        return const_cast<CRTTimeStretcher&>(mStretcher).GetNumOfFramesOnBufferOut();
    }
    OSStatus GetAudioBufferOut(float** outBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                               std::uint32_t inOffset, std::uint32_t* outProduced) override
    {
        return mStretcher.GetAudioBufferOut(outBuffers, inChannels, inFrames, inOffset, outProduced);
    }
    using CAudioEffect::ProcessAudioBuffers;
    // The number of frames written comes back in outProduced, since at a ratio other than 1 it
    // cannot keep matching inFrames. The using line keeps the base overloads visible that this
    // override would otherwise hide.
    OSStatus ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                 std::uint32_t inFrames, std::uint32_t inCapacity, std::uint32_t* outProduced,
                                 std::uint8_t, float, std::uint8_t) override
    {
        return mStretcher.Process(inInput, inChannels, inFrames, outOutput, inCapacity, outProduced, 0, nullptr);
    }

private:
    double mRatio;
    CRTTimeStretcher mStretcher;
};

double Since(std::chrono::steady_clock::time_point inStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inStart).count();
}

void OffLineTimeStretch(benchmark::State& ioState)
{
    namespace fs = std::filesystem;
    // The process id keeps simultaneous runs out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("velmora-stretch-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string source = (folder / "minute.wav").string();
    if (std::system(("sox -n -r 44100 -c 2 -b 16 " + source + " synth 60 sine 440 2>/dev/null").c_str()) != 0) {
        ioState.SkipWithError("sox failed");
        return;
    }
    CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
    InstallEditingServices();
    double ours = 0.0, rubber = 0.0, touch = 0.0;
    for (auto _ : ioState) {
        const std::string copy = (folder / "work.wav").string();
        // The edit gets a copy so that the source stays as sox wrote it for the tools and the next
        // iteration; copying and opening come before the clock starts.
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        CAudioFile* file = nullptr;
        const FSRef ref{copy};
        CAudioFile::CreateAudioFile(&file, &ref, 0, 7, 0, nullptr);
        StretchEffect stretch(0.5);
        CAudioSelection all(kChannelBoth, 0, file->GetNumOfFrames());
        CEPrmsProcessEffx prms;
        prms.mSelection = &all;
        prms.mEffect = &stretch;
        prms.mEffxKind = CEPrmsProcessEffx::kEffxKindTimeStretch;
        prms.mBufferLength = kUnit;
        auto start = std::chrono::steady_clock::now();
        if (file->DoEdit(CAudioFileProcessor::kOpCodeOfflineEffect, &prms) != 0)
            ioState.SkipWithError("time stretch failed");
        const double mine = Since(start);
        file->Release(nullptr);
        start = std::chrono::steady_clock::now();
        // A tool's time also includes starting its process, reading the source and writing the
        // result, while the edit's time leaves out opening the file.
        if (std::system(("rubberband --time 2 " + source + " " + (folder / "rb.wav").string() + " >/dev/null 2>&1")
                            .c_str()) != 0)
            ioState.SkipWithError("rubberband failed");
        rubber += Since(start);
        start = std::chrono::steady_clock::now();
        if (std::system(("soundstretch " + source + " " + (folder / "ss.wav").string() + " -tempo=-50 >/dev/null 2>&1")
                            .c_str()) != 0)
            ioState.SkipWithError("soundstretch failed");
        touch += Since(start);
        ioState.SetIterationTime(mine);
        ours += mine;
    }
    const double iterations = static_cast<double>(ioState.iterations());
    // Two iterations that take 3 seconds together give 60 * 2 / 3 = 40 times real time.
    ioState.counters["x_realtime"] = ours > 0.0 ? 60.0 * iterations / ours : 0.0;
    ioState.counters["rubberband_x_realtime"] = rubber > 0.0 ? 60.0 * iterations / rubber : 0.0;
    ioState.counters["soundstretch_x_realtime"] = touch > 0.0 ? 60.0 * iterations / touch : 0.0;
    // Above 1 when the edit is faster than rubberband: 6 seconds against 3 give 2.
    ioState.counters["vs_rubberband"] = rubber > 0.0 ? rubber / ours : 0.0;
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
    std::error_code ignored;
    // With the error code passed in, a folder that cannot be removed does not throw.
    fs::remove_all(folder, ignored);
}
BENCHMARK(OffLineTimeStretch)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
