// The normalise-to panel: the read-out of the measured selection, the
// slider starting at the peak's level, and the gain the effect takes from
// the target level.

#include <cmath>

#include <gtest/gtest.h>

#include "CEfxNormalizeTo.h"
#include "CXEfxNormalizeToGUI.h"
#include "CXStandardSlider.h"
#include "EffectsGUITestSupport.h"

namespace {

using effectsgui::LoadedPanel;

TEST(NormalizeToPanelTest, ReadOutAndTargetLevel)
{
    CEfxNormalizeTo::NormalizeToPrms prms;
    prms.peakValue = -0.5;
    prms.peakPosition = 44100 * 61 + 44; // 1:01.001 at 44.1 kHz (44.1 frames per ms)
    prms.rmsLevel = 0.25;
    prms.clippedSamples = 3;
    prms.clipRatio = 0.0000125;
    auto* normalizer = new CEfxNormalizeTo();
    ASSERT_EQ(normalizer->Initialize(2, &prms), 0);
    {
        LoadedPanel<CXEfxNormalizeToGUI> loaded;
        ASSERT_NE(loaded.panel, nullptr);
        ASSERT_EQ(loaded.panel->SetManager(normalizer), 0);
        const std::pair<std::int32_t, const char*> shown[] = {
            {2100, "2690144"}, {2101, "00:01:01:001"}, {2102, "-0.50"}, {2103, "-6.02"},
            {2104, "25.00"},   {2106, "-12.04"},       {2107, "3"},     {2108, "0.000013"}};
        for (const auto& [id, text] : shown)
            EXPECT_EQ(loaded.panel->GetReadOut(id), text) << id;
        CXStandardSlider* level = loaded.panel->GetSlider(CXEfxNormalizeToGUI::kLevelSlider);
        ASSERT_NE(level, nullptr);
        EXPECT_NEAR(level->GetSliderTableValue(), 20.0 * std::log10(0.5), 1e-6) << "the selection as it is";

        level->BroadcastValue(level->ConvertTableValue(0.0));
        EXPECT_NEAR(level->GetSliderTableValue(), 0.0, 1e-6);
        EXPECT_NEAR(normalizer->GetParameterValue(0), 2.0f, 1e-5) << "0 dB from a peak of -0.5";
        level->BroadcastValue(0.5);
        EXPECT_NEAR(normalizer->GetParameterValue(0), std::pow(10.0, -9.0 / 20.0) / 0.5, 1e-5);
        loaded.panel->SetManager(nullptr);
    }
    normalizer->Release(nullptr);
    EXPECT_EQ(CXEfxNormalizeToGUI::TimeText(3600000 + 61001), "01:01:01:001");
}

} // namespace
