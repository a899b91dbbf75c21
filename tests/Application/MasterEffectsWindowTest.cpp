// The master effects window as the application opens it: the column of the
// master mix's chain, a slot chosen in its panel, the effect's window made by
// the application's window factory, and the bypass of the whole chain.
#include "AppTestSupport.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "CAudioEffectControl.h"
#include "CAudioGeneratorManager.h"
#include "CAudioSendsMgr.h"
#include "CXAudioEffectControlGUI.h"
#include "CXAudioEffectDLG.h"
#include "CXAudioRetMixerGUI.h"
#include "CXMenu.h"
#include "CXAudioSendsMixerWnd.h"
#include "CXSerialMixerEffCompGUI.h"

using namespace apptest;

TEST_F(AppFixture, TheMasterEffectsWindowEditsTheMasterChain)
{
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        std::uint32_t show = 1;
        ASSERT_TRUE(app.ObeyCommand(4009, &show));
        CXAudioSendsMixerWnd* window = CAudioGeneratorManager::GetAudioGeneratorManager()->GetAudioBusEffxWndByBusID(0);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        CXAudioRetMixerGUI* column = window->GetRetMixerGUI();
        ASSERT_NE(column->GetMasterStrip(), nullptr);
        ASSERT_EQ(column->GetNumOfSlotStrips(), CAudioGeneratorManager::kDefaultNumOfEffectSlots);
        // It opens on the master strip and at most four slot strips.
        EXPECT_LE(window->height(), column->GetSlotsTop() + 4 * column->GetStripHeight());

        CXAudioEffectControlGUI* panel = column->GetSlotStrip(1)->GetAEControlGUI();
        ASSERT_EQ(panel->DoUserSelectedEffectCntrl(4, 0), 0);
        CAudioEffectControl* slot = panel->GetSlot();
        EXPECT_EQ(slot->GetAudioEffectID(), 7);
        EXPECT_EQ(panel->GetEffectsMenu()->GetMenuItemText(4), "7 Bands EQ");
        panel->GetEditButton()->click();
        auto* effectWindow = dynamic_cast<CXAudioEffectDLG*>(slot->GetEditorWindow());
        ASSERT_NE(effectWindow, nullptr);
        EXPECT_TRUE(effectWindow->IsVisible());

        auto* chain = column->GetChain();
        column->GetMasterStrip()->GetBypassButton()->click();
        EXPECT_FALSE(chain->IsAudioGeneratorOn());
        column->GetMasterStrip()->GetBypassButton()->click();
        EXPECT_TRUE(chain->IsAudioGeneratorOn());

        show = 0;
        app.ObeyCommand(4009, &show);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
    }
}
