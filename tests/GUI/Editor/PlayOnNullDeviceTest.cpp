// The editor window playing its file on a Null device: the scrolling view
// follows in page mode, the position display reads the time played, the
// tune slider plays faster.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QTest>

#include "../../AudioEngine/EngineTestDoubles.h"
#include "../../AudioEngine/NullAudioTestSupport.h"
#include "CAudioOutputManager.h"
#include "CTimeDisplayerSetter.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAudioGeneratorPlayCtrlGUI.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXButton.h"
#include "CXMultiEditNumCntrl.h"
#include "CXPictureSlider.h"
#include "CXPlaybackPositionGUI.h"
#include "CXWaveEditorView.h"
#include "EditorTestSupport.h"

namespace {

using namespace edtest;
using namespace edgui;

// 441 frames a cycle: 1000 cycles are exactly 10 s at 44.1 kHz.
constexpr std::uint32_t kCycle = 441;

// Drives playback by hand: Build wires device, output, mix, sample and window together, and a test
// then calls Cycle to move time forward. No clock runs here, so the position after a number of
// cycles can be worked out exactly.
class PlayOnNullDeviceTest : public EditingTest {
protected:
    // At 441 frames and 44100 Hz one cycle lasts 10 ms, so 100 cycles are one second.
    PlayOnNullDeviceTest() : mAudio({StereoNullDevice(kCycle, 44100.0)}) {}

    // An ASSERT that fails in here leaves Build, not the test body, and may leave mSample null.
    void Build(std::uint32_t inFrames)
    {
        CTimeDisplayerSetter::AssignTimeDisplayerSetter(new CTimeDisplayerSetter());
        CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(0);
        ASSERT_EQ(mAudio.Open(), 0);
        ASSERT_EQ(mOutput.SignToAudioDriverRouter(), 0);
        ASSERT_EQ(mOutput.DoCommand(kIOMgrCmdDriverChanged, mAudio.Driver()), 0);
        // The output and the sample are given the same mix; this shared object joins the device's
        // cycles to the sample's playback.
        mOutput.SetAudioManager(mMaster.mix);
        const std::string path = Path("play.aif");
        // Two channels need two samples a frame; the cast comes first so that the product is
        // formed in size_t.
        WriteFile(path, Noise(static_cast<std::size_t>(inFrames) * 2), 2);
        mSample = Open(path);
        ASSERT_NE(mSample, nullptr);
        ASSERT_EQ(mSample->SetAudioManager(mMaster.mix, 0), 0);
        mWindow = std::make_unique<CXAudioFileEditorWnd>(CXAudioFileEditorWnd::kWindowName,
                                                         CXAudioFileEditorWnd::kInterfaceFile, nullptr);
        ASSERT_EQ(mWindow->Initialize(mSample), 0);
        mWindow->show();
        mScrolling = mWindow->GetWaveEditorView()->GetScrollingView();
    }
    // The window goes first because it was initialised on the sample. The sample is then stopped
    // and taken off the mix before its release. The marker mode is a static default, so it is put
    // back for the next test.
    ~PlayOnNullDeviceTest() override
    {
        mWindow.reset();
        if (mSample != nullptr) {
            mSample->DoCommand(kTransportCmdStop, nullptr);
            mSample->SetAudioManager(nullptr, 0);
            mSample->Release(nullptr);
        }
        mOutput.SetAudioManager(nullptr);
        CTimeDisplayerSetter::ReleaseTimeDisplayerSetter();
        CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(2);
    }

    // One device cycle and the application tick after it.
    void Cycle()
    {
        // Waiting for the pending read keeps the result independent of disk speed.
        mSample->GetAudioFile()->WaitForIOASyncCompletition(60);
        ASSERT_EQ(mAudio.Device().RunCycles(1, nullptr, nullptr), 1u);
        mSample->DoTimePoll(nullptr);
    }

    NullAudioSetup mAudio;
    MixHolder mMaster{8192};
    CAudioOutputManager mOutput;
    TestBusses mBusses;
    CAudioSample* mSample = nullptr;
    std::unique_ptr<CXAudioFileEditorWnd> mWindow;
    CXAudioSampleScrollingGUI* mScrolling = nullptr;
};

TEST_F(PlayOnNullDeviceTest, PageFollowKeepsTheMarkerNearTheLeftAndTheDisplayReadsTenSeconds)
{
    // Set before Build, because the view is created there and this is a default for views.
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(2);
    // A minute of audio keeps the end of the file well away from the 10 s played.
    Build(44100 * 60);
    mScrolling->SetAudioFramesPerPix(128, true);
    mSample->GetAudioFile()->PreLoadSync(0);
    QTest::mouseClick(mWindow->GetTransportBar()->GetButton(kTransportCmdPlay), Qt::LeftButton);
    ASSERT_EQ(mSample->GetPlayingState(), kPlayStatePlaying);
    // The follow margin is a fraction of the view's width, turned into pixels here.
    const double margin = mScrolling->width() * mScrolling->GetFollowMargin();
    std::int64_t origin = mScrolling->GetOriginX();
    int jumps = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        Cycle();
        if (mScrolling->GetOriginX() != origin) {
            origin = mScrolling->GetOriginX();
            ++jumps;
            // Line and origin are both in image pixels, so their difference is the marker's place
            // on screen.
            const double lineX = mScrolling->GetPlaybackLineImageX() - static_cast<double>(origin);
            EXPECT_NEAR(lineX, margin, 1.0) << "after jump " << jumps;
        }
    }
    // 441000 frames at 128 a pixel are about 3445 pixels.
    EXPECT_GE(jumps, 3) << "10 s are about four view widths at 128 frames a pixel";
    EXPECT_EQ(mSample->GetCurrentRelativePosition(), 441000u);
    CXMultiEditNumCntrl* field = mWindow->GetPositionDisplay()->GetPositionField();
    EXPECT_EQ(CXMultiEditNumCntrl::FormatValue(field->GetValue(), field->GetDisplayMode()), "00:00:10:000");
}

TEST_F(PlayOnNullDeviceTest, TuneAtThreeQuartersPlaysOneAndAHalfTimesAsFast)
{
    Build(44100 * 4);
    mSample->GetAudioFile()->PreLoadSync(0);
    SliderValueMsg moved;
    moved.normValue = 0.75;
    // The slider's message is sent directly, without a mouse; 0.75 must arrive at the sample as a
    // tune of 1.5.
    mWindow->GetTransportBar()->GetTuneSlider()->BroadcastMessage(kMsgTuneSlider, &moved);
    EXPECT_FLOAT_EQ(mSample->GetTune(), 1.5f);
    mSample->DoCommand(kTransportCmdPlay, nullptr);
    for (int cycle = 0; cycle < 100; ++cycle)
        Cycle();
    // 1.5 * 100 * 441 is 66150 frames, well inside the 176400 of the file; two frames are allowed
    // for rounding.
    EXPECT_NEAR(static_cast<double>(mSample->GetCurrentRelativePosition()), 1.5 * 100 * kCycle, 2.0);
}

} // namespace
