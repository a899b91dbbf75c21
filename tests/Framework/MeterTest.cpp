// The level meter, its peak light and its peak readout, drawn offscreen and
// driven by injected ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QTest>
#include <QWidget>

#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXFloatEditCntrl.h"
#include "CXVMeter.h"
#include "CXVMeterPeak.h"
#include "CXVMeterPeakManager.h"
#include "CXVMeterPeakValue.h"
#include "CXViewCreator.h"
#include "FrameworkTestSupport.h"

namespace {

// With one row of pixels per unit of height, a position times this height is the number of lit
// rows to expect.
constexpr int kHeight = 120;
const double* kTable = CXAudioGeneratorGainCtrlGUI::kGainTable;

// The position of a level on the gain table, interpolated in dB by hand.
double ExpectedPosition(double inLevel)
{
    const double dB = 20.0 * std::log10(inLevel);
    // The table's eight levels bound seven steps of equal height, and a level lies within its step
    // in proportion to its dB. Level 0.5 is about -6.02 dB and comes out at 0.5709; times 7 that
    // is 3.996, just below the fifth table entry.
    for (int i = 0; i < 7; ++i)
        if (dB >= kTable[i] && dB <= kTable[i + 1])
            return (i + (dB - kTable[i]) / (kTable[i + 1] - kTable[i])) / 7.0;
    // Levels outside the table stop at the ends: 0 below the first entry and 1 above the last.
    return dB < kTable[0] ? 0.0 : 1.0;
}

class MeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mParent.resize(100, 200);
        CXVMeterPrms record;
        record.mLitImage = "MeterLit.png";
        record.mUnlitImage = "MeterUnlit.png";
        record.mImageKind = 1;
        // A failed assertion here keeps the test body from running, so the tests can use the meter
        // without checking the pointer.
        ASSERT_EQ(CXViewCreator::Create<CXVMeter>(&record, QRect(10, 10, 12, kHeight), &mParent, &mMeter), 0);
        mMeter->SetTable(kTable, 8);
    }
    // Rows drawn lit in the middle column.
    int LitRows() const
    {
        // Column 6 is the middle of the 12 pixels. Any color other than the unlit image's counts
        // as lit, so a change of that image has to be followed here.
        const QImage image = mMeter->grab().toImage();
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(6, y) != QColor(30, 34, 38))
                ++lit;
        return lit;
    }
    void Tick(std::uint32_t inTicks)
    {
        // The clock must move before the poll, since the meter compares the time of the poll with
        // that of its last step. No real time passes.
        TestClock::sTicks += inTicks;
        mMeter->DoTimePoll(nullptr);
    }

    // Declared first so that the test's clock is in place before any widget is made and goes away
    // after the last.
    TestClock mClock;
    QWidget mParent;
    CXVMeter* mMeter = nullptr;
};

} // namespace

TEST_F(MeterTest, LightsItsLevelAndFallsFasterAtEachStep)
{
    const double position = ExpectedPosition(0.5);
    EXPECT_NEAR(position, 0.5709, 0.0001);
    mMeter->SetVMeterValue(0.5f, false);
    EXPECT_NEAR(LitRows(), position * kHeight, 1.0);
    mMeter->SetVMeterValue(0.25f, false);
    EXPECT_NEAR(mMeter->GetPosition(), position, 1e-5) << "a lower level waits for the tick";
    Tick(3);
    EXPECT_NEAR(mMeter->GetPosition(), position, 1e-5) << "no step before 4 ticks";
    Tick(1);
    // The first step multiplies the position by 0.975 and the second by the smaller 0.967: 0.5709
    // becomes 0.5566 and then 0.5383, or about 69, 67 and 65 lit rows.
    EXPECT_NEAR(mMeter->GetPosition(), position * 0.975, 1e-5);
    EXPECT_NEAR(LitRows(), position * 0.975 * kHeight, 1.0);
    Tick(4);
    EXPECT_NEAR(mMeter->GetPosition(), position * 0.975 * 0.967, 1e-5);
    EXPECT_NEAR(LitRows(), position * 0.975 * 0.967 * kHeight, 1.0);
}

TEST_F(MeterTest, FallEndsAtZeroAndImmediateDrops)
{
    mMeter->SetVMeterValue(0.5f, false);
    // The limit of 200 steps ends the loop if the fall never reaches zero, so the check after it
    // fails instead of the test hanging.
    for (int step = 0; step < 200 && mMeter->GetPosition() > 0.0f; ++step)
        Tick(4);
    EXPECT_EQ(mMeter->GetPosition(), 0.0f);
    EXPECT_EQ(LitRows(), 0);
    mMeter->SetVMeterValue(1.0f, false);
    mMeter->SetVMeterValue(0.0f, true);
    EXPECT_EQ(mMeter->GetPosition(), 0.0f);
    mMeter->SetVMeterValue(0.5f, true);
    EXPECT_NEAR(mMeter->GetPosition(), ExpectedPosition(0.5), 1e-5) << "at zero an immediate level is a level";
}

TEST_F(MeterTest, ReadoutHoldsItsPeakForTheReleaseTime)
{
    CXVMeterPeakValue* readout = nullptr;
    ASSERT_EQ(CXViewCreator::Create<CXVMeterPeakValue>(nullptr, QRect(10, 140, 40, 16), &mParent, &readout), 0);
    mMeter->SetPeakTextCntrl(readout);
    mMeter->SetTable(kTable, 8);
    EXPECT_EQ(readout->GetField()->DisplayText(), "-INF");
    mMeter->SetVMeterValue(0.5f, false);
    EXPECT_EQ(readout->GetField()->DisplayText(), "-6.0");
    TestClock::sTicks += 100;
    // The meter stands above zero, where an immediate level drops it to the bottom. That is why
    // the readout ends at "-INF" and not at the -20 dB of 0.1.
    mMeter->SetVMeterValue(0.1f, true);
    readout->DoTimePoll(nullptr);
    EXPECT_EQ(readout->GetField()->DisplayText(), "-6.0") << "held for 180 ticks";
    // 100 and 81 make 181 ticks since the peak, one more than the hold time.
    TestClock::sTicks += 81;
    readout->DoTimePoll(nullptr);
    EXPECT_EQ(readout->GetField()->DisplayText(), "-INF") << "then it follows the meter";
}

TEST_F(MeterTest, PeakLightsHoldAndGoOutTogether)
{
    CXVMeterPeakPrms record;
    record.mLitImage = "PeakLit.png";
    record.mUnlitImage = "PeakUnlit.png";
    record.mImageKind = 1;
    CXVMeterPeak* first = nullptr;
    CXVMeterPeak* second = nullptr;
    ASSERT_EQ(CXViewCreator::Create<CXVMeterPeak>(&record, QRect(10, 0, 12, 8), &mParent, &first), 0);
    ASSERT_EQ(CXViewCreator::Create<CXVMeterPeak>(&record, QRect(30, 0, 12, 8), &mParent, &second), 0);
    EXPECT_NE(CXVMeterPeakManager::Get(), nullptr);
    first->SetVMeterPeakOnOff(true);
    second->SetVMeterPeakOnOff(true);
    EXPECT_EQ(first->grab().toImage().pixelColor(5, 4), QColor(240, 30, 30));
    // The release time itself still counts as on: at 60 ticks the light is lit, and at 61 the poll
    // puts it out.
    TestClock::sTicks += 60;
    EXPECT_TRUE(first->IsVMeterPeakStillOn());
    TestClock::sTicks += 1;
    first->DoTimePoll(nullptr);
    EXPECT_FALSE(first->IsOn()) << "out after the release time";
    EXPECT_EQ(first->grab().toImage().pixelColor(5, 4), QColor(70, 20, 20));
    first->SetVMeterPeakOnOff(true);
    second->SetReleaseTime(0);
    second->SetVMeterPeakOnOff(true);
    TestClock::sTicks += 1000;
    EXPECT_TRUE(second->IsVMeterPeakStillOn()) << "release time 0 holds until clicked";
    // The click goes to the second light only, but it must put out the first one as well.
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(first->IsOn());
    EXPECT_FALSE(second->IsOn());
    // The lights are deleted by hand, before their parent would do it, so that the manager's end
    // can be seen within the test. Qt takes a deleted child off its parent, so neither is deleted
    // twice.
    delete first;
    delete second;
    EXPECT_EQ(CXVMeterPeakManager::Get(), nullptr) << "the last light deletes the manager";
}
