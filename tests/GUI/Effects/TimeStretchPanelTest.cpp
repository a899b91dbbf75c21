// The time stretch panel: one ratio entered four ways, the fields' ranges
// from the ratio slider's, the tempo the ratio is shown against, and that
// tempo counted with the BPM button.

#include <QPushButton>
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

// Exercises the panel against a real stretcher: each test enters values through Enter, which sets
// a field and broadcasts it, then compares the stretcher's ratio with what the fields show. The
// ratio divides length and multiplies tempo, so 1.2 turns 88200 frames into 73500 and 120 BPM into
// 144. Ratios run from 0.5 to 1.5. Entering a new length or tempo changes the ratio, while a new
// source tempo, typed or counted, leaves it alone and moves the new tempo. The panel must be
// attached to an initialized stretcher before use and detached before that stretcher is released.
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
        // TearDown also runs after a failed assertion in SetUp, so the panel may be null here. The
        // panel is a member and outlives this function, so it has to let go of the stretcher
        // before the release.
        if (mLoaded.panel != nullptr)
            mLoaded.panel->SetManager(nullptr);
        mStretcher->Release(nullptr);
    }
    // A missing field ends only this helper, not the calling test, because the assertion returns
    // from the function it stands in.
    void Enter(std::int32_t inField, double inValue)
    {
        CXEditNumCntrl* field = mLoaded.panel->GetField(inField);
        ASSERT_NE(field, nullptr) << inField;
        field->SetValue(inValue, true);
        field->BroadcastValueMessage();
    }
    // Has no null check, so it may only be asked for fields the panel has.
    double Shown(std::int32_t inField) const { return mLoaded.panel->GetField(inField)->GetDoubleValue(); }

    // Two seconds at 44100 Hz, which gives a round 2000 ms and whole frame counts at both ratio
    // limits: 58800 at 1.5 and 176400 at 0.5.
    static constexpr std::uint32_t kFrames = 88200;
    CEfxRTTimeStretcher* mStretcher = new CEfxRTTimeStretcher();
    LoadedPanel<Panel> mLoaded;
};

TEST_F(TimeStretchPanelTest, EveryEntrySetsOneRatioAndEveryFieldFollows)
{
    // The limits cross over: the largest ratio gives the shortest result, so 1.5 sets the minimum
    // and 0.5 the maximum.
    EXPECT_EQ(mLoaded.panel->GetField(Panel::kNewFrames)->GetMinimum(), static_cast<std::int32_t>(kFrames / 1.5));
    EXPECT_EQ(mLoaded.panel->GetField(Panel::kNewFrames)->GetMaximum(), static_cast<std::int32_t>(kFrames / 0.5));
    EXPECT_EQ(Shown(Panel::kSourceFrames), kFrames);
    EXPECT_EQ(Shown(Panel::kSourceMilliseconds), 2000.0);
    EXPECT_DOUBLE_EQ(Shown(Panel::kSourceTempo), 120.0);

    // The cases share one panel, so each starts from the ratio the last one left. The expected
    // ratios are 144 / 120 = 1.2, both range ends, and 2000 / 2500 = 0.8.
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
        // Frames and milliseconds are whole numbers, hence the cast and the tolerance of one: at
        // 1.2, 1666.67 ms is expected as 1666.
        EXPECT_NEAR(Shown(Panel::kNewFrames), static_cast<std::int32_t>(kFrames / c.ratio), 1.0);
        EXPECT_NEAR(Shown(Panel::kNewMilliseconds), static_cast<std::int32_t>(2000.0 / c.ratio), 1.0);
        EXPECT_NEAR(Shown(Panel::kNewTempo), 120.0 * c.ratio, 1e-2);
        EXPECT_NEAR(mLoaded.panel->GetSlider(Panel::kRatioSlider)->GetSliderTableValue(), c.ratio, 1e-6);
    }
}

TEST_F(TimeStretchPanelTest, SourceTempoReRangesTheNewTempoWithoutACommand)
{
    Enter(Panel::kNewTempo, 132.0); // ratio 1.1
    // Read back instead of written as 1.1, so the later comparisons test that the ratio stayed
    // put, not how exactly it was entered.
    const double ratio = mStretcher->GetTimeStretchingRatio();
    Enter(Panel::kSourceTempo, 100.0);
    EXPECT_DOUBLE_EQ(mStretcher->GetTimeStretchingRatio(), ratio);
    EXPECT_NEAR(Shown(Panel::kNewTempo), 110.0, 1e-2);
    // A source tempo of 0 defines no ratio: nothing is sent.
    Enter(Panel::kSourceTempo, 0.0);
    Enter(Panel::kNewTempo, 50.0);
    EXPECT_DOUBLE_EQ(mStretcher->GetTimeStretchingRatio(), ratio);
}

// Stands for the modal tempo count: records what it was asked and answers
// the scripted result.
struct FakeBpmDialog {
    // Static, so its address fits the panel's dialog hook. The outputs are written only for a
    // nonzero result; a cancelled count leaves the caller's variables untouched.
    static std::int32_t Run(std::uint32_t* outCount, float* outTempo, std::uint32_t inRate, std::uint32_t inLength)
    {
        ++calls;
        rate = inRate;
        length = inLength;
        if (result != 0) {
            *outCount = 2;
            *outTempo = tempo;
        }
        return result;
    }
    static inline int calls = 0;
    static inline std::uint32_t rate = 0;
    static inline std::uint32_t length = 0;
    static inline std::int32_t result = 0;
    static inline float tempo = 0.0f;
};

TEST_F(TimeStretchPanelTest, BpmButtonCountsTheSourceTempoAndKeepsTheRatio)
{
    // The hook and the default tempo are static and shared by all panels, so both are saved here
    // and put back at the end.
    const auto savedDialog = Panel::sBpmDialog;
    const float savedTempo = Panel::sDefaultTempo;
    Panel::sBpmDialog = &FakeBpmDialog::Run;
    auto* button = mLoaded.panel->findChild<QPushButton*>("ctrW_2103");
    ASSERT_NE(button, nullptr);
    Enter(Panel::kNewTempo, 132.0); // ratio 1.1
    const double ratio = mStretcher->GetTimeStretchingRatio();

    // The cancelled case has to come first, as it expects the original 120 BPM and the saved
    // default tempo, which a successful count replaces. At ratio 1.1 the new tempo goes from 132
    // to 110 and then to 88.55.
    struct {
        const char* name;
        std::int32_t result;
        float tempo;
        double source; // the source tempo shown after
    } const cases[] = {{"cancelled", 0, 90.0f, 120.0}, {"counted", 1, 100.0f, 100.0}, {"counted again", 1, 80.5f, 80.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBpmDialog::calls = 0;
        FakeBpmDialog::result = c.result;
        FakeBpmDialog::tempo = c.tempo;
        button->click();
        EXPECT_EQ(FakeBpmDialog::calls, 1);
        EXPECT_EQ(FakeBpmDialog::rate, 44100u);
        EXPECT_EQ(FakeBpmDialog::length, kFrames);
        EXPECT_NEAR(Shown(Panel::kSourceTempo), c.source, 1e-2);
        EXPECT_NEAR(Shown(Panel::kNewTempo), c.source * ratio, 1e-2);
        EXPECT_EQ(mStretcher->GetTimeStretchingRatio(), ratio) << "no command is sent";
        EXPECT_NEAR(Shown(Panel::kNewFrames), static_cast<std::int32_t>(kFrames / ratio), 1.0);
        if (c.result != 0)
            EXPECT_EQ(Panel::sDefaultTempo, c.tempo) << "the counted tempo is remembered";
        else
            EXPECT_EQ(Panel::sDefaultTempo, savedTempo);
    }
    // The new tempo's range follows the counted tempo: entering past it is
    // held at 1.5 times the counted tempo.
    Enter(Panel::kNewTempo, 1000.0);
    // The last count was 80.5, so 1000 is held at 120.75, and 120.75 / 80.5 gives 1.5.
    EXPECT_NEAR(mStretcher->GetTimeStretchingRatio(), 1.5, 1e-3);

    // Without an installed dialog the button does nothing.
    Panel::sBpmDialog = nullptr;
    FakeBpmDialog::calls = 0;
    button->click();
    EXPECT_EQ(FakeBpmDialog::calls, 0);
    Panel::sBpmDialog = savedDialog;
    Panel::sDefaultTempo = savedTempo;
}

} // namespace
