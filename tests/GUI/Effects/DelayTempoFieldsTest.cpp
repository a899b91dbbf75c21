// The tempo fields of the three delay panels: a delay d in ms shows as
// 60000 / d beats per minute (at most 60000), a typed tempo sends the delay
// 60000 / tempo, the field's range follows the effect's longest delay, and
// an effect without a longest delay cannot be bound. The dual delay has a
// field per line (linked lines both take a typed tempo) and the multi-tap
// delay one per tap.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "CEfxDelayWFbk.h"
#include "CEfxDualDelayWFbk.h"
#include "CEfxMultiTapDelayWFbk.h"
#include "CXEfxDelayWFbkGUI.h"
#include "CXEfxDualDelayWFbkGUI.h"
#include "CXEfxMultiTapDelayWFbkGUI.h"
#include "CXFloatEditCntrl.h"
#include "CXStandardSlider.h"
#include "EffectsGUITestSupport.h"
#include "StatusCodes.h"

namespace {

using effectsgui::LoadedPanel;

constexpr std::uint32_t kRate = 44100;

// An initialised effect of kind E (longest delay inMaxDelay samples; 0 for
// the default 2000 ms), released at the end.
template <class E> struct OwnedEffect {
    E* effect = new E();
    explicit OwnedEffect(std::int32_t inMaxDelay = 0) { EXPECT_EQ(effect->Initialize(kRate, inMaxDelay), 0); }
    ~OwnedEffect() { effect->Release(nullptr); }
    OwnedEffect(const OwnedEffect&) = delete;
    OwnedEffect& operator=(const OwnedEffect&) = delete;
};

// A panel of kind P in its insert window, bound to inEffect.
template <class P> struct BoundPanel {
    LoadedPanel<P> loaded{"Effx", P::kWindowName};
    P* panel = loaded.panel;
    OSStatus bound = -1;
    explicit BoundPanel(CAudioEffect* inEffect)
    {
        if (panel != nullptr)
            bound = panel->SetManager(inEffect);
    }
    ~BoundPanel()
    {
        if (panel != nullptr)
            panel->SetManager(nullptr);
    }
    BoundPanel(const BoundPanel&) = delete;
    BoundPanel& operator=(const BoundPanel&) = delete;
};

// The user enters a tempo into a field.
void Type(CXFloatEditCntrl* inField, double inTempo)
{
    inField->SetValue(inTempo, true);
}

// The delay panel bound to a delay of 2000 ms at most.
class DelayPanelTempo : public ::testing::Test {
protected:
    OwnedEffect<CEfxDelayWFbk> delay;
    BoundPanel<CXEfxDelayWFbkGUI> bound{delay.effect};
    CXFloatEditCntrl* field = bound.panel != nullptr ? bound.panel->GetTempoField(CXEfxDelayWFbkGUI::kTempo) : nullptr;
    CXStandardSlider* knob = bound.panel != nullptr ? bound.panel->GetSlider(CXEfxDelayWFbkGUI::kDelay) : nullptr;
};

TEST(DelayTempo, DelayAndTempoConvert)
{
    const struct {
        double ms;
        double tempo;
    } cases[] = {{250.0, 240.0}, {500.0, 120.0}, {2000.0, 30.0}, {1.0, 60000.0},
                 {0.5, 60000.0}, {0.0, 60000.0}, {-3.0, 60000.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CXEfxDelayControlsGUI::TempoOfDelay(c.ms), c.tempo) << c.ms;
    EXPECT_NEAR(CXEfxDelayControlsGUI::DelayOfTempo(90.0), 666.6667f, 1e-3f);
    EXPECT_EQ(CXEfxDelayControlsGUI::DelayOfTempo(0.0), 0.0f);
    EXPECT_EQ(CXEfxDelayControlsGUI::DelayOfTempo(-5.0), 0.0f);
}

TEST(DelayTempo, FieldIsSetUpFromTheLongestDelayAndShowsTheBoundDelay)
{
    OwnedEffect<CEfxDelayWFbk> delay;
    ASSERT_EQ(delay.effect->GetMaxDelayMSecTime(), 2000u);
    float ms = 250.0f;
    ASSERT_EQ(delay.effect->DoCommand(kEfxDelayCmdSetDelayTime, &ms), 0);
    BoundPanel<CXEfxDelayWFbkGUI> bound(delay.effect);
    ASSERT_EQ(bound.bound, 0);
    CXFloatEditCntrl* field = bound.panel->GetTempoField(CXEfxDelayWFbkGUI::kTempo);
    ASSERT_NE(field, nullptr);
    EXPECT_DOUBLE_EQ(field->GetMinimumValue(), 30.0);
    EXPECT_DOUBLE_EQ(field->GetMaximumValue(), 60000.0);
    EXPECT_EQ(field->GetNumOfDecDigit(), 1u);
    EXPECT_DOUBLE_EQ(field->GetDoubleValue(), 240.0);
    EXPECT_FLOAT_EQ(delay.effect->GetParameterValue(0), 250.0f) << "binding sends nothing back";

    // Feedback and balance positions show two decimals from the start, also
    // where the bound value left the field's value unchanged.
    for (std::int32_t id : {4011, 4031}) {
        auto* shown = dynamic_cast<CXFloatEditCntrl*>(
            CXView::GetXViewRef(CXView::FindHIViewByID(bound.panel, {CXFloatEditCntrl::kKind, id})));
        ASSERT_NE(shown, nullptr) << id;
        EXPECT_EQ(shown->DisplayText().size(), 4u) << id << " " << shown->DisplayText();
    }
}

TEST_F(DelayPanelTempo, AnnouncedDelaysSetKnobAndFieldWithoutAnEcho)
{
    ASSERT_EQ(bound.bound, 0);
    ASSERT_TRUE(field != nullptr && knob != nullptr);
    const struct {
        float ms;
        double tempo;
    } cases[] = {{250.0f, 240.0}, {500.0f, 120.0}, {2000.0f, 30.0}, {0.0f, 60000.0}, {0.5f, 60000.0}};
    for (const auto& c : cases) {
        float ms = c.ms;
        ASSERT_EQ(delay.effect->DoCommand(kEfxDelayCmdSetDelayTime, &ms), 0);
        EXPECT_DOUBLE_EQ(field->GetDoubleValue(), c.tempo) << c.ms;
        EXPECT_NEAR(knob->GetSliderTableValue(), c.ms, 0.5) << c.ms;
        // A field that sent its new tempo back would leave 60000 / tempo.
        EXPECT_FLOAT_EQ(delay.effect->GetParameterValue(0), c.ms) << c.ms;
    }
}

TEST_F(DelayPanelTempo, TypedTempoSendsItsDelayAndMovesTheKnob)
{
    ASSERT_EQ(bound.bound, 0);
    ASSERT_TRUE(field != nullptr && knob != nullptr);
    const struct {
        double typed;
        float ms;
        double shown; // the field's range keeps the typed tempo within it
    } cases[] = {{120.0, 500.0f, 120.0}, {90.0, 60000.0f / 90.0f, 90.0}, {240.0, 250.0f, 240.0},
                 {30.0, 2000.0f, 30.0},  {10.0, 2000.0f, 30.0},          {60000.0, 1.0f, 60000.0}};
    for (const auto& c : cases) {
        Type(field, c.typed);
        EXPECT_NEAR(delay.effect->GetParameterValue(0), c.ms, 1e-3) << c.typed;
        EXPECT_NEAR(knob->GetSliderTableValue(), c.ms, 0.5) << c.typed;
        EXPECT_NEAR(field->GetDoubleValue(), c.shown, 1e-6) << c.typed;
    }
    // A tempo of 0 sends nothing.
    float zero = 0.0f;
    EXPECT_EQ(bound.panel->ListenToMessageFromController(CXEfxDelayWFbkGUI::kTempo, &zero), 0);
    EXPECT_FLOAT_EQ(delay.effect->GetParameterValue(0), 1.0f);
}

TEST(DelayTempo, UnboundPanelDropsTypedTempos)
{
    LoadedPanel<CXEfxDelayWFbkGUI> loaded("Effx", CXEfxDelayWFbkGUI::kWindowName);
    ASSERT_NE(loaded.panel, nullptr);
    CXFloatEditCntrl* field = loaded.panel->GetTempoField(CXEfxDelayWFbkGUI::kTempo);
    ASSERT_NE(field, nullptr);
    float tempo = 120.0f;
    EXPECT_EQ(loaded.panel->ListenToMessageFromController(CXEfxDelayWFbkGUI::kTempo, &tempo), 0);
    EXPECT_EQ(loaded.panel->ListenToMessageFromController(CXEfxDelayWFbkGUI::kTempo, nullptr), 0);
}

TEST(DelayTempo, AnEffectWithoutALongestDelayCannotBeBound)
{
    // 20 samples at 44.1 kHz: a longest delay under one whole millisecond.
    OwnedEffect<CEfxDelayWFbk> delay(20);
    OwnedEffect<CEfxDualDelayWFbk> dual(20);
    OwnedEffect<CEfxMultiTapDelayWFbk> taps(20);
    ASSERT_EQ(delay.effect->GetMaxDelayMSecTime(), 0u);
    EXPECT_EQ(BoundPanel<CXEfxDelayWFbkGUI>(delay.effect).bound, kErrNilPointer);
    EXPECT_EQ(BoundPanel<CXEfxDualDelayWFbkGUI>(dual.effect).bound, kErrNilPointer);
    EXPECT_EQ(BoundPanel<CXEfxMultiTapDelayWFbkGUI>(taps.effect).bound, kStatusAssertion);
}

TEST(DelayTempo, DualDelayLinesHaveTheirOwnFieldsAndLinkedTemposGoToBoth)
{
    using P = CXEfxDualDelayWFbkGUI;
    OwnedEffect<CEfxDualDelayWFbk> dual;
    float first = 500.0f;
    float second = 250.0f;
    ASSERT_EQ(dual.effect->DoCommand(kEfxDualCmdSetLeftDelayTime, &first), 0);
    ASSERT_EQ(dual.effect->DoCommand(kEfxDualCmdSetRightDelayTime, &second), 0);
    BoundPanel<P> bound(dual.effect);
    ASSERT_EQ(bound.bound, 0);
    CXFloatEditCntrl* fields[2] = {bound.panel->GetTempoField(P::kTempo),
                                   bound.panel->GetTempoField(P::kSecondLine + P::kTempo)};
    ASSERT_TRUE(fields[0] != nullptr && fields[1] != nullptr);
    EXPECT_DOUBLE_EQ(fields[0]->GetDoubleValue(), 120.0);
    EXPECT_DOUBLE_EQ(fields[1]->GetDoubleValue(), 240.0);
    EXPECT_DOUBLE_EQ(fields[1]->GetMinimumValue(), 30.0);

    // An announcement of one line moves that line's field only.
    float announced = 1000.0f;
    ASSERT_EQ(dual.effect->DoCommand(kEfxDualCmdSetRightDelayTime, &announced), 0);
    EXPECT_DOUBLE_EQ(fields[1]->GetDoubleValue(), 60.0);
    EXPECT_DOUBLE_EQ(fields[0]->GetDoubleValue(), 120.0);

    // Linked (as every new panel is): a tempo in either field sets both lines.
    ASSERT_TRUE(bound.panel->IsLinked());
    Type(fields[1], 200.0);
    EXPECT_NEAR(dual.effect->GetParameterValue(8), 300.0f, 1e-3);
    EXPECT_NEAR(dual.effect->GetParameterValue(11), 300.0f, 1e-3);
    EXPECT_NEAR(fields[0]->GetDoubleValue(), 200.0, 1e-3);
    EXPECT_NEAR(bound.panel->GetSlider(P::kDelay)->GetSliderTableValue(), 300.0, 0.5);

    // Unlinked: only the line typed into.
    auto* link = bound.panel->template findChild<QAbstractButton*>("tBtn_4200");
    ASSERT_NE(link, nullptr);
    link->click();
    ASSERT_FALSE(bound.panel->IsLinked());
    Type(fields[0], 100.0);
    EXPECT_NEAR(dual.effect->GetParameterValue(8), 600.0f, 1e-3);
    EXPECT_NEAR(dual.effect->GetParameterValue(11), 300.0f, 1e-3);
    EXPECT_NEAR(fields[1]->GetDoubleValue(), 200.0, 1e-3);
}

TEST(DelayTempo, EachTapHasItsTempoField)
{
    using P = CXEfxMultiTapDelayWFbkGUI;
    OwnedEffect<CEfxMultiTapDelayWFbk> taps;
    BoundPanel<P> bound(taps.effect);
    ASSERT_EQ(bound.bound, 0);
    CXFloatEditCntrl* fields[P::kTaps] = {};
    for (std::int32_t t = 0; t < P::kTaps; ++t) {
        fields[t] = bound.panel->GetTempoField(P::ControlID(t, P::kTempo));
        ASSERT_NE(fields[t], nullptr) << t;
        EXPECT_DOUBLE_EQ(fields[t]->GetMinimumValue(), 30.0);
        EXPECT_DOUBLE_EQ(fields[t]->GetDoubleValue(),
                         CXEfxDelayControlsGUI::TempoOfDelay(taps.effect->GetParameterValue(14 + std::uint32_t(t))))
            << t;
    }

    // Typed into tap t: tap t's delay (sent with its index), its fader too.
    const struct {
        std::int32_t tap;
        double typed;
        float ms;
    } cases[] = {{2, 120.0, 500.0f}, {0, 240.0, 250.0f}, {3, 30.0, 2000.0f}};
    for (const auto& c : cases) {
        const float before[P::kTaps] = {taps.effect->GetParameterValue(14), taps.effect->GetParameterValue(15),
                                        taps.effect->GetParameterValue(16), taps.effect->GetParameterValue(17)};
        Type(fields[c.tap], c.typed);
        for (std::int32_t t = 0; t < P::kTaps; ++t) {
            const float expected = t == c.tap ? c.ms : before[t];
            EXPECT_NEAR(taps.effect->GetParameterValue(14 + std::uint32_t(t)), expected, 1e-3) << c.tap << " " << t;
        }
        EXPECT_NEAR(bound.panel->GetSlider(P::ControlID(c.tap, P::kDelay))->GetSliderTableValue(), c.ms, 0.5);
    }

    // An announcement for tap 1 moves tap 1's field only.
    const double others = fields[2]->GetDoubleValue();
    CEfxMultiTapDelayWFbk::TapValueMsg message{750.0f, 1};
    ASSERT_EQ(taps.effect->DoCommand(kEfxTapCmdSetDelayTime, &message), 0);
    EXPECT_DOUBLE_EQ(fields[1]->GetDoubleValue(), 80.0);
    EXPECT_DOUBLE_EQ(fields[2]->GetDoubleValue(), others);

    // A program change sets every tap's field.
    if (taps.effect->GetNumOfPrograms() > 1) {
        std::uint32_t program = 1;
        ASSERT_EQ(taps.effect->DoCommand(kEffCmdSetCurrentProgram, &program), 0);
        for (std::int32_t t = 0; t < P::kTaps; ++t)
            EXPECT_NEAR(fields[t]->GetDoubleValue(),
                        CXEfxDelayControlsGUI::TempoOfDelay(taps.effect->GetParameterValue(14 + std::uint32_t(t))),
                        0.05)
                << t;
    }
}

} // namespace
