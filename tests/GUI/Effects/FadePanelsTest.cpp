// The fade and gain panels on a fade-and-gain effect set up the way the
// editor sets it up: slider ranges in milliseconds, lengths sent in frames,
// the effect's answers moving the sliders, the gain slider's dB table, and
// the curve menus' exponents.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <QMenu>

#include "CAudioSelection.h"
#include "CEfxInOutGain.h"
#include "CXEditNumCntrl.h"
#include "CXEfxFadeInGUI.h"
#include "CXEfxFadeInOutGUI.h"
#include "CXEfxFadeOutGUI.h"
#include "CXEfxFadeOutInGUI.h"
#include "CXEfxInOutGainGUI.h"
#include "CXMenuController.h"
#include "CXStandardSlider.h"
#include "EffectsGUITestSupport.h"

namespace {

using effectsgui::LoadedPanel;

// A fade-and-gain effect over inFrames frames at 44.1 kHz with the levels of
// one of the editor's operations; "Fade In" and "Fade Out" start with the
// fade over the whole selection, as the editor makes them.
struct Effect {
    CEfxInOutGain* gain = new CEfxInOutGain();
    // Levels are the amplitudes before, between and after the fades. A nonzero inWholeFade is the
    // command that sets one fade's length to all inFrames, given before any panel is bound so that
    // binding finds it in place.
    Effect(std::uint32_t inFrames, float inHead, float inMiddle, float inTail, std::int32_t inWholeFade = 0)
    {
        CAudioSelection selection(2, 0, inFrames);
        // EXPECT rather than ASSERT, because a constructor cannot use the fatal form.
        EXPECT_EQ(gain->Initialize(44100, &selection, inHead, inMiddle, inTail), 0);
        if (inWholeFade != 0) {
            CEfxInOutGain::SetEfxInOutFadeMsg fade{2, inFrames};
            gain->DoCommand(inWholeFade, &fade);
        }
    }
    ~Effect() { gain->Release(nullptr); }
};

// Binds a loaded panel and returns it, or null when loading failed, so callers assert on the
// result before using it. Callers declare the effect before the panel, which lets the panel go
// first at the end of the test.
template <class T> T* Bound(LoadedPanel<T>& ioLoaded, CEfxInOutGain* inEffect)
{
    EXPECT_NE(ioLoaded.panel, nullptr);
    if (ioLoaded.panel != nullptr) {
        EXPECT_EQ(ioLoaded.panel->SetManager(inEffect), 0);
    }
    return ioLoaded.panel;
}

// One panel, slider and selection length. Fade In&Out shares the selection between two fades, so
// each may take half of it; Fade In and Fade Out may take the whole.
struct LengthCase {
    const char* name;
    std::uint32_t frames;
    int panel; // 0 Fade In&Out, 1 Fade In, 2 Fade Out
    std::int32_t slider;
    double topMs;        // the slider's table maximum
    double shownMs;      // its table value at binding
    std::uint32_t sentAtEnd; // frames sent with the slider at the end of its travel
    std::uint32_t answer;    // frames the effect announces
    // The answer divided by the longest fade in frames. It is not used in the row with an empty
    // selection.
    double answerPosition;   // where that answer puts the slider (none: it stays)
};

class FadeLengthTest : public ::testing::TestWithParam<LengthCase> {};

// Checks the range and position at binding, then the length sent from the end of the travel, then
// the position an announced length gives.
TEST_P(FadeLengthTest, RangesInMillisecondsAndLengthsInFrames)
{
    const LengthCase& c = GetParam();
    const bool in = c.panel == 1;
    // The levels follow the operation: Fade In goes 0, 1, 1, Fade Out 1, 1, 0 and Fade In&Out 0,
    // 1, 0. The single fades also start over the whole selection, while the pair starts with no
    // fades.
    Effect effect(c.frames, c.panel == 2 ? 1.0f : 0.0f, 1.0f, c.panel == 1 ? 1.0f : 0.0f,
                  c.panel == 0 ? 0 : in ? kEfxInOutCmdSetFadeIn : kEfxInOutCmdSetFadeOut);
    // All three panels are loaded because their types differ, but only the one the case names is
    // bound.
    LoadedPanel<CXEfxFadeInOutGUI> both;
    LoadedPanel<CXEfxFadeInGUI> fadeIn;
    LoadedPanel<CXEfxFadeOutGUI> fadeOut;
    // The cast gives the branches one common pointer type, as the conditional operator needs; from
    // here on the test works through that type alone.
    CXEfxFadeInOutGUI* panel = c.panel == 0   ? Bound(both, effect.gain)
                               : c.panel == 1 ? static_cast<CXEfxFadeInOutGUI*>(Bound(fadeIn, effect.gain))
                                              : Bound(fadeOut, effect.gain);
    ASSERT_NE(panel, nullptr);
    CXStandardSlider* slider = panel->GetSlider(c.slider);
    ASSERT_NE(slider, nullptr);
    EXPECT_DOUBLE_EQ(slider->GetTableMaxValue(), c.topMs);
    EXPECT_NEAR(slider->GetSliderTableValue(), c.shownMs, 1e-9);

    slider->BroadcastValue(1.0);
    const auto sent = c.slider == CXEfxFadeInOutGUI::kFadeInSlider ? effect.gain->GetFadeInLength(0)
                                                                   : effect.gain->GetFadeOutLength(0);
    EXPECT_EQ(sent, static_cast<std::int64_t>(c.sentAtEnd));

    // Read after the move to the end, so the empty case compares with where the slider stood just
    // before the answer.
    const double before = slider->GetSliderNormValue();
    CEfxInOutGain::SetEfxInOutFadeMsg answer{2, c.answer};
    effect.gain->DoCommand(c.slider == CXEfxFadeInOutGUI::kFadeInSlider ? kEfxInOutCmdSetFadeIn : kEfxInOutCmdSetFadeOut,
                           &answer);
    // With 0 frames the longest fade is 0 and an answer of 100 frames has no position. Equality is
    // exact, so a NaN from dividing by zero would fail too.
    if (c.frames == 0) {
        EXPECT_EQ(slider->GetSliderNormValue(), before) << "with nothing selected the slider stays";
    } else {
        EXPECT_NEAR(slider->GetSliderNormValue(), c.answerPosition, 1e-9);
    }
}

// The odd row separates rounding from scaling: half of 44101 is 22050.5, sent as 22050 whole
// frames, yet the answer is placed by the unrounded half, 11025 / 22050.5. In the Fade In row
// 11025 of 44100 frames is 0.25, and in the Fade Out row 22050 of 44100 is 0.5.
INSTANTIATE_TEST_SUITE_P(
    Panels, FadeLengthTest,
    ::testing::Values(LengthCase{"FadeInOut", 44100, 0, 2000, 500.0, 0.0, 22050, 11025, 0.5},
                      LengthCase{"FadeInOutOdd", 44101, 0, 2001, 500.0, 0.0, 22050, 11025, 11025.0 / 22050.5},
                      LengthCase{"FadeIn", 44100, 1, 2000, 1000.0, 1000.0, 44100, 11025, 0.25},
                      LengthCase{"FadeOut", 44100, 2, 2001, 1000.0, 1000.0, 44100, 22050, 0.5},
                      LengthCase{"Empty", 0, 0, 2000, 0.0, 0.0, 0, 100, 0.0}),
    [](const auto& inInfo) { return std::string(inInfo.param.name); });

// Covers the whole circle: position to decibels to the amplitude stored in the effect, and from
// the effect's answer back to the position.
TEST(ChangeGainPanelTest, GainSliderSendsAmplitudesOfItsDecibelTable)
{
    Effect effect(44100, 1.0f, 1.0f, 1.0f);
    LoadedPanel<CXEfxInOutGainGUI> loaded;
    CXEfxInOutGainGUI* panel = Bound(loaded, effect.gain);
    ASSERT_NE(panel, nullptr);
    CXStandardSlider* gain = panel->GetSlider(CXEfxInOutGainGUI::kGainSlider);
    ASSERT_NE(gain, nullptr);
    EXPECT_NEAR(gain->GetSliderTableValue(), 0.0, 1e-9) << "a middle level of 1 is 0 dB";

    // The bottom must be true silence: -96 dB taken literally would be about 0.000016, just
    // outside the tolerance of 0.00001. Position 0.5 lies halfway between table points 4 and 5 and
    // gives -9 dB, about 0.3548; the top is +6 dB, about 1.9953.
    struct {
        double position;
        float amplitude;
    } const cases[] = {{0.0, 0.0f},
                       {0.5, static_cast<float>(std::pow(10.0, -9.0 / 20.0))},
                       {1.0, static_cast<float>(std::pow(10.0, 6.0 / 20.0))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        gain->BroadcastValue(c.position);
        EXPECT_NEAR(effect.gain->GetGain(0), c.amplitude, 1e-5);
        EXPECT_NEAR(gain->GetSliderNormValue(), c.position, 1e-6) << "the effect's answer places the slider";
    }
    // Amplitude 0 has no finite decibel value, so the field shows a text instead of a number.
    // Starting at silence also means the -6 dB sent next has to change the gain to pass.
    gain->BroadcastValue(0.0);
    ASSERT_NE(gain->GetValueDisplay(), nullptr);
    EXPECT_EQ(gain->GetValueDisplay()->DisplayText(), "-INF");

    // -6 dB typed into the field is sent like a slider move.
    gain->BroadcastValue(gain->ConvertTableValue(-6.0));
    EXPECT_NEAR(effect.gain->GetGain(0), std::pow(10.0, -6.0 / 20.0), 1e-5);
}

// A level of 0 would be minus infinity in decibels, so binding has to place the slider at the
// bottom instead of computing a position from it.
TEST(ChangeGainPanelTest, SilentMiddleLevelPutsTheSliderAtTheBottom)
{
    Effect effect(44100, 1.0f, 0.0f, 1.0f);
    LoadedPanel<CXEfxInOutGainGUI> loaded;
    CXEfxInOutGainGUI* panel = Bound(loaded, effect.gain);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetSlider(CXEfxInOutGainGUI::kGainSlider)->GetSliderNormValue(), 0.0);
}

TEST(FadeCurveMenuTest, ItemsSendTheirExponentsToTheirFade)
{
    Effect effect(44100, 1.0f, 0.0f, 1.0f);
    LoadedPanel<CXEfxFadeOutInGUI> loaded;
    // The Fade Out&In panel is used through the Fade In&Out type, whose menu numbers it shares.
    CXEfxFadeInOutGUI* panel = Bound(loaded, effect.gain);
    ASSERT_NE(panel, nullptr);
    const float exponents[] = {0.75f, 0.5f, 0.25f};
    for (const std::int32_t menuID : {CXEfxFadeInOutGUI::kFadeInMenu, CXEfxFadeInOutGUI::kFadeOutMenu}) {
        CXMenuController* menu = panel->GetMenu(menuID);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetMaxValue(), 3);
        for (std::uint16_t item = 1; item <= 3; ++item) {
            SCOPED_TRACE(testing::Message() << menuID << " item " << item);
            menu->SetCurrentMenuItem(item);
            menu->SendControlCommand();
            float exponent = 0.0f;
            // The stage follows the menu, 2 for the fade-in and 4 for the fade-out, so an exponent
            // sent to the wrong fade is noticed.
            ASSERT_EQ(effect.gain->GetEnvStageCurveExpAtIndex(1, menuID == CXEfxFadeInOutGUI::kFadeInMenu ? 2 : 4,
                                                              &exponent),
                      0);
            EXPECT_FLOAT_EQ(exponent, exponents[item - 1]);
        }
    }
    // Read back at binding: 0.25 shows item 3, anything but 0.75 and 0.25 item 2.
    CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{2, 0.6f};
    // The loop left both fades at 0.25. Only the fade-out is changed, so after binding again the
    // fade-in menu must still be on item 3.
    effect.gain->DoCommand(kEfxInOutCmdFadeOutCurveByExp, &curve);
    ASSERT_EQ(panel->SetManager(effect.gain), 0);
    EXPECT_EQ(panel->GetMenu(CXEfxFadeInOutGUI::kFadeInMenu)->GetCurrentMenuItem(), 3);
    EXPECT_EQ(panel->GetMenu(CXEfxFadeInOutGUI::kFadeOutMenu)->GetCurrentMenuItem(), 2);
}

TEST(EffectViewBaseTest, BypassButtonReachesTheEffectOnlyWhenBound)
{
    Effect effect(1000, 1.0f, 1.0f, 1.0f);
    LoadedPanel<CXEfxInOutGainGUI> loaded;
    ASSERT_NE(loaded.panel, nullptr);
    CXView button;
    // The range is opened to 1 before the value 1 is set, so that the button can hold its on
    // state.
    button.SetMaximum(1);
    button.SetValueMessage(kMsgEfxBypassButton);
    loaded.panel->SetBypassButton(&button);
    button.SetValue(1);
    // Sent with the button already on but no effect bound, so the message has nowhere to go.
    button.BroadcastValueMessage();
    EXPECT_FALSE(effect.gain->IsEffectBypassON()) << "an unbound view sends nothing";
    ASSERT_EQ(loaded.panel->SetManager(effect.gain), 0);
    // The same value is sent once more; the binding is all that has changed, so it alone explains
    // the different result.
    button.BroadcastValueMessage();
    EXPECT_TRUE(effect.gain->IsEffectBypassON());
    // The button is declared after the panel and is destroyed before it, so the panel has to drop
    // its pointer first.
    loaded.panel->SetBypassButton(nullptr);
    loaded.panel->SetManager(nullptr);
}

TEST(PanelBuildTest, APanelMissingControlsWorksWithTheRest)
{
    // Only the fade-out slider of a "Fade In&Out" panel.
    QWidget window;
    // Built by hand, since the windows loaded elsewhere have their full set of controls. The
    // parents own the widgets, and the stack window deletes what is left of them.
    auto* placeholder = new QWidget(&window);
    placeholder->setProperty("controlID", "iofG:6151");
    placeholder->setGeometry(0, 0, 300, 40);
    auto* slider = new QWidget(placeholder);
    slider->setProperty("controlID", "stSL:2001");
    slider->setGeometry(0, 0, 200, 24);
    // The view classes must be registered before a placeholder can be turned into one of them;
    // LoadedPanel does this in the other tests.
    CXEffectViewClasses::RegisterAll();
    // Starts as a failure, so the 0 checked below shows that the creator really set it.
    OSStatus status = -1;
    auto* panel = dynamic_cast<CXEfxFadeInOutGUI*>(CXViewCreator::CreateForPlaceholder(placeholder, &status));
    ASSERT_EQ(status, 0);
    ASSERT_NE(panel, nullptr);
    // A missing control is reported as null, so code using these getters has to check before it
    // calls through them.
    EXPECT_EQ(panel->GetSlider(CXEfxFadeInOutGUI::kFadeInSlider), nullptr);
    EXPECT_EQ(panel->GetMenu(CXEfxFadeInOutGUI::kFadeInMenu), nullptr);
    Effect effect(44100, 0.0f, 1.0f, 0.0f);
    ASSERT_EQ(panel->SetManager(effect.gain), 0);
    std::int32_t item = 1;
    // A message from the menu that is not there: it is accepted with status 0, and the exponent
    // read at the end must still be 0.5, not the 0.75 of item 1.
    EXPECT_EQ(panel->ListenToMessageFromController(CXEfxFadeInOutGUI::kFadeInMenu, &item), 0);
    panel->GetSlider(CXEfxFadeInOutGUI::kFadeOutSlider)->BroadcastValue(1.0);
    EXPECT_EQ(effect.gain->GetFadeOutLength(0), 22050);
    float exponent = 0.0f;
    ASSERT_EQ(effect.gain->GetEnvStageCurveExpAtIndex(1, 2, &exponent), 0);
    EXPECT_FLOAT_EQ(exponent, 0.5f) << "the missing menu sent nothing";
    // Needed here because the effect is declared after the window and is released before the panel
    // is destroyed.
    panel->SetManager(nullptr);
}

TEST(PanelBuildTest, BindingToNoEffectIsRefused)
{
    LoadedPanel<CXEfxFadeInGUI> loaded;
    ASSERT_NE(loaded.panel, nullptr);
    // A typed variable makes the argument an effect pointer. Other tests pass nullptr to unbind
    // and ignore the status; here the status is the point, and a missing effect must not count as
    // a successful binding.
    CAudioEffect* none = nullptr;
    EXPECT_NE(loaded.panel->SetManager(none), 0);
}

} // namespace

namespace {

// A value field that is handed something that is not a usable number keeps
// its value, and the effect keeps its own.
TEST(ChangeGainPanelTest, FieldsKeepTheirValueForNaNAndHugeEntries)
{
    Effect effect(44100, 1.0f, 1.0f, 1.0f);
    LoadedPanel<CXEfxInOutGainGUI> loaded;
    CXEfxInOutGainGUI* panel = Bound(loaded, effect.gain);
    ASSERT_NE(panel, nullptr);
    // One field in decibels and one in milliseconds, as their values are converted in different
    // ways on the way to the effect.
    for (const std::int32_t id : {CXEfxInOutGainGUI::kGainSlider, CXEfxInOutGainGUI::kFadeInSlider}) {
        CXStandardSlider* slider = panel->GetSlider(id);
        ASSERT_NE(slider, nullptr);
        // Moves the slider off its starting value first, to -6 dB or to 100 ms of the 500 ms
        // range, so a field that fell back to its default would be noticed.
        slider->BroadcastValue(slider->ConvertTableValue(id == CXEfxInOutGainGUI::kGainSlider ? -6.0 : 100.0));
        CXEditNumCntrl* field = slider->GetValueDisplay();
        ASSERT_NE(field, nullptr);
        // Gain and fade are both recorded for each field, so an entry that leaks into the other
        // setting shows as well.
        const float gain = effect.gain->GetGain(0);
        const std::int64_t fade = effect.gain->GetFadeInLength(0);
        const std::string shown = field->DisplayText();
        // These entries must be ignored, not held at a limit as the cycles field does with 5000.
        // NaN needs care because each ordering comparison with it is false, so a plain range check
        // lets it through.
        for (const double typed : {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity()}) {
            SCOPED_TRACE(testing::Message() << id << " " << typed);
            field->SetValue(typed, true);
            // Broadcasting after the refused entry shows that the field passes on nothing new:
            // gain and fade are compared exactly, without a tolerance.
            field->BroadcastValueMessage();
            EXPECT_EQ(field->DisplayText(), shown);
            EXPECT_EQ(effect.gain->GetGain(0), gain);
            EXPECT_EQ(effect.gain->GetFadeInLength(0), fade);
        }
    }
}

} // namespace
