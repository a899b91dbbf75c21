// The time stretch panel's BPM button in the running application: the
// application's tempo dialog counts the beats and the panel shows the
// counted tempo as the source tempo.

#include <QPushButton>

#include "../GUI/Effects/EffectsGUITestSupport.h"
#include "../GUI/Editor/SheetTestSupport.h"
#include "AppTestSupport.h"
#include "CEfxRTTimeStretcher.h"
#include "CXBpmDLG.h"
#include "CXEditNumCntrl.h"
#include "CXEfxRTTimeStretcherGUI.h"

namespace {

using apptest::AppFixture;
using apptest::RecordingApp;

using Panel = CXEfxRTTimeStretcherGUI;

TEST_F(AppFixture, TheBpmButtonCountsTheSourceTempoInTheTempoDialog)
{
    const float savedTempo = Panel::sDefaultTempo;
    RecordingApp app;
    auto* stretcher = new CEfxRTTimeStretcher();
    ASSERT_EQ(stretcher->Initialize(88200, 44100, 120.0f), 0);
    {
        effectsgui::LoadedPanel<Panel> loaded;
        ASSERT_NE(loaded.panel, nullptr);
        ASSERT_EQ(loaded.panel->SetManager(stretcher), 0);
        sheets::ActingModalRunner runner;
        runner.mAct = [](CXDialogWindow& inWindow) {
            auto* dialog = dynamic_cast<CXBpmDLG*>(&inWindow);
            ASSERT_NE(dialog, nullptr);
            dialog->GetBarsField()->SetValue(2);
            dialog->GetBarsField()->BroadcastValueMessage();
            dialog->ProcessCommand(kCmdDialogOK);
        };
        auto* button = loaded.panel->findChild<QPushButton*>("ctrW_2103");
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(runner.mRuns, 1);
        // 2 bars of 4 beats over two seconds.
        EXPECT_NEAR(loaded.panel->GetField(Panel::kSourceTempo)->GetDoubleValue(), 240.0, 1e-2);
        EXPECT_NEAR(loaded.panel->GetField(Panel::kNewTempo)->GetDoubleValue(), 240.0, 1e-2);
        EXPECT_DOUBLE_EQ(stretcher->GetTimeStretchingRatio(), 1.0);
        loaded.panel->SetManager(nullptr);
    }
    stretcher->Release(nullptr);
    Panel::sDefaultTempo = savedTempo;
}

} // namespace
