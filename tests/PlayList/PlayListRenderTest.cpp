// The PlayList's render: regions summed on one timeline through the engine,
// the rate conversion to the output, the play range, locking.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "../AudioEngine/EngineTestDoubles.h"
#include "../AudioEngine/NullAudioTestSupport.h"
#include "CAudioOutputManager.h"
#include "PlayListTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace pltest;

constexpr std::uint32_t kCycle = 512;

class PlayListRenderTest : public PlayListTest {
protected:
    // A stereo region of inLength frames at 0.5 with a gain of one half and
    // fades of inIn and inOut frames set by hand: its ID.
    std::int32_t AddFlatFadedRegion(std::uint32_t inLength, std::uint32_t inIn, std::uint32_t inOut)
    {
        const std::string path = Path("flat.aif");
        edtest::WriteFile(path, std::vector<float>(2 * inLength, 0.5f), 2);
        const std::int32_t id = Add(path);
        if (id == 0 || mPlayList->DoSetRegionFadeLenManualMode(0, id, true) != 0 ||
            mPlayList->DoSetRegionFadeLenManualMode(1, id, true) != 0 ||
            mPlayList->DoSetRegionFadeLength(0, id, inIn) != 0 || mPlayList->DoSetRegionFadeLength(1, id, inOut) != 0 ||
            mPlayList->DoSetRegionGain(id, 0.5f) != 0)
            return 0;
        return id;
    }
};

// Two tones overlapping by 441 frames with both fades at 0 sound as the sum
// of the two files, the second padded to its place: what `sox -m` makes.
TEST_F(PlayListRenderTest, TwoOverlappingTonesThroughTheNullDeviceEqualSoxMix)
{
    if (!Have("sox"))
        GTEST_SKIP() << "sox missing";
    const std::string a = Path("a.aif"), b = Path("b.aif"), padded = Path("b-padded.wav"), mix = Path("mix.wav");
    Shell("sox -n -r 44100 -c 2 -b 16 '" + a + "' synth 1.0 sine 440 gain -8");
    Shell("sox -n -r 44100 -c 2 -b 16 '" + b + "' synth 0.8 sine 660 gain -8");
    const std::int32_t idA = Add(a);
    const std::int32_t idB = Add(b);
    ASSERT_NE(idA, 0);
    ASSERT_NE(idB, 0);
    // The cross-fade lengths stay where they are set by hand: 0.
    ASSERT_EQ(mPlayList->DoSetRegionFadeLenManualMode(1, idA, true), 0);
    ASSERT_EQ(mPlayList->DoSetRegionFadeLenManualMode(0, idB, true), 0);
    CPlayList::TrackValueParams move{idB, -441.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveRegionBy, &move), 0);
    const std::uint32_t bStart = 44100 - 441;
    ASSERT_EQ(mPlayList->GetRegionStart(2), bStart);
    EXPECT_EQ(mPlayList->GetRegionFadeLength(1, idA), 0u);
    EXPECT_EQ(mPlayList->GetRegionFadeLength(0, idB), 0u);
    const std::uint32_t total = mPlayList->GetTotalLength();
    ASSERT_EQ(total, bStart + 35280);
    ExpectRules();

    Shell("sox '" + b + "' '" + padded + "' pad " + std::to_string(bStart) + "s");
    Shell("sox -m -v 1 '" + a + "' -v 1 '" + padded + "' -e floating-point -b 32 '" + mix + "'");
    const std::vector<float> expected = edtest::ReadFile(mix);
    ASSERT_EQ(expected.size(), 2u * total);

    NullAudioSetup audio({StereoNullDevice(kCycle, 44100.0)});
    ASSERT_EQ(audio.Open(), 0);
    MixHolder master(8192);
    CAudioOutputManager output;
    ASSERT_EQ(output.SignToAudioDriverRouter(), 0);
    ASSERT_EQ(output.DoCommand(kIOMgrCmdDriverChanged, audio.Driver()), 0);
    output.SetAudioManager(master.mix);
    ASSERT_EQ(mPlayList->SetAudioManager(master.mix, 0), 0);
    ASSERT_EQ(mPlayList->DoCommand(kTransportCmdPlay, nullptr), 0);
    std::vector<float> played;
    while (played.size() < 2u * total + 2 * kCycle) {
        WaitForReads();
        std::vector<float> cycle;
        ASSERT_EQ(audio.Device().RunCycles(1, nullptr, &cycle), 1u);
        played.insert(played.end(), cycle.begin(), cycle.end());
    }
    double worst = 0.0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double error = std::fabs(static_cast<double>(played[i]) - expected[i]);
        if (error > worst) {
            worst = error;
            at = i;
        }
    }
    EXPECT_LT(worst, 1e-4) << "sample " << at;
    // After the end: silence, and the next tick stops the transport there.
    for (std::size_t i = expected.size(); i < played.size(); ++i)
        ASSERT_EQ(played[i], 0.0f) << i;
    EXPECT_EQ(mPlayList->GetRequestedPlayingState(), kPlayStateStopped);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), total);
    mPlayList->DoTimePoll(nullptr);
    EXPECT_EQ(mPlayList->GetPlayingState(), kPlayStateStopped);
    mPlayList->SetAudioManager(nullptr, 0);
}

// 1000 blocks of 512 at 48 kHz out of a 44.1 kHz PlayList advance 470400
// source frames: the fraction of a frame carries from block to block.
TEST_F(PlayListRenderTest, AtA48kOutputTheRateRatioCarriesItsFraction)
{
    const std::string path = Path("long.aif");
    edtest::WriteFile(path, std::vector<float>(480000, 0.25f), 1);
    ASSERT_NE(Add(path), 0);
    ASSERT_EQ(mPlayList->DoCommand(kTransportCmdPlay, nullptr), 0);
    for (int block = 0; block < 1000; ++block) {
        const std::vector<float> out = Block(kCycle, 48000.0f, 0);
        ASSERT_NEAR(out[2 * (kCycle - 1)], 0.25f, 1e-6f) << block;
    }
    EXPECT_NEAR(static_cast<double>(mPlayList->GetCurrentRelativePosition()), 470400.0, 1.0);
}

// With the cycle on over 10000–20000 every block plays the source frames of
// its positions, a block crossing 20000 stops there and the next one starts
// exactly at 10000.
TEST_F(PlayListRenderTest, ACycleWrapsExactlyAtItsEnd)
{
    const std::string path = Path("ramp.aif");
    std::vector<float> ramp(30000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(static_cast<int>(i % 32768) - 16384) / 32768.0f;
    edtest::WriteFile(path, ramp, 1);
    const std::vector<float> source = edtest::ReadFile(path);
    ASSERT_NE(Add(path), 0);
    ASSERT_EQ(mPlayList->SetCycleMode(3, 10000, 20000), 0);
    mPlayList->DoSetCycleON();
    std::uint32_t start = 10000;
    mPlayList->DoCommand(kTransportCmdGoTo, &start);
    mPlayList->DoCommand(kTransportCmdPlay, nullptr);
    std::uint32_t expectedPosition = 10000;
    int wraps = 0;
    for (int block = 0; block < 80; ++block) {
        ASSERT_EQ(mPlayList->GetCurrentRelativePosition(), expectedPosition) << block;
        const std::vector<float> out = Block(kCycle, 44100.0f, block % 2);
        const std::uint32_t frames = std::min<std::uint32_t>(kCycle, 20000 - expectedPosition);
        for (std::uint32_t f = 0; f < frames; ++f)
            ASSERT_EQ(out[2 * f], source[expectedPosition + f]) << "block " << block << " frame " << f;
        for (std::uint32_t f = frames; f < kCycle; ++f)
            ASSERT_EQ(out[2 * f], 0.0f);
        expectedPosition += frames;
        if (expectedPosition == 20000) {
            expectedPosition = 10000;
            ++wraps;
        }
    }
    EXPECT_GE(wraps, 3);
    EXPECT_EQ(mPlayList->GetRequestedPlayingState(), kPlayStatePlaying);
}

// Backward play ends at the start of the range (or wraps to its end).
TEST_F(PlayListRenderTest, BackwardPlayStopsOrWrapsAtTheRangeStart)
{
    const std::string path = Path("back.aif");
    edtest::WriteFile(path, std::vector<float>(5000, 0.5f), 1);
    ASSERT_NE(Add(path), 0);
    std::uint32_t at = 1000;
    mPlayList->DoCommand(kTransportCmdGoTo, &at);
    mPlayList->DoCommand(kTransportCmdPlayBackward, nullptr);
    Block(kCycle, 44100.0f, 0);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 1000u - kCycle);
    Block(kCycle, 44100.0f, 0);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 0u);
    EXPECT_EQ(mPlayList->GetRequestedPlayingState(), kPlayStateStopped);

    mPlayList->DoSetCycleON();
    mPlayList->DoCommand(kTransportCmdGoTo, &at);
    mPlayList->DoCommand(kTransportCmdPlayBackward, nullptr);
    Block(kCycle, 44100.0f, 0);
    Block(kCycle, 44100.0f, 0);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 5000u);
    EXPECT_EQ(mPlayList->GetRequestedPlayingState(), kPlayStatePlaying);
}

TEST_F(PlayListRenderTest, RefusalsLeaveTheOutputAsItWas)
{
    const std::string path = Path("one.aif");
    edtest::WriteFile(path, std::vector<float>(5000, 0.5f), 1);
    ASSERT_NE(Add(path), 0);
    mPlayList->DoCommand(kTransportCmdPlay, nullptr);
    std::vector<float> left(64, -3.0f), right(64, -3.0f);
    float* out[2] = {left.data(), right.data()};
    std::uint32_t produced = 99;
    mPlayList->Lock();
    EXPECT_EQ(mPlayList->FillAudioBuffers(out, 2, 64, &produced, 0, 44100.0f, 0), kStatusLocked);
    mPlayList->Unlock();
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(left[0], -3.0f);
    EXPECT_EQ(mPlayList->FillAudioBuffers(out, 2, 0, &produced, 0, 44100.0f, 0), kStatusPLNoFrames);
    EXPECT_EQ(mPlayList->FillAudioBuffers(nullptr, 2, 64, &produced, 0, 44100.0f, 0), kStatusMissingObject);
    EXPECT_EQ(left[0], -3.0f);
    EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), 0u);
    // Stopped: cleared, nothing produced, the position stays.
    mPlayList->DoCommand(kTransportCmdStop, nullptr);
    EXPECT_EQ(mPlayList->FillAudioBuffers(out, 2, 64, &produced, 0, 44100.0f, 0), 0);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(left[0], 0.0f);
}

} // namespace

// A PlayList with a silent pause before its second region, a gain on its
// third and a cross-fade between them sounds, block after block, as its DDP
// image holds it: every heard sample is the image's within the 16-bit step.
TEST_F(PlayListRenderTest, WhatIsPlayedEqualsTheDDPImage)
{
    const std::uint32_t lengths[3] = {50000, 60000, 40000};
    std::int32_t ids[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::string path = Path("region" + std::to_string(i) + ".aif");
        edtest::WriteFile(path, edtest::Noise(2 * lengths[i], 21 + static_cast<std::uint32_t>(i)), 2);
        ids[i] = Add(path);
        ASSERT_NE(ids[i], 0);
    }
    CPlayList::TrackValueParams pause{mPlayList->CDIndexToCDTrackID(2), 30000.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSetCDTrackPauseMove, &pause), 0);
    ASSERT_EQ(mPlayList->GetRegionStart(2), 80000u) << "the pause moved the second region";
    CPlayList::TrackValueParams move{ids[2], -8000.0, 0.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveRegionBy, &move), 0);
    ASSERT_GT(mPlayList->GetRegionFadeLength(1, ids[1]), 0u) << "the overlap is a cross-fade";
    ASSERT_EQ(mPlayList->DoSetRegionGain(ids[2], 0.5f), 0);
    ExpectRules();
    const std::uint32_t total = mPlayList->GetTotalLength();
    ASSERT_EQ(total, 80000u + 60000u - 8000u + 40000u);

    const std::string folder = Path("ddp");
    std::vector<std::string> warnings;
    ASSERT_EQ(mPlayList->DoExportAsDDP(folder, &warnings), 0);
    std::ifstream in(folder + "/IMAGE.DAT", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t kLead = 150 * 588;
    ASSERT_GE(bytes.size(), 4 * (kLead + total));
    std::vector<std::int16_t> image(bytes.size() / 2);
    std::memcpy(image.data(), bytes.data(), image.size() * 2);

    ASSERT_NE(*std::max_element(image.begin() + 2 * (kLead + 132000), image.begin() + 2 * (kLead + total)), 0);

    // From the start, and from where a Stop left it in the pause and in the
    // middle of the cross-fade.
    const std::uint32_t crossFade = 132000 - mPlayList->GetRegionFadeLength(1, ids[1]) / 2;
    for (const std::uint32_t from : {0u, 60000u, crossFade}) {
        SCOPED_TRACE(from);
        std::uint32_t at = 0;
        mPlayList->DoCommand(kTransportCmdGoTo, &at);
        ASSERT_EQ(mPlayList->DoCommand(kTransportCmdPlay, nullptr), 0);
        while (mPlayList->GetCurrentRelativePosition() + kCycle <= from)
            Block(kCycle, 44100.0f);
        mPlayList->DoCommand(kTransportCmdStop, nullptr);
        at = from;
        mPlayList->DoCommand(kTransportCmdGoTo, &at);
        ASSERT_EQ(mPlayList->GetCurrentRelativePosition(), from);
        ASSERT_EQ(mPlayList->DoCommand(kTransportCmdPlay, nullptr), 0);
        std::vector<float> played;
        while (played.size() < 2u * (total - from))
            for (float sample : Block(kCycle, 44100.0f))
                played.push_back(sample);
        std::size_t worstAt = 0;
        double worst = 0.0;
        for (std::size_t i = 0; i < 2u * (total - from); ++i) {
            const double heard = std::clamp(static_cast<double>(played[i]) * 32768.0, -32768.0, 32767.0);
            const double error = std::fabs(heard - image[2 * (kLead + from) + i]);
            if (error > worst) {
                worst = error;
                worstAt = i;
            }
        }
        EXPECT_LE(worst, 1.0) << "frame " << from + worstAt / 2 << " of " << total;
        mPlayList->DoCommand(kTransportCmdStop, nullptr);
        mPlayList->DoTimePoll(nullptr);
    }
}

namespace {

// The fade table of a two-point control curve through (x, y): the cubic
// Bezier (0,0), (x,y), (x,y), (1,1) sampled at 4097 points, each entry the
// height of the last point not beyond its abscissa.
std::vector<double> FadeTable(double inX, double inY)
{
    std::vector<double> xs(4097), ys(4097);
    for (int j = 0; j <= 4096; ++j) {
        const double t = j / 4096.0, u = 1.0 - t;
        const double b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
        xs[j] = (b1 + b2) * inX + b3;
        ys[j] = (b1 + b2) * inY + b3;
    }
    std::vector<double> table(4096, 1.0);
    table[0] = 0.0;
    std::size_t k = 1;
    for (int i = 1; i < 4096; ++i) {
        const double x = i / 4096.0;
        std::size_t j = k;
        while (j < xs.size() && xs[j] < x)
            ++j;
        if (j == xs.size())
            continue;
        k = xs[j] == x ? j : j - 1;
        table[i] = ys[k];
    }
    return table;
}

double TableAt(const std::vector<double>& inTable, double inRatio)
{
    const double p = std::clamp(inRatio, 0.0, 1.0) * 4095.0;
    if (p >= 4095.0)
        return inTable[4095];
    const std::size_t i = static_cast<std::size_t>(p);
    return inTable[i] + (p - i) * (inTable[i + 1] - inTable[i]);
}

// A flat region with a gain of one half, a fade-in of 1000 and a fade-out
// of 3000 frames on the default curve renders, frame by frame, the flat
// level times the gain times the curve: rising from the region's start,
// falling to its end, the gain alone in between.
TEST_F(PlayListRenderTest, GainAndShapedFadesGiveTheCurveSampleBySample)
{
    constexpr std::uint32_t kLength = 20000, kIn = 1000, kOut = 3000;
    const std::int32_t id = AddFlatFadedRegion(kLength, kIn, kOut);
    ASSERT_NE(id, 0);

    std::vector<float> left, right;
    ASSERT_EQ(mPlayList->RenderTimeline(
                  [&](const float* l, const float* r, std::uint64_t n) {
                      left.insert(left.end(), l, l + n);
                      right.insert(right.end(), r, r + n);
                      return OSStatus{0};
                  },
                  false),
              0);
    ASSERT_EQ(left.size(), kLength);
    const std::vector<double> in = FadeTable(0.5, 0.5), out = FadeTable(0.5, 0.5);
    double worst = 0.0;
    std::size_t at = 0;
    for (std::uint32_t f = 0; f < kLength; ++f) {
        double gain = 0.5;
        if (f <= kIn)
            gain = 0.5 * TableAt(in, static_cast<double>(f) / kIn);
        else if (f >= kLength - kOut)
            gain = 0.5 * (1.0 - TableAt(out, static_cast<double>(f - (kLength - kOut)) / kOut));
        for (const float v : {left[f], right[f]}) {
            const double e = std::fabs(v - 0.5 * gain);
            if (e > worst) {
                worst = e;
                at = f;
            }
        }
    }
    EXPECT_LT(worst, 1e-3) << "frame " << at << " " << left[at];
}

// The whole timeline, left channel, as the export renders it.
std::vector<float> RenderLeft(CPlayList& inPlayList)
{
    std::vector<float> left;
    const OSStatus status = inPlayList.RenderTimeline(
        [&](const float* l, const float*, std::uint64_t n) {
            left.insert(left.end(), l, l + n);
            return OSStatus{0};
        },
        false);
    EXPECT_EQ(status, 0);
    return left;
}

// A moved handle shapes each fade as its own curve c: the fade-in is
// gain x c(r), the fade-out gain x (1 - c(r)), r running from 0 at the
// fade's first frame to 1 at its end. A fade-out drawn as the fade-in
// mirrored agrees with that only for the straight line.
TEST_F(PlayListRenderTest, MovedFadeHandlesShapeBothFadesSampleBySample)
{
    constexpr std::uint32_t kLength = 12000, kIn = 1000, kOut = 3000;
    const std::int32_t id = AddFlatFadedRegion(kLength, kIn, kOut);
    ASSERT_NE(id, 0);
    struct Handles {
        float inX, inY, outX, outY;
    };
    const Handles cases[] = {
        {0.5f, 0.5f, 0.5f, 0.5f}, {0.2f, 0.8f, 0.2f, 0.8f}, {0.8f, 0.2f, 0.2f, 0.8f},
        {0.1f, 0.9f, 0.9f, 0.1f}, {0.3f, 0.05f, 0.7f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const Handles& h : cases) {
        SCOPED_TRACE(testing::Message() << "in (" << h.inX << ", " << h.inY << ") out (" << h.outX << ", " << h.outY
                                        << ")");
        ASSERT_EQ(mPlayList->DoSetRegionFadeControlPoint(0, id, h.inX, h.inY), 0);
        ASSERT_EQ(mPlayList->DoSetRegionFadeControlPoint(1, id, h.outX, h.outY), 0);
        const std::vector<float> left = RenderLeft(*mPlayList);
        ASSERT_EQ(left.size(), kLength);
        const std::vector<double> in = FadeTable(h.inX, h.inY), out = FadeTable(h.outX, h.outY);
        double worst = 0.0;
        std::uint32_t at = 0;
        for (std::uint32_t f = 0; f < kLength; ++f) {
            double gain = 0.5;
            if (f < kIn)
                gain = 0.5 * TableAt(in, static_cast<double>(f) / kIn);
            else if (f >= kLength - kOut)
                gain = 0.5 * (1.0 - TableAt(out, static_cast<double>(f - (kLength - kOut)) / kOut));
            const double e = std::fabs(left[f] - 0.5 * gain);
            if (e > worst)
                worst = e, at = f;
        }
        EXPECT_LT(worst, 1e-6) << "frame " << at << " " << left[at];
    }
}

// Two flat regions overlapping by 2000 frames cross-fade automatically;
// with the same handle on both fades of the zone, whatever the handle, the
// two gains sum to one at every frame of it.
TEST_F(PlayListRenderTest, CrossFadeWithEqualHandlesKeepsTheLevel)
{
    constexpr std::uint32_t kLength = 8000, kOverlap = 2000;
    const std::string a = Path("a.aif"), b = Path("b.aif");
    edtest::WriteFile(a, std::vector<float>(2 * kLength, 0.5f), 2);
    edtest::WriteFile(b, std::vector<float>(2 * kLength, 0.5f), 2);
    const std::int32_t idA = Add(a), idB = Add(b);
    ASSERT_NE(idA, 0);
    ASSERT_NE(idB, 0);
    ASSERT_EQ(mPlayList->DoMoveTrackBy(idB, -static_cast<std::int32_t>(kOverlap), true), 0);
    ASSERT_EQ(mPlayList->GetRegionFadeLength(1, idA), kOverlap);
    ASSERT_EQ(mPlayList->GetRegionFadeLength(0, idB), kOverlap);
    for (const auto& [x, y] : {std::pair{0.2f, 0.8f}, std::pair{0.85f, 0.1f}, std::pair{0.5f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
        ASSERT_EQ(mPlayList->DoSetRegionFadeControlPoint(1, idA, x, y), 0);
        ASSERT_EQ(mPlayList->DoSetRegionFadeControlPoint(0, idB, x, y), 0);
        const std::vector<float> left = RenderLeft(*mPlayList);
        ASSERT_EQ(left.size(), 2 * kLength - kOverlap);
        double worst = 0.0;
        std::uint32_t at = 0;
        for (std::uint32_t f = kLength - kOverlap; f < kLength; ++f)
            if (std::fabs(left[f] - 0.5) > worst)
                worst = std::fabs(left[f] - 0.5), at = f;
        EXPECT_LT(worst, 1e-6) << "frame " << at << " " << left[at];
    }
}

} // namespace
