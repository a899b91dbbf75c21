// The gain control built from its panel and bound to a generator: slider
// positions from the gains, linked slider moves, peak lights and the
// generator's meter messages.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QTest>

#include "CAudioGeneratorGUI.h"
#include "CNumericalUtilities.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXFloatEditCntrl.h"
#include "CXMessageSlider.h"
#include "CXVMeter.h"
#include "CXVMeterPeak.h"
#include "CXVMeterPeakValue.h"
#include "CXWindow.h"
#include "FrameworkTestSupport.h"

namespace {

// Ties a panel read from its file to a recording generator. A slider move travels from the panel
// to the generator, which logs the gain under 104 for left or 105 for right and answers with the
// message that moves the sliders. Tests place the sliders, clear mSent and then move one, so the
// log holds that move alone.
class GainControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsLoaded());
        mGain.FinishCreate(mWindow.GetRootControl());
        // The gains go in before SetManager because binding alone has to bring the sliders to
        // them: 1.0 is 0 dB and 0.5 about -6.02 dB.
        CAudioGenerator::SetGainMsg left{1.0f};
        CAudioGenerator::SetGainMsg right{0.5f};
        mGenerator.DoSetChannelGain(&left, 0);
        mGenerator.DoSetChannelGain(&right, 1);
        ASSERT_EQ(mGain.SetManager(&mGenerator), 0);
    }
    double SliderdB(CXMessageSlider* inSlider) const
    {
        return inSlider->Norm2TableValue(inSlider->GetSliderNormValue());
    }

    // Members are destroyed in reverse order: mGain goes first, while its generator and window
    // still exist, and mClock last, so the tick and modifier sources outlast the widgets.
    TestClock mClock;
    CXWindow mWindow{CXAudioGeneratorGainCtrlGUI::kPanelWindow, CXAudioGeneratorGainCtrlGUI::kPanelFile};
    RecordingGenerator mGenerator;
    CXAudioGeneratorGainCtrlGUI mGain;
};

} // namespace

TEST_F(GainControlTest, BuildsEveryControlOfThePanel)
{
    EXPECT_NE(mGain.GetLeftSlider(), nullptr);
    EXPECT_NE(mGain.GetRightSlider(), nullptr);
    EXPECT_NE(mGain.GetLeftMeter(), nullptr);
    EXPECT_NE(mGain.GetRightMeter(), nullptr);
    EXPECT_NE(mGain.GetLeftPeak(), nullptr);
    EXPECT_NE(mGain.GetRightPeak(), nullptr);
    ASSERT_NE(mGain.GetLeftReadout(), nullptr);
    EXPECT_EQ(mGain.GetLeftMeter()->GetPeakTextCntrl(), mGain.GetLeftReadout());
    ASSERT_NE(mGain.GetLeftSlider()->GetValueDisplay(), nullptr);
    EXPECT_EQ(mGain.GetLeftSlider()->GetValueDisplay()->DisplayText(), "0.0");
}

TEST_F(GainControlTest, SlidersStandAtTheGeneratorsGains)
{
    EXPECT_NEAR(SliderdB(mGain.GetLeftSlider()), 0.0, 1e-4);
    EXPECT_NEAR(SliderdB(mGain.GetRightSlider()), -6.02, 0.005);
    // Zero gain has no finite level in decibels, so it shows as position 0.0 exactly and the text
    // -INF.
    float silent = 0.0f;
    mGenerator.DoCommand(0, 104, &silent, 1, 1);
    EXPECT_EQ(mGain.GetLeftSlider()->GetSliderNormValue(), 0.0);
    EXPECT_EQ(mGain.GetLeftSlider()->GetValueDisplay()->DisplayText(), "-INF");
}

TEST_F(GainControlTest, LinkedMoveSendsBothGainsKeepingTheRatio)
{
    CXMessageSlider* left = mGain.GetLeftSlider();
    CXMessageSlider* right = mGain.GetRightSlider();
    left->SetSliderNormValue(0.5);
    right->SetSliderNormValue(0.4);
    mGenerator.mSent.clear();
    // Left grows by 0.75 / 0.5 = 1.5, so right is due at 0.4 * 1.5 = 0.6. The ratio holds between
    // positions, not gains.
    left->MoveSlider(0.75);
    ASSERT_EQ(mGenerator.mSent.size(), 2u);
    EXPECT_EQ(mGenerator.mSent[0].message, 104);
    EXPECT_NEAR(mGenerator.mSent[0].gain, CNumericalUtilities::dBToAmp(static_cast<float>(left->Norm2TableValue(0.75))),
                1e-6);
    EXPECT_EQ(mGenerator.mSent[1].message, 105);
    EXPECT_NEAR(mGenerator.mSent[1].gain, CNumericalUtilities::dBToAmp(static_cast<float>(right->Norm2TableValue(0.6))),
                1e-6);
    EXPECT_NEAR(right->GetSliderNormValue(), 0.6, 1e-6) << "the generator's answer moves the other slider";
}

TEST_F(GainControlTest, LinkedSliderAtTheBottomSilencesItsChannel)
{
    struct Case {
        double left, right, moveTo;
    };
    // The linked slider ends at the bottom: moved there with the other one,
    // or already there while the other one moves.
    const Case cases[] = {{0.5, 0.4, 0.0}, {0.5, 0.0, 0.7}};
    // Right is due at 0.4 * 0.0 / 0.5 = 0 and at 0.0 * 0.7 / 0.5 = 0. The second case still sends
    // 105, although right does not move.
    for (const Case& each : cases) {
        mGain.GetLeftSlider()->SetSliderNormValue(each.left);
        mGain.GetRightSlider()->SetSliderNormValue(each.right);
        mGenerator.mSent.clear();
        mGain.GetLeftSlider()->MoveSlider(each.moveTo);
        ASSERT_EQ(mGenerator.mSent.size(), 2u);
        EXPECT_EQ(mGenerator.mSent[1].message, 105);
        EXPECT_EQ(mGenerator.mSent[1].gain, 0.0f) << "left moved from " << each.left << " to " << each.moveTo;
        EXPECT_EQ(mGain.GetRightSlider()->GetValueDisplay()->DisplayText(), "-INF");
    }
}

TEST_F(GainControlTest, ShiftAndOptionChangeTheLink)
{
    struct Case {
        bool linked;
        std::uint32_t modifiers;
        std::size_t sent;
        bool sameGain;
    };
    // Shift inverts the link flag for the move: linked sends one gain, unlinked two. Alt gives
    // both channels one gain, where the ratio would put right at 0.4 * 0.7 / 0.5 = 0.56 and the
    // gains would differ.
    const Case cases[] = {{true, kModifierShift, 1, false},
                          {false, kModifierShift, 2, false},
                          {false, 0, 1, false},
                          {true, kModifierAlt, 2, true}};
    for (const Case& each : cases) {
        CAudioGeneratorGUI::SetLinkLRSlidersCntrlsFlag(each.linked);
        TestClock::sModifiers = each.modifiers;
        mGain.GetLeftSlider()->SetSliderNormValue(0.5);
        mGain.GetRightSlider()->SetSliderNormValue(0.4);
        mGenerator.mSent.clear();
        mGain.GetLeftSlider()->MoveSlider(0.7);
        ASSERT_EQ(mGenerator.mSent.size(), each.sent);
        if (each.sameGain) {
            EXPECT_EQ(mGenerator.mSent[0].gain, mGenerator.mSent[1].gain);
        }
    }
    // The flag is set on the class, not on mGain, and the other linked tests rely on it without
    // setting it.
    CAudioGeneratorGUI::SetLinkLRSlidersCntrlsFlag(true);
}

TEST_F(GainControlTest, ClickOnAPeakLightPutsOutAllLightsAndResetsTheSource)
{
    VMeterLevelsMsg levels;
    levels.peakLeft = 1.0f;
    levels.peakRight = 1.0f;
    // Both peaks are at full level, so only the clip run can explain why the right light comes on
    // and the left stays dark.
    levels.clipRunRight = 3;
    mGenerator.BroadcastMessageToGUI(kAGMsgVMeterLevels, &levels, 0, 0);
    EXPECT_FALSE(mGain.GetLeftPeak()->IsOn()) << "no clip on the left";
    EXPECT_TRUE(mGain.GetRightPeak()->IsOn());
    mGain.GetLeftPeak()->SetVMeterPeakOnOff(true);
    EXPECT_EQ(mGain.GetLeftReadout()->GetField()->DisplayText(), "0.0");
    QTest::mouseClick(mGain.GetLeftPeak(), Qt::LeftButton);
    EXPECT_FALSE(mGain.GetLeftPeak()->IsOn());
    EXPECT_FALSE(mGain.GetRightPeak()->IsOn());
    // One click puts out both lights but sends a single command, so the reset must not be repeated
    // for each light.
    EXPECT_EQ(mGenerator.mCommands, std::vector<std::int32_t>{kAGCmdResetPeaks});
    EXPECT_EQ(mGain.GetLeftReadout()->GetField()->DisplayText(), "-INF") << "the readouts reset too";
}

TEST(GeneratorViewTest, SlaveSliderKeepsItsRatio)
{
    struct Case {
        double newMaster, oldMaster, oldSlave, expected;
    };
    // The ratio gives 0.3 * 0.5 / 0.25 = 0.6; 0.5 * 0.9 / 0.3 = 1.5 is held at 1.0. An old master
    // of 0 has no ratio, and the expected values then fit oldSlave + newMaster * (1 - oldSlave):
    // 0.4 and 0.7.
    const Case cases[] = {{0.5, 0.25, 0.3, 0.6}, {0.9, 0.3, 0.5, 1.0}, {0.4, 0.0, 0.0, 0.4}, {0.4, 0.0, 0.5, 0.7}};
    for (const Case& each : cases)
        EXPECT_NEAR(CAudioGeneratorGUI::GetSlaveSliderValue(each.newMaster, each.oldMaster, each.oldSlave),
                    each.expected, 1e-12);
}
