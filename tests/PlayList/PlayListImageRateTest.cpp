// The CD image of a PlayList that is not at 44.1 kHz: converted to 44.1 kHz,
// its length and its CD-track positions scaled to the image's frames; the
// track listing of such a PlayList.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CAudioCDTrackInfo.h"
#include "CFile.h"
#include "FileSystem.h"
#include "PlayListTestSupport.h"
#include "ToneAIFF.h"
#include "TPPArray.h"

namespace {

using namespace pltest;

class PlayListImageRateTest : public PlayListTest {
protected:
    // One second of a 1 kHz sine at half scale, starting at phase 0.
    std::string Tone(const std::string& inName, int inRate)
    {
        std::vector<float> samples(static_cast<std::size_t>(inRate));
        for (std::size_t n = 0; n < samples.size(); ++n)
            samples[n] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(n) / inRate));
        const std::string path = Path(inName);
        edtest::WriteFile(path, samples, 1, inRate);
        return path;
    }

    // An AIFF of a 1 kHz sine at half scale, mono 16-bit, inSeconds long at
    // inRate, which may have a fraction: its 80-bit rate holds it as old
    // Macs wrote it. The frames written go to outFrames.
    std::string ToneAt(const std::string& inName, double inRate, double inSeconds, std::uint32_t* outFrames)
    {
        const auto frames = static_cast<std::uint32_t>(std::lround(inRate * inSeconds));
        *outFrames = frames;
        const std::string path = Path(inName);
        WriteToneAIFF(path, inRate, frames);
        return path;
    }

    // A PlayList of its own for each case of a table.
    void NewPlayList()
    {
        mPlayList->Release(nullptr);
        mPlayList = new CPlayList();
        ASSERT_EQ(mPlayList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0), 0);
    }

    // The image's frames, left channel, as floats.
    std::vector<float> RenderImage(std::uint32_t inLead, std::uint64_t* outFrames)
    {
        const std::string path = Path("image.raw");
        std::filesystem::remove(path);
        EXPECT_EQ(FileSystem::CreateFile(path, nullptr, false), 0);
        {
            CFile file(FSRef{path});
            EXPECT_EQ(file.OpenDataFork(3), 0);
            EXPECT_EQ(mPlayList->RenderCDImage(&file, inLead, outFrames), 0);
            file.CloseDataFork();
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<float> left(bytes.size() / 4);
        for (std::size_t f = 0; f < left.size(); ++f) {
            const auto low = static_cast<std::uint8_t>(bytes[f * 4]);
            const auto high = static_cast<std::uint8_t>(bytes[f * 4 + 1]);
            left[f] = static_cast<float>(static_cast<std::int16_t>(low | (high << 8))) / 32768.0f;
        }
        return left;
    }
};

TEST_F(PlayListImageRateTest, A48kHzPlayListBecomesA441kHzImageWithItsTracksScaled)
{
    ASSERT_GT(Add(Tone("a.aif", 48000), true, 0), 0);
    ASSERT_GT(Add(Tone("b.aif", 48000), true, 0), 0);
    ASSERT_EQ(mPlayList->GetTotalLength(), 96000u);
    const std::uint32_t lead = 2 * 588;
    std::uint64_t frames = 0;
    const std::vector<float> image = RenderImage(lead, &frames);
    ASSERT_EQ(frames, lead + 88200u);
    ASSERT_EQ(image.size(), frames);
    for (std::uint32_t f = 0; f < lead; ++f)
        ASSERT_EQ(image[f], 0.0f) << f;
    // The same tone sampled at 44.1 kHz, away from the ends of the filter's reach.
    double worst = 0.0;
    for (std::uint32_t n = 200; n < 88000; ++n) {
        const double expected = 0.5 * std::sin(2.0 * M_PI * 1000.0 * n / 44100.0);
        worst = std::max(worst, std::abs(image[lead + n] - expected));
    }
    EXPECT_LT(worst, 2e-3);

    TPPArray<CAudioCDTrackInfo*> tracks;
    const FSRef file{Path("image.raw")};
    ASSERT_EQ(mPlayList->GetCDImageLayout(&file, lead, nullptr, &tracks), 0);
    ASSERT_EQ(tracks.GetCount(), 2u);
    EXPECT_EQ(tracks[1]->GetStart(), lead);
    EXPECT_EQ(tracks[1]->GetEnd(), lead + 44100u);
    EXPECT_EQ(tracks[2]->GetStart(), lead + 44100u);
    EXPECT_EQ(tracks[2]->GetEnd(), lead + 88200u);
    CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
}

// A converted image lies between the 16-bit steps. A 1 kHz tone a sixth of
// a step high is cut away entirely without dither, and survives in the
// dithered image as its component at 1 kHz. The lead silence stays silent.
TEST_F(PlayListImageRateTest, AConvertedImageIsDitheredWhenTheSettingSaysSo)
{
    const std::int32_t id = Add(Tone("quiet.aif", 48000), true, 0);
    ASSERT_GT(id, 0);
    constexpr float kStep = 1.0f / 32768.0f;
    ASSERT_EQ(mPlayList->DoSetRegionGain(id, kStep / 3.0f), 0); // 0.5 x gain = 1/6 step
    const std::uint8_t saved = CPlayList::GetPLDitherOnCDImage();
    EXPECT_EQ(saved, 1);
    const std::uint32_t lead = 588;
    for (const std::uint8_t on : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(on ? "dithered" : "not dithered");
        CPlayList::SetPLDitherOnCDImage(on);
        std::uint64_t frames = 0;
        const std::vector<float> image = RenderImage(lead, &frames);
        ASSERT_EQ(frames, lead + 44100u);
        for (std::uint32_t f = 0; f < lead; ++f)
            ASSERT_EQ(image[f], 0.0f) << f;
        // The 1 kHz component's amplitude, in steps.
        double re = 0.0, im = 0.0;
        std::size_t nonZero = 0;
        for (std::uint32_t n = 0; n < 44100; ++n) {
            const double w = 2.0 * M_PI * 1000.0 * n / 44100.0;
            re += image[lead + n] * std::sin(w);
            im += image[lead + n] * std::cos(w);
            nonZero += image[lead + n] != 0.0f ? 1 : 0;
        }
        const double amplitude = 2.0 * std::hypot(re, im) / 44100.0 / kStep;
        if (on == 0) {
            EXPECT_EQ(nonZero, 0u);
        } else {
            EXPECT_GT(nonZero, 10000u);
            EXPECT_GT(amplitude, 0.05);
            EXPECT_LT(amplitude, 0.5);
        }
    }
    CPlayList::SetPLDitherOnCDImage(saved);
}

} // namespace

namespace {

// A tone below one step of 16 bits survives the conversion only when the
// image is dithered; undithered it truncates to silence.
TEST_F(PlayListImageRateTest, AConvertedImageIsDitheredWhenTheSettingAsks)
{
    const double amplitude = 0.4 / 32768.0;
    std::vector<float> samples(48000);
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(n) / 48000.0));
    const std::string path = Path("quiet.wav");
    edtest::WriteFile(path, samples, 1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_GT(Add(path, true, 0), 0);
    struct Case {
        std::uint8_t dither;
        double low, high; // of the tone's amplitude found in the image
    };
    for (const Case c : {Case{1, 0.7, 1.3}, Case{0, 0.0, 0.0}}) {
        SCOPED_TRACE(static_cast<int>(c.dither));
        CPlayList::SetPLDitherOnCDImage(c.dither);
        FileSystem::Delete(Path("image.raw"));
        std::uint64_t frames = 0;
        const std::vector<float> image = RenderImage(0, &frames);
        ASSERT_EQ(frames, 44100u);
        double projection = 0.0, energy = 0.0;
        for (std::uint32_t n = 200; n < 44000; ++n) {
            const double reference = std::sin(2.0 * M_PI * 1000.0 * n / 44100.0);
            projection += image[n] * reference;
            energy += reference * reference;
        }
        const double found = projection / energy / amplitude;
        EXPECT_GE(found, c.low);
        EXPECT_LE(found, c.high);
    }
    CPlayList::SetPLDitherOnCDImage(1);
}

} // namespace

namespace {

// The frequency of a 1 kHz tone in inSamples at 44.1 kHz: the phase against
// an exact 1 kHz over a tenth of a second, taken each second and unwrapped.
double ToneFrequency(const std::vector<float>& inSamples, std::size_t inFrom, std::size_t inTo)
{
    constexpr std::size_t kWindow = 4410;
    const auto phase = [&](std::size_t inAt) {
        double re = 0.0, im = 0.0;
        for (std::size_t n = inAt; n < inAt + kWindow; ++n) {
            const double w = 2.0 * M_PI * 1000.0 * static_cast<double>(n - inFrom) / 44100.0;
            re += inSamples[n] * std::cos(w);
            im += inSamples[n] * std::sin(w);
        }
        return std::atan2(im, re);
    };
    double first = phase(inFrom), unwrapped = first, last = first;
    std::size_t at = inFrom;
    for (std::size_t next = inFrom + 44100; next + kWindow <= inTo; next += 44100) {
        const double p = phase(next);
        unwrapped += std::remainder(p - last, 2.0 * M_PI);
        last = p;
        at = next;
    }
    const double seconds = static_cast<double>(at - inFrom) / 44100.0;
    // The tone's phase against the reference falls as its frequency rises.
    return 1000.0 - (unwrapped - first) / (2.0 * M_PI * seconds);
}

// Rates of old Macs (22254.545 Hz is 244800/11, 11127.27 Hz 122400/11) keep
// their fraction on the way to the 44.1 kHz image: the image lasts what the
// PlayList lasts and a 1 kHz tone stays 1 kHz. Cut to whole hertz, the sound
// came out 0.0025 % long and low (1.5 s an hour). A whole rate as control.
TEST_F(PlayListImageRateTest, AFractionalRateKeepsItsLengthAndPitchOnTheImage)
{
    struct Case {
        const char* what;
        double rate;
    };
    const Case cases[] = {
        {"22254.545 Hz", 244800.0 / 11.0},
        {"11127.27 Hz", 122400.0 / 11.0},
        {"22050 Hz", 22050.0},
    };
    const std::uint32_t lead = 588;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewPlayList();
        std::uint32_t sourceFrames = 0;
        ASSERT_GT(Add(ToneAt("tone.aif", c.rate, 10.0, &sourceFrames), true, 0), 0);
        ASSERT_EQ(mPlayList->GetTotalLength(), sourceFrames);
        const auto expected = static_cast<std::uint64_t>(std::llround(sourceFrames * 44100.0 / c.rate));
        std::uint64_t frames = 0;
        const std::vector<float> image = RenderImage(lead, &frames);
        EXPECT_EQ(frames, lead + expected);
        ASSERT_EQ(image.size(), frames);
        TPPArray<CAudioCDTrackInfo*> tracks;
        const FSRef file{Path("image.raw")};
        ASSERT_EQ(mPlayList->GetCDImageLayout(&file, lead, nullptr, &tracks), 0);
        ASSERT_EQ(tracks.GetCount(), 1u);
        EXPECT_EQ(tracks[1]->GetEnd(), frames);
        CAudioCDTrackInfo::ReleaseCDTrackFileInfoArray(&tracks);
        // Away from the ends of the filter's reach.
        EXPECT_NEAR(ToneFrequency(image, lead + 4410, image.size() - 4410), 1000.0, 0.001);
    }
}

// The track listing times a fractional rate as it is: a minute at
// 22254.545 Hz is listed as a minute, not a minute and a millisecond or two.
TEST_F(PlayListImageRateTest, TheTrackListingTimesAFractionalRateAsItIs)
{
    std::uint32_t frames = 0;
    ASSERT_GT(Add(ToneAt("minute.aif", 244800.0 / 11.0, 60.0, &frames), true, 0), 0);
    const std::string path = Path("listing.txt");
    ASSERT_EQ(FileSystem::CreateFile(path, nullptr, false), 0);
    {
        CFile file(FSRef{path});
        ASSERT_EQ(file.OpenDataFork(3), 0);
        EXPECT_EQ(mPlayList->PrintOnTextFile(&file, CXString("listing")), 0);
        file.CloseDataFork();
    }
    std::ifstream in(path);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("001\t00:00:00:000\t00:00:00:000\t00:01:00:000\t"), std::string::npos) << text;
}

} // namespace
