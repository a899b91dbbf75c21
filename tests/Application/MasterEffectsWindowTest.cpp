// The master effects window as the application opens it: the column of the
// master mix's chain, a slot chosen in its panel, the effect's window made by
// the application's window factory, and the bypass of the whole chain.
#include "AppTestSupport.h"

#include <QMainWindow>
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
#include "CVelmoraApp.h"
#include "CWindowPlacement.h"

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

// A project saved before the master effects window was ever opened: once it
// is loaded in a new start, the window comes where its first opening puts it
// (clear of the main window), not where a window stands before it is placed.
TEST_F(AppDialogsFixture, TheMasterEffectsWindowOfALoadedProjectOpensWhereItsFirstOpeningPutsIt)
{
    const std::string project = (fs::path(Home()) / "Untouched.prj").string();
    auto showMasterEffx = [](RecordingApp& ioApp) -> QWidget* {
        std::uint32_t show = 1;
        if (!ioApp.ObeyCommand(4009, &show))
            return nullptr;
        return CAudioGeneratorManager::GetAudioGeneratorManager()->GetAudioBusEffxWndByBusID(0);
    };
    QRect first;
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        mDialogs.QueuePutFile({true, project, false});
        ASSERT_TRUE(app.ObeyCommand(CVelmoraApp::kCmdSaveProjectAs, nullptr));
        ASSERT_TRUE(fs::exists(project));
        QWidget* window = showMasterEffx(app);
        ASSERT_NE(window, nullptr);
        first = CWindowPlacement::FrameOf(window);
        EXPECT_FALSE(first.intersects(CWindowPlacement::FrameOf(app.GetAudioControlWnd())));
        EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
    }
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        ASSERT_EQ(app.OpenDocument(project), 0);
        QWidget* window = showMasterEffx(app);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(CWindowPlacement::FrameOf(window), first);
        EXPECT_FALSE(CWindowPlacement::FrameOf(window).intersects(CWindowPlacement::FrameOf(app.GetAudioControlWnd())));
        EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
    }
}
