// The editor's effects on their hot path: stereo 512-frame blocks through
// the 4-stage resonant filter, the four-band equaliser and both reverbs, in
// ns per stereo frame, beside sox's equalizer and reverb on the same signal
// (the peer: one sox run over 30 s of the signal, minus a plain sox copy of
// it, per frame); and one rebuild of a Bezier fade curve.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "CBuiltInEffectTable.h"
#include "CEfxParametricFilter.h"
#include "CEfxSVFilter.h"
#include "CEnvelopeStage.h"

namespace {

// Runs each effect in process over one generated block, again and again, and runs sox as a child
// process over a longer stretch from the same generator. RunBlocks makes, configures, drives and
// releases an effect; RunSox writes a temporary file, times shell commands on it and removes it.
// Both report time per block of this size and count that many items per iteration, so their item
// rates compare directly as stereo frames per second. The fade curve benchmark at the end shares
// none of this.
constexpr std::uint32_t kBlock = 512;
constexpr std::uint32_t kRate = 44100;

// The fixed seed makes every Signal of a given length identical, so runs can be compared. The
// tones lie near 440 Hz on the left and 288 Hz on the right, and the noise enters the channels
// with opposite signs, so the two never carry the same data.
struct Signal {
    std::vector<float> left;
    std::vector<float> right;
    explicit Signal(std::size_t inFrames) : left(inFrames), right(inFrames)
    {
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < inFrames; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly; dividing by 2^24 gives [0,
            // 1), so noise lies in [-0.5, 0.5) and a sample stays within about 0.35 of zero.
            const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            left[i] = 0.3f * static_cast<float>(std::sin(0.0627 * static_cast<double>(i))) + 0.1f * noise;
            right[i] = 0.3f * static_cast<float>(std::sin(0.0411 * static_cast<double>(i))) - 0.1f * noise;
        }
    }
};

// Returns null when the table reports a non-zero status. Otherwise the caller must Release the
// effect, as RunBlocks does after its loop.
CAudioEffect* MakeEffect(std::int32_t inID)
{
    CAudioEffect* effect = nullptr;
    if (CBuiltInEffectTable::Create(inID, kRate, &effect) != 0)
        return nullptr;
    std::uint32_t on = 1;
    effect->DoCommand(kAGCmdTurnOn, &on);
    return effect;
}

void SetUpFilter(CAudioEffect& ioEffect)
{
    float cutOff = 1000.0f;
    float resonance = 0.5f;
    std::uint32_t slope = 4;
    ioEffect.DoCommand(kEfxSVFCmdSetCutOff, &cutOff);
    ioEffect.DoCommand(kEfxSVFCmdSetResonance, &resonance);
    ioEffect.DoCommand(kEfxSVFCmdSetSlope, &slope);
}

void SetUpEqualiser(CAudioEffect& ioEffect)
{
    for (std::uint32_t b = 0; b < 4; ++b) {
        // Gains fall by 3 per band and frequencies rise fourfold: band 2 gets 0.0206 at 250 * 16 =
        // 4000. The sox equalizer string further down repeats these pairs, so change both
        // together.
        CEfxParametricFilter::EQPrmsMsg band{b, 6.0206f - 3.0f * static_cast<float>(b), 0.3f,
                                             250.0f * std::pow(4.0f, static_cast<float>(b))};
        ioEffect.DoCommand(kEfxPEQCmdSetBand, &band);
    }
}

// A null inSetUp leaves the effect as MakeEffect returned it, which is how the reverbs run. Set-up
// and allocation stay outside the timed loop, while the effect's own state carries over from one
// block to the next.
void RunBlocks(benchmark::State& state, std::int32_t inID, void (*inSetUp)(CAudioEffect&))
{
    CAudioEffect* effect = MakeEffect(inID);
    if (effect == nullptr) {
        state.SkipWithError("effect not made");
        return;
    }
    if (inSetUp != nullptr)
        inSetUp(*effect);
    Signal signal(kBlock);
    std::vector<float> outLeft(kBlock);
    std::vector<float> outRight(kBlock);
    float* in[2] = {signal.left.data(), signal.right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    for (auto _ : state) {
        std::uint32_t produced = 0;
        effect->ProcessAudioBuffers(0, in, out, 2, kBlock, &produced, 0, static_cast<float>(kRate), 0);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    }
    // Counts a stereo frame once, not once per channel.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
    effect->Release(nullptr);
}

void BM_ResonantFilter4StagesStereo512(benchmark::State& state)
{
    RunBlocks(state, CBuiltInEffectTable::kIDResLowPass, SetUpFilter);
}
BENCHMARK(BM_ResonantFilter4StagesStereo512);

void BM_ParametricEqualiserStereo512(benchmark::State& state)
{
    RunBlocks(state, CBuiltInEffectTable::kIDParametricEQ, SetUpEqualiser);
}
BENCHMARK(BM_ParametricEqualiserStereo512);

void BM_Reverb1Stereo512(benchmark::State& state)
{
    RunBlocks(state, CBuiltInEffectTable::kIDReverb1, nullptr);
}
BENCHMARK(BM_Reverb1Stereo512);

void BM_Reverb2Stereo512(benchmark::State& state)
{
    RunBlocks(state, CBuiltInEffectTable::kIDReverb2, nullptr);
}
BENCHMARK(BM_Reverb2Stereo512);

// ---- The sox peer ----------------------------------------------------------------

// 30 s of the signal as a raw stereo float file; its path.
std::string SignalFile(std::size_t inFrames)
{
    // A writable array, because mkstemp replaces the X characters in place.
    char path[] = "/tmp/velmora_sox_peer_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    Signal signal(inFrames);
    std::vector<float> interleaved(2 * inFrames);
    for (std::size_t i = 0; i < inFrames; ++i) {
        interleaved[2 * i] = signal.left[i];
        interleaved[2 * i + 1] = signal.right[i];
    }
    const auto bytes = static_cast<ssize_t>(interleaved.size() * sizeof(float));
    // A short write counts as failure, and the caller then sees an empty path.
    const bool written = write(fd, interleaved.data(), static_cast<std::size_t>(bytes)) == bytes;
    close(fd);
    return written ? std::string(path) : std::string();
}

double SoxSeconds(const std::string& inFile, const char* inEffect)
{
    // The raw file has no header, so format, rate and channels must be spelled out and must match
    // what SignalFile wrote.
    const std::string command = "sox -q -t f32 -r 44100 -c 2 " + inFile + " -t f32 /dev/null " + inEffect;
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Elapsed time is never negative, so -1.0 can only mean that the command failed.
    return status == 0 ? elapsed.count() : -1.0;
}

// One sox run per iteration; the time reported is the effect's share (the
// run minus a plain copy) per stereo frame.
void RunSox(benchmark::State& state, const char* inEffect)
{
    constexpr std::size_t kFrames = 30 * kRate;
    const std::string file = SignalFile(kFrames);
    if (file.empty() || std::system("sox --version > /dev/null 2>&1") != 0) {
        state.SkipWithError("sox or the signal file is missing");
        if (!file.empty())
            std::remove(file.c_str());
        return;
    }
    for (auto _ : state) {
        // The plain copy costs the same process start and file reading, so subtracting it leaves
        // the effect.
        const double copy = SoxSeconds(file, "");
        const double effect = SoxSeconds(file, inEffect);
        if (copy < 0.0 || effect < 0.0) {
            state.SkipWithError("sox failed");
            break;
        }
        // Timing noise can make the copy the slower run, hence the clamp at zero. The rest scales
        // to one block: a difference of 0.2646 s over 1,323,000 frames gives 0.2 µs a frame, or
        // 102.4 µs reported.
        state.SetIterationTime(std::max(effect - copy, 0.0) / static_cast<double>(kFrames) * kBlock);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBlock);
    std::remove(file.c_str());
}

void BM_SoxEqualizerStereo512(benchmark::State& state)
{
    RunSox(state, "equalizer 250 1.3q 6.0206 equalizer 1000 1.3q 3.0206 equalizer 4000 1.3q 0.0206 "
                  "equalizer 16000 1.3q -2.98");
}
// UseManualTime is what makes the SetIterationTime value count. The fixed iteration count stops
// the library from adding sox runs until such tiny reported times add up to its minimum.
BENCHMARK(BM_SoxEqualizerStereo512)->UseManualTime()->Iterations(3);

void BM_SoxReverbStereo512(benchmark::State& state)
{
    RunSox(state, "reverb");
}
BENCHMARK(BM_SoxReverbStereo512)->UseManualTime()->Iterations(3);

// ---- Fade curves -------------------------------------------------------------------

void BM_BezierFadeCurveRebuild(benchmark::State& state)
{
    CEnvelopeStage stage(0.0, 1.0, 44100, 0);
    EnvelopeFadePrms prms;
    prms.kind = CEnvelopeStage::kKindBezier;
    prms.points.count = static_cast<std::uint32_t>(state.range(0));
    for (std::uint32_t k = 0; k < prms.points.count; ++k) {
        // Spaces the points evenly strictly between 0 and 1: five points fall at 1/6, 2/6 and so
        // on to 5/6.
        const double x = (k + 1.0) / (prms.points.count + 1.0);
        prms.points.x[k] = x;
        prms.points.y[k] = x * x;
    }
    for (auto _ : state) {
        stage.SetEnvelopeFadePrms(&prms);
        // Reading a value halfway along the 44100-frame stage puts the curve to use within the
        // timed section.
        benchmark::DoNotOptimize(stage.GetEnvelopeValue(22050));
    }
}
BENCHMARK(BM_BezierFadeCurveRebuild)->Arg(5)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
