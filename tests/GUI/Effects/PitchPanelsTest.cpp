// The pitch change and frequency shift panels against the formulas: the
// ratio slider's table ends and middle, semitones typed into the field, and
// the effect's answer setting both controls.

#include <cmath>

#include <gtest/gtest.h>

#include "CEfxPitchChanger.h"
#include "CEfxRTFreqShifter.h"
#include "CXEfxPitchChangerGUI.h"
#include "CXEfxRTFreqShifterGUI.h"
#include "CXFloatEditCntrl.h"
#include "CXStandardSlider.h"
#include "EffectsGUITestSupport.h"

namespace {

using effectsgui::LoadedPanel;

// Binds a real effect to its loaded panel, moves one control as a user would, and reads the result
// back from the effect and from the other control. SliderCase feeds the parameterised ratio test,
// which runs the same body for both panels; the later tests cover typed semitones and the grain
// slider. Each test creates the effect first, binds it with SetManager, unbinds it with a null
// manager and releases it last.
struct SliderCase {
    bool shifter;
    // Normalised slider travel, 0 to 1, not a ratio.
    double position;
    double ratio;
};

class PitchRatioTest : public ::testing::TestWithParam<SliderCase> {};

TEST_P(PitchRatioTest, SliderSendsTheRatioAndItsSemitones)
{
    const SliderCase& c = GetParam();
    CEfxPitchChanger* effect = nullptr;
    if (c.shifter) {
        auto* shifter = new CEfxRTFreqShifter();
        // Called through the derived type because this Initialize takes a sample rate, unlike the
        // pitch changer's.
        ASSERT_EQ(shifter->Initialize(44100), 0);
        effect = shifter;
    } else {
        effect = new CEfxPitchChanger();
        ASSERT_EQ(effect->Initialize(), 0);
    }
    {
        // Both panels are loaded but only the chosen one is bound. The scope destroys them before
        // the effect is released.
        LoadedPanel<CXEfxPitchChangerGUI> pitch;
        LoadedPanel<CXEfxRTFreqShifterGUI> shift;
        CXEfxPitchChangerGUI* panel = c.shifter ? static_cast<CXEfxPitchChangerGUI*>(shift.panel) : pitch.panel;
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->SetManager(effect), 0);
        CXStandardSlider* slider = panel->GetSlider(CXEfxPitchChangerGUI::kRatioSlider);
        ASSERT_NE(slider, nullptr);
        slider->BroadcastValue(c.position);
        EXPECT_NEAR(effect->GetPitchChangeRatio(), c.ratio, 1e-4);
        ASSERT_NE(panel->GetSemitoneField(), nullptr);
        // The test never writes to the field, so its value must come back through the effect:
        // ratio 0.0625 reads as 12 * log2(1/16) = -48 semitones.
        EXPECT_NEAR(panel->GetSemitoneField()->GetDoubleValue(), 12.0 * std::log2(c.ratio), 1e-2)
            << "the effect's answer sets the field";
        panel->SetManager(nullptr);
    }
    effect->Release(nullptr);
}

// The two panels map the same position differently: the middle is -4 semitones (about 0.794) on
// the pitch changer, whose ratio 1 sits at two thirds, but ratio 1 on the shifter.
INSTANTIATE_TEST_SUITE_P(Ends, PitchRatioTest,
                         ::testing::Values(SliderCase{false, 0.0, 0.0625}, SliderCase{false, 1.0, 2.0},
                                           SliderCase{false, 0.5, std::pow(2.0, -4.0 / 12.0)},
                                           SliderCase{false, 2.0 / 3.0, 1.0}, SliderCase{true, 0.0, 0.5},
                                           SliderCase{true, 0.5, 1.0}, SliderCase{true, 1.0, 2.0}));

TEST(PitchPanelTest, SemitonesTypedSendTheirRatio)
{
    auto* effect = new CEfxPitchChanger();
    ASSERT_EQ(effect->Initialize(), 0);
    {
        LoadedPanel<CXEfxPitchChangerGUI> loaded;
        ASSERT_NE(loaded.panel, nullptr);
        ASSERT_EQ(loaded.panel->SetManager(effect), 0);
        CXFloatEditCntrl* field = loaded.panel->GetSemitoneField();
        ASSERT_NE(field, nullptr);
        field->SetValue(7.0, true);
        field->BroadcastValueMessage();
        EXPECT_NEAR(effect->GetPitchChangeRatio(), std::pow(2.0, 7.0 / 12.0), 1e-9);
        CXStandardSlider* slider = loaded.panel->GetSlider(CXEfxPitchChangerGUI::kRatioSlider);
        // 7 semitones lies above +5, so the slider must have followed the typed value beyond 5/6.
        EXPECT_GT(slider->GetSliderNormValue(), 5.0 / 6.0) << "in the last segment, past the +5 point";
        // Out-of-range and absurd entries: the field keeps to its range, no
        // ratio that is not a number is sent.
        field->SetValue(std::nan(""), true);
        field->BroadcastValueMessage();
        EXPECT_TRUE(std::isfinite(effect->GetPitchChangeRatio()));
        field->SetValue(1e300, true);
        field->BroadcastValueMessage();
        // Unclamped, 2^(1e300/12) would overflow to infinity; the limit is +12 semitones, ratio 2.
        EXPECT_LE(effect->GetPitchChangeRatio(), 2.0 + 1e-9);
        loaded.panel->SetManager(nullptr);
    }
    effect->Release(nullptr);
}

TEST(FrequencyShiftPanelTest, BindingTakesTheEffectsGrainRange)
{
    auto* shifter = new CEfxRTFreqShifter();
    ASSERT_EQ(shifter->Initialize(44100), 0);
    {
        LoadedPanel<CXEfxRTFreqShifterGUI> loaded;
        ASSERT_NE(loaded.panel, nullptr);
        ASSERT_EQ(loaded.panel->SetManager(shifter), 0);
        CXStandardSlider* grain = loaded.panel->GetSlider(CXEfxRTFreqShifterGUI::kGrainSlider);
        ASSERT_NE(grain, nullptr);
        // The ends are compared exactly, since binding copies the effect's own limits into the
        // slider's table.
        EXPECT_EQ(grain->GetTableMinValue(), shifter->GetMinGrainSize());
        EXPECT_EQ(grain->GetTableMaxValue(), shifter->GetMaxGrainSize());
        EXPECT_NEAR(grain->GetSliderTableValue(), shifter->GetGrainSize(), 1e-9);
        grain->BroadcastValue(1.0);
        EXPECT_EQ(shifter->GetGrainSize(), shifter->GetMaxGrainSize());
        loaded.panel->SetManager(nullptr);
    }
    shifter->Release(nullptr);
}

} // namespace
