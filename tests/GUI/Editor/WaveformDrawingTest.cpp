// Drawing of the sample waveform, checked on grabbed pictures against what
// the samples of a long file say: a stereo 16-bit file of 2^24 + 200,000
// frames whose left channel is a -6 dBFS sine and whose right channel is
// silent but for one full-scale sample at frame 2^24 + 3.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "CAudioFileProcessor.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CWaveformBars.h"
#include "CXAudioSampleScrollingGUI.h"
#include "Qt/PartialRepaint.h"
#include "WaveformTestSupport.h"

namespace {

using namespace wavetest;

constexpr std::uint64_t kPeakFrame = (1u << 24) + 3;
constexpr std::uint64_t kFrames = (1u << 24) + 200000;

class WaveformDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sPath = (fs::temp_directory_path() / ("velmora-wave-long-" + std::to_string(::getpid()) + ".aif")).string();
        WriteFile16(sPath, kFrames, 2, [](std::uint64_t inFrame, int inChannel) -> std::int16_t {
            if (inChannel == 1)
                return inFrame == kPeakFrame ? 32767 : 0;
            return static_cast<std::int16_t>(16383.0 * std::sin(2.0 * M_PI * static_cast<double>(inFrame % 100) / 100.0));
        });
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove(sPath, ignored);
    }

    // A scrolling view of inWidth × inHeight bound to the file.
    std::unique_ptr<CXAudioSampleScrollingGUI> MakeView(int inWidth, int inHeight)
    {
        auto view = std::make_unique<CXAudioSampleScrollingGUI>();
        view->resize(inWidth, inHeight);
        CAudioSample* sample = Services::Open(sPath);
        EXPECT_NE(sample, nullptr);
        if (sample == nullptr)
            return nullptr;
        EXPECT_EQ(view->Initialize(sample), 0);
        sample->Release(nullptr); // the view holds its own reference
        return view;
    }

    // The first and last rows in [inTop, inBottom] of column inX that have
    // the colour; -1, -1 when none.
    static std::pair<int, int> Span(const QImage& inImage, int inX, int inTop, int inBottom, const QColor& inColour)
    {
        int first = -1;
        int last = -1;
        for (int y = inTop; y <= inBottom; ++y) {
            if (IsColour(inImage, inX, y, inColour)) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        return {first, last};
    }

    Services mServices;
    static inline std::string sPath;
};

TEST_F(WaveformDrawing, AtOneFramePerPixelOnlyThePeakColumnReachesTheLaneTop)
{
    auto view = MakeView(400, 200);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->SetAudioFramesPerPix(1, true), 0);
    view->ScrollToByAudioFrame(static_cast<double>(kPeakFrame - 200), false);
    ASSERT_EQ(view->GetOriginX(), static_cast<std::int64_t>(kPeakFrame - 200));
    const QImage image = view->grab().toImage();
    const QColor wave = Colour(view->GetWaveformColor());
    const int m = 200 / 2 - 1; // the separator row; the lower lane starts below it
    int reached = 0;
    for (int x = 0; x < 400; ++x) {
        if (IsColour(image, x, m + 1, wave)) {
            ++reached;
            EXPECT_EQ(x, 200);
        }
    }
    EXPECT_EQ(reached, 1);
}

// At fit zoom the columns cover many blocks of the overview's memory level
// and no whole number of them: no block is left out, the last column
// included.
TEST_F(WaveformDrawing, AtFitZoomTheLeftEnvelopeSpansHalfTheHalfLane)
{
    auto view = MakeView(400, 200);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->DoHFullZoomOut(), 0);
    const std::int32_t fpp = view->GetAudioFramesPerPix();
    ASSERT_GT(fpp, 128);
    const QImage image = view->grab().toImage();
    const QColor wave = Colour(view->GetWaveformColor());
    const int m = 99;
    const double centre = m * 0.5;
    const double half = m * 0.5;
    // Every column up to the last, which holds less than a pixel's frames.
    const int last = static_cast<int>((kFrames - 1) / static_cast<std::uint64_t>(fpp));
    ASSERT_LT(last, 400);
    // Column 0 carries the playback marker's line.
    for (int x = 1; x <= last; ++x) {
        const auto [top, bottom] = Span(image, x, 0, m, wave);
        ASSERT_GE(top, 0) << x;
        EXPECT_NEAR(top, centre - half * 0.5, 1.0) << x;
        EXPECT_NEAR(bottom, centre + half * 0.5, 1.0) << x;
    }
    // The right channel's one loud sample reaches the top of the lower lane
    // in its own column.
    EXPECT_TRUE(IsColour(image, static_cast<int>(kPeakFrame / static_cast<std::uint64_t>(fpp)), m + 1, wave));
    // Past the end of the file only the back plane (and the end line).
    ASSERT_EQ(view->SetAudioFramesPerPix(65536, true), 0);
    const QImage shorter = view->grab().toImage();
    const QColor back = Colour(view->GetBackPlaneColor());
    const int end = static_cast<int>((kFrames - 1) / static_cast<std::uint64_t>(view->GetAudioFramesPerPix()));
    for (int x = end + 2; x < 400; ++x) {
        EXPECT_TRUE(IsColour(shorter, x, 20, back)) << x;
        EXPECT_TRUE(IsColour(shorter, x, 150, back)) << x;
    }
    EXPECT_TRUE(IsColour(shorter, end - 1, 40, Colour(view->GetWaveformColor())));
}

TEST_F(WaveformDrawing, AHeightOf101PutsTheSeparatorOnRow49)
{
    auto view = MakeView(300, 101);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->DoHFullZoomOut(), 0);
    const QImage image = view->grab().toImage();
    const QColor axis = Colour(view->GetXAxeColor());
    const QColor back = Colour(view->GetBackPlaneColor());
    for (int x = 1; x < 250; ++x)
        ASSERT_TRUE(IsColour(image, x, 49, axis)) << x;
    EXPECT_TRUE(IsColour(image, 10, 48, back));
    EXPECT_TRUE(IsColour(image, 10, 50, back));
}

TEST_F(WaveformDrawing, AViewWiderThanOneBufferDrawsTheWaveformAcross)
{
    auto view = MakeView(5000, 120);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->SetAudioFramesPerPix(1024, true), 0);
    ASSERT_GT(view->GetImageWidth(), 5000);
    const QImage image = view->grab().toImage();
    const QColor wave = Colour(view->GetWaveformColor());
    for (int x = 1; x < 5000; ++x) {
        const auto [top, bottom] = Span(image, x, 0, 59, wave);
        ASSERT_GE(top, 0) << "no waveform at column " << x;
    }
}

// A redraw of the same columns may use the values it fetched before, but
// never after an edit of the samples: a swap of the channels, which keeps
// the length, shows at once.
TEST(WaveformRedraw, AnEditThatKeepsTheLengthIsDrawnAtOnce)
{
    Services services;
    const std::string path = services.Path("loud-left.aif");
    WriteFile16(path, 200000, 2, [](std::uint64_t inFrame, int inChannel) -> std::int16_t {
        return inChannel == 0 ? static_cast<std::int16_t>(30000.0 * std::sin(static_cast<double>(inFrame) * 0.05)) : 0;
    });
    CAudioSample* sample = Services::Open(path);
    ASSERT_NE(sample, nullptr);
    {
        CXAudioSampleScrollingGUI view;
        view.resize(400, 200);
        ASSERT_EQ(view.Initialize(sample), 0);
        ASSERT_EQ(view.DoHFullZoomOut(), 0);
        const QColor wave = Colour(view.GetWaveformColor());
        // Rows 10 and 110: near the top of the upper and lower lanes.
        const auto loudRows = [&](const QImage& inImage) {
            int upper = 0;
            int lower = 0;
            for (int x = 1; x < 300; ++x) {
                upper += IsColour(inImage, x, 10, wave) ? 1 : 0;
                lower += IsColour(inImage, x, 110, wave) ? 1 : 0;
            }
            return std::pair<int, int>{upper, lower};
        };
        const auto before = loudRows(view.grab().toImage());
        EXPECT_GT(before.first, 250);
        EXPECT_EQ(before.second, 0);
        EXPECT_EQ(loudRows(view.grab().toImage()), before) << "a second redraw of the same columns";

        CAudioSelection both(kChannelBoth, 0, 200000);
        CEditParameters swap;
        swap.mSelection = &both;
        ASSERT_EQ(sample->DoEdit(CAudioFileProcessor::kOpCodeSwapLRChannels, &swap), 0);
        ASSERT_EQ(sample->GetNumOfFrames(), 200000u);
        const auto after = loudRows(view.grab().toImage());
        EXPECT_EQ(after.first, 0) << "the left channel is silent now";
        EXPECT_GT(after.second, 250);
    }
    sample->Release(nullptr);
}

// A value at or beyond the edge of a lane (a full-scale sample, or a loud one
// zoomed in vertically) is drawn on the lane's edge row, at the bottom as at
// the top, never on a row outside the view where nothing shows.
TEST(WaveformClipping, ValuesBeyondALaneEdgeAreDrawnOnItsEdgeRow)
{
    struct Case {
        const char* name;
        std::int16_t value;
        float vzoom;
        int channels;
        int row; // where the clipped values must show; -1 for the last row
    };
    const Case cases[] = {
        {"negative full scale, mono", -32768, 1.0f, 1, -1},
        {"loud negative zoomed in, mono", -24576, 2.0f, 1, -1},
        {"loud positive zoomed in, mono", 24576, 2.0f, 1, 0},
        {"loud negative zoomed in, lower lane", -24576, 2.0f, 2, -1},
        {"loud negative zoomed in, upper lane", -24576, 2.0f, 2, 200 / 2 - 2},
    };
    Services services;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = services.Path(std::string("clip-") + std::to_string(&c - cases) + ".aif");
        WriteFile16(path, 40000, c.channels, [&](std::uint64_t, int) { return c.value; });
        CAudioSample* sample = Services::Open(path);
        ASSERT_NE(sample, nullptr);
        {
            CXAudioSampleScrollingGUI view;
            view.resize(400, 200);
            ASSERT_EQ(view.Initialize(sample), 0);
            ASSERT_EQ(view.SetAudioFramesPerPix(128, true), 0);
            ASSERT_EQ(view.DoSetVZoomTo(c.vzoom), 0);
            const QImage image = view.grab().toImage();
            const QColor wave = Colour(view.GetWaveformColor());
            const int row = c.row < 0 ? image.height() - 1 : c.row;
            int drawn = 0;
            for (int x = 1; x < 300; ++x)
                drawn += IsColour(image, x, row, wave) ? 1 : 0;
            EXPECT_EQ(drawn, 299) << "row " << row;
        }
        sample->Release(nullptr);
    }
}

// On a screen scaled by two the bars of a rising waveform end on the
// screen's own rows: each end lies within the rows its end covers at the
// view's scale, and some fall on an odd row of the screen (before, the
// picture of the view's rows was enlarged: every bar began on an even row
// and the waveform's outline stood in steps of two pixels). The picture
// the view grabs at its own scale does not change.
TEST(WaveformScaledScreen, BarsEndOnTheScreensOwnRows)
{
    Services services;
    const std::string path = services.Path("ramp.aif");
    constexpr std::uint64_t kRamp = 400 * 128;
    // A square wave whose height rises from silence to full scale.
    WriteFile16(path, kRamp, 1, [](std::uint64_t inFrame, int) {
        const double level = 32767.0 * static_cast<double>(inFrame) / static_cast<double>(kRamp);
        return static_cast<std::int16_t>(inFrame % 2 == 0 ? level : -level);
    });
    CAudioSample* sample = Services::Open(path);
    ASSERT_NE(sample, nullptr);
    {
        CXAudioSampleScrollingGUI view;
        view.resize(400, 201);
        ASSERT_EQ(view.Initialize(sample), 0);
        ASSERT_EQ(view.SetAudioFramesPerPix(128, true), 0);
        const QImage single = view.grab().toImage();
        QPixmap twice(view.size() * 2);
        twice.setDevicePixelRatio(2.0);
        twice.fill(Qt::black);
        view.render(&twice);
        const QImage fine = twice.toImage();
        const QColor wave = Colour(view.GetWaveformColor());
        const auto firstRow = [&](const QImage& inImage, int inX) {
            for (int y = 0; y < inImage.height(); ++y)
                if (IsColour(inImage, inX, y, wave))
                    return y;
            return -1;
        };
        int odd = 0;
        int compared = 0;
        // Column 0 carries the playback marker's line.
        for (int x = 2; x < 398; ++x) {
            const int top = firstRow(single, x);
            const int fineTop = firstRow(fine, 2 * x);
            if (top < 0 || fineTop < 0)
                continue;
            ++compared;
            EXPECT_EQ(fineTop / 2, top) << "column " << x;
            EXPECT_EQ(firstRow(fine, 2 * x + 1), fineTop) << "both of the screen's columns of column " << x;
            odd += fineTop % 2;
        }
        EXPECT_GT(compared, 300);
        EXPECT_GT(odd, compared / 4) << "the ends fall on the screen's rows, not on pairs of them";
    }
    sample->Release(nullptr);
}

// At a few frames a column the bars of steep slopes (the edges of a square
// wave, a loud high tone) do not meet: each bar reaches to the bar before
// it, so that the trace has no gap between two columns, on a scaled screen
// too, and a repaint of part of the view joins its first column as a full
// redraw does.
TEST(WaveformJoinedColumns, NeighbouringBarsMeetAtFewFramesAColumn)
{
    Services services;
    const std::string path = services.Path("square.aif");
    // Left: a square wave of 20 frames; right: a loud tone of 7 frames.
    WriteFile16(path, 40000, 2, [](std::uint64_t inFrame, int inChannel) -> std::int16_t {
        if (inChannel == 0)
            return inFrame % 20 < 10 ? 24000 : -24000;
        return static_cast<std::int16_t>(30000.0 * std::sin(2.0 * M_PI * static_cast<double>(inFrame % 7) / 7.0));
    });
    CAudioSample* sample = Services::Open(path);
    ASSERT_NE(sample, nullptr);
    struct Case {
        std::int32_t framesPerPixel;
        int scale; // screen pixels a pixel of the view
    };
    const Case cases[] = {{2, 1}, {4, 1}, {6, 1}, {2, 2}, {4, 2}};
    {
        CXAudioSampleScrollingGUI view;
        view.resize(400, 200);
        ASSERT_EQ(view.Initialize(sample), 0);
        const QColor wave = Colour(view.GetWaveformColor());
        for (const Case& c : cases) {
            SCOPED_TRACE("frames a pixel " + std::to_string(c.framesPerPixel) + ", scale " + std::to_string(c.scale));
            ASSERT_EQ(view.SetAudioFramesPerPix(c.framesPerPixel, true), 0);
            view.ScrollTo(std::int64_t{37}, std::int64_t{0}, false);
            QPixmap picture(view.size() * c.scale);
            picture.setDevicePixelRatio(c.scale);
            picture.fill(Qt::black);
            view.render(&picture);
            const QImage image = picture.toImage();
            const int m = (200 / 2 - 1) * c.scale; // the separator's first row
            const std::pair<int, int> lanes[] = {{0, m - 1}, {m + c.scale, image.height() - 1}};
            for (const auto& lane : lanes) {
                const int top = lane.first;
                const int bottom = lane.second;
                const auto span = [&](int inX) {
                    std::pair<int, int> found{-1, -1};
                    for (int y = top; y <= bottom; ++y)
                        if (IsColour(image, inX, y, wave)) {
                            if (found.first < 0)
                                found.first = y;
                            found.second = y;
                        }
                    return found;
                };
                // Column 0 carries the playback marker's line.
                for (int x = c.scale; x + c.scale < image.width(); x += c.scale) {
                    const auto here = span(x);
                    const auto next = span(x + c.scale);
                    ASSERT_GE(here.first, 0) << "column " << x;
                    ASSERT_GE(next.first, 0) << "column " << x + c.scale;
                    ASSERT_TRUE(next.first <= here.second + 1 && here.first <= next.second + 1)
                        << "a gap between columns " << x << " and " << x + c.scale << " of the lane at " << top
                        << ": rows " << here.first << "-" << here.second << " and " << next.first << "-"
                        << next.second;
                }
            }
            if (c.scale != 1)
                continue;
            const auto draw = [&](QPainter& ioPainter, const QRect& inPart) { view.DrawRect(ioPainter, inPart); };
            EXPECT_TRUE(RepaintsAsAWhole(image, QRect(121, 0, 150, 200), draw));
        }
    }
    sample->Release(nullptr);
}

} // namespace

// The bars of a lane give the same pixels as one line per column drawn
// without anti-aliasing, the way the columns were drawn before: both ends
// in, a bar given upside down, a bar of one row, a column without a bar and
// a transparent colour leaving what was there, over a background and an
// axis line already drawn, at a lane's offset in the picture.
TEST(WaveformBars, DrawTheSamePixelsAsOneLinePerColumn)
{
    struct Bar {
        int column, from, to;
        QColor colour;
    };
    struct Case {
        const char* name;
        int left;
        std::vector<Bar> bars;
    };
    const QColor wave(0, 200, 80);
    const QColor selected(250, 250, 250);
    const std::vector<Case> cases = {
        {"full height", 0, {{0, 0, 39, wave}, {1, 5, 30, wave}, {2, 20, 20, wave}}},
        {"upside down and selected", 7, {{0, 30, 10, selected}, {1, 12, 12, wave}, {3, 0, 39, selected}}},
        {"gaps and a transparent colour", 3, {{1, 2, 9, wave}, {2, 1, 38, QColor(0, 0, 0, 0)}, {5, 17, 23, wave}}},
        {"a column past the lane", 0, {{0, 3, 4, wave}, {8, 0, 39, wave}, {-1, 0, 39, wave}}},
    };
    constexpr int kColumns = 8;
    for (const Case& c : cases) {
        QImage lines(24, 40, QImage::Format_ARGB32_Premultiplied);
        lines.fill(QColor(20, 20, 60));
        QImage bars = lines;
        CWaveformBars drawer;
        drawer.Begin(c.left, kColumns);
        {
            QPainter painter(&lines);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QColor(90, 90, 90));
            painter.drawLine(0, 20, 23, 20);
            for (const Bar& bar : c.bars) {
                if (bar.column < 0 || bar.column >= kColumns)
                    continue;
                painter.setPen(bar.colour);
                const int x = c.left + bar.column;
                painter.drawLine(QLineF(x, bar.from, x, bar.to));
            }
        }
        {
            QPainter painter(&bars);
            painter.setPen(QColor(90, 90, 90));
            painter.drawLine(0, 20, 23, 20);
            for (const Bar& bar : c.bars)
                drawer.Set(bar.column, bar.from, bar.to, bar.colour.rgba());
            drawer.Draw(painter);
        }
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(bars.pixel(x, y), lines.pixel(x, y)) << c.name << " at " << x << "," << y;
    }
}
