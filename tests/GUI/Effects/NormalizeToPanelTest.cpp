// The normalise-to panel: the read-out of the measured selection, the
// slider starting at the peak's level, and the gain the effect takes from
// the target level.

#include <cmath>
#include <memory>

#include <QCheckBox>

#include <gtest/gtest.h>

#include "CEfxNormalizeTo.h"
#include "CXEfxNormalizeToGUI.h"
#include "CXStandardSlider.h"
#include "EffectsGUITestSupport.h"

namespace {

using effectsgui::LoadedPanel;

// A stereo normaliser of the measured selection, with its panel loaded from
// the interface file and attached to it.
class NormalizeToPanelTest : public ::testing::Test {
protected:
    void Attach(const CEfxNormalizeTo::NormalizeToPrms& inPrms)
    {
        normalizer = new CEfxNormalizeTo();
        CEfxNormalizeTo::NormalizeToPrms prms = inPrms;
        ASSERT_EQ(normalizer->Initialize(2, &prms), 0);
        loaded = std::make_unique<LoadedPanel<CXEfxNormalizeToGUI>>();
        ASSERT_NE(loaded->panel, nullptr);
        ASSERT_EQ(loaded->panel->SetManager(normalizer), 0);
    }
    void TearDown() override
    {
        if (loaded != nullptr && loaded->panel != nullptr)
            loaded->panel->SetManager(nullptr);
        loaded.reset();
        if (normalizer != nullptr)
            normalizer->Release(nullptr);
    }

    CEfxNormalizeTo* normalizer = nullptr;
    std::unique_ptr<LoadedPanel<CXEfxNormalizeToGUI>> loaded;
};

TEST_F(NormalizeToPanelTest, ReadOutAndTargetLevel)
{
    CEfxNormalizeTo::NormalizeToPrms prms;
    prms.peakValue = -0.5;
    prms.peakPosition = 44100 * 61 + 44; // 1:01.001 at 44.1 kHz (44.1 frames per ms)
    prms.rmsLevel = 0.25;
    prms.clippedSamples = 3;
    prms.clipRatio = 0.0000125;
    ASSERT_NO_FATAL_FAILURE(Attach(prms));
    {
        const std::pair<std::int32_t, const char*> shown[] = {
            {2100, "2690144"}, {2101, "00:01:01:001"}, {2102, "-0.50"}, {2103, "-6.02"},
            {2104, "25.00"},   {2106, "-12.04"},       {2107, "3"},     {2108, "0.000013"}};
        for (const auto& [id, text] : shown)
            EXPECT_EQ(loaded->panel->GetReadOut(id), text) << id;
        CXStandardSlider* level = loaded->panel->GetSlider(CXEfxNormalizeToGUI::kLevelSlider);
        ASSERT_NE(level, nullptr);
        EXPECT_NEAR(level->GetSliderTableValue(), 20.0 * std::log10(0.5), 1e-6) << "the selection as it is";

        level->BroadcastValue(level->ConvertTableValue(0.0));
        EXPECT_NEAR(level->GetSliderTableValue(), 0.0, 1e-6);
        EXPECT_NEAR(normalizer->GetParameterValue(0), 2.0f, 1e-5) << "0 dB from a peak of -0.5";
        level->BroadcastValue(0.5);
        EXPECT_NEAR(normalizer->GetParameterValue(0), std::pow(10.0, -9.0 / 20.0) / 0.5, 1e-5);
    }
    EXPECT_EQ(CXEfxNormalizeToGUI::TimeText(3600000 + 61001), "01:01:01:001");
}

// The check box asks the editor for a marker at the peak when the level is
// applied; every channel still takes the one gain of the selection's peak, so
// the box must say that and nothing else.
TEST_F(NormalizeToPanelTest, OptionBoxAsksForThePeakMarker)
{
    CEfxNormalizeTo::NormalizeToPrms prms;
    prms.peakValue = 0.25;
    ASSERT_NO_FATAL_FAILURE(Attach(prms));
    {
        auto* box = loaded->panel->findChild<QCheckBox*>();
        ASSERT_NE(box, nullptr);
        const QString label = box->text();
        EXPECT_TRUE(label.contains("marker", Qt::CaseInsensitive)) << label.toStdString();
        EXPECT_FALSE(label.contains("channel", Qt::CaseInsensitive)) << label.toStdString();

        CEfxNormalizeTo::NormalizeToPrms stored;
        for (const std::uint8_t expected : {1, 0}) {
            box->click();
            ASSERT_EQ(normalizer->GetNormalizeToPrms(&stored), 0);
            EXPECT_EQ(stored.optionFlag, expected);
        }
        float level = 0.0f;
        normalizer->DoCommand(kEfxNormalizeCmdSetLevel, &level);
        EXPECT_FLOAT_EQ(normalizer->GetParameterValue(0), 4.0f);
        EXPECT_FLOAT_EQ(normalizer->GetParameterValue(1), 4.0f) << "one gain for every channel";
    }
}

} // namespace
