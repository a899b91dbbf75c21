// Import and export of the formats the program does not read itself: MP3,
// FLAC, Ogg Vorbis and Opus files become 16-bit AIFF files with their
// sound; a sound is exported to those formats; the program's own formats,
// damaged files and failures leave nothing behind. libsndfile, lame and sox
// make the fixtures and read the results (tests only).
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "CAudioFileAIFFHeader.h"
#include "CAudioFilePrms.h"
#include "CFile.h"
#include "CProgressBarUser.h"
#include "CQTUtilities.h"
#include "CScriptedProgressDisplay.h"
#include "FileSystem.h"
#include "LException.h"
#include "ScriptedFileDialogs.h"
#include "StatusCodes.h"

namespace {

constexpr int kRate = 44100;
constexpr std::size_t kFrames = 2 * kRate;

// Two channels of sines, interleaved.
std::vector<float> KnownSignal(std::size_t inFrames, int inRate)
{
    std::vector<float> samples(inFrames * 2);
    const double step = 2.0 * std::numbers::pi / inRate;
    for (std::size_t frame = 0; frame < inFrames; ++frame) {
        const double t = static_cast<double>(frame);
        samples[2 * frame] = static_cast<float>(0.5 * std::sin(440.0 * step * t) + 0.2 * std::sin(1234.0 * step * t));
        samples[2 * frame + 1] = static_cast<float>(0.3 * std::sin(660.0 * step * t));
    }
    return samples;
}

bool WriteWithLibsndfile(const std::string& inPath, int inFormat, int inRate, const std::vector<float>& inSamples)
{
    SF_INFO info{};
    info.samplerate = inRate;
    info.channels = 2;
    info.format = inFormat;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t frames = static_cast<sf_count_t>(inSamples.size() / 2);
    const bool written = sf_writef_float(file, inSamples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

struct ReadBack {
    SF_INFO info{};
    std::vector<float> samples;
};

ReadBack ReadWithLibsndfile(const std::string& inPath)
{
    ReadBack result;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_READ, &result.info);
    if (file == nullptr)
        return result;
    result.samples.resize(static_cast<std::size_t>(result.info.frames * result.info.channels));
    sf_readf_float(file, result.samples.data(), result.info.frames);
    sf_close(file);
    return result;
}

// The best normalised correlation of one channel of two interleaved
// stereo signals over shifts up to inMaxLag frames.
double BestCorrelation(const std::vector<float>& inA, const std::vector<float>& inB, int inChannel, int inMaxLag)
{
    const auto framesA = static_cast<std::ptrdiff_t>(inA.size() / 2);
    const auto framesB = static_cast<std::ptrdiff_t>(inB.size() / 2);
    double best = -1.0;
    for (int lag = -inMaxLag; lag <= inMaxLag; ++lag) {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (std::ptrdiff_t frame = 0; frame < framesA; ++frame) {
            const std::ptrdiff_t other = frame + lag;
            if (other < 0 || other >= framesB)
                continue;
            const double a = inA[static_cast<std::size_t>(2 * frame + inChannel)];
            const double b = inB[static_cast<std::size_t>(2 * other + inChannel)];
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }
        if (aa > 0.0 && bb > 0.0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

bool HasTool(const char* inName)
{
    std::string command = "command -v ";
    command.append(inName).append(" >/dev/null 2>&1");
    return std::system(command.c_str()) == 0;
}

// A sound source of the test: a known signal, optionally failing after a
// number of reads.
class SignalMovie : public CQTMovie {
public:
    SignalMovie(std::vector<float> inSamples, std::uint32_t inChannels, double inRate, int inFailAfterReads = -1)
        : mSamples(std::move(inSamples)), mChannels(inChannels), mRate(inRate), mFailAfterReads(inFailAfterReads)
    {
    }
    std::uint32_t GetNumOfChannels() const override { return mChannels; }
    double GetSampleRate() const override { return mRate; }
    OSStatus Rewind() override
    {
        mPosition = 0;
        return 0;
    }
    std::int64_t ReadFrames(float* outInterleaved, std::int64_t inFrames) override
    {
        if (mFailAfterReads >= 0 && mReads++ >= mFailAfterReads)
            return -1;
        const std::size_t total = mChannels == 0 ? 0 : mSamples.size() / mChannels;
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(inFrames), total - mPosition);
        std::copy_n(mSamples.begin() + static_cast<std::ptrdiff_t>(mPosition * mChannels), count * mChannels,
                    outInterleaved);
        mPosition += count;
        return static_cast<std::int64_t>(count);
    }

private:
    std::vector<float> mSamples;
    std::uint32_t mChannels;
    double mRate;
    int mFailAfterReads;
    int mReads = 0;
    std::size_t mPosition = 0;
};

class QTUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("VELMORA_HOME");
        std::string folder = std::string(home != nullptr ? home : "/tmp") + "/qt-XXXXXX";
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        mFolder = folder;
    }
    std::string Path(const std::string& inName) const { return mFolder + "/" + inName; }
    FSSpec Spec(const std::string& inName) const { return FSSpec{0, mFolder, inName}; }

    // Opens and converts a file; the AIFF's content read back.
    ReadBack Convert(const std::string& inName)
    {
        OSStatus status = 1;
        const FSSpec source = Spec(inName);
        Movie movie = CQTUtilities::OpenMovie(&source, &status);
        EXPECT_NE(movie, nullptr) << inName << " status " << status;
        if (movie == nullptr)
            return {};
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(CQTUtilities::HasSoundTrack(movie));
        const FSSpec target = Spec(inName + ".aif");
        EXPECT_EQ(CQTUtilities::SaveMovieToAIFF(movie, &target), 0) << inName;
        CQTUtilities::DisposeMovie(movie);
        return ReadWithLibsndfile(Path(inName + ".aif"));
    }

    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        FileSystem::ListFolder(mFolder, names);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string mFolder;
};

} // namespace

TEST_F(QTUtilitiesTest, Mp3FromLameBecomesAnAiffOfTheSignal)
{
    if (!HasTool("lame"))
        GTEST_SKIP() << "lame is not installed";
    const std::vector<float> signal = KnownSignal(kFrames, kRate);
    ASSERT_TRUE(WriteWithLibsndfile(Path("source.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, signal));
    const std::string command =
        "lame --quiet -b 192 '" + Path("source.wav") + "' '" + Path("take.mp3") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const ReadBack aiff = Convert("take.mp3");
    EXPECT_EQ(aiff.info.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    EXPECT_EQ(aiff.info.channels, 2);
    EXPECT_EQ(aiff.info.samplerate, kRate);
    // The encoder's delay and padding: at most two granules and the decoder's delay.
    constexpr int kCodecSlack = 2 * 1152 + 529;
    EXPECT_LE(std::abs(aiff.info.frames - static_cast<sf_count_t>(kFrames)), kCodecSlack);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_GT(BestCorrelation(signal, aiff.samples, channel, kCodecSlack), 0.99) << channel;

    // The program's own AIFF reader takes the file as it is.
    CFile file(FSRef{Path("take.mp3.aif")});
    ASSERT_EQ(file.OpenDataFork(1), 0);
    CAudioFileAIFFHeader header;
    auto* prms = new CAudioFilePrms;
    ASSERT_EQ(header.Initialize(prms, nullptr), 0);
    header.SetDataStream(&file);
    ASSERT_EQ(header.Load(), 0);
    EXPECT_EQ(prms->GetNumOfChannels(), 2);
    EXPECT_EQ(prms->GetBitPerSample(), 16);
    EXPECT_EQ(prms->GetNumOfFrames(), static_cast<std::uint32_t>(aiff.info.frames));
    prms->Release(nullptr);
}

TEST_F(QTUtilitiesTest, FlacOggAndOpusFilesBecomeAiffsOfTheirSound)
{
    struct Case {
        const char* name;
        int format;
        int rate;
        bool lossless;
    };
    const Case cases[] = {
        {"take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kRate, true},
        {"take.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate, false},
        {"take.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, false},
    };
    for (const Case& c : cases) {
        const std::vector<float> signal = KnownSignal(kFrames / 2, c.rate);
        if (!WriteWithLibsndfile(Path(c.name), c.format, c.rate, signal)) {
            ADD_FAILURE() << "libsndfile cannot write " << c.name;
            continue;
        }
        const ReadBack aiff = Convert(c.name);
        EXPECT_EQ(aiff.info.channels, 2) << c.name;
        EXPECT_EQ(aiff.info.samplerate, c.rate) << c.name;
        if (c.lossless) {
            // Both hold 16-bit samples: the AIFF has exactly the FLAC's.
            EXPECT_EQ(aiff.samples, ReadWithLibsndfile(Path(c.name)).samples) << c.name;
        } else {
            EXPECT_LE(std::abs(aiff.info.frames - static_cast<sf_count_t>(signal.size() / 2)), 2048) << c.name;
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_GT(BestCorrelation(signal, aiff.samples, channel, 2048), 0.99) << c.name << channel;
        }
    }
}

TEST_F(QTUtilitiesTest, FilesOfTheProgramsOwnOrNoFormatAreNotImported)
{
    const std::vector<float> signal = KnownSignal(1000, kRate);
    ASSERT_TRUE(WriteWithLibsndfile(Path("own.aif"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, kRate, signal));
    ASSERT_TRUE(WriteWithLibsndfile(Path("own.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, signal));
    std::ofstream(Path("noise.mp3")) << "this is not an mp3 file at all, only text";
    struct Case {
        const char* name;
        OSStatus status;
    };
    for (const Case& c : {Case{"own.aif", CQTUtilities::kStatusNotImportable},
                          Case{"own.wav", CQTUtilities::kStatusNotImportable},
                          Case{"noise.mp3", CQTUtilities::kStatusNotImportable},
                          Case{"missing.flac", CQTUtilities::kStatusNotImportable}}) {
        OSStatus status = 0;
        const FSSpec spec = Spec(c.name);
        EXPECT_EQ(CQTUtilities::OpenMovie(&spec, &status), nullptr) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
    }
    OSStatus status = 0;
    EXPECT_EQ(CQTUtilities::OpenMovie(nullptr, &status), nullptr);
    EXPECT_EQ(status, ToShortStatus(kErrNilPointer));
}

TEST_F(QTUtilitiesTest, FailedConversionsLeaveNothingBehindAndKeepTheTarget)
{
    const FSSpec target = Spec("out.aif");
    std::ofstream(Path("out.aif")) << "the earlier file";
    const std::vector<std::string> before = FolderNames();

    SignalMovie silent({}, 0, kRate);
    SignalMovie failing(KnownSignal(20000, kRate), 2, kRate, 2);
    SignalMovie badRate(KnownSignal(100, kRate), 2, 0.0);
    EXPECT_EQ(CQTUtilities::SaveMovieToAIFF(nullptr, &target), -1);
    EXPECT_FALSE(CQTUtilities::HasSoundTrack(&silent));
    EXPECT_EQ(CQTUtilities::SaveMovieToAIFF(&silent, &target), -1);
    EXPECT_EQ(CQTUtilities::SaveMovieToAIFF(&failing, &target), -1);
    EXPECT_EQ(CQTUtilities::SaveMovieToAIFF(&badRate, &target), -1);
    EXPECT_EQ(CQTUtilities::SaveMovieToAIFF(&failing, nullptr), -1);
    EXPECT_EQ(CQTUtilities::ExportMovieToFile(&failing, Path("out.flac")), -1);
    EXPECT_EQ(FolderNames(), before);
    std::ifstream kept(Path("out.aif"));
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the earlier file");

    // A complete conversion replaces it.
    SignalMovie good(KnownSignal(5000, kRate), 2, kRate);
    ASSERT_EQ(CQTUtilities::SaveMovieToAIFF(&good, &target), 0);
    EXPECT_EQ(ReadWithLibsndfile(Path("out.aif")).info.frames, 5000);
    EXPECT_EQ(FolderNames(), before);
}

// A sound source that, at its end, deletes every file of the folder not
// named in inKeep: the finished result vanishes before it is moved into place.
class VanishingResultMovie : public SignalMovie {
public:
    VanishingResultMovie(std::string inFolder, std::vector<std::string> inKeep)
        : SignalMovie(KnownSignal(3000, kRate), 2, kRate), mFolder(std::move(inFolder)), mKeep(std::move(inKeep))
    {
    }
    std::int64_t ReadFrames(float* outInterleaved, std::int64_t inFrames) override
    {
        const std::int64_t got = SignalMovie::ReadFrames(outInterleaved, inFrames);
        if (got == 0) {
            std::vector<std::string> names;
            FileSystem::ListFolder(mFolder, names);
            for (const std::string& name : names)
                if (std::find(mKeep.begin(), mKeep.end(), name) == mKeep.end())
                    FileSystem::Delete(FileSystem::Join(mFolder, name));
        }
        return got;
    }

private:
    std::string mFolder;
    std::vector<std::string> mKeep;
};

TEST_F(QTUtilitiesTest, AResultThatCannotTakeTheTargetsPlaceKeepsTheTarget)
{
    for (const char* name : {"kept.aif", "kept.flac"}) {
        std::ofstream(Path(name)) << "the earlier file";
        VanishingResultMovie movie(mFolder, FolderNames());
        if (std::string(name) == "kept.aif") {
            const FSSpec target = Spec(name);
            EXPECT_EQ(CQTUtilities::SaveMovieToAIFF(&movie, &target), -1);
        } else {
            EXPECT_EQ(CQTUtilities::ExportMovieToFile(&movie, Path(name)), -1);
        }
        std::ifstream kept(Path(name));
        std::string text;
        std::getline(kept, text);
        EXPECT_EQ(text, "the earlier file") << name;
    }
}

// Stop pressed in the progress display while a long sound is converted
// into an AIFF file or exported: the conversion ends at the stop, the file
// that was there keeps its bytes, nothing is left beside it, and the
// display is gone. A file's sound shows how many blocks are to come.
TEST_F(QTUtilitiesTest, StopDuringAConversionOrAnExportKeepsTheTargetAndLeavesNothing)
{
    const std::vector<float> signal = KnownSignal(kFrames, kRate);
    ASSERT_TRUE(WriteWithLibsndfile(Path("take.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kRate, signal));
    const FSSpec source = Spec("take.flac");
    Movie file = CQTUtilities::OpenMovie(&source);
    ASSERT_NE(file, nullptr);
    SignalMovie generated(signal, 2, kRate);
    struct Case {
        const char* name;
        CQTMovie* movie;
        const char* target;
        std::int32_t total; // the blocks announced
    };
    const std::int32_t blocks = static_cast<std::int32_t>(kFrames / 4096 + 1);
    const Case cases[] = {
        {"file into AIFF", file, "out.aif", blocks},
        {"file exported", file, "out.flac", blocks},
        {"generated sound into AIFF", &generated, "out.aif", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(Path(c.target)) << "the earlier file";
        const std::vector<std::string> before = FolderNames();
        auto* display = new CScriptedProgressDisplay;
        CProgressBarUser::AssignProgressBarImp(display);
        display->PressStopAfterUpdates(3);
        const OSStatus status = std::string(c.target) == "out.aif"
                                    ? [&] {
                                          const FSSpec target = Spec(c.target);
                                          return CQTUtilities::SaveMovieToAIFF(c.movie, &target);
                                      }()
                                    : CQTUtilities::ExportMovieToFile(c.movie, Path(c.target));
        const std::uint32_t updates = display->GetUpdateCount();
        const std::int32_t total = display->GetTotal();
        const bool visible = display->IsVisible();
        const bool cancelAllowed = display->GetCancelAllowed() != 0;
        CProgressBarUser::ReleaseProgressBarImp();

        EXPECT_EQ(status, kStatusUserCanceled);
        EXPECT_TRUE(cancelAllowed);
        EXPECT_EQ(updates, 4u) << "it ends at the stop";
        EXPECT_EQ(total, c.total);
        EXPECT_FALSE(visible);
        EXPECT_EQ(FolderNames(), before);
        std::ifstream kept(Path(c.target));
        std::string text;
        std::getline(kept, text);
        EXPECT_EQ(text, "the earlier file");
    }
    CQTUtilities::DisposeMovie(file);
}

TEST_F(QTUtilitiesTest, ExportWritesTheFormatOfTheChosenExtension)
{
    const std::vector<float> signal = KnownSignal(kFrames / 2, kRate);
    struct Case {
        const char* name;
        bool lossless;
    };
    for (const Case& c : {Case{"export.flac", true}, Case{"export.ogg", false}, Case{"export.MP3", false}}) {
        const std::string extension = std::string(c.name).substr(std::string(c.name).find('.') + 1);
        if (!CQTUtilities::IsExportFormatAvailable(extension)) {
            SignalMovie movie(signal, 2, kRate);
            EXPECT_EQ(CQTUtilities::ExportMovieToFile(&movie, Path(c.name)),
                      CQTUtilities::kStatusMediaFormatUnavailable);
            continue;
        }
        SignalMovie movie(signal, 2, kRate);
        ASSERT_EQ(CQTUtilities::ExportMovieToFile(&movie, Path(c.name)), 0) << c.name;
        const ReadBack read = ReadWithLibsndfile(Path(c.name));
        EXPECT_EQ(read.info.channels, 2) << c.name;
        EXPECT_EQ(read.info.samplerate, kRate) << c.name;
        if (c.lossless) {
            ASSERT_EQ(read.samples.size(), signal.size());
            for (std::size_t i = 0; i < signal.size(); ++i)
                ASSERT_NEAR(read.samples[i], signal[i], 2.0 / 32768.0) << i; // the library's 16-bit rounding
        } else {
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_GT(BestCorrelation(signal, read.samples, channel, 2400), 0.99) << c.name;
        }
    }
    SignalMovie movie(signal, 2, kRate);
    EXPECT_EQ(CQTUtilities::ExportMovieToFile(&movie, Path("export.xyz")), 2397);
}

// A float sound that goes past full scale (a master with overs) is exported,
// its peaks held at full scale: the FLAC encoder refused the whole export,
// and an integer encoding must never wrap a peak round to the other sign.
TEST_F(QTUtilitiesTest, ASoundPastFullScaleIsExportedClipped)
{
    std::vector<float> signal = KnownSignal(kFrames / 2, kRate);
    for (float& sample : signal)
        sample *= 3.0f; // up to 2.1 on the left, 0.9 on the right
    for (const char* name : {"loud.flac", "loud.ogg", "loud.mp3"}) {
        const std::string extension = std::string(name).substr(std::string(name).find('.') + 1);
        if (!CQTUtilities::IsExportFormatAvailable(extension))
            continue;
        SignalMovie movie(signal, 2, kRate);
        ASSERT_EQ(CQTUtilities::ExportMovieToFile(&movie, Path(name)), 0) << name;
        const ReadBack read = ReadWithLibsndfile(Path(name));
        ASSERT_FALSE(read.samples.empty()) << name;
        if (extension != "flac")
            continue;
        ASSERT_EQ(read.samples.size(), signal.size());
        for (std::size_t i = 0; i < signal.size(); ++i)
            ASSERT_NEAR(read.samples[i], std::clamp(signal[i], -1.0f, 1.0f), 2.0 / 32768.0) << i;
    }
}

// An encoder that cannot hold the sound says whether its rate or its
// channels are the cause, whether it refuses at the start or at the first
// write, and leaves no file.
TEST_F(QTUtilitiesTest, AnEncodersRefusalNamesTheRateOrTheChannels)
{
    const std::vector<float> signal = KnownSignal(kFrames / 2, kRate);
    struct Case {
        const char* name;
        int rate;
        std::uint32_t channels;
        OSStatus status;
    };
    const Case cases[] = {
        {"rate.opus", 44100, 2, CQTUtilities::kStatusMediaRateRefused},
        {"rate.mp3", 96000, 2, CQTUtilities::kStatusMediaRateRefused},
        {"rate.ogg", 384000, 2, CQTUtilities::kStatusMediaRateRefused}, // refused at the first write
        {"channels.mp3", 44100, 3, CQTUtilities::kStatusMediaChannelsRefused},
        {"channels.flac", 44100, 9, CQTUtilities::kStatusMediaChannelsRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string extension = std::string(c.name).substr(std::string(c.name).find('.') + 1);
        if (!CQTUtilities::IsExportFormatAvailable(extension))
            continue;
        const std::vector<std::string> before = FolderNames();
        SignalMovie movie(signal, c.channels, c.rate);
        EXPECT_EQ(CQTUtilities::ExportMovieToFile(&movie, Path(c.name)), c.status);
        EXPECT_EQ(FolderNames(), before);
    }
}

TEST_F(QTUtilitiesTest, InteractiveExportAsksForTheFileAndACancelWritesNothing)
{
    ScriptedFileDialogs dialogs;
    FileDialogs* previous = FileDialogs::Install(&dialogs);
    SignalMovie movie(KnownSignal(4000, kRate), 2, kRate);

    PutFileAnswer chosen;
    chosen.chosen = true;
    chosen.path = Path("chosen.flac");
    dialogs.QueuePutFile(chosen);
    EXPECT_EQ(CQTUtilities::ExportMovie(&movie), 0);
    EXPECT_EQ(ReadWithLibsndfile(Path("chosen.flac")).info.frames, 4000);

    dialogs.QueuePutFile(PutFileAnswer{}); // cancelled
    const std::vector<std::string> before = FolderNames();
    EXPECT_EQ(CQTUtilities::ExportMovie(&movie), -1);
    EXPECT_EQ(FolderNames(), before);
    EXPECT_EQ(CQTUtilities::ExportMovie(nullptr), -1);
    FileDialogs::Install(previous);
}
