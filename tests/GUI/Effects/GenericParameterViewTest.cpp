// The generic parameter view of a plug-in without an editor: one view per
// parameter from the templates (menu for an enumeration, check box for a
// toggle, slider for the rest), stacked inside the effect view at the
// templates' heights, each sending command 134 with the normalised value.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "CEffectSlotWindow.h"
#include "CWindowPlacement.h"
#include "CXAEffxParamCheckBoxGUI.h"
#include "CXAEffxParamMenuGUI.h"
#include "CXAEffxParamSliderGUI.h"
#include "CXAUPlugInNoEditorGUI.h"
#include "CXAudioEffectDLG.h"
#include "CXControlWrapper.h"
#include "CXMenuController.h"
#include "CXStandardSlider.h"
#include "EffectsGUITestSupport.h"

namespace {

using effectsgui::LoadedPanel;
using effectsgui::ScriptedPlugIn;

struct Bound {
    ScriptedPlugIn* plugIn;
    LoadedPanel<CXAUPlugInNoEditorGUI> loaded{"Instrument"};
    explicit Bound(const char* inKinds) : plugIn(new ScriptedPlugIn(inKinds))
    {
        if (loaded.panel != nullptr) {
            EXPECT_EQ(loaded.panel->SetManager(plugIn), 0);
        }
    }
    ~Bound()
    {
        loaded.window.reset();
        plugIn->Release(nullptr);
    }
    CXAudioEffectParamGUI* View(std::size_t inIndex) const { return loaded.panel->GetParameterViews().at(inIndex); }
};

int TemplateHeight(const char* inClass)
{
    std::unique_ptr<QWidget> window(CXInterfaceFile::Load("Effx", inClass, nullptr, nullptr));
    QWidget* placeholder = window != nullptr ? CXView::FindHIViewByID(window.get(), {TypeCode("aefP"), 1401}) : nullptr;
    return placeholder != nullptr ? placeholder->height() : -1;
}

// Every control of the template's row with an ID is in the view, visible
// with it, at its place in the row.
void ExpectTemplateControls(const char* inClass, CXAudioEffectParamGUI* inView)
{
    std::unique_ptr<QWidget> window(CXInterfaceFile::Load("Effx", inClass, nullptr, nullptr));
    QWidget* row = window != nullptr ? CXView::FindHIViewByID(window.get(), {TypeCode("aefP"), 1401}) : nullptr;
    ASSERT_NE(row, nullptr);
    int controls = 0;
    for (QWidget* control : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const ControlID id = CXView::WidgetID(control);
        if (id.signature == 0)
            continue;
        SCOPED_TRACE(id.ToString());
        QWidget* made = CXView::FindHIViewByID(inView, id);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->geometry(), control->geometry());
        EXPECT_TRUE(made->isVisibleTo(inView->parentWidget()));
        ++controls;
    }
    EXPECT_GT(controls, 0);
}

TEST(GenericParameterViewTest, ViewsStackInsideTheEffectViewAtTheirTemplateHeights)
{
    Bound bound("fbef");
    ASSERT_NE(bound.loaded.panel, nullptr);
    const auto& views = bound.loaded.panel->GetParameterViews();
    ASSERT_EQ(views.size(), 4u);
    const char* classes[] = {CXAEffxParamSliderGUI::kClassName, CXAEffxParamCheckBoxGUI::kClassName,
                             CXAEffxParamMenuGUI::kClassName, CXAEffxParamSliderGUI::kClassName};
    int y = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views[i]->parentWidget(), bound.loaded.panel) << "a child of the effect view, not of the window";
        EXPECT_EQ(views[i]->y(), y);
        EXPECT_EQ(views[i]->GetNameText(), "P" + std::to_string(i));
        const int height = TemplateHeight(classes[i]);
        ASSERT_GT(height, 0);
        EXPECT_EQ(views[i]->height(), height);
        EXPECT_TRUE(views[i]->isVisibleTo(bound.loaded.panel));
        ExpectTemplateControls(classes[i], views[i]);
        y += height;
    }
    EXPECT_NE(dynamic_cast<CXAEffxParamCheckBoxGUI*>(views[1]), nullptr);
    EXPECT_NE(dynamic_cast<CXAEffxParamMenuGUI*>(views[2]), nullptr);
    EXPECT_EQ(bound.loaded.panel->height(), y) << "the effect view takes the stack's height";
}

TEST(GenericParameterViewTest, NoParametersGiveAViewThatSaysSo)
{
    Bound bound("");
    ASSERT_NE(bound.loaded.panel, nullptr);
    EXPECT_TRUE(bound.loaded.panel->GetParameterViews().empty());
    QLabel* text = bound.loaded.panel->GetEmptyText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text().toStdString(), "This plug-in has no parameters to set.");
    EXPECT_TRUE(text->isVisibleTo(bound.loaded.panel));
    EXPECT_TRUE(bound.loaded.panel->rect().contains(text->geometry())) << "the view takes the text's height";

    // A view with rows has no such text.
    Bound rows("f");
    ASSERT_NE(rows.loaded.panel, nullptr);
    EXPECT_EQ(rows.loaded.panel->GetEmptyText(), nullptr);
}

TEST(GenericParameterViewTest, MenuItemsStandForEvenlySpreadValues)
{
    Bound bound("e");
    auto* view = dynamic_cast<CXAEffxParamMenuGUI*>(bound.View(0));
    ASSERT_NE(view, nullptr);
    CXMenuController* menu = view->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMaxValue(), 3);
    const float values[] = {0.0f, 0.5f, 1.0f};
    for (std::uint16_t item = 1; item <= 3; ++item) {
        SCOPED_TRACE(item);
        menu->SetCurrentMenuItem(item);
        menu->SendControlCommand();
        EXPECT_FLOAT_EQ(bound.plugIn->Values()[0], values[item - 1]);
        menu->SetCurrentMenuItem(item == 1 ? 3 : 1);
        view->RefreshParameters();
        EXPECT_EQ(menu->GetCurrentMenuItem(), item) << "a refresh shows the item of the effect's value";
    }
    EXPECT_EQ(CXAEffxParamMenuGUI::ValueOfItem(1, 1), 0.0f) << "one item stands for 0";
    EXPECT_EQ(CXAEffxParamMenuGUI::ItemOfValue(0.74f, 3), 2);
}

TEST(GenericParameterViewTest, CheckBoxIsOnForAnyValueButZero)
{
    Bound bound("b");
    bound.plugIn->Values()[0] = 0.25f;
    bound.loaded.panel->DoUpdateAllParameters();
    auto* view = dynamic_cast<CXAEffxParamCheckBoxGUI*>(bound.View(0));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetCheckBox(), nullptr);
    EXPECT_EQ(view->GetCheckBox()->GetValue(), 1);
    auto* box = qobject_cast<QCheckBox*>(view->GetCheckBox()->GetControlRef());
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_EQ(bound.plugIn->Values()[0], 0.0f);
    box->click();
    EXPECT_EQ(bound.plugIn->Values()[0], 1.0f);
}

TEST(GenericParameterViewTest, SliderSendsItsPositionAndShowsTheEffectsText)
{
    Bound bound("f");
    auto* view = dynamic_cast<CXAEffxParamSliderGUI*>(bound.View(0));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetSlider(), nullptr);
    view->GetSlider()->BroadcastValue(0.3);
    EXPECT_FLOAT_EQ(bound.plugIn->Values()[0], 0.3f);
    EXPECT_NEAR(view->GetSlider()->GetSliderNormValue(), 0.3, 1e-6);
    const int sets = bound.plugIn->sets;
    EXPECT_EQ(view->ListenToMessageFromController(1151, nullptr), 0) << "another message is ignored";
    EXPECT_EQ(bound.plugIn->sets, sets);
}

// The effect window of a plug-in without an editor, as the slot makes it:
// every control within reach. The window was as tall as all its controls:
// with thousands of them (a VST reporting 3,000 parameters, an LV2 plug-in
// with hundreds of ports) it ran far past the screen's bottom with no way
// to bring the rest into view. Such a window fits the screen's available
// area and its controls scroll, each at its template's height and full
// width. A plug-in whose controls fit keeps the window it had: the controls
// stacked straight in the effect view, the window as tall as they are.
TEST(GenericParameterViewTest, AnEffectWindowFitsTheScreenAndScrollsToEveryControl)
{
    CXEffectViewClasses::RegisterAll();
    struct Case {
        const char* name;
        std::string kinds;
        bool scrolls;
    };
    std::string mixed;
    for (int i = 0; i < 100; ++i)
        mixed += "fbe";
    for (const Case& c : {Case{"four controls", "fbef", false}, Case{"3,000 sliders", std::string(3000, 'f'), true},
                          Case{"300 controls of every kind", mixed, true}}) {
        SCOPED_TRACE(c.name);
        auto* plugIn = new ScriptedPlugIn(c.kinds);
        std::unique_ptr<CEffectSlotWindow> made(
            CXAudioEffectDLG::Make(nullptr, plugIn, CEffectSlotWindow::Kind::kUnitGeneric));
        auto* window = dynamic_cast<CXAudioEffectDLG*>(made.get());
        ASSERT_NE(window, nullptr);
        auto* view = dynamic_cast<CXAUPlugInNoEditorGUI*>(window->GetAudioEffectGUI());
        ASSERT_NE(view, nullptr);
        const auto& rows = view->GetParameterViews();
        ASSERT_EQ(rows.size(), c.kinds.size());
        // The frame the window will get, as the program can know it before
        // the window manager has drawn it.
        const QMargins frame = CWindowPlacement::FrameMargins(window);
        const QRect area = CWindowPlacement::AvailableArea(window);
        EXPECT_LE(window->height() + frame.top() + frame.bottom(), area.height()) << "the window fits the screen";
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const int rowWidth = rows.front()->width();
        for (CXAudioEffectParamGUI* row : rows)
            EXPECT_EQ(row->width(), rowWidth) << "each row as wide as the stack";
        auto* scroller = view->findChild<QScrollArea*>();
        if (!c.scrolls) {
            EXPECT_EQ(scroller, nullptr);
            EXPECT_EQ(rows.front()->parentWidget(), view);
            EXPECT_EQ(window->height(), rows.back()->geometry().bottom() + 1) << "as tall as its controls";
            EXPECT_EQ(window->width(), rowWidth);
        } else {
            ASSERT_NE(scroller, nullptr);
            EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
            EXPECT_GE(scroller->viewport()->width(), rowWidth) << "the scroll bar takes no width from the rows";
            // The first rows show at the top; the last one once scrolled to
            // the end: every control can be reached.
            EXPECT_FALSE(rows.front()->visibleRegion().isEmpty());
            EXPECT_TRUE(rows.back()->visibleRegion().isEmpty());
            scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
            EXPECT_EQ(rows.back()->visibleRegion().boundingRect(), rows.back()->rect());
        }
        made.reset();
        plugIn->Release(nullptr);
    }
}

} // namespace
