// Off-line processing of an open audio file: the level, polarity, order and
// channel operations against sox, fades and DC removal against their
// formulas, peak statistics, the windowed-sinc conversion's quality, and the
// refusals of bad input.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "CAFProcessorOpPrms.h"
#include "CAudioFileProcessor.h"
#include "CAudioFilePrms.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CFileBuffer.h"
#include "CPhEditableFile.h"
#include "EditingTestSupport.h"
#include "CRegionManager.h"
#include "CSampleRateConverter.h"
#include "CScriptedProgressDisplay.h"
#include "ScriptedAlertPresenter.h"
#include "StatusCodes.h"
#include "ToneAIFF.h"

namespace {

using namespace edtest;

// One step of a 24-bit sample once samples are scaled to the range -1 to 1, that is 1 / 2^23. The
// comparisons multiply it by 1.01, so a result one step away still passes after float rounding
// while one two steps away fails.
constexpr float kLsb24 = 1.0f / 8388608.0f;
constexpr std::uint32_t kFrames = 20000; // more than one block, with a remainder

// Sample i goes to channel i % inChannels, so out[c][f] is frame f of channel c: with two channels
// {a0, b0, a1, b1} becomes {a0, a1} and {b0, b1}. inChannels must be at least 1. An empty input
// gives that many empty channels.
std::vector<std::vector<float>> Deinterleave(const std::vector<float>& inFrames, int inChannels)
{
    std::vector<std::vector<float>> out(static_cast<std::size_t>(inChannels));
    for (std::size_t i = 0; i < inFrames.size(); ++i)
        out[i % static_cast<std::size_t>(inChannels)].push_back(inFrames[i]);
    return out;
}

// The -D switch turns off sox's dither. With dither on, the output would carry random noise and
// could not be compared to within one step. The return value is the raw status of std::system, 0
// for success, and it is non-zero too when the shell finds no sox, so callers assert on it before
// they read the output.
int RunSox(const std::string& inArguments)
{
    return std::system(("sox -D " + inArguments + " 2>/dev/null").c_str());
}

// Adds the common source file to the base fixture. Tests that need two different signals, such as
// the join of a left and a right file, pass different seeds, so that exchanged channels would
// show.
class ProcessingTest : public EditingTest {
protected:
    // A 24-bit fixture of kFrames frames.
    std::string Fixture(const std::string& inName, int inChannels, std::uint32_t inSeed = 3)
    {
        const std::string path = Path(inName);
        // Noise is asked for samples, not frames: 20000 frames in stereo need 40000 values. The
        // product is formed in size_t.
        WriteFile(path, Noise(static_cast<std::size_t>(kFrames) * inChannels, inSeed), inChannels, 44100,
                  SF_FORMAT_AIFF | SF_FORMAT_PCM_24);
        return path;
    }
};

// Ties an operation code to the sox effect that must give the same samples. The test hands the
// gain over in the same CEPrmsApplyGain record for each operation, so operations without a gain
// carry 0 there.
struct SoxCase {
    const char* name;
    std::int32_t code;
    double gain;         // code 14
    const char* effect;  // sox effect giving the expected channel
};

// The tuple holds the operation, the number of channels in the file and the selection's channel
// code, in the order the structured binding in the test body takes them apart.
class SoxOperationTest : public ProcessingTest, public ::testing::WithParamInterface<std::tuple<SoxCase, int, int>> {};

// Sox processes the whole file, all channels included, and the edit touches only the selected
// ones. The expected value of each channel is therefore picked from one of two references: sox's
// output if it was selected, the original samples if not. Both are read from disk before the edit
// runs, so nothing the edit does can reach them.
TEST_P(SoxOperationTest, SelectedChannelsEqualSoxAndTheOtherChannelIsUntouched)
{
    const auto [op, channels, code] = GetParam();
    const std::string path = Fixture("in.aif", channels);
    const std::string expectedPath = Path("sox.aif");
    ASSERT_EQ(RunSox(path + " " + expectedPath + " " + op.effect), 0) << op.effect;
    const auto original = Deinterleave(ReadFile(path), channels);
    const auto processed = Deinterleave(ReadFile(expectedPath), channels);

    CAudioFile* file = OpenFile(path);
    ASSERT_NE(file, nullptr);
    CAudioSelection all(static_cast<std::uint16_t>(code), 0, kFrames);
    CEPrmsApplyGain prms;
    prms.mSelection = &all;
    prms.mGain = op.gain;
    ASSERT_EQ(file->DoEdit(op.code, &prms), 0);
    EXPECT_EQ(file->GetNumOfFrames(), kFrames);
    const auto result = Planar(*file);
    for (int c = 0; c < channels; ++c) {
        // A channel is selected when the code names its index or is kChannelBoth. A mono file with
        // code 2 therefore has its channel 0 selected, just as with code 0.
        const bool selected = code == kChannelBoth || code == c;
        const auto& expected = selected ? processed[static_cast<std::size_t>(c)] : original[static_cast<std::size_t>(c)];
        for (std::uint32_t f = 0; f < kFrames; ++f) {
            // Selected channels may differ by one step, because halving an odd 24-bit value lands
            // midway between two steps and two programs may round it to different sides. A channel
            // outside the selection must match exactly, since even a harmless conversion there
            // would mean that it was rewritten.
            if (selected)
                ASSERT_NEAR(result[static_cast<std::size_t>(c)][f], expected[f], kLsb24 * 1.01f)
                    << op.name << " channel " << c << " frame " << f;
            else
                ASSERT_EQ(result[static_cast<std::size_t>(c)][f], expected[f]) << op.name << " frame " << f;
        }
    }
    file->Release(nullptr);
}

// The effects are linear factors or channel maps, so no decibel conversion enters the comparison:
// vol -1 inverts, vol 0 silences, and remix 2 1 builds the first output channel from the second
// input channel and the other way round. A new row is combined with channels and codes by
// SoxCombinations, and its name becomes part of the test name.
const SoxCase kSoxCases[] = {
    {"gain", CAudioFileProcessor::kOpCodeApplyGain, 0.5, "vol 0.5"},
    {"invert", CAudioFileProcessor::kOpCodeInvert, 0, "vol -1"},
    {"reverse", CAudioFileProcessor::kOpCodeReverse, 0, "reverse"},
    {"silence", CAudioFileProcessor::kOpCodeSilence, 0, "vol 0"},
    {"swap", CAudioFileProcessor::kOpCodeSwapLRChannels, 0, "remix 2 1"},
};

// Every operation on mono (code 0, 2) and stereo (0, 1, 2); the swap only
// where it changes something (stereo, both channels).
std::vector<std::tuple<SoxCase, int, int>> SoxCombinations()
{
    // The four operations other than the swap yield five combinations each, two in mono and three
    // in stereo, and the swap yields one, so 21 tests come out of the five rows.
    std::vector<std::tuple<SoxCase, int, int>> out;
    for (const SoxCase& op : kSoxCases) {
        const bool swap = op.code == CAudioFileProcessor::kOpCodeSwapLRChannels;
        for (int channels : {1, 2})
            for (int code : {0, 1, 2})
                if (!(channels == 1 && code == 1) && !(swap && (channels == 1 || code != 2)))
                    out.emplace_back(op, channels, code);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Operations, SoxOperationTest, ::testing::ValuesIn(SoxCombinations()),
                         [](const auto& inInfo) {
                             // GoogleTest takes only letters, digits and underscores here and
                             // needs each name to be unique. An example is gain_2ch_code1. Names
                             // in kSoxCases must therefore stay distinct and free of spaces and
                             // hyphens.
                             return std::string(std::get<0>(inInfo.param).name) + "_" +
                                    std::to_string(std::get<1>(inInfo.param)) + "ch_code" +
                                    std::to_string(std::get<2>(inInfo.param));
                         });

TEST_F(ProcessingTest, SwapAndCopyOnTheOtherChannel)
{
    const std::string path = Fixture("swap.aif", 2);
    const auto original = Deinterleave(ReadFile(path), 2);
    CAudioFile* file = OpenFile(path);
    ASSERT_NE(file, nullptr);
    // A swap of one channel rewrites the selection unchanged.
    CAudioSelection left(kChannelLeft, 0, kFrames);
    CEditParameters swap;
    swap.mSelection = &left;
    ASSERT_EQ(file->DoEdit(CAudioFileProcessor::kOpCodeSwapLRChannels, &swap), 0);
    // This equality also lets the original serve as the reference for the copy below, which runs
    // on the same open file without reopening it.
    EXPECT_EQ(Planar(*file), original);
    // Copying the right channel onto the left.
    CAudioSelection part(kChannelBoth, 100, 5000);
    CEPrmsCopyOnOtherCh copy;
    copy.mSelection = &part;
    copy.mSourceChannel = 1;
    ASSERT_EQ(file->DoEdit(CAudioFileProcessor::kOpCodeCopyOnOtherChannel, &copy), 0);
    const auto copied = Planar(*file);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        ASSERT_EQ(copied[1][f], original[1][f]) << f;
        // The range is half open: frame 100 already holds the right channel's sample, while frame
        // 5000 still holds the left channel's own.
        ASSERT_EQ(copied[0][f], f >= 100 && f < 5000 ? original[1][f] : original[0][f]) << f;
    }
    file->Release(nullptr);
    CAudioFile* mono = OpenFile(Fixture("swapmono.aif", 1));
    CAudioSelection all(kChannelBoth, 0, kFrames);
    // The record from above is used again, so its selection is replaced. With both channels
    // selected, the single channel of the file is the only reason left for a refusal.
    swap.mSelection = &all;
    // The expected value is kErrAssertion passed through ToShortStatus, not the bare constant, so
    // a comparison with the constant itself need not hold.
    EXPECT_EQ(mono->DoEdit(CAudioFileProcessor::kOpCodeSwapLRChannels, &swap), ToShortStatus(kErrAssertion));
    mono->Release(nullptr);
}

// A region list of its own for an export.
class Regions : public CRegionManager {
public:
    explicit Regions(std::uint32_t inFrames) : mFrames(inFrames) {}
    // Regions are added during the test with DoAddRegion and given up here, so a Regions object on
    // the stack needs no clean-up call of its own.
    ~Regions() override { ReleaseAllRegions(); }
    // Commands issued by the region manager are swallowed and answered with success, as this list
    // has no document behind it that could carry them out.
    OSStatus IssueCommand(std::int32_t, void*) override { return 0; }
    std::uint32_t GetNumOfFrames() override { return mFrames; }

private:
    std::uint32_t mFrames;
};

// Region edges are moved down to multiples of 588 frames, one CD sector at 44.1 kHz. Start 1000
// becomes 588 (1 × 588) and end 200000 becomes 199920 (340 × 588). Start 400000 becomes 399840
// (680 × 588) and end 590000 becomes 589764 (1003 × 588). The middle region of 100000 frames is
// the one that raises a question, and the scripted answer decides what happens to it.
TEST_F(ProcessingTest, RegionListExportKeepsToCDSectorsAndAsksAboutShortTracks)
{
    const std::uint32_t frames = 600000;
    const std::string path = Path("regions.aif");
    WriteFile(path, Noise(frames, 5), 1);
    // The samples are read back from the file rather than kept from Noise, because writing rounds
    // them to the file's format and the comparisons below are exact.
    const std::vector<float> source = ReadFile(path);
    CAudioFile* file = OpenFile(path);
    ASSERT_NE(file, nullptr);
    // The list is given the same length as the source file. The two must agree, since the regions
    // are positions in that file.
    Regions regions(frames);
    for (auto [start, end] : {std::pair{1000u, 200000u}, std::pair{250000u, 350000u}, std::pair{400000u, 590000u}}) {
        AudioRegionParams params;
        params.start = start;
        params.end = end;
        ASSERT_EQ(regions.DoAddRegion(&params), 0);
    }
    // The source's parameters serve as the template for the destination, so both share one format.
    // The frame count is set to 0 first, so that the new file starts out empty. The record is
    // released by the test once the file has been made.
    CAudioFilePrms* prms = file->GetAudioFilePrms();
    prms->SetNumOfFrames(0);
    CAudioFile* dest = nullptr;
    ASSERT_EQ(CAudioFileFactory::GetAudioFileFactory()->GetNewEmptyAudioFile(&dest, Path("tracks.aif"), prms, 0, 7, 0,
                                                                            0, 0, nullptr),
              0);
    prms->Release(nullptr);
    ScriptedAlertPresenter alerts;
    // The scripted presenter answers in place of a dialog only while it is the current one. It
    // lives on the stack, so the previous presenter has to be put back before this test ends;
    // otherwise the current pointer would outlast the object.
    AlertPresenter* previous = AlertPresenter::SetCurrent(&alerts);
    alerts.QueueAnswer(3); // skip the 100000-frame region
    std::uint32_t written = 0;
    ASSERT_EQ(file->GetProcessor()->DoExportRegionList(file, &regions, dest, &written, 0, 0, 0), 0);
    AlertPresenter::SetCurrent(previous);
    EXPECT_EQ(alerts.GetCount(), 1u);
    // 588..199920 and 399840..589764 back to back.
    EXPECT_EQ(written, (199920u - 588u) + (589764u - 399840u));
    EXPECT_EQ(dest->GetNumOfFrames(), written);
    const auto result = Planar(*dest);
    EXPECT_EQ(result[0][0], source[588]);
    // Index 199332 is the first frame after the first region. A gap left for the skipped region,
    // or an edge that was not rounded, would put a different sample here.
    EXPECT_EQ(result[0][199920 - 588], source[399840]);
    dest->Release(nullptr);

    // Abort stops the export with -128.
    CAudioFile* again = nullptr;
    CAudioFilePrms* prms2 = file->GetAudioFilePrms();
    ASSERT_EQ(CAudioFileFactory::GetAudioFileFactory()->GetNewEmptyAudioFile(&again, Path("aborted.aif"), prms2, 0, 7,
                                                                            0, 0, 0, nullptr),
              0);
    prms2->Release(nullptr);
    alerts.QueueAnswer(2);
    // The answer is queued on the same presenter before it becomes current again. The region list
    // is unchanged, so the same short region asks the question a second time.
    previous = AlertPresenter::SetCurrent(&alerts);
    EXPECT_EQ(file->GetProcessor()->DoExportRegionList(file, &regions, again, &written, 0, 0, 0), kStatusUserCanceled);
    AlertPresenter::SetCurrent(previous);
    again->Release(nullptr);
    file->Release(nullptr);
}

TEST_F(ProcessingTest, LinearConversionHalvesTheRateWithHalfTheFrames)
{
    const std::string path = Path("lin48.aif");
    // WriteFile gets 96000 samples, which are 48000 stereo frames or one second. At half the rate
    // one second is 24000 frames.
    WriteFile(path, Noise(48000 * 2), 2, 48000);
    CAudioFile* file = OpenFile(path);
    ASSERT_NE(file, nullptr);
    CAudioSelection all(kChannelBoth, 0, 48000);
    CEPrmsResample prms;
    prms.mSelection = &all;
    prms.mNewSampleRate = 24000.0f;
    ASSERT_EQ(file->DoEdit(CAudioFileProcessor::kOpCodeLinearResample, &prms), 0);
    EXPECT_EQ(file->GetSamplingFreq(), 24000.0f);
    EXPECT_EQ(file->GetNumOfFrames(), 24000u);
    EXPECT_EQ(prms.mScalePositions, 1);
    file->Release(nullptr);
}

// Every output frame j of the linear conversion lies on the straight line
// between the two source frames around j × source rate / new rate, across
// block boundaries and up to the end (before, each block stepped by its own
// rounded count ratio and the time base wandered by more than a source frame
// from block to block).
TEST_F(ProcessingTest, LinearConversionKeepsEveryFrameOnTheSourceClock)
{
    struct Case {
        int channels;
        int from;
        float to;
        std::uint32_t frames;
    };
    // The cases cover mono and stereo, a lower and a higher rate, and an odd length. The frame
    // counts are cut, not rounded: 100000 × 48000 / 44100 is 108843.5 and gives 108843, and 50001
    // × 22050 / 48000 is 22969.2 and gives 22969.
    const Case cases[] = {{1, 96000, 44100.0f, 96000}, {2, 44100, 48000.0f, 100000}, {2, 48000, 22050.0f, 50001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + ", channels " +
                     std::to_string(c.channels));
        const std::vector<float> interleaved = Noise(static_cast<std::size_t>(c.frames) * c.channels);
        const auto source = Deinterleave(interleaved, c.channels);
        const std::string path = Path("noise.aif");
        // A float file keeps the noise as generated, so the values passed to WriteFile can serve
        // as the source directly, and the tolerance of 1e-5 has to cover only the arithmetic of
        // the conversion.
        WriteFile(path, interleaved, c.channels, c.from, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
        CAudioFile* file = OpenFile(path);
        ASSERT_NE(file, nullptr);
        CAudioSelection all(kChannelBoth, 0, c.frames);
        CEPrmsResample prms;
        prms.mSelection = &all;
        prms.mNewSampleRate = c.to;
        ASSERT_EQ(file->DoEdit(CAudioFileProcessor::kOpCodeLinearResample, &prms), 0);
        // The number of source frames per output frame, for example 44100 / 48000 = 0.91875.
        // Multiplying it by j for each frame, instead of adding it up, keeps rounding errors from
        // building up in the expected positions.
        const double step = c.from / static_cast<double>(c.to);
        const auto expectedFrames = static_cast<std::uint32_t>(c.frames * (c.to / static_cast<double>(c.from)));
        EXPECT_EQ(file->GetNumOfFrames(), expectedFrames);
        const auto result = Planar(*file);
        for (int ch = 0; ch < c.channels; ++ch) {
            const auto& in = source[static_cast<std::size_t>(ch)];
            const auto& out = result[static_cast<std::size_t>(ch)];
            ASSERT_EQ(out.size(), expectedFrames);
            for (std::uint32_t j = 0; j < expectedFrames; ++j) {
                // Past the last source frame the output holds it.
                const double position = std::min(j * step, c.frames - 1.0);
                // The whole part picks the left neighbour and the fraction weighs the right one.
                // At 44.1 to 48 kHz output frame 10 lies at 9.1875, so the value is in[9] + 0.1875
                // × (in[10] - in[9]). On the last source frame there is no right neighbour, so the
                // frame stands in for it and the line becomes flat.
                const auto i = static_cast<std::size_t>(position);
                const double next = i + 1 < in.size() ? in[i + 1] : in[i];
                const double expected = in[i] + (position - static_cast<double>(i)) * (next - in[i]);
                ASSERT_NEAR(out[j], expected, 1e-5) << "frame " << j;
            }
        }
        file->Release(nullptr);
    }
}

// An empty file takes the new rate whichever converter is chosen (the linear
// one refused it as an empty range).
TEST_F(ProcessingTest, AnEmptyFileTakesTheNewRateByEitherConversion)
{
    for (const std::int32_t code : {CAudioFileProcessor::kOpCodeLinearResample, CAudioFileProcessor::kOpCodeResample}) {
        SCOPED_TRACE(code);
        const std::string path = Path("empty.aif");
        // The file is written anew on each pass, so the second converter also starts from an empty
        // file at 44100 Hz.
        WriteFile(path, {}, 2, 44100, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
        CAudioFile* file = OpenFile(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumOfFrames(), 0u);
        // A range without frames is normally an error: the gain refuses one with kStatusEmptyRange
        // in the bad input test. Here it covers the whole of the file, so a conversion must accept
        // it.
        CAudioSelection all(kChannelBoth, 0, 0);
        CEPrmsResample prms;
        prms.mSelection = &all;
        prms.mNewSampleRate = 48000.0f;
        EXPECT_EQ(file->DoEdit(code, &prms), 0);
        EXPECT_EQ(file->GetSamplingFreq(), 48000.0f);
        EXPECT_EQ(file->GetNumOfFrames(), 0u);
        file->Release(nullptr);
    }
}

TEST_F(ProcessingTest, MixDownExportAndJoiningEqualSox)
{
    const std::string stereo = Fixture("stereo.aif", 2);
    // The two mono files get different seeds, so a join that wrote one file into both channels, or
    // exchanged them, would fail.
    const std::string left = Fixture("left.aif", 1, 11);
    const std::string right = Fixture("right.aif", 1, 12);

    // Stereo into one channel, mixed and halved.
    CAudioFile* file = OpenFile(stereo);
    ASSERT_NE(file, nullptr);
    CAudioFilePrms* prms = file->GetAudioFilePrms();
    prms->SetNumOfChannels(1);
    const std::string mixed = Path("mixed.aif");
    ASSERT_EQ(file->DoSaveACopyAs(mixed, prms, 1, nullptr), 0);
    prms->Release(nullptr);
    file->Release(nullptr);
    // Sox adds both channels at half level. Two full-scale samples then give full scale instead of
    // clipping, and the sum needs no limiter that could make the two programs differ.
    ASSERT_EQ(RunSox(stereo + " " + Path("soxmix.aif") + " remix 1v0.5,2v0.5"), 0);
    const std::vector<float> ours = ReadFile(mixed);
    const std::vector<float> theirs = ReadFile(Path("soxmix.aif"));
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i)
        ASSERT_NEAR(ours[i], theirs[i], kLsb24 * 1.01f) << i;

    // Two mono files joined into a new stereo file.
    CAudioFile* leftFile = OpenFile(left);
    CAudioFile* rightFile = OpenFile(right);
    CAudioFilePrms* stereoPrms = leftFile->GetAudioFilePrms();
    // The left file's parameters become those of the result: two channels in place of one, and no
    // frames yet, since the join has to supply the length.
    stereoPrms->SetNumOfChannels(2);
    stereoPrms->SetNumOfFrames(0);
    CAudioFile* joined = nullptr;
    ASSERT_EQ(CAudioFileFactory::GetAudioFileFactory()->GetNewEmptyAudioFile(&joined, Path("joined.aif"), stereoPrms,
                                                                            0, 7, 0, 0, 0, nullptr),
              0);
    stereoPrms->Release(nullptr);
    // The new file holds nothing to select, so the range is empty. The length of the result comes
    // from the two inputs, which is why the joined file must end up with kFrames frames.
    CAudioSelection none(kChannelBoth, 0, 0);
    CEPrmsLRToStereo join;
    join.mSelection = &none;
    join.mLeft = leftFile;
    join.mRight = rightFile;
    join.mWriteIntoFile = 1;
    ASSERT_EQ(joined->DoEdit(kOpCodeLRToStereo, &join), 0);
    ASSERT_EQ(joined->GetNumOfFrames(), kFrames);
    // The -M switch places the inputs side by side as channels in the order given, so the left
    // file becomes channel 0 after deinterleaving.
    ASSERT_EQ(std::system(("sox -M " + left + " " + right + " " + Path("soxjoin.aif")).c_str()), 0);
    const auto expected = Deinterleave(ReadFile(Path("soxjoin.aif")), 2);
    const auto result = Planar(*joined);
    for (int c = 0; c < 2; ++c)
        for (std::uint32_t f = 0; f < kFrames; ++f)
            ASSERT_NEAR(result[static_cast<std::size_t>(c)][f], expected[static_cast<std::size_t>(c)][f], kLsb24 * 1.01f)
                << c << " " << f;
    joined->Release(nullptr);
    leftFile->Release(nullptr);
    rightFile->Release(nullptr);
}

TEST_F(ProcessingTest, FadesAndDCRemovalFollowTheirFormulas)
{
    const std::string path = Fixture("fade.aif", 2);
    const auto original = Deinterleave(ReadFile(path), 2);
    struct Case {
        std::int32_t code;
        std::uint16_t channel;
    };
    // Each case uses another channel selection, so the three operations between them cover both
    // channels, left only and right only.
    for (const Case& c : {Case{CAudioFileProcessor::kOpCodeFadeIn, kChannelBoth},
                          Case{CAudioFileProcessor::kOpCodeFadeOut, kChannelLeft},
                          Case{CAudioFileProcessor::kOpCodeDCSuppression, kChannelRight}}) {
        // The original was read once, before the loop. Opening the path again for each case gives
        // unedited samples because no pass saves its edit.
        CAudioFile* file = OpenFile(path);
        ASSERT_NE(file, nullptr);
        CAudioSelection range(c.channel, 3000, 17000);
        CEditParameters prms;
        prms.mSelection = &range;
        ASSERT_EQ(file->DoEdit(c.code, &prms), 0) << c.code;
        const auto result = Planar(*file);
        const double length = 14000.0;
        // The step is kept in float and multiplied by the frame index, not added up. Over the
        // 14000 frames the fade-in gain runs from 0 to about 13999/14000, and the fade-out gain
        // from about 1 down to 1/14000. Both are near 0.5 at index 7000. Neither fade therefore
        // reaches its far end inside the range.
        const auto step = static_cast<float>(1.0 / length);
        for (std::size_t ch = 0; ch < 2; ++ch) {
            // The mean is taken for each channel separately and over the selected range only, in
            // double so that 14000 additions lose nothing that matters. Including frames outside
            // the range would give another offset and fail the DC case.
            double mean = 0.0;
            for (std::uint32_t f = 3000; f < 17000; ++f)
                mean += original[ch][f];
            mean /= length;
            const bool selected = c.channel == kChannelBoth || c.channel == ch;
            for (std::uint32_t f = 0; f < kFrames; ++f) {
                float expected = original[ch][f];
                if (selected && f >= 3000 && f < 17000) {
                    const std::uint32_t i = f - 3000;
                    if (c.code == CAudioFileProcessor::kOpCodeFadeIn)
                        expected = original[ch][f] * (step * static_cast<float>(i));
                    else if (c.code == CAudioFileProcessor::kOpCodeFadeOut)
                        expected = original[ch][f] * (step * static_cast<float>(14000 - i));
                    else
                        expected = static_cast<float>(original[ch][f] - mean);
                }
                // The one-step tolerance applies to a selected channel over its whole length,
                // including the frames outside the range. The channel that was not selected has to
                // match exactly.
                if (selected)
                    ASSERT_NEAR(result[ch][f], expected, kLsb24 * 1.01f) << c.code << " " << ch << " " << f;
                else
                    ASSERT_EQ(result[ch][f], expected) << c.code << " " << ch << " " << f;
            }
        }
        file->Release(nullptr);
    }
}

TEST_F(ProcessingTest, PeakStatisticsFindThePeakAndCountClippedRuns)
{
    // A float sine of 0.5 with -0.8 at frame 12345.
    std::vector<float> sine(30000);
    // At 441 Hz and 44100 Hz one period is 100 frames, so the sine itself never exceeds 0.5 and
    // the value planted at frame 12345 is the only peak.
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * static_cast<double>(i) / 44100.0));
    sine[12345] = -0.8f;
    const std::string path = Path("sine.aif");
    WriteFile(path, sine, 1, 44100, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    CAudioFile* file = OpenFile(path);
    ASSERT_NE(file, nullptr);
    CAudioSelection all(kChannelBoth, 0, 30000);
    CAudioFile::PeakStatistics stats;
    ASSERT_EQ(file->GetAudioFilePeakStatistic(&all, &stats), 0);
    // The peak is the sample with the largest magnitude, but it is reported with its sign.
    EXPECT_FLOAT_EQ(stats.peakValue, -0.8f);
    EXPECT_EQ(stats.peakPosition, 12345u);
    // The square is formed in float and widened afterwards, while the sum runs in double. With a
    // tolerance of 1e-9, changing this order could be enough to matter.
    double sum = 0.0;
    for (float s : sine)
        sum += static_cast<double>(s * s);
    EXPECT_NEAR(stats.rms, std::sqrt(sum / 30000.0), 1e-9);
    EXPECT_EQ(stats.clipCount, 0u);
    CAudioSelection empty(kChannelBoth, 10, 10);
    // The statistics answer an empty range with kStatusBadArgument, whereas DoEdit answers
    // kStatusEmptyRange.
    EXPECT_EQ(file->GetAudioFilePeakStatistic(&empty, &stats), kStatusBadArgument);
    file->Release(nullptr);

    // Three consecutive -1.0 in the left channel of a 16-bit file, and the
    // right channel at positive full scale once.
    std::vector<float> stereo(2 * 1000, 0.1f);
    for (int f : {100, 101, 102})
        stereo[2 * static_cast<std::size_t>(f)] = -1.0f;
    // Two neighbouring frames are needed, since a single full-scale sample would add nothing to
    // the count, as the left channel's result shows.
    stereo[2 * 500 + 1] = 1.0f;
    stereo[2 * 501 + 1] = 1.0f;
    const std::string clipped = Path("clipped.aif");
    WriteFile(clipped, stereo, 2);
    CAudioFile* file16 = OpenFile(clipped);
    ASSERT_NE(file16, nullptr);
    CAudioSelection left(kChannelLeft, 0, 1000);
    ASSERT_EQ(file16->GetAudioFilePeakStatistic(&left, &stats), 0);
    // A clipped sample counts only if the one measured just before it was clipped too. Frame 100
    // starts the run, 101 and 102 follow it, so three samples count as 2. The peak position is
    // that of the first of the equal samples.
    EXPECT_EQ(stats.clipCount, 2u);
    EXPECT_EQ(stats.peakPosition, 100u);
    CAudioSelection both(kChannelBoth, 0, 1000);
    ASSERT_EQ(file16->GetAudioFilePeakStatistic(&both, &stats), 0);
    // Left runs are broken by the right channel's 0.1 in measuring order;
    // the right channel's two full-scale samples do the same.
    EXPECT_EQ(stats.clipCount, 0u);
    CAudioSelection right(kChannelRight, 0, 1000);
    ASSERT_EQ(file16->GetAudioFilePeakStatistic(&right, &stats), 0);
    EXPECT_EQ(stats.clipCount, 1u) << "positive full scale of an integer file is clipped";
    file16->Release(nullptr);
}

// THD+N of a sine by an FFT: everything but the fundamental's main lobe, in dB.
double ThdPlusNoise(const std::vector<float>& inSignal, double inRate, double inFrequency)
{
    // The transform below works only for a power of two, so n becomes the largest one that fits
    // and the samples beyond it are ignored. A signal of 262144 samples (2^18) is used completely;
    // one of 300000 would be cut to the same length.
    std::size_t n = 1;
    while (n * 2 <= inSignal.size())
        n *= 2;
    // The window is needed because the tone does not fall exactly on a bin: 997 Hz in 262144
    // samples at 48 kHz lies at bin 5444.95. Without it the tone would leak over the whole
    // spectrum and be taken for noise.
    std::vector<std::complex<double>> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        // 4-term Blackman-Harris: side lobes below -92 dB.
        const double t = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        const double window = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        x[i] = inSignal[i] * window;
    }
    // Puts the input into bit-reversed order, as the in-place stages below expect. j counts like i
    // but with its bits mirrored, the carry running from the top bit down: for n = 8, i = 1, 2, 3
    // gives j = 4, 2, 6. The test i < j swaps each pair once; without it the second visit would
    // undo the first.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    // Each stage joins pairs of transforms of len / 2 points into one of len points, until a
    // single one of n points remains. The factor wk is built by repeated multiplication with w. In
    // double the error this collects is far below the level the caller tests for.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto a = x[i + k];
                const auto b = x[i + k + len / 2] * wk;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
                wk *= w;
            }
        }
    }
    const auto bin = static_cast<std::size_t>(std::lround(inFrequency * static_cast<double>(n) / inRate));
    double signal = 0.0;
    double rest = 0.0;
    // Bin 0 is left out, so a constant offset does not count as noise. The upper half mirrors the
    // lower for a real signal and would only double both sums.
    for (std::size_t k = 1; k < n / 2; ++k) {
        // Power within 8 bins of the tone counts as signal, here bins 5437 to 5453, and the rest
        // as noise and distortion. Errors closer than about 1.5 Hz to the tone thus go unseen. The
        // lower bound is written as k + 8 >= bin because bin - 8 would wrap around for a small
        // bin.
        const double p = std::norm(x[k]);
        (k + 8 >= bin && k <= bin + 8 ? signal : rest) += p;
    }
    // The factor is 10, not 20, because both sums are powers. A result of -65 dB means that the
    // rest holds about 3.2e-7 of the tone's power.
    return 10.0 * std::log10(rest / signal);
}

TEST_F(ProcessingTest, SincConversionTo48kKeepsTheSineClean)
{
    // Ten seconds at 44.1 kHz, which become 480000 frames at 48 kHz. The length may be off by 48
    // frames, one millisecond.
    const std::uint32_t frames = 441000;
    std::vector<float> sine(frames);
    for (std::uint32_t i = 0; i < frames; ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 997.0 * i / 44100.0));
    const std::string path = Path("sine44.aif");
    WriteFile(path, sine, 1, 44100, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    CAudioFile* file = OpenFile(path);
    ASSERT_NE(file, nullptr);
    CAudioSelection all(kChannelBoth, 0, frames);
    CEPrmsResample prms;
    prms.mSelection = &all;
    prms.mNewSampleRate = 48000.0f;
    prms.mAttenuation = 70.0f;
    // This is 500 / 44100, the same width that the "Best" case of the next test spells out as a
    // quotient.
    prms.mTransitionWidth = 0.011337869f;
    ASSERT_EQ(file->DoEdit(CAudioFileProcessor::kOpCodeResample, &prms), 0);
    EXPECT_EQ(file->GetSamplingFreq(), 48000.0f);
    const double expectedLength = frames * 48000.0 / 44100.0;
    EXPECT_NEAR(static_cast<double>(file->GetNumOfFrames()), expectedLength, 48.0);
    const auto result = Planar(*file);
    // The first second is skipped and 2^18 frames are taken, ending at frame 310144 of about
    // 480000. This keeps the start and end of the signal, where the filter reaches past the data,
    // out of the measurement, and gives the FFT a length it uses in full.
    const std::vector<float> middle(result[0].begin() + 48000, result[0].begin() + 48000 + 262144);
    EXPECT_LE(ThdPlusNoise(middle, 48000.0, 997.0), -65.0);
    file->Release(nullptr);

    // In place only the whole file with both channels converts.
    CAudioFile* again = OpenFile(path);
    CAudioSelection part(kChannelBoth, 0, 1000);
    // The record keeps its rate and filter settings from the conversion that succeeded, so the
    // partial range alone causes the refusal. The rate is checked afterwards because changing it
    // without converting the samples would alter the pitch.
    prms.mSelection = &part;
    EXPECT_EQ(again->DoEdit(CAudioFileProcessor::kOpCodeResample, &prms), kStatusBadArgument);
    EXPECT_EQ(again->GetSamplingFreq(), 44100.0f);
    again->Release(nullptr);
}

// A rate that shares no factor with the file's needs a prototype of millions
// of taps: "Better" still converts, "Best" would need one too long to design
// and is refused with a status of its own (it answered 'nilP', which the
// editor could only show as a general failure), the file left as it was.
TEST_F(ProcessingTest, SincConversionToARateWithoutACommonFactor)
{
    struct Case {
        const char* quality;
        float attenuation;
        float transition;
        OSStatus status;
    };
    // The second case asks for more attenuation and half the transition width. Both make a
    // windowed-sinc filter longer, so it fails at the same rate where the first still converts.
    for (const Case& c : {Case{"Better", 60.0f, 1000.0f / 44100.0f, kStatusNoErr},
                          Case{"Best", 90.0f, 500.0f / 44100.0f, CSampleRateConverter::kStatusFilterTooLong}}) {
        SCOPED_TRACE(c.quality);
        const std::string path = Fixture(std::string(c.quality) + ".aif", 2);
        const std::vector<float> before = ReadFile(path);
        CAudioFile* file = OpenFile(path);
        ASSERT_NE(file, nullptr);
        const auto original = Planar(*file);
        CAudioSelection all(kChannelBoth, 0, kFrames);
        CEPrmsResample prms;
        prms.mSelection = &all;
        // 44100 is made up of the primes 2, 3, 5 and 7, and none of them divides 191999, so the
        // ratio cannot be reduced. By contrast, 48000 / 44100 shrinks to 160 / 147.
        prms.mNewSampleRate = 191999.0f;
        prms.mAttenuation = c.attenuation;
        prms.mTransitionWidth = c.transition;
        ASSERT_EQ(file->DoEdit(CAudioFileProcessor::kOpCodeResample, &prms), c.status);
        if (c.status == kStatusNoErr) {
            EXPECT_EQ(file->GetSamplingFreq(), 191999.0f);
            // 20000 frames become about 87074, and the tolerance of 200 is roughly one millisecond
            // at the new rate.
            EXPECT_NEAR(static_cast<double>(file->GetNumOfFrames()), kFrames * 191999.0 / 44100.0, 200.0);
        } else {
            EXPECT_EQ(file->GetSamplingFreq(), 44100.0f);
            EXPECT_EQ(file->GetNumOfFrames(), kFrames);
            EXPECT_EQ(Planar(*file), original);
        }
        file->Release(nullptr);
        if (c.status != kStatusNoErr) {
            // The samples of the open file were compared above. This comparison, made after the
            // release, covers the file on disk, which a refused conversion must leave as it was
            // too.
            EXPECT_EQ(ReadFile(path), before);
        }
    }
}

// The tone file at inPath (see WriteToneAIFF).
std::string ToneAIFF(const std::string& inPath, double inRate, std::uint32_t inFrames)
{
    WriteToneAIFF(inPath, inRate, inFrames);
    return inPath;
}

// The frequency of a clean sine at inRate from the least-squares line
// through its rising zero crossings, the ends left out.
double SineFrequency(const std::vector<float>& inSignal, double inRate)
{
    std::vector<double> crossings;
    // Leaves out 2000 frames at each end. The bound is written as a sum, so a signal shorter than
    // that finds no crossings instead of wrapping around. The crossing is placed between the two
    // samples by a straight line: for -0.02 followed by 0.04 it lies at n + 1/3.
    for (std::size_t n = 2000; n + 2001 < inSignal.size(); ++n)
        if (inSignal[n] < 0.0f && inSignal[n + 1] >= 0.0f)
            crossings.push_back(static_cast<double>(n) + inSignal[n] / (inSignal[n] - inSignal[n + 1]));
    const auto count = static_cast<double>(crossings.size());
    // A line needs two points. With one crossing the divisor of the slope below would be 0, so the
    // function returns 0 Hz, which fails the caller's comparison.
    if (count < 2.0)
        return 0.0;
    double sumK = 0.0, sumT = 0.0, sumKK = 0.0, sumKT = 0.0;
    for (std::size_t k = 0; k < crossings.size(); ++k) {
        const auto kk = static_cast<double>(k);
        sumK += kk;
        sumT += crossings[k];
        sumKK += kk * kk;
        sumKT += kk * crossings[k];
    }
    // The slope of crossing position over crossing number is the period in samples. Fitting all
    // crossings evens out the small error of each one, which a single distance would pass on in
    // full. At 44.1 kHz a period of 44.1 samples gives 1000 Hz.
    const double period = (count * sumKT - sumK * sumT) / (count * sumKK - sumK * sumK);
    return inRate / period;
}

// A rate with a fraction converts at that rate, not at its whole hertz: the
// old Macs' 22254.545 Hz (244800/11) and 11127.27 Hz to 44.1 kHz, and
// 44.1 kHz to 22254.545 Hz, keep the length and the pitch (cut to whole
// hertz the result was 0.0025 % long and a 1 kHz tone came out 999.976 Hz);
// a whole rate is the control.
TEST_F(ProcessingTest, SincConversionKeepsTheFractionOfARate)
{
    struct Case {
        const char* what;
        double from;
        float to;
    };
    const Case cases[] = {
        {"22254.545 Hz to 44.1 kHz", 244800.0 / 11.0, 44100.0f},
        {"11127.27 Hz to 44.1 kHz", 122400.0 / 11.0, 44100.0f},
        {"44.1 kHz to 22254.545 Hz", 44100.0, static_cast<float>(244800.0 / 11.0)},
        {"22050 Hz to 44.1 kHz", 22050.0, 44100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four seconds of tone, rounded to whole frames: 22254.545 × 4 = 89018.18 gives 89018.
        const auto frames = static_cast<std::uint32_t>(std::lround(c.from * 4.0));
        CAudioFile* file = OpenFile(ToneAIFF(Path("tone.aif"), c.from, frames));
        ASSERT_NE(file, nullptr);
        const float from = file->GetSamplingFreq();
        // The opened file has to report the fraction itself. If it were lost on opening, the
        // conversion could not restore it and the failures below would point to the wrong place.
        ASSERT_EQ(from, static_cast<float>(c.from));
        CAudioSelection all(kChannelBoth, 0, frames);
        CEPrmsResample prms;
        prms.mSelection = &all;
        prms.mNewSampleRate = c.to;
        prms.mAttenuation = 60.0f;
        prms.mTransitionWidth = 1000.0f / 44100.0f;
        ASSERT_EQ(file->DoEdit(CAudioFileProcessor::kOpCodeResample, &prms), 0);
        EXPECT_EQ(file->GetSamplingFreq(), c.to);
        // For the first case 89018 × 44100 / 22254.545 is 176399.6, so 176400 frames are expected.
        // With the source rate cut to 22254 the result would be about 176404, outside the
        // tolerance of one frame.
        const double exact = frames * static_cast<double>(c.to) / static_cast<double>(from);
        EXPECT_NEAR(static_cast<double>(file->GetNumOfFrames()), std::round(exact), 1.0);
        EXPECT_NEAR(SineFrequency(Planar(*file)[0], c.to), 1000.0, 0.002);
        file->Release(nullptr);
    }
}

// The progress of a conversion counts its blocks: it moves with the work and
// ends at the blocks announced (before, a fraction went in as a count and
// the bar stayed at 0 for the whole conversion).
TEST_F(ProcessingTest, SincConversionProgressCountsItsBlocksToTheTotal)
{
    // One rate lies above the file's 44.1 kHz and one below, so the count is tested both when the
    // output is longer than the input and when it is shorter.
    for (const float rate : {96000.0f, 32000.0f}) {
        SCOPED_TRACE(rate);
        CAudioFile* file = OpenFile(Fixture("progress.aif", 2));
        ASSERT_NE(file, nullptr);
        auto* display = new CScriptedProgressDisplay();
        // The processor is lent the display while the test keeps its own pointer to read the log.
        // At the end the processor is set back to nullptr before the display is released, so that
        // it is not left with a pointer to a display the test has given up.
        file->GetProcessor()->SetOwnProgressBarImp(display);
        CAudioSelection all(kChannelBoth, 0, kFrames);
        CEPrmsResample prms;
        prms.mSelection = &all;
        prms.mNewSampleRate = rate;
        ASSERT_EQ(file->DoEdit(CAudioFileProcessor::kOpCodeResample, &prms), 0);

        std::vector<std::int32_t> counts;
        // Log entries that start with "update " carry the count after those seven characters; the
        // rest are passed over.
        for (const std::string& entry : display->GetLog())
            if (entry.rfind("update ", 0) == 0)
                counts.push_back(std::stoi(entry.substr(7)));
        // With only one or two blocks the checks on the movement would show little, so the test
        // first makes sure that the conversion is announced in several.
        ASSERT_GE(display->GetTotal(), 3) << "a file of several blocks";
        ASSERT_FALSE(counts.empty());
        // A sorted list may still consist of equal values, so the comparison of the first with the
        // last count is needed as well to show progress.
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
        EXPECT_LT(counts.front(), counts.back()) << "the bar moves during the conversion";
        EXPECT_EQ(counts.back(), display->GetTotal());
        file->GetProcessor()->SetOwnProgressBarImp(nullptr);
        display->Release(nullptr);
        file->Release(nullptr);
    }
}

// ---- Bad input ----------------------------------------------------------------------------------------------

// A physical file whose reads fail from the n-th on.
class FailingReadFile : public CPhEditableFile {
public:
    OSStatus ReadSync(CFileBuffer* ioBuffer) override
    {
        // The counter goes up only while failFrom is 0 or more, because the first condition cuts
        // the second off. With failFrom at 2 the reads numbered 0 and 1 pass, and the third and
        // later ones fail. Reads made while it is -1, such as those during opening, are not
        // counted.
        if (failFrom >= 0 && reads++ >= failFrom)
            return kStatusIOErr;
        return CPhEditableFile::ReadSync(ioBuffer);
    }
    // A negative value switches the failures off, so the file can be opened and read normally
    // before and after the failing run.
    int failFrom = -1;
    int reads = 0;
};

TEST_F(ProcessingTest, BadInputAbortsTheEditAndLeavesTheSamples)
{
    const std::string path = Fixture("bad.aif", 2);
    CAudioFile* file = OpenFile(path);
    ASSERT_NE(file, nullptr);
    const auto before = Planar(*file);
    CAudioSelection all(kChannelBoth, 0, kFrames);
    CEPrmsApplyGain gain;
    gain.mSelection = &all;
    gain.mGain = 0.5;
    // The block joins the parameters to one source file and no destination. It allows DoProcess to
    // be called directly, past DoEdit, so the codes below reach the processor itself.
    CAFProcessorOpPrms block;
    CAudioFile* self = file;
    ASSERT_EQ(block.Initialize(&gain, &self, 1, nullptr, 0), 0);
    // Starts at a value other than 0, so that the check after the loop shows the refused call has
    // cleared it.
    std::uint32_t frames = 5;
    for (std::int32_t code : {0, 6, 26, 31, 34, -3})
        EXPECT_EQ(file->GetProcessor()->DoProcess(code, &block, &frames), -1) << code;
    EXPECT_EQ(frames, 0u);

    // Effects run through the editing services; a record without its effect is refused.
    CEPrmsProcessEffx effect;
    effect.mSelection = &all;
    CAFProcessorOpPrms effectBlock;
    ASSERT_EQ(effectBlock.Initialize(&effect, &self, 1, nullptr, 0), 0);
    EXPECT_EQ(file->GetProcessor()->DoProcess(CAudioFileProcessor::kOpCodeProcessEffx, &effectBlock, &frames),
              ToShortStatus(kErrNilPointer));
    effect.mEffxKind = 38;
    EXPECT_EQ(file->GetProcessor()->DoProcess(CAudioFileProcessor::kOpCodeOfflineEffect, &effectBlock, &frames),
              kStatusBadArgument);

    CAudioSelection empty(kChannelBoth, 500, 500);
    gain.mSelection = &empty;
    EXPECT_EQ(file->DoEdit(CAudioFileProcessor::kOpCodeApplyGain, &gain), kStatusEmptyRange);
    // The gain only travels in its typed record.
    CEditParameters untyped;
    untyped.mSelection = &all;
    EXPECT_EQ(file->DoEdit(CAudioFileProcessor::kOpCodeApplyGain, &untyped), kStatusBadArgument);
    // One comparison after all these refusals is enough, as a change made by an earlier call would
    // still be there.
    EXPECT_EQ(Planar(*file), before);

    // A mono destination for a stereo source.
    CAudioFile* mono = OpenFile(Fixture("mono.aif", 1));
    // The list of destinations, with a single entry. The file to be processed has two channels and
    // this one has one, which is what the call must notice.
    CAudioFile* pair[1] = {mono};
    CAFProcessorOpPrms mismatched;
    // The selection still pointed to the empty range from above. It has to be put back for this
    // call and also for the failing edit below, which uses the same record; otherwise both could
    // be refused for the wrong reason.
    gain.mSelection = &all;
    ASSERT_EQ(mismatched.Initialize(&gain, &self, 1, pair, 1), 0);
    EXPECT_EQ(file->GetProcessor()->DoProcess(CAudioFileProcessor::kOpCodeInvert, &mismatched, &frames),
              kStatusChannelsMismatch);
    mono->Release(nullptr);
    file->Release(nullptr);

    // A read failing in the middle of the run.
    auto* failing = new FailingReadFile();
    const FSRef ref{path};
    std::int16_t permission = 3;
    ASSERT_EQ(failing->Prepare(&ref, false, &permission, false, nullptr), 0);
    ASSERT_EQ(failing->Initialize(false, false, nullptr, false), 0);
    CAudioFile* onFailing = nullptr;
    ASSERT_EQ(CAudioFileFactory::GetAudioFileFactory()->GetAudioFileFromPhFile(&onFailing, failing, 7), 0);
    // Set only after the file has been opened, so opening is unaffected. Two reads of the edit
    // succeed before the third fails, so the error arrives with work already under way.
    failing->failFrom = 2;
    // The edit reports kStatusBlockReadFailed and not the kStatusIOErr that the read itself
    // returned.
    EXPECT_EQ(onFailing->DoEdit(CAudioFileProcessor::kOpCodeApplyGain, &gain), kStatusBlockReadFailed);
    // The failures are switched off again because Planar has to read the samples, which must be
    // the old ones although the edit had begun.
    failing->failFrom = -1;
    EXPECT_EQ(onFailing->GetNumOfFrames(), kFrames);
    EXPECT_EQ(Planar(*onFailing), before);
    onFailing->Release(nullptr);
    failing->Release(nullptr);
}

} // namespace

// A result of W frames brought to T frames: cross-faded into the source that
// ends at the selection end E, cut (long result) or completed from the source
// (short result); refused when the fade cannot cover the difference.
TEST_F(ProcessingTest, AResultIsCrossFadedToItsTargetLength)
{
    const std::string sourcePath = Path("xfade-source.aif");
    // Written as float, so the source samples are not rounded to integer steps and the fade can be
    // compared to within 1e-6.
    WriteFile(sourcePath, Noise(kFrames, 21), 1, 44100, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    const std::vector<float> source = ReadFile(sourcePath);
    struct Case {
        std::uint32_t written, selectionEnd, xfade, target;
        OSStatus status;
    };
    const Case cases[] = {
        {12000, 15000, 2000, 10000, 0},            // long: cut at the target, last 2000 frames faded
        {9000, 15000, 3000, 10000, 0},             // short: 2000-frame fade, then 1000 source frames
        {10000, 15000, 0, 10000, 0},               // no fade: the result stays as it is
        {9000, 1500, 2000, 10000, kStatusBadArgument},  // the fade would start before the file
        {5000, 15000, 3000, 10000, kStatusBadArgument}, // the fade cannot cover 5000 missing frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "W " << c.written << " E " << c.selectionEnd << " X " << c.xfade);
        CAudioFile* file = OpenFile(sourcePath);
        ASSERT_NE(file, nullptr);
        CAudioFilePrms* prms = file->GetAudioFilePrms();
        prms->SetNumOfFrames(0);
        CAudioFile* dest = nullptr;
        // The distance from the start of the array is the case's index, which gives each
        // destination its own file. It works only because c is a reference into cases; a copy
        // would have an unrelated address.
        const std::string destPath = Path("xfade-result-" + std::to_string(&c - cases) + ".aif");
        ASSERT_EQ(CAudioFileFactory::GetAudioFileFactory()->GetNewEmptyAudioFile(&dest, destPath, prms, 0, 7, 0, 0, 0,
                                                                                nullptr),
                  0);
        prms->Release(nullptr);
        // The "processed" result: a constant, so the fade's weights show.
        std::vector<float> written(std::max(c.written, c.target), 0.25f);
        std::fill(written.begin() + c.written, written.end(), 0.0f);
        float* buffers[1] = {written.data()};
        unsigned long taken = 0;
        ASSERT_EQ(dest->SaveSync(buffers, 1, written.size(), &taken, 0, 0, 0), 0);
        CAudioFilePrms* destPrms = dest->GetAudioFilePrms();
        // The destination was created with 0 frames. Its length is set here to match the samples
        // just saved, before the cross-fade works on it.
        destPrms->SetNumOfFrames(static_cast<std::uint32_t>(written.size()));
        ASSERT_EQ(dest->SetAudioFilePrms(destPrms), 0);
        destPrms->Release(nullptr);

        std::uint32_t out = 0;
        const OSStatus status =
            file->GetProcessor()->ApplyOutXFade(file, dest, c.written, c.selectionEnd, c.xfade, c.target, &out, 0);
        ASSERT_EQ(status, c.status);
        if (status == 0) {
            EXPECT_EQ(out, c.target);
            std::vector<float> expected(written.begin(), written.begin() + c.target);
            // In the short case (W 9000, X 3000, T 10000) 1000 frames are missing. The fade
            // shrinks to 2000 and runs from frame 7000 against source frame 12000. Frames 9000 to
            // 9999 then come from source 14000 to 14999, ending at the selection end. In the long
            // case (W 12000, X 2000) nothing is missing, and the fade covers frames 8000 to 9999
            // against source 13000 to 14999.
            const std::uint32_t missing = c.target > c.written ? c.target - c.written : 0;
            const std::uint32_t fade = missing > 0 ? c.xfade - missing : std::min(c.xfade, c.target);
            const std::uint32_t destStart = missing > 0 ? c.target - c.xfade : c.target - fade;
            const std::uint32_t sourceStart = c.selectionEnd - (missing > 0 ? c.xfade : fade);
            for (std::uint32_t i = 0; i < fade; ++i) {
                // The two weights add up to 1. The first frame is wholly the result, and the last
                // one has (fade - 1) / fade of the source, so the plain source that may follow
                // continues without a jump. A quarter of the way in, the value is 0.25 × source +
                // 0.75 × result. With a fade of 0 the loop does not run and nothing is divided.
                const float in = static_cast<float>(i) / static_cast<float>(fade);
                const float outWeight = static_cast<float>(fade - i) / static_cast<float>(fade);
                expected[destStart + i] = in * source[sourceStart + i] + outWeight * written[destStart + i];
            }
            for (std::uint32_t i = destStart + fade; i < c.target; ++i)
                expected[i] = source[sourceStart + (i - destStart)];
            std::vector<float> result(c.target);
            float* resultBuffers[1] = {result.data()};
            unsigned long got = 0;
            dest->ResetSyncAudioBuffers(1);
            ASSERT_EQ(dest->ReadSync(resultBuffers, 1, c.target, &got, 0, 0, 1), 0);
            ASSERT_EQ(got, c.target);
            for (std::uint32_t i = 0; i < c.target; ++i)
                ASSERT_NEAR(result[i], expected[i], 1e-6f) << "frame " << i;
        }
        dest->Release(nullptr);
        file->Release(nullptr);
    }
}
