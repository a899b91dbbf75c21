// A sends mixer column over a chain of five slots (an EQ, a delay with its
// metering off, three empty), on a plain scrolling window, to look at:
// velmora_mixer_demo [window|EFFECT-NUMBER]  ("window" also shows the EQ's
// effect window; a number loads that built-in effect into slot 3 and shows
// its window)

#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QScrollArea>

#include "BuiltInEffectsInSlots.h"
#include "CAudioEffectControl.h"
#include "CAudioSendsMgr.h"
#include "CXAudioEffectDLG.h"
#include "CXAudioRetMixerGUI.h"

int main(int argc, char** argv)
{
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    QApplication application(argc, argv);
    InstallEffectChains();
    InstallBuiltInEffectsInSlots();
    CXAudioEffectDLG::Install();
    CAudioSendsMgr chain;
    chain.Initialize(512, 5, nullptr, 1);
    CAudioEffectControl::NewEffectMsg eq{CAudioEffectControl::kKindBuiltIn, 7};
    chain.GetEffectControl(1)->DoCommand(kSlotCmdNewEffect, &eq);
    CAudioEffectControl::NewEffectMsg delay{CAudioEffectControl::kKindBuiltIn, 17};
    chain.GetEffectControl(2)->DoCommand(kSlotCmdNewEffect, &delay);
    CAudioExtSendsMgr::ComponentFlagMsg off{2, 0};
    chain.DoCommand(kChainCmdSetVMeterMon, &off);
    QScrollArea window;
    auto* column = new CXAudioRetMixerGUI();
    column->SetManager(&chain);
    window.setWidget(column);
    window.resize(column->width() + 20, column->GetSlotsTop() + 4 * column->GetStripHeight());
    window.setWindowTitle("Master - Effx");
    window.show();
    if (argc > 1 && std::strcmp(argv[1], "window") == 0) {
        chain.GetEffectControl(1)->DoCommand(kSlotCmdOpenEditWnd, nullptr);
    } else if (argc > 1) {
        CAudioEffectControl::NewEffectMsg chosen{CAudioEffectControl::kKindBuiltIn, std::atoi(argv[1])};
        chain.GetEffectControl(3)->DoCommand(kSlotCmdNewEffect, &chosen);
        chain.GetEffectControl(3)->DoCommand(kSlotCmdOpenEditWnd, nullptr);
    }
    const int result = QApplication::exec();
    window.takeWidget();
    delete column;
    return result;
}
