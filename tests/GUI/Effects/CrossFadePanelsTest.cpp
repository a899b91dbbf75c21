// The panels that join two pieces of audio: the cross-fade loop and repeat,
// the cross-fade paste, the replace and copy cross-fade, and the mix. Lengths
// are ranged in milliseconds and sent in frames; each panel's answers from
// its effect move its sliders.

#include <cmath>

#include <gtest/gtest.h>

#include <QMenu>

#include "CAudioSelection.h"
#include "CEfxInOutGain.h"
#include "CEfxMix.h"
#include "CEfxXFade.h"
#include "CEfxXFadeLoop.h"
#include "CEfxXPaste.h"
#include "CXEditNumCntrl.h"
#include "CXEfxInOutGainGUI.h"
#include "CXEfxMixGUI.h"
#include "CXEfxXFadeGUI.h"
#include "CXEfxXFadeLoopGUI.h"
#include "CXEfxXPasteGUI.h"
#include "CXEfxXRepeatGUI.h"
#include "CXMenuController.h"
#include "CXStandardSlider.h"
#include "EffectsGUITestSupport.h"

namespace {

using effectsgui::LoadedPanel;

// Releases an effect made with new when the test ends.
template <class T> struct Owned {
    // An Owned declared before its panel is destroyed after it, as locals and members go in
    // reverse order, so the effect is still there while the panel is torn down.
    T* effect = new T();
    ~Owned() { effect->Release(nullptr); }
};

// Reads one stage's curve exponent from an envelope. EXPECT is used because a fatal ASSERT cannot
// stand in a function that returns a value; if the read fails without writing, the 0 returned
// matches none of the exponents tested here.
float StageExponent(const CEfxInOutGain* inEnvelope, std::uint32_t inStage)
{
    float exponent = 0.0f;
    EXPECT_EQ(inEnvelope->GetEnvStageCurveExpAtIndex(1, inStage, &exponent), 0);
    return exponent;
}

// One loop and what its cross-fade may be. In each row the maximum is the smaller of the frames
// before the loop and the frames inside it: a loop from 10000 to 30000 has 10000 before and 20000
// inside, so 10000.
struct LoopCase {
    const char* name;
    std::uint32_t loopStart, loopEnd;
    std::uint32_t maximum; // frames
    // The maximum in whole milliseconds, the fraction dropped: 10000 frames at 44100 Hz are 226.76
    // ms, held as 226.
    double topMs;
    std::uint32_t answer;  // frames the effect announces
    // The answer divided by the maximum in frames, not in milliseconds: 2500 of 10000 is 0.25,
    // while 56.69 ms of the 226 ms table would give about 0.2508 and fail the tolerance.
    double answerPosition;
};

class XFadeLoopPanelTest : public ::testing::TestWithParam<LoopCase> {};

// Follows one length both ways: the slider's position goes to the effect as frames, then a length
// set on the effect comes back as a position. The slider's range is read after binding, since it
// depends on the effect's loop.
TEST_P(XFadeLoopPanelTest, SliderRangesTheLongestCrossFadeTheLoopAllows)
{
    const LoopCase& c = GetParam();
    Owned<CEfxXFadeLoop> loop;
    ASSERT_EQ(loop.effect->Initialize(44100, c.loopStart, c.loopEnd), 0);
    ASSERT_EQ(loop.effect->GetMaxXFadeLength(), c.maximum);
    LoadedPanel<CXEfxXFadeLoopGUI> loaded;
    ASSERT_NE(loaded.panel, nullptr);
    ASSERT_EQ(loaded.panel->SetManager(loop.effect), 0);
    CXStandardSlider* slider = loaded.panel->GetSlider(CXEfxXFadeLoopGUI::kLengthSlider);
    ASSERT_NE(slider, nullptr);
    EXPECT_DOUBLE_EQ(slider->GetTableMaxValue(), c.topMs);

    // The end of the travel has to give the exact frame maximum. Going through the
    // whole-millisecond table would lose frames: 226 ms are only about 9967 frames, not 10000.
    slider->BroadcastValue(1.0);
    EXPECT_EQ(loop.effect->GetXFadeLength(), c.maximum) << "the end of the travel is the longest cross-fade";

    // The command takes the address of a writable value, so the constant case's answer is copied
    // first.
    std::uint32_t answer = c.answer;
    loop.effect->DoCommand(kEfxXFadeLoopCmdSetLength, &answer);
    EXPECT_NEAR(slider->GetSliderNormValue(), c.answerPosition, 1e-9);
    // The panel lets go of the effect while both still exist; after this the panel is destroyed
    // first and the effect released last.
    loaded.panel->SetManager(nullptr);
}

// The rows cover each side of the minimum and its zero. 30000 to 34410 leaves 4410 frames inside,
// exactly 100 ms, and the answer 4410 fills the travel. A loop starting at frame 0 has nothing
// before it to fade from, so the range is empty and the slider must rest at 0 rather than divide
// by zero.
INSTANTIATE_TEST_SUITE_P(Loops, XFadeLoopPanelTest,
                         ::testing::Values(LoopCase{"StartIsShorter", 10000, 30000, 10000, 226.0, 2500, 0.25},
                                           LoopCase{"LengthIsShorter", 30000, 34410, 4410, 100.0, 4410, 1.0},
                                           LoopCase{"LoopAtTheStart", 0, 30000, 0, 0.0, 0, 0.0}),
                         [](const auto& inInfo) { return std::string(inInfo.param.name); });

// Checks the curve in both directions: from menu item to exponent by sending, and from exponent to
// menu item by binding again.
TEST(XFadeLoopPanelTest, CurveMenuSendsItsExponentAndShowsTheEffectsCurveAtBinding)
{
    Owned<CEfxXFadeLoop> loop;
    ASSERT_EQ(loop.effect->Initialize(44100, 10000, 30000), 0);
    LoadedPanel<CXEfxXFadeLoopGUI> loaded;
    ASSERT_NE(loaded.panel, nullptr);
    ASSERT_EQ(loaded.panel->SetManager(loop.effect), 0);
    CXMenuController* menu = loaded.panel->GetMenu(CXEfxXFadeLoopGUI::kCurveMenu);
    ASSERT_NE(menu, nullptr);
    // Menu items count from 1 and the array from 0, hence the item - 1 below.
    const float exponents[] = {0.75f, 0.5f, 0.25f};
    for (std::uint16_t item = 1; item <= 3; ++item) {
        // Choosing comes before sending, because the command carries the menu's current item.
        menu->SetCurrentMenuItem(item);
        menu->SendControlCommand();
        EXPECT_FLOAT_EQ(loop.effect->GetXFadeCoefficient(), exponents[item - 1]) << "item " << item;
    }
    // 0.6 is no item's exponent, yet an item must be shown for it. This panel shows item 1,
    // whereas the replace cross-fade panel tested below shows item 2 for the same value.
    for (const auto& [exponent, item] : {std::pair{0.6f, 1}, std::pair{0.5f, 2}, std::pair{0.25f, 3}}) {
        float curve = exponent;
        loop.effect->DoCommand(kEfxXFadeLoopCmdSetCurve, &curve);
        // Binding the same effect a second time makes the panel read the curve afresh, so the menu
        // is checked after it.
        ASSERT_EQ(loaded.panel->SetManager(loop.effect), 0);
        EXPECT_EQ(menu->GetCurrentMenuItem(), item) << "exponent " << exponent;
    }
    loaded.panel->SetManager(nullptr);
}

// The repeat panel works on the same kind of effect as the loop panel, but here it is the number
// of cycles that is sent.
TEST(XRepeatPanelTest, CyclesFieldRunsFromOneTo999AndSendsItsCount)
{
    Owned<CEfxXFadeLoop> loop;
    ASSERT_EQ(loop.effect->Initialize(44100, 10000, 30000), 0);
    LoadedPanel<CXEfxXRepeatGUI> loaded;
    ASSERT_NE(loaded.panel, nullptr);
    ASSERT_EQ(loaded.panel->SetManager(loop.effect), 0);
    CXEditNumCntrl* cycles = loaded.panel->GetCyclesField();
    ASSERT_NE(cycles, nullptr);
    EXPECT_EQ(cycles->GetValue(), 1);
    cycles->SetValue(5, true);
    // The effect's count is checked after the explicit broadcast, which delivers the field's value
    // to the panel.
    cycles->BroadcastValueMessage();
    EXPECT_EQ(loop.effect->GetNumOfCycles(), 5u);
    // Entries outside the range are held at the nearer limit instead of being refused: 0 becomes 1
    // and 5000 becomes 999.
    for (const auto& [typed, held] : {std::pair{0, 1}, std::pair{5000, 999}}) {
        cycles->SetValue(typed, true);
        EXPECT_EQ(cycles->GetValue(), held) << typed;
    }
    loaded.panel->SetManager(nullptr);
}

// The field beside each slider shows the length of the fade the slider sets:
// the end of the travel is half the longest fade, 500 ms of 1000.
TEST(XPastePanelTest, HalfTheLongestFadeAtTheEndOfTheTravelAndTheFieldShowsTheFadeMade)
{
    Owned<CEfxXPaste> paste;
    CAudioSelection range(2, 0, 88200);
    // The last two arguments are the longest fade-in and fade-out in frames. 44100 frames are 1000
    // ms, so each slider ends at 22050 frames or 500 ms.
    ASSERT_EQ(paste.effect->Initialize(44100, &range, 44100, 44100), 0);
    LoadedPanel<CXEfxXPasteGUI> loaded;
    ASSERT_NE(loaded.panel, nullptr);
    ASSERT_EQ(loaded.panel->SetManager(paste.effect), 0);
    for (const std::int32_t id : {CXEfxXPasteGUI::kFadeInSlider, CXEfxXPasteGUI::kFadeOutSlider}) {
        SCOPED_TRACE(id);
        // Asks the effect anew at each call, so it gives the length after the latest command for
        // the slider under test.
        const auto fade = [&] {
            return id == CXEfxXPasteGUI::kFadeInSlider ? paste.effect->GetFadeInLength()
                                                       : paste.effect->GetFadeOutLength();
        };
        CXStandardSlider* slider = loaded.panel->GetSlider(id);
        ASSERT_NE(slider, nullptr);
        EXPECT_DOUBLE_EQ(slider->GetTableMaxValue(), 500.0);
        slider->BroadcastValue(1.0);
        EXPECT_EQ(fade(), 22050u);
        EXPECT_NEAR(slider->GetSliderTableValue(), 500.0, 1e-9);
        // 11025 of the 22050 frames at the end of the travel is position 0.5. Measured against the
        // full 44100 it would be 0.25, so this catches a panel that halves in one direction only.
        CEfxInOutGain::SetEfxInOutFadeMsg answer{2, 11025};
        paste.effect->DoCommand(id == CXEfxXPasteGUI::kFadeInSlider ? kEfxXPasteCmdSetFadeIn : kEfxXPasteCmdSetFadeOut,
                                &answer);
        EXPECT_NEAR(slider->GetSliderNormValue(), 0.5, 1e-9);
        EXPECT_NEAR(slider->GetSliderTableValue(), 250.0, 1e-9) << "11025 frames at 44100 Hz";
    }
    loaded.panel->SetManager(nullptr);
}

// A longest fade of 0 leaves nothing to scale by, so an announced length has no position and the
// slider must stay where it is.
TEST(XPastePanelTest, WithNoLongestFadeTheEffectsAnswersLeaveTheSliders)
{
    Owned<CEfxXPaste> paste;
    CAudioSelection range(2, 0, 88200);
    ASSERT_EQ(paste.effect->Initialize(44100, &range, 0, 0), 0);
    LoadedPanel<CXEfxXPasteGUI> loaded;
    ASSERT_NE(loaded.panel, nullptr);
    ASSERT_EQ(loaded.panel->SetManager(paste.effect), 0);
    CXStandardSlider* slider = loaded.panel->GetSlider(CXEfxXPasteGUI::kFadeInSlider);
    ASSERT_NE(slider, nullptr);
    const double before = slider->GetSliderNormValue();
    CEfxInOutGain::SetEfxInOutFadeMsg answer{2, 100};
    // The answer is handed straight to the panel, bypassing the effect, so the panel surely meets
    // a length of 100 frames with a longest fade of 0.
    loaded.panel->ListenFromManager(kEfxXPasteCmdSetFadeIn, &answer);
    // Exact equality also catches a division by zero, since a NaN position equals nothing.
    EXPECT_EQ(slider->GetSliderNormValue(), before);
    loaded.panel->SetManager(nullptr);
}

// "Replace With X-Fade" and "Copy Channel" on a selection of 88,200 frames.
class XFadePanelTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body but not TearDown. The effect is initialised before
    // binding because the panel takes its ranges from it: half of 88200 frames is 44100, or 1000
    // ms.
    void SetUp() override
    {
        CAudioSelection range(2, 0, 88200);
        ASSERT_EQ(mReplace.effect->Initialize(44100, &range, nullptr), 0);
        ASSERT_NE(mLoaded.panel, nullptr);
        ASSERT_EQ(mLoaded.panel->SetManager(mReplace.effect), 0);
    }
    void TearDown() override
    {
        // The panel is null when loading failed, and TearDown runs even then.
        if (mLoaded.panel != nullptr)
            mLoaded.panel->SetManager(nullptr);
    }
    // Declared before the panel so that it is destroyed after it.
    Owned<CEfxXReplace> mReplace;
    LoadedPanel<CXEfxXFadeGUI> mLoaded;
};

// One slider drives two envelopes, so each move is checked on both; lengths that differed would
// leave the two sides of the cross-fade out of step.
TEST_F(XFadePanelTest, EachSliderSetsItsCrossFadeOnBothEnvelopes)
{
    CEfxInOutGain* out = mReplace.effect->GetEnvelope1();
    CEfxInOutGain* in = mReplace.effect->GetEnvelope2();
    struct {
        std::int32_t slider;
        std::int32_t command;
        // A pointer to the getter that belongs to the row's slider, which lets one loop body check
        // fade-in and fade-out alike.
        std::int64_t (CEfxInOutGain::*length)(std::uint32_t) const;
    } const cases[] = {{2000, kEfxInOutCmdSetFadeIn, &CEfxInOutGain::GetFadeInLength},
                       {2001, kEfxInOutCmdSetFadeOut, &CEfxInOutGain::GetFadeOutLength}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        CXStandardSlider* slider = mLoaded.panel->GetSlider(c.slider);
        ASSERT_NE(slider, nullptr);
        EXPECT_DOUBLE_EQ(slider->GetTableMaxValue(), 1000.0);
        EXPECT_EQ(slider->GetSliderNormValue(), 0.0) << "the effect starts without cross-fades";
        slider->BroadcastValue(1.0);
        EXPECT_EQ((out->*c.length)(0), 44100);
        EXPECT_EQ((in->*c.length)(0), 44100);
        EXPECT_EQ((in->*c.length)(1), 44100);
        CEfxInOutGain::SetEfxInOutFadeMsg answer{2, 11025};
        // The command goes to the whole effect, not to one envelope, and its answer moves the
        // slider to 11025 / 44100 = 0.25.
        mReplace.effect->DoCommand(c.command, &answer);
        EXPECT_NEAR(slider->GetSliderNormValue(), 0.25, 1e-9);
    }
}

TEST_F(XFadePanelTest, CurveMenusSetBothEnvelopesAndAreReadFromTheFirst)
{
    const float exponents[] = {0.75f, 0.5f, 0.25f};
    // Pairs each menu with the envelope stage it shapes: 2 holds the fade-in curve and 4 the
    // fade-out curve.
    for (const auto& [menuID, stage] : {std::pair{2010, 2u}, std::pair{2011, 4u}}) {
        CXMenuController* menu = mLoaded.panel->GetMenu(menuID);
        ASSERT_NE(menu, nullptr);
        // Item 2 before anything is sent stands for the exponent 0.5.
        EXPECT_EQ(menu->GetCurrentMenuItem(), 2);
        for (std::uint16_t item = 1; item <= 3; ++item) {
            SCOPED_TRACE(testing::Message() << menuID << " item " << item);
            menu->SetCurrentMenuItem(item);
            menu->SendControlCommand();
            EXPECT_FLOAT_EQ(StageExponent(mReplace.effect->GetEnvelope1(), stage), exponents[item - 1]);
            EXPECT_FLOAT_EQ(StageExponent(mReplace.effect->GetEnvelope2(), stage), exponents[item - 1]);
        }
    }
    // The loop left both menus on item 3, so the items 1 and 2 expected below can only come from a
    // new reading: 0.75 is item 1, and 0.6, which has no item of its own, falls to item 2.
    CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{2, 0.75f};
    mReplace.effect->DoCommand(kEfxInOutCmdFadeInCurveByExp, &curve);
    curve.exponent = 0.6f;
    mReplace.effect->DoCommand(kEfxInOutCmdFadeOutCurveByExp, &curve);
    ASSERT_EQ(mLoaded.panel->SetManager(mReplace.effect), 0);
    EXPECT_EQ(mLoaded.panel->GetMenu(2010)->GetCurrentMenuItem(), 1);
    EXPECT_EQ(mLoaded.panel->GetMenu(2011)->GetCurrentMenuItem(), 2);
}

// TearDown unbinds again after this test, so unbinding must also work on a panel that has no
// effect.
TEST_F(XFadePanelTest, UnboundControlsChangeNothing)
{
    mLoaded.panel->SetManager(nullptr);
    SliderValueMsg end{};
    end.normValue = 1.0;
    // Delivered by hand, as a slider at the end of its travel would send it. Status 0 means the
    // message is dropped quietly, not reported as an error.
    EXPECT_EQ(mLoaded.panel->ListenToMessageFromController(2000, &end), 0);
    EXPECT_EQ(mReplace.effect->GetEnvelope1()->GetFadeInLength(0), 0);
    Owned<CEfxMix> mix; // not a cross-fade: refused
    CAudioSelection range(2, 0, 100);
    ASSERT_EQ(mix.effect->Initialize(44100, &range, nullptr), 0);
    EXPECT_NE(mLoaded.panel->SetManager(mix.effect), 0);
}

// The layout is checked before binding because it comes from building the panel; the gains need
// the effect and follow after it.
TEST(MixPanelTest, HalvesStandSideBySideAndEachGainMovesOnlyItsEnvelope)
{
    Owned<CEfxMix> mix;
    CAudioSelection range(2, 0, 44100);
    ASSERT_EQ(mix.effect->Initialize(44100, &range, &range), 0);
    LoadedPanel<CXEfxMixGUI> loaded;
    ASSERT_NE(loaded.panel, nullptr);
    CXEfxInOutGainGUI* first = loaded.panel->GetSubPanel(1);
    CXEfxInOutGainGUI* second = loaded.panel->GetSubPanel(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->parentWidget(), loaded.panel);
    EXPECT_EQ(first->x(), 0);
    EXPECT_GT(first->width(), 0);
    EXPECT_EQ(second->x(), first->width());
    EXPECT_EQ(second->y(), 0);
    // Both halves use the same control numbers, so a search of the whole panel could hand the
    // second half the first one's fields. The ancestor check catches that.
    for (CXEfxInOutGainGUI* half : {first, second})
        for (const std::int32_t id : {2000, 2001, 2002}) {
            SCOPED_TRACE(id);
            CXStandardSlider* slider = half->GetSlider(id);
            ASSERT_NE(slider, nullptr);
            ASSERT_NE(slider->GetValueDisplay(), nullptr);
            EXPECT_TRUE(half->isAncestorOf(slider->GetValueDisplay())) << "each half shows its values in its own fields";
        }
    ASSERT_EQ(loaded.panel->SetManager(mix.effect), 0);
    // Each half is bound to one envelope of the mix, not to the mix itself, which is why a gain
    // move stays in its own half.
    EXPECT_EQ(first->GetManager(), mix.effect->GetEnvelope1());
    EXPECT_EQ(second->GetManager(), mix.effect->GetEnvelope2());

    // The gain slider's table runs -96 ... +6 dB over 8 points: -6 dB is point 5.
    const double minusSix = 4.0 / 7.0;
    // The rows build on each other: -6 dB is 10^(-6/20) = 0.5012, and in the second row the first
    // envelope still has that gain from the first row.
    const struct {
        CXEfxInOutGainGUI* half;
        float firstGain, secondGain;
    } cases[] = {{first, 0.5012f, 1.0f}, {second, 0.5012f, 0.5012f}};
    for (const auto& c : cases) {
        CXStandardSlider* gain = c.half->GetSlider(CXEfxInOutGainGUI::kGainSlider);
        ASSERT_NE(gain, nullptr);
        gain->BroadcastValue(minusSix);
        EXPECT_NEAR(mix.effect->GetEnvelope1()->GetGain(0), c.firstGain, 1e-4);
        EXPECT_NEAR(mix.effect->GetEnvelope2()->GetGain(0), c.secondGain, 1e-4);
    }
    loaded.panel->SetManager(nullptr);
}

} // namespace
