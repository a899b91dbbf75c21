// The scrolling waveform: zoom rounding with the image sized to the file,
// fitting a range, the initial zoom of a bound view, the wheel zooming about
// the centre frame, the page follow of the playback marker, and the zoom
// commands reaching every view through the model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include <QApplication>
#include <QWheelEvent>

#include "CAudioSample.h"
#include "CXAudioSampleScrollingGUI.h"
#include "StatusCodes.h"
#include "WaveformCommands.h"
#include "WaveformTestSupport.h"

namespace {

using namespace wavetest;

// Each test gets its own file, sample and bound view. The default playback marker mode is static
// state of the view class and outlives a test, so it is read before a test can change it and put
// back at the end.
class ScrollingWaveform : public ::testing::Test {
protected:
    ScrollingWaveform()
    {
        mPath = mServices.Path("sine.aif");
        // The file has 441,000 stereo frames. The amplitude of 8000 stays well inside 16 bits, so
        // the cast cannot overflow.
        WriteFile16(mPath, 441000, 2, [](std::uint64_t inFrame, int) {
            return static_cast<std::int16_t>(8000.0 * std::sin(static_cast<double>(inFrame) * 0.05));
        });
        mSample = Services::Open(mPath);
        mView = std::make_unique<CXAudioSampleScrollingGUI>();
        mView->resize(400, 100);
        EXPECT_EQ(mView->Initialize(mSample), 0);
        mSavedMode = CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode();
    }
    ~ScrollingWaveform() override
    {
        CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(mSavedMode);
        // The view is bound to the sample and has to go first. As a member it would otherwise be
        // destroyed only after this body, when the sample has already been released.
        mView.reset();
        mSample->Release(nullptr);
    }

    // Sends the event straight to the view at (200, 50), the middle of its 400 by 100 pixels. Qt
    // gives 120 units for an ordinary wheel notch. sendEvent returns once the event is handled, so
    // a check may follow at once.
    void Wheel(int inDelta, Qt::KeyboardModifiers inModifiers = {})
    {
        QWheelEvent event(QPointF(200, 50), mView->mapToGlobal(QPointF(200, 50)), QPoint(), QPoint(0, inDelta),
                          Qt::NoButton, inModifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mView.get(), &event);
    }

    Services mServices;
    std::string mPath;
    CAudioSample* mSample = nullptr;
    std::unique_ptr<CXAudioSampleScrollingGUI> mView;
    std::uint32_t mSavedMode = 2;
};

TEST_F(ScrollingWaveform, TheZoomIsRoundedAndTheImageFollowsIt)
{
    ASSERT_EQ(mView->SetAudioFramesPerPix(256, true), 0);
    EXPECT_EQ(mView->GetAudioFramesPerPix(), 384);
    // A partly filled last column counts: 441,000 / 384 is 1148.4, so the image is 1149 wide.
    EXPECT_EQ(mView->GetImageWidth(), (441000 + 383) / 384);
    ASSERT_EQ(mView->SetAudioFramesPerPix(3, true), 0);
    EXPECT_EQ(mView->GetAudioFramesPerPix(), 4);
    EXPECT_EQ(mView->GetImageWidth(), 441000 / 4);
    // Zero frames per pixel is refused and the zoom set before, 4, stays.
    EXPECT_EQ(mView->SetAudioFramesPerPix(0, true), kStatusBadArgument);
    EXPECT_EQ(mView->GetAudioFramesPerPix(), 4);
}

TEST_F(ScrollingWaveform, ARangeIsFittedToTheWidth)
{
    mView->resize(441, 100);
    ASSERT_EQ(mView->DoZoomFromTo(0, 44100), 0);
    // 44,100 frames over 441 columns give exactly 100.
    EXPECT_EQ(mView->GetAudioFramesPerPix(), 100);
    EXPECT_EQ(mView->GetOriginX(), 0);
    EXPECT_EQ(mView->DoZoomFromTo(1000, 1000), kStatusAssertion);
    // A range further in is centred.
    ASSERT_EQ(mView->DoZoomFromTo(200000, 222050), 0);
    EXPECT_EQ(mView->GetAudioFramesPerPix(), 50);
    // 22,050 frames at 50 a pixel fill all 441 columns, so the centring term is 0 and the origin
    // is 200,000 / 50 = 4000.
    EXPECT_EQ(mView->GetOriginX(), 200000 / 50 - (441 - 22050 / 50) / 2);
}

TEST_F(ScrollingWaveform, TheInitialZoomFitsTheFileToTheImageWidth)
{
    const std::string path = mServices.Path("second.aif");
    WriteFile16(path, 44100, 1, [](std::uint64_t, int) { return std::int16_t{100}; });
    CAudioSample* sample = Services::Open(path);
    CXAudioSampleWaveformGUI strip;
    strip.resize(400, 40);
    strip.SetImageSize(400, 40);
    ASSERT_EQ(strip.Initialize(sample), 0);
    // 44,100 / 400 is 110.25. It is rounded up to 111, because 110 would need 401 columns and
    // overrun the image.
    EXPECT_EQ(strip.GetAudioFramesPerPix(), 111);
    EXPECT_EQ(strip.Initialize(sample), 2400); // bound once
    sample->Release(nullptr);
}

TEST_F(ScrollingWaveform, AWheelNotchWithoutFollowZoomsInKeepingTheCentreFrame)
{
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(0);
    ASSERT_EQ(mView->SetAudioFramesPerPix(64, true), 0);
    mView->ScrollTo(std::int64_t{3000}, std::int64_t{0}, false);
    // The centre column is 3000 + 200, which at 64 frames a pixel lies near frame 204,800.
    const std::uint32_t centre = mView->GetVisibleCentreFrame();
    Wheel(60); // half a notch does nothing yet
    EXPECT_EQ(mView->GetAudioFramesPerPix(), 64);
    // The view adds up the deltas: 60 + 60 completes a notch of 120 and halves 64 to 32.
    Wheel(60);
    EXPECT_EQ(mView->GetAudioFramesPerPix(), 32);
    // The tolerance is one pixel at the new zoom.
    EXPECT_NEAR(static_cast<double>(mView->GetVisibleCentreFrame()), centre, 32.0);
    Wheel(-120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(mView->GetVZoomFactor(), 2.0f);
}

TEST_F(ScrollingWaveform, PageFollowKeepsTheMarkerOnePercentFromTheLeftAfterEachJump)
{
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(2);
    ASSERT_EQ(mView->SetAudioFramesPerPix(16, true), 0);
    int jumps = 0;
    for (std::uint32_t frame = 0; frame < 441000; frame += 441) {
        // A jump is recognised only by the origin changing across the update, so the origin has to
        // be read first.
        const std::int64_t before = mView->GetOriginX();
        mView->UpdatePlaybackPosition(frame);
        // (the last jump is held by the end of the image)
        if (mView->GetOriginX() != before && mView->GetOriginX() < mView->GetScrollingMaxX()) {
            ++jumps;
            EXPECT_EQ(static_cast<std::int64_t>(frame / 16) - mView->GetOriginX(), 4) << frame; // 1 % of 400
        }
    }
    // A step of 441 frames is about 27.6 pixels and the image is some 27,500 wide. Pages of about
    // 400 pixels give well over 50 jumps; the bound also keeps the check inside the loop from
    // passing because no jump happened.
    EXPECT_GT(jumps, 50);
}

TEST_F(ScrollingWaveform, ZoomCommandsReachEveryViewOfTheSample)
{
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(0);
    // A local view, so it is destroyed before the fixture's destructor releases the sample.
    CXAudioSampleScrollingGUI other;
    other.resize(400, 100);
    ASSERT_EQ(other.Initialize(mSample), 0);
    ASSERT_EQ(mView->SetAudioFramesPerPix(64, true), 0);
    ASSERT_EQ(other.SetAudioFramesPerPix(64, true), 0);
    // The command goes to the sample and to neither view, so both zooms halving from 64 shows that
    // it is passed on.
    ASSERT_EQ(mSample->DoCommand(kViewCmdHZoomIn, nullptr), 0);
    EXPECT_EQ(mView->GetAudioFramesPerPix(), 32);
    EXPECT_EQ(other.GetAudioFramesPerPix(), 32);
    ASSERT_EQ(mSample->DoCommand(kViewCmdHFullZoomOut, nullptr), 0);
    EXPECT_LE(mView->GetImageWidth(), 400);
    ASSERT_EQ(mSample->DoCommand(kViewCmdVZoomIn, nullptr), 0);
    EXPECT_FLOAT_EQ(other.GetVZoomFactor(), 2.0f);
}

} // namespace
