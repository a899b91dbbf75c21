// The waveform base: zoom rounding and refusals, conversions, zoom in and
// out about a frame, fitting a range, vertical zoom and colours.
#include <gtest/gtest.h>

#include <cstdint>

#include "CXWaveformGUI.h"
#include "StatusCodes.h"

namespace {

// Checks the zoom, scroll and colour handling of CXWaveformGUI with no sample bound, so the tests
// set the image size by hand. The zoom is a number of frames per pixel, and image positions and
// the centre frame are derived from it. What a zoom step does thus depends on the image size and
// zoom set before it. The fixture's view is 400 pixels wide, which puts its centre 200 pixels
// right of the origin.
class WaveformBase : public ::testing::Test {
protected:
    WaveformBase()
    {
        mView.resize(400, 100);
        mView.SetImageSize(0, 0);
    }
    CXWaveformGUI mView;
};

TEST_F(WaveformBase, StoresTheRoundedZoomAndRefusesNonPositiveValues)
{
    struct Case {
        std::int32_t asked;
        std::int32_t stored;
    };
    // Up to 128 a zoom is rounded up to a power of two, so 3 gives 4. Above that it goes to the
    // next multiple of 128, even from an exact one: 256 gives 384, while 128 stays.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 4}, {127, 128}, {128, 128}, {129, 256},
                          {255, 256}, {256, 384}, {300, 384}, {384, 512}, {1000, 1024}};
    for (const Case& c : cases) {
        CXWaveformGUI view;
        EXPECT_EQ(view.SetAudioFramesPerPix(c.asked, true), 0);
        EXPECT_EQ(view.GetAudioFramesPerPix(), c.stored) << c.asked;
    }
    ASSERT_EQ(mView.SetAudioFramesPerPix(8, true), 0);
    EXPECT_EQ(mView.SetAudioFramesPerPix(0, true), kStatusBadArgument);
    EXPECT_EQ(mView.SetAudioFramesPerPix(-5, true), kStatusBadArgument);
    EXPECT_EQ(mView.GetAudioFramesPerPix(), 8);
}

TEST_F(WaveformBase, ConversionsAreExactBeyondSinglePrecision)
{
    EXPECT_EQ(mView.SampleFrameToImage(1000.0), 0.0); // no zoom yet
    mView.ScrollToByAudioFrame(1000.0, false);
    EXPECT_EQ(mView.GetOriginX(), 0);
    EXPECT_EQ(mView.ImageToSampleFrame(-3.0), 0.0);

    ASSERT_EQ(mView.SetAudioFramesPerPix(1, false), 0);
    // Just above 2^24 single precision holds only even numbers, so a float on the way would change
    // this odd frame. At one frame a pixel both conversions must return it as it is.
    const double frame = 16777216.0 + 3.0; // 2^24 + 3 is not a float
    EXPECT_EQ(mView.SampleFrameToImage(frame), frame);
    EXPECT_EQ(mView.ImageToSampleFrame(frame), frame);
}

TEST_F(WaveformBase, ZoomInKeepsTheVisibleCentreFrameCentred)
{
    mView.SetImageSize(100000, 0);
    ASSERT_EQ(mView.SetAudioFramesPerPix(64, false), 0);
    mView.ScrollTo(std::int64_t{10000}, std::int64_t{0}, false);
    const std::uint32_t centre = mView.GetVisibleCentreFrame();
    EXPECT_EQ(centre, (10000u + 200u) * 64u);
    mView.SetImageSize(1000000, 0);
    // Centre frame 652800 is at pixel 20400 with 32 frames a pixel, so the origin must move from
    // 10000 to 20200.
    ASSERT_EQ(mView.DoHZoomIn(2), 0);
    EXPECT_EQ(mView.GetAudioFramesPerPix(), 32);
    EXPECT_EQ(mView.GetVisibleCentreFrame(), centre);
}

TEST_F(WaveformBase, ZoomInAtOneFramePerPixelStaysAndStillScrolls)
{
    mView.SetImageSize(100000, 0);
    ASSERT_EQ(mView.SetAudioFramesPerPix(1, false), 0);
    // The zoom cannot go below 1, but frame 5000 is still centred: the origin becomes 4800.
    ASSERT_EQ(mView.DoHZoomIn(2, 5000), 0);
    EXPECT_EQ(mView.GetAudioFramesPerPix(), 1);
    EXPECT_EQ(mView.GetVisibleCentreFrame(), 5000u);
}

TEST_F(WaveformBase, ZoomOutKeepsTheLeftFrameOnlyWhileTheImageIsWider)
{
    mView.SetImageSize(300, 0);
    ASSERT_EQ(mView.SetAudioFramesPerPix(256, false), 0); // 384
    // 300 pixels of image fit in the 400 of the view, so the step is accepted without effect.
    EXPECT_EQ(mView.DoHZoomOut(2), 0);
    EXPECT_EQ(mView.GetAudioFramesPerPix(), 384);

    mView.SetImageSize(100000, 0);
    ASSERT_EQ(mView.SetAudioFramesPerPix(256, false), 0); // 384 stays
    ASSERT_EQ(mView.SetAudioFramesPerPix(2, false), 0);
    ASSERT_EQ(mView.SetAudioFramesPerPix(256, false), 0);
    mView.ScrollTo(std::int64_t{1000}, std::int64_t{0}, false);
    const double left = mView.ImageToSampleFrame(static_cast<double>(mView.GetOriginX()));
    ASSERT_EQ(mView.DoHZoomOut(2), 0);
    EXPECT_EQ(mView.GetAudioFramesPerPix(), 896); // 768 rounds to the next multiple above
    // The origin is a whole pixel: frame 384000 falls at 428.57, so the left frame can shift by up
    // to one pixel's 896 frames.
    EXPECT_NEAR(mView.ImageToSampleFrame(static_cast<double>(mView.GetOriginX())), left, 896.0);
}

TEST_F(WaveformBase, RefusedPreconditionsChangeNothing)
{
    ASSERT_EQ(mView.SetAudioFramesPerPix(16, false), 0);
    EXPECT_EQ(mView.DoHZoomIn(0u, 10u), kStatusAssertion);
    EXPECT_EQ(mView.DoHZoomOut(0), kStatusAssertion);
    EXPECT_EQ(mView.DoZoomFromTo(500, 500), kStatusAssertion);
    EXPECT_EQ(mView.GetAudioFramesPerPix(), 16);
}

TEST_F(WaveformBase, ZoomFromToFitsTheRangeToTheWidth)
{
    mView.resize(441, 100);
    mView.SetImageSize(100000, 0);
    // 44100 / 441 is exactly 100, which is kept rather than rounded up to 128.
    ASSERT_EQ(mView.DoZoomFromTo(0, 44100), 0);
    EXPECT_EQ(mView.GetAudioFramesPerPix(), 100);
    EXPECT_EQ(mView.GetOriginX(), 0);
}

TEST_F(WaveformBase, VerticalZoomMultipliesDividesAndRefusesZero)
{
    mView.DoVZoomIn(2);
    mView.DoVZoomIn(2);
    mView.DoVZoomOut(4);
    EXPECT_FLOAT_EQ(mView.GetVZoomFactor(), 1.0f);
    mView.DoVZoomIn(0);
    EXPECT_FLOAT_EQ(mView.GetVZoomFactor(), 1.0f);
    EXPECT_EQ(mView.DoSetVZoomTo(0.0f), kStatusBadArgument);
    mView.DoVZoomIn(4);
    ASSERT_EQ(mView.SetAudioFramesPerPix(16, false), 0);
    // The vertical factor goes back from 4 to 1; the horizontal zoom stays at 16 here, with no
    // sample and an empty image.
    EXPECT_EQ(mView.DoHVFullZoomOut(), 0);
    EXPECT_FLOAT_EQ(mView.GetVZoomFactor(), 1.0f);
    EXPECT_EQ(mView.GetAudioFramesPerPix(), 16);
}

TEST_F(WaveformBase, RefreshingColoursRestoresTheDefaults)
{
    RGBColor defaultColour;
    CXWaveformGUI::GetDefaultWaveformColor(&defaultColour);
    EXPECT_EQ(defaultColour, (RGBColor{0x5959, 0x9A9A, 0x9999}));
    mView.SetWaveformColor(RGBColor{1, 2, 3}, false);
    EXPECT_EQ(mView.GetWaveformColor(), (RGBColor{1, 2, 3}));
    EXPECT_EQ(mView.RefreshWaveformColors(), 0);
    EXPECT_EQ(mView.GetWaveformColor(), defaultColour);
}

} // namespace
