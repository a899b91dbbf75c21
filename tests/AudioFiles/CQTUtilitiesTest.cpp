// Import and export of the formats the program does not read itself: MP3,
// FLAC, Ogg Vorbis and Opus files become 16-bit AIFF files with their
// sound; a sound is exported to those formats; the program's own formats,
// damaged files and failures leave nothing behind. libsndfile, lame and sox
// make the fixtures and read the results (tests only).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

bool WriteWithLibsndfile(const std::string& inPath, int inFormat, int inRate, const std::vector<float>& inSamples,
                         int inChannels = 2)
{
    SF_INFO info{};
    info.samplerate = inRate;
    info.channels = inChannels;
    info.format = inFormat;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t frames = static_cast<sf_count_t>(inSamples.size() / static_cast<std::size_t>(inChannels));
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

// In-place radix-2 FFT (the size a power of two); inInverse leaves the
// result unscaled.
void Transform(std::vector<std::complex<double>>& ioData, bool inInverse)
{
    const std::size_t size = ioData.size();
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(ioData[i], ioData[j]);
    }
    for (std::size_t length = 2; length <= size; length <<= 1) {
        const double angle = (inInverse ? 2.0 : -2.0) * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < size; start += length) {
            std::complex<double> twiddle(1.0, 0.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = ioData[start + k];
                const std::complex<double> odd = ioData[start + k + length / 2] * twiddle;
                ioData[start + k] = even + odd;
                ioData[start + k + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
}

// The best normalised correlation of one channel of two interleaved
// stereo signals over shifts up to inMaxLag frames. The sums of products
// for every shift come from one cross-correlation through the FFT (zero
// padded, so nothing wraps round), the energies of each overlap from
// running sums.
double BestCorrelation(const std::vector<float>& inA, const std::vector<float>& inB, int inChannel, int inMaxLag)
{
    const auto framesA = static_cast<std::ptrdiff_t>(inA.size() / 2);
    const auto framesB = static_cast<std::ptrdiff_t>(inB.size() / 2);
    std::size_t size = 1;
    while (size < static_cast<std::size_t>(framesA + framesB))
        size <<= 1;
    std::vector<std::complex<double>> a(size), b(size);
    std::vector<double> energyA(static_cast<std::size_t>(framesA) + 1, 0.0);
    std::vector<double> energyB(static_cast<std::size_t>(framesB) + 1, 0.0);
    for (std::ptrdiff_t f = 0; f < framesA; ++f) {
        const double value = inA[static_cast<std::size_t>(2 * f + inChannel)];
        a[static_cast<std::size_t>(f)] = value;
        energyA[static_cast<std::size_t>(f) + 1] = energyA[static_cast<std::size_t>(f)] + value * value;
    }
    for (std::ptrdiff_t f = 0; f < framesB; ++f) {
        const double value = inB[static_cast<std::size_t>(2 * f + inChannel)];
        b[static_cast<std::size_t>(f)] = value;
        energyB[static_cast<std::size_t>(f) + 1] = energyB[static_cast<std::size_t>(f)] + value * value;
    }
    Transform(a, false);
    Transform(b, false);
    for (std::size_t k = 0; k < size; ++k)
        b[k] *= std::conj(a[k]);
    Transform(b, true); // b[lag mod size]: the sum over f of a[f] * b[f + lag], times size
    double best = -1.0;
    for (std::ptrdiff_t lag = -inMaxLag; lag <= inMaxLag; ++lag) {
        // Frame f of a meets frame f + lag of b, for f in [first, last).
        const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, -lag);
        const std::ptrdiff_t last = std::min(framesA, framesB - lag);
        if (first >= last)
            continue;
        const std::size_t at = static_cast<std::size_t>((lag + static_cast<std::ptrdiff_t>(size)) %
                                                        static_cast<std::ptrdiff_t>(size));
        const double ab = b[at].real() / static_cast<double>(size);
        const double aa = energyA[static_cast<std::size_t>(last)] - energyA[static_cast<std::size_t>(first)];
        const double bb =
            energyB[static_cast<std::size_t>(last + lag)] - energyB[static_cast<std::size_t>(first + lag)];
        if (aa > 0.0 && bb > 0.0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

// The best normalised correlation of one channel of inPart with a stretch of
// inWhole of its length, at any place (both stereo, interleaved).
double BestPlaceCorrelation(const std::vector<float>& inPart, const std::vector<float>& inWhole, int inChannel)
{
    const std::size_t frames = inPart.size() / 2;
    double best = -1.0;
    for (std::size_t place = 0; place + frames <= inWhole.size() / 2; ++place) {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (std::size_t frame = 0; frame < frames; ++frame) {
            const double a = inPart[2 * frame + static_cast<std::size_t>(inChannel)];
            const double b = inWhole[2 * (place + frame) + static_cast<std::size_t>(inChannel)];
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

    // The signal encoded by lame at 192 kbit/s: CBR frames of MPEG-1 layer
    // III, the first one lame's Info header.
    bool MakeMp3WithLame(const std::vector<float>& inSignal, const std::string& inName)
    {
        if (!WriteWithLibsndfile(Path("source.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, inSignal))
            return false;
        const std::string command =
            "lame --quiet -b 192 '" + Path("source.wav") + "' '" + Path(inName) + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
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
    ASSERT_TRUE(MakeMp3WithLame(signal, "take.mp3"));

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

// The offsets of the frames of an MP3 of MPEG-1 layer III frames from its
// first byte on.
std::vector<std::size_t> Mp3FrameOffsets(const std::string& inBytes)
{
    static constexpr int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kRates[4] = {44100, 48000, 32000, 0};
    std::vector<std::size_t> offsets;
    for (std::size_t offset = 0; offset + 4 <= inBytes.size();) {
        const auto byte = [&](std::size_t inIndex) { return static_cast<unsigned char>(inBytes[offset + inIndex]); };
        const int bitrate = kBitrates[byte(2) >> 4] * 1000;
        const int rate = kRates[(byte(2) >> 2) & 3];
        if (byte(0) != 0xFF || (byte(1) & 0xFE) != 0xFA || bitrate == 0 || rate == 0)
            break;
        offsets.push_back(offset);
        offset += static_cast<std::size_t>(144 * bitrate / rate + ((byte(2) >> 1) & 1));
    }
    return offsets;
}

std::string ReadWhole(const std::string& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteWhole(const std::string& inPath, const std::string& inBytes)
{
    std::ofstream(inPath, std::ios::binary) << inBytes;
}

// What the code under test writes to the standard error while it lives.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(const std::string& inPath)
        : mPath(inPath), mSaved(::dup(2)), mFile(::open(inPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600))
    {
        std::fflush(stderr);
        ::dup2(mFile, 2);
    }
    ~StandardErrorCapture() { Restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string Text()
    {
        Restore();
        return ReadWhole(mPath);
    }

private:
    void Restore()
    {
        if (mSaved < 0)
            return;
        std::fflush(stderr);
        ::dup2(mSaved, 2);
        ::close(mSaved);
        ::close(mFile);
        mSaved = -1;
    }

    std::string mPath;
    int mSaved;
    int mFile;
};

TEST_F(QTUtilitiesTest, DamagedMp3FramesCostOnlyTheirOwnSoundAndNothingIsPrinted)
{
    if (!HasTool("lame"))
        GTEST_SKIP() << "lame is not installed";
    const std::vector<float> signal = KnownSignal(kFrames, kRate);
    ASSERT_TRUE(MakeMp3WithLame(signal, "whole.mp3"));
    const std::string whole = ReadWhole(Path("whole.mp3"));
    const std::vector<std::size_t> frames = Mp3FrameOffsets(whole);
    ASSERT_GT(frames.size(), 60u);
    const std::size_t middle = frames.size() / 2;

    struct Case {
        const char* name;
        std::size_t damagedFrames;
        // Overwrites the frames from inFirst to inEnd (offsets).
        void (*damage)(std::string& ioBytes, std::size_t inFirst, std::size_t inEnd);
    };
    const Case cases[] = {
        {"header.mp3", 1, [](std::string& ioBytes, std::size_t inFirst, std::size_t) {
             ioBytes.replace(inFirst, 4, 4, '\0');
         }},
        // A stretch that looks like a frame of another rate and channel
        // count before the decoder finds the stream again.
        {"false-frame.mp3", 1, [](std::string& ioBytes, std::size_t inFirst, std::size_t inEnd) {
             ioBytes.replace(inFirst, inEnd - inFirst, inEnd - inFirst, '\0');
             ioBytes.replace(inFirst + 8, 4, "\xFF\xFB\x98\xC0");
         }},
        // A false frame of low bitrate layer II in joint stereo, which
        // libmpg123 complains about on the standard error.
        {"false-joint-frame.mp3", 1, [](std::string& ioBytes, std::size_t inFirst, std::size_t inEnd) {
             ioBytes.replace(inFirst, inEnd - inFirst, inEnd - inFirst, '\0');
             ioBytes.replace(inFirst + 8, 4, "\xFF\xFD\x44\x70");
         }},
        // Longer than the stretch the decoder searches by default.
        {"stretch.mp3", 10, [](std::string& ioBytes, std::size_t inFirst, std::size_t inEnd) {
             for (std::size_t index = inFirst; index < inEnd; ++index)
                 ioBytes[index] = static_cast<char>((index * 7919u) >> 3);
         }},
    };
    for (const Case& c : cases) {
        std::string bytes = whole;
        c.damage(bytes, frames[middle], frames[middle + c.damagedFrames]);
        WriteWhole(Path(c.name), bytes);
        StandardErrorCapture printed(Path("printed.txt"));
        OSStatus status = 1;
        const FSSpec source = Spec(c.name);
        Movie movie = CQTUtilities::OpenMovie(&source, &status);
        ASSERT_NE(movie, nullptr) << c.name << " status " << status;
        const std::int64_t counted = movie->GetNumOfFrames();
        CQTUtilities::DisposeMovie(movie);
        const ReadBack aiff = Convert(c.name);
        EXPECT_EQ(printed.Text(), "") << c.name;
        // The count shown while converting is what the conversion delivers.
        EXPECT_EQ(counted, aiff.info.frames) << c.name;

        // The sound goes on to the end, short by the damaged frames at most
        // (and the decoder's overlap with their neighbours).
        const auto lost = static_cast<sf_count_t>((c.damagedFrames + 2) * 1152);
        EXPECT_GE(aiff.info.frames, static_cast<sf_count_t>(kFrames) - lost - 2 * 1152) << c.name;
        EXPECT_LE(aiff.info.frames, static_cast<sf_count_t>(kFrames)) << c.name;
        // What comes before its end (and the encoder's padding) is the
        // signal's end.
        constexpr std::size_t kPart = 2048;
        constexpr std::size_t kBeforeEnd = 2 * 1152;
        if (aiff.info.frames < static_cast<sf_count_t>(kPart + kBeforeEnd))
            continue;
        const std::vector<float> part(aiff.samples.end() - 2 * (kPart + kBeforeEnd),
                                      aiff.samples.end() - 2 * kBeforeEnd);
        const std::vector<float> signalEnd(signal.end() - 2 * 20000, signal.end());
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_GT(BestPlaceCorrelation(part, signalEnd, channel), 0.99) << c.name << channel;
    }
}

TEST_F(QTUtilitiesTest, LayerTwoFramesWithTheirStereoBoundPastTheirSubbandsDecodeQuietly)
{
    // Frames of MPEG-1 layer II at 64 kbit/s in joint stereo, with the same
    // made-up bits after each header: a stereo bound past the subbands that
    // such a frame codes (8, or 12 at 32 kHz) means no more than a bound at
    // that limit, and is no cause for a word on the standard error.
    struct Case {
        const char* name;
        unsigned char rateBits; // 48 or 32 kHz
        std::size_t frameBytes;
        unsigned char pastLimit; // mode extensions
        unsigned char atLimit;
    };
    const Case cases[] = {
        {"48k-bound-16.mp3", 0x04, 192, 3, 1},
        {"48k-bound-12.mp3", 0x04, 192, 2, 1},
        {"32k-bound-16.mp3", 0x08, 288, 3, 2},
    };
    constexpr int kFrames = 20;
    for (const Case& c : cases) {
        const auto stream = [&](unsigned char inExtension) {
            std::string bytes;
            std::uint32_t noise = 12345;
            for (int frame = 0; frame < kFrames; ++frame) {
                bytes += {'\xFF', '\xFD', static_cast<char>(0x40 | c.rateBits),
                          static_cast<char>(0x40 | (inExtension << 4))};
                for (std::size_t index = 4; index < c.frameBytes; ++index) {
                    noise = noise * 1664525u + 1013904223u;
                    bytes += static_cast<char>(noise >> 24);
                }
            }
            return bytes;
        };
        const std::string name = c.name;
        WriteWhole(Path("limit-" + name), stream(c.atLimit));
        WriteWhole(Path(name), stream(c.pastLimit));
        const ReadBack limit = Convert("limit-" + name);
        StandardErrorCapture printed(Path("printed.txt"));
        const ReadBack past = Convert(name);
        EXPECT_EQ(printed.Text(), "") << c.name;
        EXPECT_EQ(past.info.frames, kFrames * 1152) << c.name;
        EXPECT_TRUE(std::any_of(past.samples.begin(), past.samples.end(), [](float inSample) { return inSample != 0; }))
            << c.name;
        EXPECT_EQ(past.samples, limit.samples) << c.name;
    }
}

TEST_F(QTUtilitiesTest, Mp3WithABogusFrameCountInItsInfoHeaderOpensByItsFrames)
{
    if (!HasTool("lame"))
        GTEST_SKIP() << "lame is not installed";
    const std::vector<float> signal = KnownSignal(kFrames, kRate);
    ASSERT_TRUE(MakeMp3WithLame(signal, "whole.mp3"));
    const std::string whole = ReadWhole(Path("whole.mp3"));
    const std::size_t info = whole.find("Info");
    ASSERT_NE(info, std::string::npos);
    ASSERT_NE(whole[info + 7] & 1, 0) << "the header holds a frame count";

    struct Case {
        const char* name;
        const char* count; // big-endian
    };
    for (const Case& c : {Case{"none.mp3", "\0\0\0\0"}, Case{"one.mp3", "\0\0\0\1"},
                          Case{"billions.mp3", "\xFF\xFF\xFF\xFF"}}) {
        std::string bytes = whole;
        bytes.replace(info + 8, 4, c.count, 4);
        WriteWhole(Path(c.name), bytes);
        StandardErrorCapture printed(Path("printed.txt"));
        OSStatus status = 1;
        const FSSpec source = Spec(c.name);
        Movie movie = CQTUtilities::OpenMovie(&source, &status);
        ASSERT_NE(movie, nullptr) << c.name << " status " << status;
        // The count shown while converting is that of the frames.
        EXPECT_LE(std::abs(movie->GetNumOfFrames() - static_cast<std::int64_t>(kFrames)), 2 * 1152 + 529) << c.name;
        CQTUtilities::DisposeMovie(movie);
        const ReadBack aiff = Convert(c.name);
        EXPECT_EQ(printed.Text(), "") << c.name;
        EXPECT_LE(std::abs(aiff.info.frames - static_cast<sf_count_t>(kFrames)), 2 * 1152 + 529) << c.name;
        // A stretch from the middle is the signal's.
        if (aiff.samples.size() < 2 * kFrames / 2)
            continue;
        const std::vector<float> part(aiff.samples.begin() + kFrames / 2, aiff.samples.begin() + kFrames / 2 + 4096);
        const std::vector<float> around(signal.begin() + kFrames / 2 - 2 * 4096,
                                        signal.begin() + kFrames / 2 + 3 * 4096);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_GT(BestPlaceCorrelation(part, around, channel), 0.99) << c.name << channel;
    }
}

// Sines at inRate, interleaved: inFrequency in the first channel, one and a
// half times it in the second; a sound of inCodedChannels heard in
// inChannels (a stereo sound in one channel is the mix of both).
std::vector<float> Sines(std::size_t inFrames, int inRate, double inFrequency, int inCodedChannels, int inChannels)
{
    std::vector<float> samples(inFrames * static_cast<std::size_t>(inChannels));
    const double step = 2.0 * std::numbers::pi / inRate;
    for (std::size_t frame = 0; frame < inFrames; ++frame) {
        const double t = static_cast<double>(frame);
        const double first = 0.4 * std::sin(inFrequency * step * t);
        const double second = 0.4 * std::sin(1.5 * inFrequency * step * t);
        for (int channel = 0; channel < inChannels; ++channel) {
            double value = first;
            if (inCodedChannels == 2)
                value = inChannels == 1 ? (first + second) / 2 : channel == 0 ? first : second;
            samples[frame * static_cast<std::size_t>(inChannels) + static_cast<std::size_t>(channel)] =
                static_cast<float>(value);
        }
    }
    return samples;
}

// Interleaved frames of one or two channels as two (one doubled).
std::vector<float> AsStereo(const std::vector<float>& inSamples, int inChannels)
{
    if (inChannels == 2)
        return inSamples;
    std::vector<float> stereo;
    for (const float sample : inSamples)
        stereo.insert(stereo.end(), {sample, sample});
    return stereo;
}

TEST_F(QTUtilitiesTest, Mp3FilesJoinedEndToEndBecomeOneSoundInTheFirstPartsFormat)
{
    if (!HasTool("lame"))
        GTEST_SKIP() << "lame is not installed";
    struct Part {
        int rate;
        int channels;
        double frequency;
    };
    struct Case {
        const char* name;
        Part first;
        Part second;
    };
    const Case cases[] = {
        {"higher-rate.mp3", {44100, 2, 440.0}, {48000, 2, 700.0}},
        {"lower-rate-mono.mp3", {44100, 2, 440.0}, {22050, 1, 700.0}},
        {"mono-doubled.mp3", {44100, 2, 440.0}, {44100, 1, 700.0}},
        {"stereo-mixed.mp3", {44100, 1, 440.0}, {44100, 2, 700.0}},
        {"half-rate-first.mp3", {22050, 1, 440.0}, {44100, 2, 700.0}},
    };
    constexpr double kSeconds = 1.5;
    // The encoder's delay and padding of a part, at most: two granules and
    // the decoder's delay.
    constexpr int kCodecSlack = 2 * 1152 + 529;
    for (const Case& c : cases) {
        std::string joined;
        for (const Part& part : {c.first, c.second}) {
            const auto frames = static_cast<std::size_t>(kSeconds * part.rate);
            const std::string wave = Path("part.wav");
            const std::string mp3 = Path("part.mp3");
            ASSERT_TRUE(WriteWithLibsndfile(wave, SF_FORMAT_WAV | SF_FORMAT_PCM_16, part.rate,
                                            Sines(frames, part.rate, part.frequency, part.channels, part.channels),
                                            part.channels));
            ASSERT_EQ(std::system(("lame --quiet -b 128 '" + wave + "' '" + mp3 + "' >/dev/null 2>&1").c_str()), 0);
            joined += ReadWhole(mp3);
        }
        WriteWhole(Path(c.name), joined);

        StandardErrorCapture printed(Path("printed.txt"));
        OSStatus status = 1;
        const FSSpec source = Spec(c.name);
        Movie movie = CQTUtilities::OpenMovie(&source, &status);
        ASSERT_NE(movie, nullptr) << c.name << " status " << status;
        EXPECT_EQ(movie->GetSampleRate(), c.first.rate) << c.name;
        EXPECT_EQ(movie->GetNumOfChannels(), static_cast<std::uint32_t>(c.first.channels)) << c.name;
        const std::int64_t counted = movie->GetNumOfFrames();
        // The second conversion starts over after the whole sound was read.
        const FSSpec target = Spec("joined.aif");
        const FSSpec again = Spec("again.aif");
        EXPECT_EQ(CQTUtilities::SaveMovieToAIFF(movie, &target), 0) << c.name;
        EXPECT_EQ(CQTUtilities::SaveMovieToAIFF(movie, &again), 0) << c.name;
        CQTUtilities::DisposeMovie(movie);
        EXPECT_EQ(printed.Text(), "") << c.name;
        const ReadBack aiff = ReadWithLibsndfile(Path("joined.aif"));
        ASSERT_EQ(aiff.info.samplerate, c.first.rate) << c.name;
        ASSERT_EQ(aiff.info.channels, c.first.channels) << c.name;
        EXPECT_EQ(ReadWithLibsndfile(Path("again.aif")).samples, aiff.samples) << c.name;

        // Both parts, the second at the first one's rate; the count shown
        // while converting is what the conversion delivers.
        EXPECT_EQ(counted, aiff.info.frames) << c.name;
        const double ratio = static_cast<double>(c.first.rate) / c.second.rate;
        const auto expected = static_cast<sf_count_t>(2 * kSeconds * c.first.rate);
        const auto slack = static_cast<sf_count_t>(kCodecSlack * (1.0 + std::max(1.0, ratio)));
        EXPECT_LE(std::abs(aiff.info.frames - expected), slack) << c.name;

        // The stretch before the end (and the encoder's padding) is the
        // second part's sound, converted to the first one's channels.
        constexpr std::size_t kPart = 2048;
        const auto beforeEnd = static_cast<std::size_t>(kCodecSlack * std::max(1.0, ratio));
        const std::vector<float> stereo = AsStereo(aiff.samples, c.first.channels);
        if (stereo.size() < 2 * (kPart + beforeEnd))
            continue;
        const std::vector<float> end(stereo.end() - static_cast<std::ptrdiff_t>(2 * (kPart + beforeEnd)),
                                     stereo.end() - static_cast<std::ptrdiff_t>(2 * beforeEnd));
        const std::vector<float> second = AsStereo(
            Sines(8000, c.first.rate, c.second.frequency, c.second.channels, c.first.channels), c.first.channels);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_GT(BestPlaceCorrelation(end, second, channel), 0.99) << c.name << channel;
    }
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
