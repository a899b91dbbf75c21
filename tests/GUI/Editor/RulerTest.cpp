// The rulers: level labels in each display mode, and the time ruler's ticks
// and labels following the waveform's image coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "CXLevelRulerView.h"
#include "CXTimeRulerView.h"
#include "CXWaveformGUI.h"

namespace {

using Place = CXLevelRulerView::LabelPlace;

// The nine labels from the top of the scale to its bottom.
std::vector<std::string> TopToBottom(std::int16_t inMode, std::uint32_t inChannels, float inZoom)
{
    CXLevelRulerView::Labels labels;
    EXPECT_TRUE(CXLevelRulerView::MakeLabels(inMode, inChannels, inZoom, labels));
    const auto& t = labels.text;
    return {t[Place::kTop],    t[Place::kEighth],        t[Place::kQuarter],
            t[Place::kThreeEighths], t[Place::kMiddle],  t[Place::kFiveEighths],
            t[Place::kThreeQuarters], t[Place::kSevenEighths], t[Place::kBottom]};
}

// Linear and percent values below a lane's centre are negative samples and
// read so; decibels are magnitudes, alike on both sides. With two channels
// the middle label is the top of the lower lane.
TEST(LevelRuler, LabelsInEachDisplayMode)
{
    struct Case {
        std::int16_t mode;
        std::uint32_t channels;
        float zoom;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Labels round to their digits, half away from zero: 0.75 reads 0.8.
        {0, 1, 1.0f, {"1.0", "0.8", "0.5", "0.3", "0.0", "-0.3", "-0.5", "-0.8", "-1.0"}},
        {0, 1, 0.0f, {"1.0", "0.8", "0.5", "0.3", "0.0", "-0.3", "-0.5", "-0.8", "-1.0"}}, // no zoom: as for 1
        {0, 1, 2.0f, {"0.50", "0.38", "0.25", "0.13", "0.0", "-0.13", "-0.25", "-0.38", "-0.50"}},
        {0, 2, 1.0f, {"1.0", "0.5", "0.0", "-0.5", "1.0", "0.5", "0.0", "-0.5", "-1.0"}},
        {1, 1, 1.0f, {"0dB", "-2", "-6", "-12", "-INF", "-12", "-6", "-2", "0dB"}},
        {1, 2, 1.0f, {"0dB", "-6", "-INF", "-6", "0dB", "-6", "-INF", "-6", "0dB"}},
        {2, 1, 4.0f, {"25.0", "18.8", "12.5", "6.3", "0", "-6.3", "-12.5", "-18.8", "-25.0"}},
        {2, 2, 1.0f, {"100", "50", "0", "-50", "100", "50", "0", "-50", "-100"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopToBottom(c.mode, c.channels, c.zoom), c.expected)
            << c.mode << " " << c.channels << " " << c.zoom;
}

TEST(LevelRuler, SmallScalesUseMoreDigitsAndShortLongTicks)
{
    CXLevelRulerView::Labels labels;
    ASSERT_TRUE(CXLevelRulerView::MakeLabels(0, 1, 250.0f, labels));
    EXPECT_EQ(labels.text[Place::kTop], "0.0040");
    EXPECT_EQ(labels.longTick, 2);
    ASSERT_TRUE(CXLevelRulerView::MakeLabels(1, 1, 100000.0f, labels));
    EXPECT_EQ(labels.text[Place::kTop], "-100");
    EXPECT_FALSE(CXLevelRulerView::MakeLabels(3, 1, 1.0f, labels));
}

TEST(LevelRuler, LabelBaselinesFollowTheScale)
{
    EXPECT_EQ(CXLevelRulerView::LabelBaseline(Place::kTop, 0, 200), 8);
    EXPECT_EQ(CXLevelRulerView::LabelBaseline(Place::kMiddle, 0, 200), 104);
    EXPECT_EQ(CXLevelRulerView::LabelBaseline(Place::kBottom, 0, 192), 191);
}

// Rows and columns of inImage within inArea that differ from inBack.
int InkIn(const QImage& inImage, const QRect& inArea, QRgb inBack)
{
    int ink = 0;
    for (int y = inArea.top(); y <= inArea.bottom(); ++y)
        for (int x = inArea.left(); x <= inArea.right(); ++x)
            ink += inImage.pixel(x, y) != inBack ? 1 : 0;
    return ink;
}

QRgb BackOf(const CXRulerView& inRuler)
{
    const RGBColor back = inRuler.GetBackgroundColor();
    return QColor::fromRgba64(back.red, back.green, back.blue).rgb();
}

TEST(LevelRuler, TheLabelsAtTheLaneEdgesAreDrawnWhole)
{
    CXWaveformGUI view;
    view.resize(400, 312);
    CXLevelRulerView ruler;
    ruler.resize(44, 312);
    ruler.Initialize(&view);
    for (std::uint32_t channels : {1u, 2u}) {
        ruler.SetNumOfChannels(channels);
        QImage image(44, 312, QImage::Format_RGB32);
        QPainter painter(&image);
        ruler.Draw(painter);
        painter.end();
        // Columns 2 to 34: the labels, clear of the edge lines and ticks.
        const QRgb back = BackOf(ruler);
        EXPECT_EQ(InkIn(image, QRect(2, 0, 33, 1), back), 0) << channels << ": the top label starts below row 0";
        EXPECT_GT(InkIn(image, QRect(2, 1, 33, 16), back), 0) << channels << ": and is there";
        EXPECT_EQ(InkIn(image, QRect(2, 311, 33, 1), back), 0) << channels << ": the bottom label ends above";
        EXPECT_GT(InkIn(image, QRect(2, 295, 33, 16), back), 0) << channels;
    }
}

class TimeRuler : public ::testing::Test {
protected:
    TimeRuler()
    {
        mView.resize(400, 100);
        mView.SetImageSize(100000, 0);
        EXPECT_EQ(mView.SetAudioFramesPerPix(441, false), 0); // 512
        mRuler.resize(400, 24);
        mRuler.Initialize(&mView);
    }
    CXWaveformGUI mView;
    CXTimeRulerView mRuler;
};

TEST_F(TimeRuler, LongTicksFallEveryHundredPixelsOfTheImage)
{
    mView.ScrollTo(std::int64_t{37}, std::int64_t{0}, false);
    const auto ticks = mRuler.TicksBetween(0, 400);
    ASSERT_FALSE(ticks.empty());
    // The label of image x 0 comes first: its text reaches into the span.
    EXPECT_EQ(ticks.front().x, -37);
    EXPECT_TRUE(ticks.front().labelled);
    EXPECT_EQ(ticks[1].x, 3);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        const std::int64_t image = mView.FrameToImageX(ticks[i].x);
        EXPECT_EQ(image % 10, 0);
        EXPECT_EQ(ticks[i].labelled, image % 100 == 0) << image;
    }
}

TEST_F(TimeRuler, LabelsInEachDisplayMode)
{
    // Ruler x 100 shows image x 100: 51,200 frames; at the view's 0 rate
    // the base answers frames for milliseconds.
    EXPECT_EQ(mRuler.LabelAt(100, 1), "51200");
    EXPECT_EQ(mRuler.LabelAt(100, 3), "51200");
    EXPECT_EQ(mRuler.LabelAt(0, 0), "00:00:00:000");
    EXPECT_EQ(mRuler.XCoordToSampleFrame(100.0), 51200.0);
    EXPECT_EQ(mRuler.SampleFrameToXCoord(51200.0), 100.0);
    CXTimeRulerView unlinked;
    EXPECT_TRUE(unlinked.TicksBetween(0, 100).empty());
    EXPECT_EQ(unlinked.XCoordToSampleFrame(10.0), 0.0);
}

TEST_F(TimeRuler, TheDragCursorShowsOnlyWhileTheWaveformScrolls)
{
    mRuler.AdjustMouse();
    EXPECT_EQ(mRuler.cursor().shape(), Qt::BitmapCursor); // the picture of the resources
    mView.SetImageSize(300, 0);
    mRuler.AdjustMouse();
    EXPECT_EQ(mRuler.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TimeRuler, ALabelTheRightEdgeWouldCutIsLeftOut)
{
    // Labels at 0, 100, 200 and 300; the clock text is wider than 30 px.
    mRuler.resize(330, 24);
    ASSERT_EQ(mRuler.GetDisplayMode(), 0) << "clock labels";
    QImage image(330, 24, QImage::Format_RGB32);
    QPainter painter(&image);
    mRuler.Draw(painter);
    painter.end();
    const QRgb back = BackOf(mRuler);
    // Rows 0 to 15 hold the label text above the short ticks.
    EXPECT_GT(InkIn(image, QRect(202, 0, 60, 16), back), 0) << "the label at 200 is whole";
    EXPECT_EQ(InkIn(image, QRect(301, 0, 29, 16), back), 0) << "the one at 300 would be cut";
}

TEST_F(TimeRuler, NothingIsDrawnLeftOfTheView)
{
    EXPECT_TRUE(mRuler.TicksBetween(-50, -10).empty());
}

} // namespace
