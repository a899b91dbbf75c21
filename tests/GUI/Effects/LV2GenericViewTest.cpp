// The generic view of an LV2 plug-in built by the tests, with one control of
// each kind: a plain level, a switch, an enumeration of three scale points
// and a logarithmic frequency in hertz. The views stack inside the effect
// view, and each reaches its port with the port's own values. A plug-in
// whose parameter is a message property gets a view that says why it shows
// no controls.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include "CAUPlugIn.h"
#include "CLV2World.h"
#include "CXAEffxParamCheckBoxGUI.h"
#include "CXAEffxParamMenuGUI.h"
#include "CXAEffxParamSliderGUI.h"
#include "CXAUPlugInNoEditorGUI.h"
#include "CXControlWrapper.h"
#include "CXMenuController.h"
#include "CXStandardSlider.h"
#include "EffectsGUITestSupport.h"
#include "StLV2SearchPath.h"

#ifdef VELMORA_TEST_LV2_PATH

namespace {

// The tests' plug-in in the generic view, its bundle first on the search path.
class LV2GenericViewTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp early. GoogleTest then skips the test body but still runs
    // TearDown, so the plug-in may be null there.
    void SetUp() override
    {
        const CLV2World::PlugInEntry* entry = CLV2World::Get().FindPlugIn("urn:velmora:test:controls");
        ASSERT_NE(entry, nullptr) << "the tests' LV2 bundle is on the path";
        mPlugIn = new CAUPlugIn();
        ASSERT_EQ(mPlugIn->Load(entry->description, 44100.0f, 1), 0);
        ASSERT_NE(mLoaded.panel, nullptr);
        ASSERT_EQ(mLoaded.panel->SetManager(mPlugIn), 0);
    }
    void TearDown() override
    {
        // The window goes first because the panel inside it is still attached to the plug-in.
        // Releasing the plug-in before that would leave the panel with a manager that may be gone.
        mLoaded.window.reset();
        if (mPlugIn != nullptr)
            mPlugIn->Release(nullptr);
    }
    // The bounds-checked at() throws for an index past the last view, which GoogleTest reports as
    // a failure of the test.
    CXAudioEffectParamGUI* View(std::size_t inIndex) const { return mLoaded.panel->GetParameterViews().at(inIndex); }

    StLV2SearchPath mSearchPath{VELMORA_TEST_LV2_PATH}; // before the plug-in, after it
    CAUPlugIn* mPlugIn = nullptr;
    // Loaded together with the fixture, so the panel exists before there is a plug-in. SetManager
    // in SetUp is what builds the parameter views.
    effectsgui::LoadedPanel<CXAUPlugInNoEditorGUI> mLoaded{"Instrument"};
};

TEST_F(LV2GenericViewTest, EachPortGetsItsKindOfViewStackedInsideTheEffectView)
{
    const auto& views = mLoaded.panel->GetParameterViews();
    ASSERT_EQ(views.size(), 4u);
    // The casts fix the order as well as the kinds. The indices 0 to 3 are also the parameter
    // numbers that the port value test reads back.
    EXPECT_NE(dynamic_cast<CXAEffxParamSliderGUI*>(views[0]), nullptr) << "level";
    EXPECT_NE(dynamic_cast<CXAEffxParamCheckBoxGUI*>(views[1]), nullptr) << "mute";
    EXPECT_NE(dynamic_cast<CXAEffxParamMenuGUI*>(views[2]), nullptr) << "mode";
    EXPECT_NE(dynamic_cast<CXAEffxParamSliderGUI*>(views[3]), nullptr) << "frequency";
    int y = 0;
    // y is the sum of the heights so far, so a gap or an overlap fails at the view where it
    // starts. Heights of 30 and 20, for example, put the third view at 50.
    for (CXAudioEffectParamGUI* view : views) {
        EXPECT_EQ(view->parentWidget(), mLoaded.panel);
        EXPECT_EQ(view->y(), y);
        y += view->height();
    }
    EXPECT_EQ(mLoaded.panel->height(), y) << "the effect view takes the views' total height";
    EXPECT_EQ(View(3)->GetLabelText(), "Hz");
    EXPECT_EQ(mLoaded.panel->GetEmptyText(), nullptr);
}

TEST(LV2GenericView, APlugInWhoseParametersAreMessagesSaysSoInItsView)
{
    StLV2SearchPath searchPath(VELMORA_TEST_LV2_PATH);
    const CLV2World::PlugInEntry* entry = CLV2World::Get().FindPlugIn("urn:velmora:test:messages");
    ASSERT_NE(entry, nullptr) << "the tests' LV2 bundle is on the path";
    auto* plugIn = new CAUPlugIn();
    ASSERT_EQ(plugIn->Load(entry->description, 44100.0f, 1), 0);
    // A count of zero is also what a plug-in without parameters reports. The second check is what
    // sets this plug-in apart, and the view's text has to reflect it.
    EXPECT_EQ(plugIn->GetNumOfParameters(), 0u);
    EXPECT_TRUE(plugIn->HasMessageParameters());
    {
        effectsgui::LoadedPanel<CXAUPlugInNoEditorGUI> loaded{"Instrument"};
        ASSERT_NE(loaded.panel, nullptr);
        ASSERT_EQ(loaded.panel->SetManager(plugIn), 0);
        EXPECT_TRUE(loaded.panel->GetParameterViews().empty());
        QLabel* text = loaded.panel->GetEmptyText();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text().toStdString(),
                  "This plug-in takes its parameters as messages, which cannot be shown here. "
                  "It runs with its own settings.");
        EXPECT_TRUE(text->isVisibleTo(loaded.panel));
        EXPECT_GT(loaded.panel->height(), text->y());
        EXPECT_TRUE(loaded.panel->rect().contains(text->geometry()));
    }
    plugIn->Release(nullptr);
}

TEST_F(LV2GenericViewTest, EveryViewSetsItsPortInThePortsOwnValues)
{
    auto* menuView = dynamic_cast<CXAEffxParamMenuGUI*>(View(2));
    ASSERT_NE(menuView, nullptr);
    CXMenuController* menu = menuView->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMaxValue(), 3);
    auto* box = qobject_cast<QComboBox*>(menu->GetControlRef());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->itemText(0).toStdString(), "Low") << "the scale points by value";
    EXPECT_EQ(box->itemText(1).toStdString(), "Middle");
    EXPECT_EQ(box->itemText(2).toStdString(), "High");
    // The middle point is deliberately off centre. Spreading three items evenly from 0 to 10 would
    // give 5 for the second, so a 4 shows that the menu goes by the port's scale points.
    const float points[] = {0.0f, 4.0f, 10.0f};
    // Menu items count from 1, while the combo box texts and the points array count from 0.
    // Choosing an item does not change the port by itself; SendControlCommand delivers it.
    for (std::uint16_t item = 1; item <= 3; ++item) {
        menu->SetCurrentMenuItem(item);
        menu->SendControlCommand();
        EXPECT_EQ(mPlugIn->GetAUParameterValue(2), points[item - 1]) << "item " << item;
    }

    auto* mute = dynamic_cast<CXAEffxParamCheckBoxGUI*>(View(1));
    ASSERT_NE(mute, nullptr);
    auto* check = qobject_cast<QCheckBox*>(mute->GetCheckBox()->GetControlRef());
    ASSERT_NE(check, nullptr);
    // One click must give 1, so the test relies on the switch starting in its off state.
    check->click();
    EXPECT_EQ(mPlugIn->GetAUParameterValue(1), 1.0f);

    // The level port maps position to value unchanged. The frequency port is logarithmic: half way
    // between 20 and 20000 is the geometric mean, about 632.5, where a linear slider would give
    // 10010.
    const struct {
        std::size_t view;
        double position;
        double port;
    } sliders[] = {{0, 0.25, 0.25}, {3, 0.5, std::sqrt(20.0 * 20000.0)}, {3, 1.0, 20000.0}};
    for (const auto& c : sliders) {
        SCOPED_TRACE(testing::Message() << c.view << " at " << c.position);
        auto* view = dynamic_cast<CXAEffxParamSliderGUI*>(View(c.view));
        ASSERT_NE(view, nullptr);
        view->GetSlider()->BroadcastValue(c.position);
        // The tolerance scales with the expected value, 0.2 at 20000 and 0.0000025 at 0.25. A row
        // expecting 0 would therefore demand an exact match.
        EXPECT_NEAR(mPlugIn->GetAUParameterValue(static_cast<std::uint32_t>(c.view)), c.port, c.port * 1e-5);
    }
}

} // namespace

#endif
