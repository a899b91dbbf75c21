// What the track view paints: two rows of lanes split by the splitter,
// min/max columns and the sample polyline of each lane, the envelope at
// three quarters of its band, the layout of tiny and far regions.

#include <gtest/gtest.h>

#include <cmath>

#include <QPainter>
#include <QPixmap>

#include "Qt/PartialRepaint.h"
#include "TimelineTestSupport.h"

namespace {
using namespace tltest;

constexpr std::uint32_t kSecond = 44100;

class TimelineDrawingTest : public TimelineTest {
protected:
    // Region 1: a stereo 1 kHz sine at 0.5 (1 s); region 2: silence; region
    // 3: a ramp over the full scale (both mono, 0.5 s).
    void AddThree()
    {
        const std::string sine = Path("sine.aif");
        const std::string silence = Path("silence.aif");
        const std::string ramp = Path("ramp.aif");
        Write16(sine, kSecond, 2, [](std::uint32_t f, int) {
            return static_cast<std::int16_t>(std::lround(16384.0 * std::sin(2.0 * M_PI * 1000.0 * f / 44100.0)));
        });
        Write16(silence, kSecond / 2, 1, [](std::uint32_t, int) { return std::int16_t{0}; });
        Write16(ramp, kSecond / 2, 1, [](std::uint32_t f, int) { return RampAt(f); });
        ASSERT_NE(AddFile(sine), 0);
        ASSERT_NE(AddFile(silence), 0);
        ASSERT_NE(AddFile(ramp), 0);
    }
    static std::int16_t RampAt(std::uint32_t inFrame)
    {
        return static_cast<std::int16_t>(-32767 + static_cast<std::int64_t>(inFrame) * 65534 / (kSecond / 2 - 1));
    }
    QImage Grab() { return mView->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(TimelineDrawingTest, LanesLieInTwoRowsWithSplitterAndZeroLines)
{
    AddThree();
    Build(900, 200, 100);
    mView->SetShowEnvelopes(false);
    ASSERT_EQ(mView->GetLaneCount(), 3u);
    const QImage image = Grab();
    const QColor lane = Colour(CXPLTrackWaveformGUI::kBackPlaneColor);
    const QColor axis = Colour(mView->GetXAxeColor());
    const QColor wave = Colour(mView->GetWaveformColor());
    const QColor back = Colour(mView->GetBackPlaneColor());
    // Lane 1 (x 0–440) and lane 3 (x 661–880) in the upper row, lane 2
    // (x 441–660) in the lower one.
    struct Column {
        int x;
        int top, bottom;   // the lane's rows
        int otherTop, otherBottom;
    };
    for (const Column c : {Column{300, 0, 98, 102, 199}, Column{500, 102, 199, 0, 98}, Column{800, 0, 98, 102, 199}}) {
        EXPECT_FALSE(Near(image.pixelColor(c.x, c.top), back)) << c.x;
        EXPECT_FALSE(Near(image.pixelColor(c.x, c.bottom), back)) << c.x;
        EXPECT_TRUE(Near(image.pixelColor(c.x, c.otherTop + 1), back)) << c.x;
        EXPECT_TRUE(Near(image.pixelColor(c.x, 99), axis)) << c.x;
        EXPECT_TRUE(Near(image.pixelColor(c.x, 100), back)) << c.x;
        EXPECT_TRUE(Near(image.pixelColor(c.x, 101), axis)) << c.x;
    }
    // The silence lane shows its zero line only: everything else of its
    // column is the lane's background.
    for (int y = 102; y < 200; ++y)
        EXPECT_TRUE(Near(image.pixelColor(500, y), y == 151 ? axis : lane)) << y;
    // The stereo sine: upper half 0–48 (middle 24), separator at 49, lower
    // half 49–98 (middle 73.5); columns reach mid ∓ 0.5 · scale.
    const auto yOf = [](double inMid, double inScale, double inValue) {
        return static_cast<int>(std::trunc(inMid - inScale * inValue));
    };
    for (const int x : {50, 200, 400}) {
        EXPECT_TRUE(Near(image.pixelColor(x, 49), axis)) << x;
        for (const auto& [mid, scale] : {std::pair{24.0, 24.0}, std::pair{73.5, 24.5}}) {
            const int top = yOf(mid, scale, 0.5);
            const int bottom = yOf(mid, scale, -0.5);
            // The 16-bit sine peaks within a unit of ±16384.
            EXPECT_TRUE(Near(image.pixelColor(x, top), wave) || Near(image.pixelColor(x, top + 1), wave)) << x;
            EXPECT_TRUE(Near(image.pixelColor(x, bottom), wave) || Near(image.pixelColor(x, bottom - 1), wave)) << x;
            EXPECT_FALSE(Near(image.pixelColor(x, top - 2), wave)) << x;
            EXPECT_FALSE(Near(image.pixelColor(x, bottom + 2), wave)) << x;
        }
    }
    // The ramp: column c covers frames 100c to 100c + 99; its segment runs
    // between the y of the first and the last value.
    for (const int c : {10, 100, 200}) {
        const int x = 661 + c;
        const int yMax = yOf(49.0, 49.0, RampAt(static_cast<std::uint32_t>(100 * c + 99)) / 32767.0);
        const int yMin = yOf(49.0, 49.0, RampAt(static_cast<std::uint32_t>(100 * c)) / 32767.0);
        EXPECT_TRUE(Near(image.pixelColor(x, yMax), wave)) << c;
        EXPECT_TRUE(Near(image.pixelColor(x, yMin), wave)) << c;
        if (yMax > 0) {
            EXPECT_FALSE(Near(image.pixelColor(x, yMax - 1), wave)) << c;
        }
        if (yMin < 98) {
            EXPECT_FALSE(Near(image.pixelColor(x, yMin + 1), wave)) << c;
        }
    }
}

TEST_F(TimelineDrawingTest, UnityGainEnvelopeLiesAtThreeQuartersOfItsBand)
{
    AddThree();
    Build(900, 200, 100);
    mView->SetShowEnvelopes(true);
    // The ruler's times: 441 pixels at 100 frames a pixel are 1 s.
    EXPECT_DOUBLE_EQ(mView->ImageToMSec(441.0), 1000.0);
    const QImage image = Grab();
    // The silence lane is mono: its envelope takes the upper half of the
    // lane, 102–150; unity at 150 − 48 · 0.75.
    const double y = 150 - 48 * 0.75;
    const QColor envelope = Colour(CXPLTrackWaveformGUI::kEnvelopeColor);
    const QColor lane = Colour(CXPLTrackWaveformGUI::kBackPlaneColor);
    const int x = 600; // away from the stage handles
    int brightest = -1;
    int best = 0;
    for (int row = 102; row < 200; ++row) {
        if (row == 151)
            continue; // the zero line
        const int v = image.pixelColor(x, row).red();
        if (v > best)
            best = v, brightest = row;
    }
    EXPECT_NEAR(brightest, y, 1.0);
    EXPECT_GT(best, lane.red() + (envelope.red() - lane.red()) / 3);
}

// The fade-out drawn with its handle moved to (0.2, 0.8) is the gain the
// region renders: gain x (1 - c(r)), c the Bezier curve (0, 0), (0.2, 0.8)
// twice, (1, 1), r running over the fade-out. Mirroring the fade-in's curve
// would draw 0.85 instead of about 0.2 at 38 % of the fade.
TEST_F(TimelineDrawingTest, MovedFadeOutHandleDrawsTheRenderedGain)
{
    AddThree();
    const std::int32_t id = mPlayList->GetRegionPrmsByPlayOrder(2)->GetPlayListRegionRef()->GetItemID();
    constexpr std::uint32_t kOut = 15050; // the silence's last 15050 of 22050 frames: from column 511
    ASSERT_EQ(mPlayList->DoSetRegionFadeLenManualMode(1, id, true), 0);
    ASSERT_EQ(mPlayList->DoSetRegionFadeLength(1, id, kOut), 0);
    ASSERT_EQ(mPlayList->DoSetRegionFadeControlPoint(1, id, 0.2f, 0.8f), 0);
    Build(900, 200, 100);
    mView->SetShowEnvelopes(true);
    const QImage image = Grab();
    // c(r): the curve's height where its abscissa 3t(1 - t) 0.2 + t^3,
    // rising with t, reaches r.
    const auto curve = [](double inR) {
        double low = 0.0, high = 1.0;
        for (int i = 0; i < 60; ++i) {
            const double t = 0.5 * (low + high);
            (3 * t * (1 - t) * 0.2 + t * t * t < inR ? low : high) = t;
        }
        const double t = 0.5 * (low + high);
        return 3 * t * (1 - t) * 0.8 + t * t * t;
    };
    // Column 511 + k draws file frame 7000 + 100 k; the handle sits at k 30.
    for (const int k : {20, 57, 90, 120}) {
        const double r = 100.0 * k / kOut;
        const double gain = 1.0 - curve(r);
        int brightest = -1, best = 0;
        for (int row = 102; row < 200; ++row) {
            if (row == 151)
                continue; // the zero line
            const int v = image.pixelColor(511 + k, row).red();
            if (v > best)
                best = v, brightest = row;
        }
        EXPECT_NEAR(brightest, 150 - 48 * 0.75 * gain, 1.5) << "r " << r << " gain " << gain;
    }
}

TEST_F(TimelineDrawingTest, SelectedRegionTakesTheSelectionColours)
{
    AddThree();
    Build(900, 200, 100);
    mView->SetShowEnvelopes(false);
    std::int32_t id = mPlayList->PlayOrderToRegionID(2);
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdSelectRegion, &id), 0);
    const QImage image = Grab();
    EXPECT_TRUE(Near(image.pixelColor(500, 120), Colour(CXPLTrackWaveformGUI::kSelectionBackColor)));
    EXPECT_TRUE(Near(image.pixelColor(300, 120), Colour(mView->GetBackPlaneColor())));
}

// A sparse file: 20M frames of silence, then a ramp. At one frame a pixel
// far into the image every drawn column is the exact sample.
TEST_F(TimelineDrawingTest, OneFramePerPixelFarIntoTheTimelineDrawsTheExactSamples)
{
    constexpr std::uint32_t kSilence = 20'000'000;
    constexpr std::uint32_t kRamp = 20'000;
    const std::string path = Path("far.wav");
    std::vector<std::int16_t> ramp(kRamp);
    for (std::uint32_t f = 0; f < kRamp; ++f)
        ramp[f] = static_cast<std::int16_t>(f * 3 - 30000);
    WriteSparseWav(path, kSilence, ramp);
    ASSERT_NE(AddFile(path), 0);
    Build(600, 200, 1);
    mView->SetShowEnvelopes(false);
    // The ramp's frame 1000 at the left edge.
    mView->ScrollTo(static_cast<std::int64_t>(kSilence + 1000), std::int64_t{0}, true);
    ASSERT_EQ(mView->GetOriginX(), static_cast<std::int64_t>(kSilence + 1000));
    const QImage image = Grab();
    const QColor wave = Colour(mView->GetWaveformColor());
    // One lane in the upper row, mono: band 0–98, middle 49.
    for (int x = 1; x < 600; ++x) {
        const double v = static_cast<std::int16_t>((1000 + x) * 3 - 30000) / 32767.0;
        const int y = static_cast<int>(std::clamp(std::trunc(49.0 - 49.0 * v), 0.0, 98.0));
        ASSERT_TRUE(Near(image.pixelColor(x, y), wave)) << x << " " << y;
    }
}

TEST_F(TimelineDrawingTest, WideViewDrawsEveryColumn)
{
    const std::string path = Path("noise.aif");
    Write16(path, 6000, 1, [](std::uint32_t f, int) { return static_cast<std::int16_t>(f % 2 == 0 ? 20000 : -20000); });
    ASSERT_NE(AddFile(path), 0);
    Build(5000, 120, 1);
    mView->SetShowEnvelopes(false);
    const QImage image = Grab();
    const QColor wave = Colour(mView->GetWaveformColor());
    // Row 0 is 0–58: every column holds waveform pixels, also past the
    // 4096 values of one overview fetch (column 0 holds the playback line).
    int drawn = 1;
    for (int x = 1; x < 5000; ++x) {
        bool hit = false;
        for (int y = 0; y <= 58 && !hit; ++y)
            hit = Near(image.pixelColor(x, y), wave);
        drawn += hit ? 1 : 0;
    }
    EXPECT_EQ(drawn, 5000);
}

// At a few frames a column the bars of steep slopes (the edges of a square
// wave, a loud high tone) do not meet: each bar reaches to the bar before
// it, so that the trace has no gap between two columns, on a scaled screen
// too, and a repaint of part of the view joins its first column as a full
// redraw does. Silent columns between silent ones still show the zero line.
TEST_F(TimelineDrawingTest, NeighbouringBarsMeetAtFewFramesAColumn)
{
    constexpr std::uint32_t kSilenceFrom = 600;
    constexpr std::uint32_t kSilenceEnd = 1000;
    const std::string path = Path("square.aif");
    // Left: a square wave of 20 frames; right: a loud tone of 7 frames; both
    // silent in between.
    Write16(path, 40000, 2, [](std::uint32_t f, int c) -> std::int16_t {
        if (f >= kSilenceFrom && f < kSilenceEnd)
            return 0;
        if (c == 0)
            return f % 20 < 10 ? 24000 : -24000;
        return static_cast<std::int16_t>(30000.0 * std::sin(2.0 * M_PI * static_cast<double>(f % 7) / 7.0));
    });
    ASSERT_NE(AddFile(path), 0);
    struct Case {
        std::int32_t framesPerPixel;
        int scale; // screen pixels a pixel of the view
    };
    for (const Case c : {Case{2, 1}, Case{4, 1}, Case{6, 1}, Case{8, 1}, Case{2, 2}, Case{4, 2}}) {
        SCOPED_TRACE("frames a pixel " + std::to_string(c.framesPerPixel) + ", scale " + std::to_string(c.scale));
        Build(400, 200, c.framesPerPixel);
        mView->SetShowEnvelopes(false);
        QPixmap picture(mView->size() * c.scale);
        picture.setDevicePixelRatio(c.scale);
        picture.fill(Qt::black);
        mView->render(&picture);
        const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
        const QColor wave = Colour(mView->GetWaveformColor());
        const QColor axis = Colour(mView->GetXAxeColor());
        const auto silent = [&](int inColumn) {
            const auto first = static_cast<std::uint32_t>(inColumn * c.framesPerPixel);
            return first >= kSilenceFrom && first + static_cast<std::uint32_t>(c.framesPerPixel) <= kSilenceEnd;
        };
        // The upper row's lane: the left channel's half 0–48, the separator
        // at 49, the right channel's half below it (middle 73.5).
        struct Half {
            int top, bottom; // rows of the view
            int zero;
        };
        for (const Half h : {Half{0, 48, 24}, Half{50, 98, 73}}) {
            // The rows of the screen that the waveform, or else the zero
            // line, takes in a column of the screen.
            const auto span = [&](int inX, const QColor& inColour) {
                std::pair<int, int> found{-1, -1};
                for (int y = h.top * c.scale; y < (h.bottom + 1) * c.scale; ++y)
                    if (Near(image.pixelColor(inX, y), inColour)) {
                        if (found.first < 0)
                            found.first = y;
                        found.second = y;
                    }
                return found;
            };
            // Column 0 carries the playback marker's line.
            for (int x = 1; x + 1 < 400; ++x) {
                const int sx = x * c.scale;
                if (silent(x - 1) && silent(x) && silent(x + 1)) {
                    ASSERT_LT(span(sx, wave).first, 0) << "column " << x;
                    const auto zero = span(sx, axis);
                    ASSERT_GE(zero.first, 0) << "column " << x;
                    EXPECT_NEAR(zero.first, h.zero * c.scale, c.scale) << "column " << x;
                    continue;
                }
                for (int sub = 0; sub < c.scale; ++sub) {
                    auto here = span(sx + sub, wave);
                    auto next = span(sx + sub + 1, wave);
                    if (here.first < 0)
                        here = span(sx + sub, axis);
                    if (next.first < 0)
                        next = span(sx + sub + 1, axis);
                    ASSERT_GE(here.first, 0) << "column " << x;
                    ASSERT_GE(next.first, 0) << "column " << x;
                    ASSERT_TRUE(next.first <= here.second + 1 && here.first <= next.second + 1)
                        << "a gap between screen columns " << sx + sub << " and " << sx + sub + 1 << " of the half at "
                        << h.top << ": rows " << here.first << "-" << here.second << " and " << next.first << "-"
                        << next.second;
                }
            }
        }
        if (c.scale != 1)
            continue;
        const auto draw = [&](QPainter& ioPainter, const QRect& inPart) { mView->DrawContent(ioPainter, inPart); };
        EXPECT_TRUE(RepaintsAsAWhole(image, QRect(121, 0, 150, 200), draw));
    }
}

// A 74-minute PlayList: two sparse halves around a 1-second region, and a
// second tiny region at the very end. In a 600-pixel overview a pixel holds
// more than seven seconds.
TEST_F(TimelineDrawingTest, TinyRegionInA74MinuteOverviewKeepsTheLayoutGoing)
{
    const std::string halfFile = Path("half.wav");
    const std::string secondFile = Path("second.aif");
    const std::string blipFile = Path("blip.aif");
    constexpr std::uint32_t kTotal = 74u * 60u * kSecond;
    constexpr std::uint32_t kBlip = kSecond / 50; // 20 ms
    constexpr std::uint32_t kHalf = (kTotal - kSecond - kBlip) / 2;
    static_assert(2 * kHalf + kSecond + kBlip == kTotal);
    WriteSparseWav(halfFile, kHalf, {});
    Write16(secondFile, kSecond, 1, [](std::uint32_t, int) { return std::int16_t{8000}; });
    Write16(blipFile, kBlip, 1, [](std::uint32_t, int) { return std::int16_t{8000}; });
    for (const std::string* file : {&halfFile, &secondFile, &halfFile, &blipFile})
        ASSERT_NE(AddFile(*file), 0) << *file;
    ASSERT_EQ(mPlayList->GetTotalLength(), kTotal);
    QWidget host;
    auto* overview = new CXPLWaveformOverviewGUI(&host);
    overview->resize(600, 60);
    host.show();
    ASSERT_EQ(overview->Initialize(mPlayList), 0);
    overview->RefreshWaveformLength(true);
    ASSERT_EQ(overview->GetLaneCount(), 4u);
    const std::int32_t fpp = overview->GetAudioFramesPerPix();
    ASSERT_GT(fpp, static_cast<std::int32_t>(7 * kSecond));
    // The whole PlayList fits the strip.
    ASSERT_LE(static_cast<std::int64_t>(kTotal / static_cast<std::uint32_t>(fpp)), 600);
    struct Want {
        std::uint32_t length;
        std::int64_t width;
    };
    const std::int64_t halfWidth = kHalf / static_cast<std::uint32_t>(fpp);
    const Want wants[] = {{kHalf, halfWidth}, {kSecond, 1}, {kHalf, halfWidth}, {kBlip, 1}};
    std::int64_t previousEnd = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CXPLTrackWaveformGUI* lane = overview->GetLane(i);
        const std::uint32_t offset = Offset(static_cast<std::int32_t>(i + 1));
        ASSERT_EQ(mPlayList->GetRegionLength(static_cast<std::int32_t>(i + 1)), wants[i].length);
        // Regions under a pixel wide still get their one pixel; every lane
        // after them is placed at its own offset, with the overview's zoom.
        EXPECT_EQ(lane->GetWidth(), wants[i].width);
        EXPECT_EQ(lane->GetImageX(), static_cast<std::int64_t>(offset / static_cast<std::uint32_t>(fpp)));
        EXPECT_EQ(lane->GetAudioFramesPerPix(), fpp);
        // Lanes follow one another without a gap and stay on the strip.
        EXPECT_GE(lane->GetImageX() + 1, previousEnd);
        EXPECT_LE(lane->GetImageX(), previousEnd + 1);
        EXPECT_LE(lane->GetImageX() + lane->GetWidth(), 600);
        previousEnd = lane->GetImageX() + lane->GetWidth();
    }
    // The later half starts past the middle of the strip, right after the
    // 1-second region, and the last lane ends at the PlayList's end.
    EXPECT_EQ(overview->GetLane(2)->GetImageX(), (kHalf + kSecond) / static_cast<std::uint32_t>(fpp));
    EXPECT_GE(previousEnd, static_cast<std::int64_t>(kTotal / static_cast<std::uint32_t>(fpp)));
}

struct FitCase {
    std::uint64_t total;
    double width;
    std::int32_t fpp;
};

TEST(TimelineZoomRules, FitAndLaneRounding)
{
    // Overview fitting: odd values up to 128 stay (the overview stores them
    // as they come); above 128 the next multiple of 128 strictly above.
    for (const FitCase c : {FitCase{0, 441, 0}, FitCase{44100, 441, 100}, FitCase{44101, 441, 101},
                            FitCase{88200, 441, 256}, FitCase{56448, 441, 128}, FitCase{44100, 200, 256},
                            FitCase{1000, 0, 0}})
        EXPECT_EQ(CXPLTrackWaveformGUI::FitFramesPerPixel(c.total, c.width), c.fpp) << c.total << "/" << c.width;
    // A lane's own rounding keeps multiples of 128.
    CXPLTrackWaveformGUI lane;
    for (const auto& [in, out] : {std::pair{3, 4}, std::pair{129, 256}, std::pair{256, 256}, std::pair{300, 384}}) {
        ASSERT_EQ(lane.SetAudioFramesPerPix(in, false), 0);
        EXPECT_EQ(lane.GetAudioFramesPerPix(), out) << in;
    }
    EXPECT_EQ(lane.SetAudioFramesPerPix(0, false), kStatusBadArgument);
    EXPECT_EQ(lane.GetAudioFramesPerPix(), 384);
}

TEST(TimelineLaneHitTest, EdgeZonesOfWideAndNarrowLanes)
{
    CXPLTrackWaveformGUI lane;
    lane.SetFrame(0, 0, 100, 50);
    for (const auto& [x, part] : {std::pair{10.0, 2}, std::pair{11.0, 1}, std::pair{89.0, 1}, std::pair{90.0, 3},
                                 std::pair{101.0, 0}})
        EXPECT_EQ(lane.HitTest(x, 10), part) << x;
    lane.SetFrame(0, 0, 20, 50);
    for (const double x : {0.0, 5.0, 19.0})
        EXPECT_EQ(lane.HitTest(x, 10), 1) << x;
}

} // namespace

// A PlayList read from its file opens its sources without an overview (as
// the PlayList record reads them): the view made over it still draws them.
TEST_F(TimelineDrawingTest, LanesOfSourcesOpenedWithoutOverviewShowTheirWaveforms)
{
    const std::string sine = Path("sine.aif");
    Write16(sine, kSecond, 1, [](std::uint32_t f, int) {
        return static_cast<std::int16_t>(std::lround(16384.0 * std::sin(2.0 * M_PI * 1000.0 * f / 44100.0)));
    });
    auto* sample = new CAudioSample();
    ASSERT_EQ(sample->Initialize(FSRef{sine}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
    CPLNewTrackPrms request(sample, -1, 1, 0, 0, 0, 1, 0);
    sample->Release(nullptr);
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdAddRegion, &request), 0);
    ASSERT_FALSE(request.GetTrackRef()->HasGraphicOverview());

    Build(900, 200, 100);
    mView->SetShowEnvelopes(false);
    ASSERT_EQ(mView->GetLaneCount(), 1u);
    const QImage image = Grab();
    const QColor wave = Colour(mView->GetWaveformColor());
    int inked = 0;
    for (int y = 0; y < 99; ++y)
        if (Near(image.pixelColor(200, y), wave))
            ++inked;
    EXPECT_GT(inked, 0) << "the lane shows the sine";
}
