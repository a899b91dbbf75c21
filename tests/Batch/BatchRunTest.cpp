// Batch runs into new files: formats, lengths, levels, fades, pitch, the
// handling of existing output files, and failures that leave no file behind.

#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "AlertPresenter.h"
#include "BatchTestSupport.h"
#include "ScriptedAlertPresenter.h"
#include "StEnvironmentVariable.h"
#include "StUnprivilegedUser.h"
#include "CAudioFile.h"
#include "StatusCodes.h"

using namespace bptest;

namespace {

namespace fs = std::filesystem;

// Returns the file's raw bytes. A file that cannot be opened gives an empty string, not an error.
std::string Contents(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Info {
    int channels = 0;
    int rate = 0;
    int format = 0;
    sf_count_t frames = 0;
};

Info InfoOf(const std::string& inPath)
{
    // libsndfile expects the format field to be zero when a file is opened for reading, hence the
    // empty braces. A file that cannot be opened gives an Info of zeros, so a missing output fails
    // the comparisons that follow instead of stopping the test.
    SF_INFO info{};
    SNDFILE* file = sf_open(inPath.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    sf_close(file);
    return {info.channels, info.samplerate, info.format, info.frames};
}

// A directory iterator gives no fixed order, so the names are sorted before tests compare whole
// lists. A missing folder throws.
std::vector<std::string> Outputs(const std::string& inFolder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(inFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A sine with a DC offset.
std::vector<float> Sine(std::size_t inFrames, int inChannels, double inRate, double inHz, float inAmp,
                        float inDC = 0.0f)
{
    // Samples are interleaved by frame. Each channel is 0.3 radians ahead of the one before it, so
    // two channels are never copies of each other.
    std::vector<float> out(inFrames * static_cast<std::size_t>(inChannels));
    for (std::size_t f = 0; f < inFrames; ++f)
        for (int c = 0; c < inChannels; ++c)
            out[f * static_cast<std::size_t>(inChannels) + static_cast<std::size_t>(c)] =
                inDC + inAmp * static_cast<float>(std::sin(2.0 * M_PI * inHz * static_cast<double>(f) / inRate +
                                                           c * 0.3));
    return out;
}

class BatchRunTest : public BatchTest {
protected:
    // Replaces the whole output block with a fresh one, so a field not passed here, such as
    // float32, returns to its default on each call. -1 means "as the source" for the format,
    // channels, bits and rate.
    void Output(std::int32_t inFormat, std::int32_t inChannels, std::int32_t inBits, std::int32_t inRate,
                std::int32_t inMono = 1, std::int32_t inQuality = 4)
    {
        BatchOutFilePrms out;
        out.fileFormat = inFormat;
        out.channels = inChannels;
        out.bits = inBits;
        out.sampleRate = inRate;
        out.monoSource = inMono;
        out.quality = inQuality;
        mBatch->DoCommand(kBPCmdSetOutFile, &out);
    }
    // Only turns switches on; those already on stay on.
    void On(std::initializer_list<std::uint32_t> inIDs)
    {
        for (std::uint32_t id : inIDs) {
            std::uint32_t on = id;
            mBatch->DoCommand(kBPCmdSwitchOn, &on);
        }
    }
    // Fade lengths are in milliseconds, as the 3000 and 1000 of the fade curve test below show.
    void Fades(std::uint32_t inIn, std::uint32_t inOut, double inInExp = 1.0, double inOutExp = 1.0)
    {
        BatchFadeMsg fades{inIn, inOut, inInExp, inOutExp};
        mBatch->DoCommand(kBPCmdSetFades, &fades);
    }
    std::string Out(const std::string& inName) const { return (fs::path(OutDir()) / inName).string(); }
};

TEST_F(BatchRunTest, MixedSourcesBecomeWaveStereoAtOneRateNormalisedWithoutDC)
{
    struct Source {
        const char* name;
        int channels;
        int rate;
        int format;
        float amp;
    };
    // The four kinds differ in container, channel count, sample rate and sample size. The float
    // file peaks at 1.6, above full scale, so normalising has to lower it while it raises the
    // others.
    const Source sources[] = {
        {"aiff16.aif", 2, 44100, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.5f},
        {"wave24.wav", 1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0.3f},
        {"sd2.sd2", 2, 44100, SF_FORMAT_SD2 | SF_FORMAT_PCM_16, 0.4f},
        {"float.wav", 2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1.6f},
    };
    // Five files of each kind: 20 items.
    constexpr int kEach = 5;
    // Despite its name, md5Before holds the complete contents of each source, not a digest.
    std::vector<std::string> md5Before, names;
    std::vector<std::size_t> frames;
    std::vector<int> rates;
    // A period of 300 Hz is 147 frames at 44.1 kHz and 160 at 48 kHz. Each file lasts 1.5 seconds,
    // or 450 periods, plus one more period per copy, so copy 2 at 48 kHz has 72000 + 320 frames.
    for (int copy = 0; copy < kEach; ++copy)
        for (const Source& s : sources) {
            // Whole periods of the 300 Hz tone at either rate.
            const std::size_t n = static_cast<std::size_t>(s.rate) * 3 / 2 + static_cast<std::size_t>(copy * s.rate / 300);
            const std::string name = std::to_string(copy) + s.name;
            edtest::WriteFile(Path(name), Sine(n, s.channels, s.rate, 300.0, s.amp, 0.05f), s.channels, s.rate,
                              s.format);
            frames.push_back(n);
            rates.push_back(s.rate);
            names.push_back(name.substr(0, name.rfind('.')) + ".wav");
            md5Before.push_back(Contents(Path(name)));
            ASSERT_NE(Add(Path(name)), nullptr) << name;
        }
    Output(BatchOutFilePrms::kFormatWAVE, 2, 16, 44100);
    On({kBatchFuncDCOffset, kBatchFuncFades, kBatchFuncNormalize});
    Fades(100, 200);
    float level = -1.0f;
    mBatch->DoCommand(kBPCmdSetNormalizeTo, &level);

    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    EXPECT_EQ(mBatch->GetProcessingState(), 0u);
    EXPECT_EQ(mBatch->GetItemUnderProcessingID(), -1);
    ASSERT_EQ(names.size(), 20u);
    for (std::size_t n = 0; n < names.size(); ++n) {
        SCOPED_TRACE(names[n]);
        const Info info = InfoOf(Out(names[n]));
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.rate, 44100);
        // A 48 kHz source of 72000 frames should come out with 72000 * 44100 / 48000 = 66150
        // frames. One frame of difference is allowed for rounding.
        const double expected = std::round(static_cast<double>(frames[n]) * 44100.0 / rates[n]);
        EXPECT_NEAR(static_cast<double>(info.frames), expected, 1.0);
        const std::vector<float> data = edtest::ReadFile(Out(names[n]));
        float peak = 0.0f;
        for (float v : data)
            peak = std::max(peak, std::fabs(v));
        // The peak is measured in the finished 16-bit file, after rate conversion and fades, and
        // must still meet the requested -1 dB.
        EXPECT_NEAR(20.0 * std::log10(peak), -1.0, 0.02);
        // DC over whole periods of the 300 Hz tone (147 frames at 44.1 kHz),
        // past the fade-in: the 0.05 offset of the sources is gone.
        double sum = 0.0;
        // The stretch runs from frame 8820 to 52920. The 100 ms fade-in ends at 4410, and the 200
        // ms fade-out of even the shortest file starts near 57330, so neither tilts the sum.
        constexpr std::size_t kFrom = 8820, kPeriod = 147, kPeriods = 300;
        ASSERT_GT(data.size(), 2 * (kFrom + kPeriod * kPeriods));
        for (std::size_t f = kFrom; f < kFrom + kPeriod * kPeriods; ++f)
            sum += data[2 * f];
        EXPECT_LT(std::fabs(sum / static_cast<double>(kPeriod * kPeriods)), 1e-4);
        EXPECT_EQ(data[0], 0.0f); // the fade-in starts at silence
    }
    // Sources were the inner loop when the files were made, so n / 4 is the copy and n % 4 the
    // kind: n = 6 is "1sd2.sd2". Their bytes must be unchanged by the run.
    for (std::size_t n = 0; n < names.size(); ++n)
        EXPECT_EQ(Contents(Path(std::to_string(n / 4) + sources[n % 4].name)), md5Before[n]) << n;
    // An exact count also catches work files or partial outputs left in the folder.
    EXPECT_EQ(Outputs(OutDir()).size(), names.size());
}

// Output "as source" with nothing switched on copies the samples: a file of
// an odd rate keeps its length and samples, and a headerless file becomes a
// real AIFF file under its .aif name.
TEST_F(BatchRunTest, SourcesKeptAsTheyAreGiveTheirSamplesInAReadableFile)
{
    const std::string odd = Path("old.aif");
    const std::string command = "sox -n -r 22254.545454 -c 1 -b 16 '" + odd + "' synth 1 sine 440 vol -12dB";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string raw = Path("pcm.raw");
    {
        // The inner block closes the stream, so all 8000 bytes are written before Add opens the
        // file.
        std::ofstream out(raw, std::ios::binary);
        for (int n = 0; n < 8000; ++n)
            out.put(static_cast<char>(n * 7));
    }
    ASSERT_NE(Add(odd), nullptr);
    ASSERT_NE(Add(raw), nullptr);
    Output(-1, -1, -1, -1);
    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    struct Case {
        const char* source;
        const char* output;
        int channels;
        sf_count_t frames;
    };
    // One second at 22254.545 Hz comes to 22255 frames. The headerless file is taken as 16-bit
    // stereo, four bytes a frame, so its 8000 bytes make 2000 frames.
    for (const Case& c : {Case{"old.aif", "old.aif", 1, 22255}, Case{"pcm.raw", "pcm.raw.aif", 2, 2000}}) {
        SCOPED_TRACE(c.output);
        const Info info = InfoOf(Out(c.output));
        // The mask keeps the container type and drops the sample format, which may differ between
        // the two files.
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_AIFF);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.frames, c.frames);
    }
    EXPECT_EQ(edtest::ReadFile(Out("old.aif")), edtest::ReadFile(odd));

    // Resampled from the exact rate: 22255 * 44100 / 22254.545 = 44100.9.
    Output(-1, -1, -1, 44100);
    // Both outputs exist from the first run, so this run will ask about them; this is the answer
    // it gets.
    mAnswer = kBPReplaceOverwrite;
    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    EXPECT_EQ(InfoOf(Out("old.aif")).frames, 44101);
}

TEST_F(BatchRunTest, FadeGainsFollowTheCurveAndSplitInProportion)
{
    const std::string path = Path("flat.wav");
    const std::size_t n = 2 * 44100;
    // With a constant input of 0.5, each output sample divided by 0.5 is the fade gain at that
    // frame.
    edtest::WriteFile(path, std::vector<float>(n, 0.5f), 1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_NE(Add(path), nullptr);
    Output(BatchOutFilePrms::kFormatWAVE, -1, 32, -1);
    // Output cannot set the float flag, so the block it sent is read back, changed and sent again
    // whole. Sending a fresh block would lose the format and bits.
    BatchOutFilePrms out = mBatch->GetSettings().out;
    out.float32 = 1;
    mBatch->DoCommand(kBPCmdSetOutFile, &out);
    On({kBatchFuncFades});
    Fades(3000, 1000, 0.5, 0.75);

    std::uint64_t fadeIn = 0, fadeOut = 0;
    // At 44.1 kHz the fades ask for 132300 and 44100 frames, together 176400, twice the 88200
    // there are. Both are halved, to 66150 and 22050, which keeps their 3:1 ratio and makes them
    // meet without a gap.
    CBatchProcessor::FadeFrames(3000, 1000, 44100.0, n, &fadeIn, &fadeOut);
    EXPECT_EQ(fadeIn, 66150u);
    EXPECT_EQ(fadeOut, 22050u);

    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    const std::vector<float> data = edtest::ReadFile(Out("flat.wav"));
    ASSERT_EQ(data.size(), n);
    // The envelope's curve of an exponent e: 1 - (1 - x)^p, p = 1.98e + 0.01
    // up to 0.5, else 1 / (1.98(1 - e) + 0.01). 0.5 is a straight line.
    const auto curve = [](double inX, double inExp) {
        const double power = inExp <= 0.5 ? 1.98 * inExp + 0.01 : 1.0 / (1.98 * (1.0 - inExp) + 0.01);
        return 1.0 - std::pow(1.0 - inX, power);
    };
    // These frames lie at 10, 50 and 90 percent of the fade-in; the next loop takes the same
    // points of the fade-out, whose gain is one minus the curve.
    for (std::size_t frame : {std::size_t{6615}, std::size_t{33075}, std::size_t{59535}})
        EXPECT_NEAR(data[frame], 0.5 * curve(static_cast<double>(frame) / 66150.0, 0.5), 2e-3) << frame;
    for (std::size_t frame : {std::size_t{66150 + 2205}, std::size_t{66150 + 11025}, std::size_t{66150 + 19845}})
        EXPECT_NEAR(data[frame], 0.5 * (1.0 - curve(static_cast<double>(frame - 66150) / 22050.0, 0.75)), 2e-3)
            << frame;
    EXPECT_EQ(data[0], 0.0f);

    // Lengths beyond 32 bits of product stay exact.
    CBatchProcessor::FadeFrames(4000000000u, 4000000000u, 192000.0, 4000000000ull, &fadeIn, &fadeOut);
    EXPECT_EQ(fadeIn, 2000000000u);
    EXPECT_EQ(fadeOut, 2000000000u);
}

TEST_F(BatchRunTest, OneChannelItemsKeptAsIsGiveMonoAndLeftMixRightChoicesCopyOrMix)
{
    const std::string path = Path("lr.aif");
    std::vector<float> data(2 * 1000);
    for (std::size_t f = 0; f < 1000; ++f) {
        data[2 * f] = 0.5f;
        data[2 * f + 1] = -0.25f;
    }
    edtest::WriteFile(path, data, 2);
    struct Case {
        std::int32_t channel;   // of the item; -1 both
        std::int32_t outChannels;
        std::int32_t mono;
        float expected;
        const char* name;
    };
    // The expected values tell the choices apart: left is 0.5, right is -0.25, and the mix is
    // their mean, (0.5 - 0.25) / 2 = 0.125.
    const Case cases[] = {
        {0, -1, 1, 0.5f, "lr - L.aif"},         // left item kept as is: mono left
        {1, -1, 1, -0.25f, "lr - R.aif"},       // right item
        {-1, 1, 2, 0.5f, "lr.aif"},             // both, mono from the left
        {-1, 1, 3, -0.25f, "lr - 001.aif"},     // both, mono from the right
        {-1, 1, 1, 0.125f, "lr - 002.aif"},     // both, mixed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is emptied for each case, but the output folder is not. The three items that
        // use both channels all start out as "lr", so their files end up as lr, lr - 001 and lr -
        // 002.
        mBatch->DoCommand(kBPCmdClearTable, nullptr);
        ASSERT_NE(Add(path, -1, c.channel, 0, 1000), nullptr);
        Output(-1, c.outChannels, -1, -1, c.mono);
        ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    }
    const std::vector<std::string> names = Outputs(OutDir());
    // The outputs are examined only after all the runs, so a case that overwrote an earlier one's
    // file would leave the count short.
    ASSERT_EQ(names.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int channels = 0;
        const std::vector<float> out = edtest::ReadFile(Out(c.name), &channels);
        EXPECT_EQ(channels, 1);
        ASSERT_EQ(out.size(), 1000u);
        EXPECT_NEAR(out[500], c.expected, 1e-3);
    }
}

// A ratio of 2 must move a 1000 Hz tone to 2000 Hz. The frequency is measured in the output file,
// so the whole path from switch to written samples is covered.
TEST_F(BatchRunTest, PitchTwoDoublesASine)
{
    const std::string path = Path("sine.wav");
    const std::size_t n = 44100;
    edtest::WriteFile(path, Sine(n, 1, 44100, 1000.0, 0.5f), 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_NE(Add(path), nullptr);
    On({kBatchFuncPitch});
    float ratio = 2.0f;
    mBatch->DoCommand(kBPCmdSetPitch, &ratio);
    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    const std::vector<float> out = edtest::ReadFile(Out("sine.wav"));
    // The stretch begins a quarter of the way in and takes 8192 samples. With at least 16384
    // samples it ends at 12288 or sooner, relative to that minimum, so the loop below stays inside
    // the vector.
    ASSERT_GE(out.size(), 16384u);
    // The strongest bin of a DFT over a middle stretch (2 Hz resolution
    // around the expected peaks).
    const std::size_t start = out.size() / 4, length = 8192;
    double bestHz = 0.0, best = 0.0;
    // The search also covers 1000 Hz, so a run that left the pitch alone would be found there and
    // fail. The steps are 5 Hz wide and include 2000 exactly; the tolerance of 10 is two steps.
    for (double hz = 500.0; hz <= 3000.0; hz += 5.0) {
        std::complex<double> sum;
        for (std::size_t i = 0; i < length; ++i)
            sum += static_cast<double>(out[start + i]) *
                   std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(i) / 44100.0);
        if (std::abs(sum) > best) {
            best = std::abs(sum);
            bestHz = hz;
        }
    }
    EXPECT_NEAR(bestHz, 2000.0, 10.0);
}

TEST_F(BatchRunTest, ExistingOutputsAskOnceThenNewNamesReplaceOrCancel)
{
    const std::string path = Path("dup.aif");
    edtest::WriteFile(path, edtest::Noise(2000), 2);
    // Items made from one file get different names, so the first run writes twenty files with no
    // clash and no question.
    for (int n = 0; n < 20; ++n)
        ASSERT_NE(Add(path), nullptr);
    // Every output name exists already.
    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    ASSERT_EQ(Outputs(OutDir()).size(), 20u);
    EXPECT_EQ(mQuestions, 0);

    mAnswer = kBPReplaceNewName;
    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    // All twenty names clash now, yet one question serves the whole run. mQuestions is not cleared
    // between runs, which is why the next one expects 2.
    EXPECT_EQ(mQuestions, 1);
    EXPECT_EQ(Outputs(OutDir()).size(), 40u);

    // Replace overwrites: no new files, the old ones rewritten.
    std::ofstream(Out("dup.aif"), std::ios::trunc) << "old";
    mAnswer = kBPReplaceOverwrite;
    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    EXPECT_EQ(mQuestions, 2);
    EXPECT_EQ(Outputs(OutDir()).size(), 40u);
    // The three letters written above are not audio, so a proper frame count proves that the file
    // was rewritten. 2000 samples in two channels are 1000 frames.
    EXPECT_EQ(InfoOf(Out("dup.aif")).frames, 2000 / 2);

    // Cancel ends the run with -128 and leaves nothing new.
    mAnswerStatus = kStatusUserCanceled;
    const std::vector<std::string> before = Outputs(OutDir());
    EXPECT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), kStatusUserCanceled);
    EXPECT_EQ(Outputs(OutDir()), before);
}

TEST_F(BatchRunTest, ReplaceIntoTheSourceFolderNeverOverwritesASource)
{
    // Holds the full contents of the sources, not digests, for comparison after the run.
    std::vector<std::string> md5;
    for (const char* name : {"one.aif", "two.aif"}) {
        edtest::WriteFile(Path(name), edtest::Noise(3000), 2);
        md5.push_back(Contents(Path(name)));
        ASSERT_NE(Add(Path(name)), nullptr);
    }
    // Outputs now go into the folder that holds the sources, so "one.aif" as an output name is the
    // source file itself.
    std::string folder = mDir.string();
    mBatch->DoCommand(kBPCmdSetDestination, &folder);
    ASSERT_EQ(CBatchProcessor::GetDesFolder(), folder);
    Output(-1, 1, 8, 22050);
    // Even with "replace" as the answer, a file that is a source must not be written over. The
    // output moves on to a new name, "one - 001.aif".
    mAnswer = kBPReplaceOverwrite;
    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    EXPECT_EQ(Contents(Path("one.aif")), md5[0]);
    EXPECT_EQ(Contents(Path("two.aif")), md5[1]);
    // The rate of 22050 shows that the numbered file is the converted output.
    EXPECT_EQ(InfoOf(Path("one - 001.aif")).rate, 22050);
}

// A processed file is named after its item: a source whose own name is not
// UTF-8 could not give its output the same name, and is refused, saying so;
// any UTF-8 name is kept as it is.
TEST_F(BatchRunTest, ASourceNamedInBytesThatAreNotUTF8IsRefusedAndAnyUTF8NameKept)
{
    ScriptedAlertPresenter alerts;
    AlertPresenter::Installer installer(alerts);
    Output(-1, -1, -1, -1);
    const std::string utf8 = Path("caf\xc3\xa9 \xe2\x99\xab.aif");
    // A lone 0xE9 opens a multi-byte sequence in UTF-8, but the dot after it cannot continue one,
    // so the name is not valid. In both literals the character after each hex escape is no hex
    // digit, or it would be taken into the escape.
    const std::string latin1 = Path("caf\xe9.aif");
    edtest::WriteFile(utf8, edtest::Noise(1000), 2);
    edtest::WriteFile(latin1, edtest::Noise(1000), 2);
    const std::string kept = Contents(latin1);
    EXPECT_NE(Add(utf8), nullptr);
    EXPECT_EQ(alerts.GetCount(), 0u);
    // The request is built by hand so that the owner can be checked first: the file itself opens,
    // and it is the batch that turns the item down, with one alert and an empty item pointer.
    BatchNewItem request;
    request.owner = SampleOf(latin1);
    ASSERT_NE(request.owner, nullptr);
    mBatch->DoCommand(kBPCmdAddItem, &request);
    EXPECT_EQ(request.item, nullptr);
    ASSERT_EQ(alerts.GetCount(), 1u);
    EXPECT_NE(alerts.GetLast().request.message.find("not UTF-8"), std::string::npos);
    EXPECT_EQ(mBatch->GetTracksCount(), 1u);

    // The refused source must not hinder the accepted one: the run succeeds, writes that single
    // file under the same bytes, and leaves the refused file as it was.
    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    EXPECT_EQ(Outputs(OutDir()), std::vector<std::string>{"caf\xc3\xa9 \xe2\x99\xab.aif"});
    EXPECT_EQ(Contents(latin1), kept);
}

// The run's work file lies in the temporary folder of a home folder named
// in bytes that are not UTF-8: the run reopens it by its own path.
TEST_F(BatchRunTest, AWorkFileInAFolderNamedInBytesThatAreNotUTF8IsReopened)
{
    const fs::path home = mDir / "h\xe9me";
    fs::create_directories(home);
    // The variable is set before the source is opened and the object lives to the end of the test,
    // so the run still sees this home folder.
    StEnvironmentVariable variable("VELMORA_HOME", home.c_str());
    const std::string src = Path("one.aif");
    edtest::WriteFile(src, edtest::Noise(3000), 2);
    ASSERT_NE(Add(src), nullptr);
    Output(-1, 1, 8, 22050);
    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    // The converted rate shows that the run got past the work file and finished the output.
    EXPECT_EQ(InfoOf(Out("one.aif")).rate, 22050);
}

TEST_F(BatchRunTest, RunSelectedAndMissingDestination)
{
    for (const char* name : {"a.aif", "b.aif", "c.aif"}) {
        edtest::WriteFile(Path(name), edtest::Noise(400), 2);
        ASSERT_NE(Add(Path(name)), nullptr);
    }
    // Positions start at 1, so this selects b.aif, and only its output may appear.
    std::int32_t two = 2;
    mBatch->DoCommand(kBPCmdSelectItem, &two);
    ASSERT_EQ(mBatch->DoCommand(kBPCmdRunSelected, nullptr), 0);
    EXPECT_EQ(Outputs(OutDir()), std::vector<std::string>{"b.aif"});

    // The folder is checked when the run starts.
    fs::remove_all(OutDir());
    EXPECT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), kStatusBPNoDestination);
}

// An output folder made read-only after it was chosen: one alert naming the
// folder before any item is worked on, not a failure of the first item.
TEST_F(BatchRunTest, AReadOnlyDestinationIsReportedOnceBeforeAnyItem)
{
    for (const char* name : {"a.aif", "b.aif"}) {
        edtest::WriteFile(Path(name), edtest::Noise(400), 2);
        ASSERT_NE(Add(Path(name)), nullptr);
    }
    // Tested before the permissions are changed, so a skipped test leaves the folder as it was.
    if (!StUnprivilegedUser().IsUnprivileged())
        GTEST_SKIP() << "root cannot act as an ordinary user here";
    // Read and execute let the user list and enter the folder but not create a file in it.
    fs::permissions(OutDir(), fs::perms::owner_read | fs::perms::owner_exec);
    ScriptedAlertPresenter alerts;
    AlertPresenter::Installer install(alerts);
    // Declared outside the block so that the result outlives the change of user and can be checked
    // once the permissions are back.
    OSStatus status = kStatusNoErr;
    {
        // Root writes into any folder: the run is made as an ordinary user.
        const StUnprivilegedUser user;
        status = mBatch->DoCommand(kBPCmdRunAll, nullptr);
    }
    // Restored before the first assertion, because a failing ASSERT returns at once and would
    // leave a folder that can't be written to or cleaned up.
    fs::permissions(OutDir(), fs::perms::owner_all);
    EXPECT_EQ(status, kStatusPermissionErr);
    ASSERT_EQ(alerts.GetCount(), 1u);
    EXPECT_NE(alerts.GetLast().request.message.find(OutDir()), std::string::npos) << alerts.GetLast().request.message;
    EXPECT_TRUE(Outputs(OutDir()).empty());
    EXPECT_EQ(mBatch->GetProcessingState(), 0u);
}

TEST_F(BatchRunTest, AFailedItemStopsTheRunWithAnAlertAndLeavesNoFile)
{
    ScriptedAlertPresenter alerts;
    AlertPresenter::Installer install(alerts);
    for (const char* name : {"first.aif", "second.aif"}) {
        edtest::WriteFile(Path(name), edtest::Noise(400), 2);
        ASSERT_NE(Add(Path(name)), nullptr);
    }
    Output(BatchOutFilePrms::kFormatWAVE, -1, 40, -1); // no such sample size
    EXPECT_NE(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
    // The file layer may have its own alert first; the run's names the item,
    // and the run stops there.
    ASSERT_GE(alerts.GetCount(), 1u);
    // The last alert is the run's own and must name the item that failed. No alert may mention the
    // second item, which shows that the run did not go on to it.
    EXPECT_NE(alerts.GetLast().request.message.find("\"first\""), std::string::npos);
    for (const auto& record : alerts.GetRecords())
        EXPECT_EQ(record.request.message.find("second"), std::string::npos);
    // The output of the failed item must be gone too, and the state must be back to 0 so that
    // another run can start.
    EXPECT_TRUE(Outputs(OutDir()).empty());
    EXPECT_EQ(mBatch->GetProcessingState(), 0u);
}

TEST_F(BatchRunTest, DitherFollowsTheSwitchNotThePreference)
{
    const std::string path = Path("quiet.wav");
    // A level below one 8-bit step: undithered it rounds to silence.
    edtest::WriteFile(path, std::vector<float>(20000, 0.001f), 1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_NE(Add(path), nullptr);
    Output(BatchOutFilePrms::kFormatWAVE, -1, 8, -1);
    // The preference is shared by the whole class, so it is remembered here and put back at the
    // end for the tests that follow.
    const std::uint8_t preference = CAudioFile::GetDitherApplyOnSave();
    // Both cases write quiet.wav, so the second run meets the first one's file and has to replace
    // it.
    mAnswer = kBPReplaceOverwrite;
    struct Case {
        std::uint8_t preference;
        std::uint32_t command; // switch 6 on or off
        bool silent;
    };
    // Each case sets the preference against the switch. A run that followed the preference would
    // give noise in the first case and silence in the second, failing both.
    for (const Case& c : {Case{1, kBPCmdSwitchOff, true}, Case{0, kBPCmdSwitchOn, false}}) {
        CAudioFile::SetDitherApplyOnSave(c.preference);
        std::uint32_t dither = kBatchFuncDither;
        mBatch->DoCommand(static_cast<std::int32_t>(c.command), &dither);
        ASSERT_EQ(mBatch->DoCommand(kBPCmdRunAll, nullptr), 0);
        const std::vector<float> out = edtest::ReadFile(Out("quiet.wav"));
        ASSERT_EQ(out.size(), 20000u);
        EXPECT_EQ(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }), c.silent)
            << int(c.preference);
    }
    CAudioFile::SetDitherApplyOnSave(preference);
}

} // namespace
