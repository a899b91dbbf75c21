// The time stretch panel: one ratio entered four ways, the fields' ranges
// from the ratio slider's, and the tempo the ratio is shown against.

#include <gtest/gtest.h>

#include "CEfxRTTimeStretcher.h"
#include "CXEditNumCntrl.h"
#include "CXEfxRTTimeStretcherGUI.h"
#include "CXFloatEditCntrl.h"
#include "CXStandardSlider.h"
#include "EffectsGUITestSupport.h"

namespace {

using effectsgui::LoadedPanel;
using Panel = CXEfxRTTimeStretcherGUI;

class TimeStretchPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mStretcher->Initialize(kFrames, 44100, 120.0f), 0);
        ASSERT_NE(mLoaded.panel, nullptr) << CXViewCreator::GetLastFailure();
        ASSERT_EQ(mLoaded.panel->SetManager(mStretcher), 0);
    }
    void TearDown() override
    {
        if (mLoaded.panel != nullptr)
            mLoaded.panel->SetManager(nullptr);
        mStretcher->Release(nullptr);
    }
    void Enter(std::int32_t inField, double inValue)
    {
        CXEditNumCntrl* field = mLoaded.panel->GetField(inField);
        ASSERT_NE(field, nullptr) << inField;
        field->SetValue(inValue, true);
        field->BroadcastValueMessage();
    }
    double Shown(std::int32_t inField) const { return mLoaded.panel->GetField(inField)->GetDoubleValue(); }

    static constexpr std::uint32_t kFrames = 88200;
    CEfxRTTimeStretcher* mStretcher = new CEfxRTTimeStretcher();
    LoadedPanel<Panel> mLoaded;
};

TEST_F(TimeStretchPanelTest, EveryEntrySetsOneRatioAndEveryFieldFollows)
{
    EXPECT_EQ(mLoaded.panel->GetField(Panel::kNewFrames)->GetMinimum(), static_cast<std::int32_t>(kFrames / 1.5));
    EXPECT_EQ(mLoaded.panel->GetField(Panel::kNewFrames)->GetMaximum(), static_cast<std::int32_t>(kFrames / 0.5));
    EXPECT_EQ(Shown(Panel::kSourceFrames), kFrames);
    EXPECT_EQ(Shown(Panel::kSourceMilliseconds), 2000.0);
    EXPECT_DOUBLE_EQ(Shown(Panel::kSourceTempo), 120.0);

    struct {
        std::int32_t field;
        double value;
        double ratio;
    } const cases[] = {{Panel::kNewTempo, 144.0, 1.2},
                       {Panel::kNewFrames, kFrames / 1.5, 1.5},
                       {Panel::kNewFrames, kFrames / 0.5, 0.5},
                       {Panel::kNewMilliseconds, 2500.0, 0.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Enter(c.field, c.value);
        EXPECT_NEAR(mStretcher->GetTimeStretchingRatio(), c.ratio, 1e-6);
        EXPECT_NEAR(Shown(Panel::kNewFrames), static_cast<std::int32_t>(kFrames / c.ratio), 1.0);
        EXPECT_NEAR(Shown(Panel::kNewMilliseconds), static_cast<std::int32_t>(2000.0 / c.ratio), 1.0);
        EXPECT_NEAR(Shown(Panel::kNewTempo), 120.0 * c.ratio, 1e-2);
        EXPECT_NEAR(mLoaded.panel->GetSlider(Panel::kRatioSlider)->GetSliderTableValue(), c.ratio, 1e-6);
    }
}

TEST_F(TimeStretchPanelTest, SourceTempoReRangesTheNewTempoWithoutACommand)
{
    Enter(Panel::kNewTempo, 132.0); // ratio 1.1
    const double ratio = mStretcher->GetTimeStretchingRatio();
    Enter(Panel::kSourceTempo, 100.0);
    EXPECT_DOUBLE_EQ(mStretcher->GetTimeStretchingRatio(), ratio);
    EXPECT_NEAR(Shown(Panel::kNewTempo), 110.0, 1e-2);
    // A source tempo of 0 defines no ratio: nothing is sent.
    Enter(Panel::kSourceTempo, 0.0);
    Enter(Panel::kNewTempo, 50.0);
    EXPECT_DOUBLE_EQ(mStretcher->GetTimeStretchingRatio(), ratio);
}

} // namespace
