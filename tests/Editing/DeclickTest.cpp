// Declicking (operation 33): spikes on a sine are interpolated away and the
// rest of the audio comes through window and overlap-add unchanged; only the
// selected channel and range are repaired; the length never changes.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "CAudioFileProcessor.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "EditingTestSupport.h"

namespace {

using namespace edtest;

// Builds sines with known three-sample spikes, sends them through an edit of an audio file and
// compares the result frame by frame with two references. The clicked signal is what frames
// outside a selection must still equal; the clean one is what frames inside it must come close to.
// The fixture writes or opens a file, edits it, reads it back as planar channels and releases it,
// so each run starts from a freshly opened file. Limits are looser around a spike, where samples
// have to be reconstructed, than elsewhere. Inputs must be kFrames long, since the shared edit
// helper checks that length.
constexpr int kRate = 48000;
constexpr std::uint32_t kFrames = 48000;
// With a 48-frame period (1000 Hz at 48000) these start at phases 8, 0, 43, 40 and 23 of the sine,
// so the repair is tried on different slopes and levels and not on one repeated shape.
constexpr std::uint32_t kSpikes[] = {5000, 12000, 20011, 31000, 40007};

std::vector<float> Sine(std::uint32_t inFrames, double inFrequency = 1000.0, float inAmplitude = 0.5f)
{
    std::vector<float> out(inFrames);
    for (std::uint32_t i = 0; i < inFrames; ++i)
        out[i] = inAmplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * inFrequency * i / kRate));
    return out;
}

// Three-sample spikes at the given frames.
std::vector<float> WithSpikes(std::vector<float> inSignal, std::initializer_list<std::uint32_t> inAt)
{
    // There is no bounds check: a position must lie at least three frames before the end of the
    // signal. The signal is taken by value, so the caller's clean copy stays as the reference.
    for (std::uint32_t at : inAt)
        for (std::uint32_t i = 0; i < 3; ++i)
            inSignal[at + i] += (i == 1 ? 0.6f : 0.4f);
    return inSignal;
}

bool NearSpike(std::uint32_t inFrame, std::initializer_list<std::uint32_t> inAt, std::uint32_t inReach)
{
    // A spike covers frames at to at + 2, and the reach widens that on both sides: at 1000 with
    // reach 16, frames 984 to 1018 count as near. The reach is added to the frame instead of
    // subtracted from the spike, because an unsigned subtraction would wrap for a spike close to
    // frame 0.
    for (std::uint32_t at : inAt)
        if (inFrame + inReach >= at && inFrame <= at + 2 + inReach)
            return true;
    return false;
}

// The worst error against the clean signal near the spikes and elsewhere
// inside [inStart, inEnd), in dBFS and as a magnitude.
struct Residual {
    double atSpikesDb = 0.0;
    double elsewhere = 0.0;
};
Residual Measure(const std::vector<float>& inResult, const std::vector<float>& inClean,
                 std::initializer_list<std::uint32_t> inSpikes, std::uint32_t inStart, std::uint32_t inEnd)
{
    double atSpikes = 0.0;
    Residual residual;
    // A result shorter than inEnd is measured only as far as it goes, so callers check the length
    // first. The clean signal must reach at least as far as the frames compared.
    for (std::uint32_t i = inStart; i < inEnd && i < inResult.size(); ++i) {
        const double error = std::fabs(static_cast<double>(inResult[i]) - inClean[i]);
        if (NearSpike(i, inSpikes, 16))
            atSpikes = std::max(atSpikes, error);
        else
            residual.elsewhere = std::max(residual.elsewhere, error);
    }
    // The small addend keeps the logarithm finite: an error of exactly zero gives -240 dB instead
    // of minus infinity.
    residual.atSpikesDb = 20.0 * std::log10(atSpikes + 1e-12);
    return residual;
}

// The sine's start out of silence would itself be a click: the selection
// of the five-spike file leaves the file's edges out.
constexpr std::uint32_t kStart = 2400;
// Leaves 2400 frames out at the end as at the start. All five spikes lie well inside: the first
// begins at 5000 and the last ends at 40009.
constexpr std::uint32_t kEnd = 45600;

class DeclickTest : public EditingTest {
protected:
    // The sine with the five spikes, as a mono float AIFF file.
    std::string WriteSpikedSine(const std::string& inName, std::vector<float>* outClean, std::vector<float>* outClicked)
    {
        *outClean = Sine(kFrames);
        *outClicked = WithSpikes(*outClean, {kSpikes[0], kSpikes[1], kSpikes[2], kSpikes[3], kSpikes[4]});
        const std::string path = Path(inName);
        // Float samples keep the comparison with the in-memory signal exact, and they hold values
        // beyond full scale: at frame 5001 the sine is about 0.46 and the spike adds 0.6, giving
        // about 1.06.
        WriteFile(path, *outClicked, 1, kRate, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
        return path;
    }

    // Runs the declicker on the file over the selection; answers the planar result.
    std::vector<std::vector<float>> Declick(const std::string& inPath, CAudioSelection* inSelection,
                                            std::uint32_t* outFrames = nullptr)
    {
        CAudioFile* file = OpenFile(inPath);
        EXPECT_NE(file, nullptr);
        // A function that returns a value cannot use ASSERT, so the failure is recorded above and
        // an empty result is returned; the callers' check of the channel count then stops the
        // test.
        if (file == nullptr)
            return {};
        // Handed over by address, so it has to live until DoEdit returns.
        std::int32_t selector = 0;
        CEPrmsForTesting prms;
        prms.mSelection = inSelection;
        prms.mOpData = &selector;
        EXPECT_EQ(file->DoEdit(CAudioFileProcessor::kOpCodeDevelopment, &prms), 0);
        // Ties the helper to inputs of kFrames frames; a test with another length would fail here.
        EXPECT_EQ(file->GetNumOfFrames(), kFrames);
        if (outFrames != nullptr)
            *outFrames = file->GetNumOfFrames();
        // Read while the file is still held, since the edit is seen through its edit list.
        auto result = Planar(*file);
        file->Release(nullptr);
        return result;
    }
};

TEST_F(DeclickTest, SpikesOnASineAreRepairedAndTheRestPassesUnchanged)
{
    std::vector<float> clean, clicked;
    const std::string path = WriteSpikedSine("spikes.aif", &clean, &clicked);
    const auto spikes = {kSpikes[0], kSpikes[1], kSpikes[2], kSpikes[3], kSpikes[4]};
    CAudioSelection range(kChannelBoth, kStart, kEnd);
    const auto result = Declick(path, &range);
    ASSERT_EQ(result.size(), 1u);
    ASSERT_EQ(result[0].size(), kFrames);
    // Outside the selection the comparison is exact, with no tolerance, and against the clicked
    // signal, not the clean one.
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        if (i < kStart || i >= kEnd) {
            ASSERT_EQ(result[0][i], clicked[i]) << i;
        }
    }
    const Residual residual = Measure(result[0], clean, spikes, kStart, kEnd);
    RecordProperty("residual_at_spikes_dbfs", std::to_string(residual.atSpikesDb));
    // -60 dBFS is a worst error of 0.001 of full scale. The limit for the other frames is ten
    // times tighter.
    EXPECT_LT(residual.atSpikesDb, -60.0);
    EXPECT_LT(residual.elsewhere, 1e-4);
}

// ffmpeg's adeclick on the same file as a peer: both results measured the
// same way and reported side by side (residuals and wall time). Only ours
// is held to the limits; the peer's figures are for comparison.
TEST_F(DeclickTest, BesideFfmpegAdeclickOnTheSameFile)
{
    // The shell answers non-zero when the program cannot be run, which skips the test instead of
    // failing it.
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is missing";
    std::vector<float> clean, clicked;
    const std::string path = WriteSpikedSine("peer.aif", &clean, &clicked);
    const auto spikes = {kSpikes[0], kSpikes[1], kSpikes[2], kSpikes[3], kSpikes[4]};

    const std::string peerPath = Path("adeclick.wav");
    // Float output keeps the peer's residual free of 16-bit rounding. The quotes let the paths
    // contain spaces.
    const std::string command =
        "ffmpeg -nostdin -y -loglevel error -i '" + path + "' -af adeclick -c:a pcm_f32le '" + peerPath + "'";
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // This time includes starting the process and both file accesses; ours covers opening, editing
    // and reading back. The two figures are therefore only a rough comparison.
    const double peerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int channels = 0;
    int rate = 0;
    const std::vector<float> peer = ReadFile(peerPath, &channels, &rate);
    ASSERT_EQ(channels, 1);
    ASSERT_EQ(rate, kRate);
    // Without this, a shorter peer file would simply be measured over fewer frames.
    ASSERT_EQ(peer.size(), kFrames);

    CAudioSelection range(kChannelBoth, kStart, kEnd);
    start = std::chrono::steady_clock::now();
    const auto result = Declick(path, &range);
    const double ourSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(result.size(), 1u);

    const Residual ours = Measure(result[0], clean, spikes, kStart, kEnd);
    // The peer works on the whole file but is measured over our selection only, so its handling of
    // the file's edges does not count.
    const Residual theirs = Measure(peer, clean, spikes, kStart, kEnd);
    RecordProperty("residual_at_spikes_dbfs", std::to_string(ours.atSpikesDb));
    RecordProperty("adeclick_residual_at_spikes_dbfs", std::to_string(theirs.atSpikesDb));
    RecordProperty("residual_elsewhere", std::to_string(ours.elsewhere));
    RecordProperty("adeclick_residual_elsewhere", std::to_string(theirs.elsewhere));
    RecordProperty("seconds", std::to_string(ourSeconds));
    RecordProperty("adeclick_seconds", std::to_string(peerSeconds));
    std::printf("declick at spikes: ours %.1f dBFS, adeclick %.1f dBFS; elsewhere: ours %.2e, adeclick %.2e; "
                "time: ours %.3f s, adeclick %.3f s\n",
                ours.atSpikesDb, theirs.atSpikesDb, ours.elsewhere, theirs.elsewhere, ourSeconds, peerSeconds);
    EXPECT_LT(ours.atSpikesDb, -60.0);
    EXPECT_LT(ours.elsewhere, 1e-4);
}

TEST_F(DeclickTest, OnlyTheSelectedChannelAndRangeAreRepaired)
{
    // Stereo: the same spikes on both channels, the right channel selected,
    // and one spike just after the selection.
    const std::vector<float> clean = Sine(kFrames);
    // The spike at 36100 begins 100 frames after the selection's end at 36000, so it must survive
    // on the right channel too.
    const std::vector<float> clicked = WithSpikes(clean, {10000, 30000, 36100});
    std::vector<float> interleaved(kFrames * 2);
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        interleaved[2 * i] = clicked[i];
        interleaved[2 * i + 1] = clicked[i];
    }
    const std::string path = Path("stereo.aif");
    WriteFile(path, interleaved, 2, kRate, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    CAudioSelection right(kChannelRight, 8000, 36000);
    const auto result = Declick(path, &right);
    ASSERT_EQ(result.size(), 2u);
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        // The left channel may differ by rounding only; a repair there would move a spike sample
        // by 0.4 or more.
        ASSERT_NEAR(result[0][i], clicked[i], 1e-6f) << "left " << i;
        if (i < 8000 || i >= 36000) {
            ASSERT_EQ(result[1][i], clicked[i]) << "outside the selection " << i;
        } else if (!NearSpike(i, {10000, 30000}, 16)) {
            ASSERT_NEAR(result[1][i], clean[i], 1e-4f) << "right " << i;
        }
    }
    // Covers the 35 frames from at - 16 to at + 18, the same ones the loop above left out as near
    // a spike.
    for (std::uint32_t at : {10000u, 30000u}) {
        for (std::uint32_t i = at - 16; i < at + 19; ++i)
            EXPECT_NEAR(result[1][i], clean[i], 1e-3f) << i;
    }
}

TEST_F(DeclickTest, ShortSelectionsAreRepairedAndWriteExactlyTheirLength)
{
    // At 440 Hz a period is about 109 frames, so the 30-frame selection below holds less than a
    // third of one.
    const std::vector<float> clean = Sine(kFrames, 440.0);
    const std::vector<float> clicked = WithSpikes(clean, {1000});
    const std::string path = Path("short.aif");
    WriteFile(path, clicked, 1, kRate, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    struct Case {
        std::uint32_t start, end;
    };
    // The file is opened anew for each case. The last one expects the spike at 1000 to be there
    // still, so edits of earlier cases must not have reached the file on disk. It holds no spike
    // itself and checks that plain audio passes.
    for (const Case c : {Case{900, 1100}, Case{990, 1020}, Case{700, 3000}, Case{46000, 47000}}) {
        SCOPED_TRACE(testing::Message() << c.start << "-" << c.end);
        CAudioSelection range(kChannelBoth, c.start, c.end);
        const auto result = Declick(path, &range);
        ASSERT_EQ(result.size(), 1u);
        for (std::uint32_t i = 0; i < kFrames; ++i) {
            if (i < c.start || i >= c.end) {
                ASSERT_EQ(result[0][i], clicked[i]) << i;
            } else if (NearSpike(i, {1000}, 64)) {
                ASSERT_NEAR(result[0][i], clean[i], 1e-3f) << i;
            } else {
                ASSERT_NEAR(result[0][i], clean[i], 1e-4f) << i;
            }
        }
    }
}

} // namespace
