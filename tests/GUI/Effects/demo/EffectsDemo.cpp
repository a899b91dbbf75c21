// The off-line effect sheet with one panel, on a plain window, to look at:
// velmora_effects_demo gain|fadeinout|fadein|fadeout|silence|normalize|pitch|
// shift|stretch|xloop|repeat|xpaste|xfade|mix|generic

#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QWidget>

#include "CAudioSelection.h"
#include "CCommandHandler.h"
#include "CEditParameters.h"
#include "CEfx7BandsEQ.h"
#include "CEfxInOutGain.h"
#include "CEfxNormalizeTo.h"
#include "CEfxPitchChanger.h"
#include "CEfxRTFreqShifter.h"
#include "CEfxRTTimeStretcher.h"
#include "CEfxXFadeLoop.h"
#include "CEfxMix.h"
#include "CEfxXFade.h"
#include "CEfxXPaste.h"
#include "CXAUPlugInNoEditorGUI.h"
#include "CXEfxFadeInGUI.h"
#include "CXEfxFadeInOutGUI.h"
#include "CXEfxFadeOutGUI.h"
#include "CXEfxFadeOutInGUI.h"
#include "CXEfxInOutGainGUI.h"
#include "CXEfxMixGUI.h"
#include "CXEfxXFadeGUI.h"
#include "CXEfxNormalizeToGUI.h"
#include "CXEfxPitchChangerGUI.h"
#include "CXEfxRTFreqShifterGUI.h"
#include "CXEfxRTTimeStretcherGUI.h"
#include "CXEfxXFadeLoopGUI.h"
#include "CXEfxXPasteGUI.h"
#include "CXEfxXRepeatGUI.h"
#include "CXOffLineEfxPlugDLG.h"
#include "CXViewRegistry.h"

namespace {

// Shows one effect's panel in the off-line sheet, chosen by the first command line word. main
// builds the effect, pairs it with the description of its view and hands both to the dialog, then
// runs the event loop. The sheet's answer arrives as a command to the owner object, which ends the
// loop, after which main releases the effect. The effect and the owner must therefore stay alive
// until the loop returns.
class QuitOnAnswer : public CCommandHandler {
public:
    // Ignores the command number and its data, so whichever command the sheet sends closes the
    // demo.
    bool ObeyCommand(std::int32_t, void*) override
    {
        QApplication::quit();
        return true;
    }
};

// Works for panel classes that have the three constants and belong to "AudioEditor". The generic
// panel belongs to "Instrument", which is why main spells out its description.
template <class T> CXViewNibInfoID PanelOf()
{
    return {T::kKind, T::kViewID, T::kClassName, "AudioEditor"};
}

// The three gains are factors for the head, middle and tail, with 0 as silence and 1 as unchanged:
// 0, 1, 1 fades in. The caller owns the result and has to release it.
CEfxInOutGain* Gain(float inHead, float inMiddle, float inTail)
{
    auto* gain = new CEfxInOutGain();
    CAudioSelection selection(2, 0, 88200);
    gain->Initialize(44100, &selection, inHead, inMiddle, inTail);
    return gain;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    QApplication application(argc, argv);
    CXViewRegistry::RegisterFrameworkClasses();
    // Without an argument the gain panel is shown.
    const std::string which = argc > 1 ? argv[1] : "gain";
    CAudioEffect* effect = nullptr;
    // The generic view is the default, so the last branch below sets only an effect.
    CXViewNibInfoID view{CXAUPlugInNoEditorGUI::kKind, CXAUPlugInNoEditorGUI::kViewID,
                         CXAUPlugInNoEditorGUI::kClassName, "Instrument"};
    if (which == "gain") {
        effect = Gain(1, 1, 1);
        view = PanelOf<CXEfxInOutGainGUI>();
    } else if (which == "fadeinout") {
        effect = Gain(0, 1, 0);
        view = PanelOf<CXEfxFadeInOutGUI>();
    } else if (which == "fadein" || which == "fadeout") {
        // A fade in becomes 0, 1, 1 and a fade out 1, 1, 0; the middle stays at full level in
        // both.
        effect = Gain(which == "fadein" ? 0 : 1, 1, which == "fadein" ? 1 : 0);
        view = which == "fadein" ? PanelOf<CXEfxFadeInGUI>() : PanelOf<CXEfxFadeOutGUI>();
    } else if (which == "silence") {
        effect = Gain(1, 0, 1);
        view = PanelOf<CXEfxFadeOutInGUI>();
    } else if (which == "normalize") {
        // No audio is read here, so the peak, its position and the RMS level are set by hand. The
        // position lies inside the 88200 frames of the selection handed to the sheet.
        CEfxNormalizeTo::NormalizeToPrms prms;
        prms.peakValue = -0.5;
        prms.peakPosition = 66150;
        prms.rmsLevel = 0.12;
        auto* normalizer = new CEfxNormalizeTo();
        normalizer->Initialize(2, &prms);
        effect = normalizer;
        view = PanelOf<CXEfxNormalizeToGUI>();
    } else if (which == "pitch") {
        auto* pitch = new CEfxPitchChanger();
        pitch->Initialize();
        effect = pitch;
        view = PanelOf<CXEfxPitchChangerGUI>();
    } else if (which == "shift") {
        auto* shift = new CEfxRTFreqShifter();
        shift->Initialize(44100);
        effect = shift;
        view = PanelOf<CXEfxRTFreqShifterGUI>();
    } else if (which == "stretch") {
        auto* stretch = new CEfxRTTimeStretcher();
        // The same two seconds of sound as in the other branches, but with a source tempo of 0.
        stretch->Initialize(88200, 44100, 0.0f);
        effect = stretch;
        view = PanelOf<CXEfxRTTimeStretcherGUI>();
    } else if (which == "xloop" || which == "repeat") {
        // Both words use the same loop effect with the same values and differ only in the panel.
        auto* loop = new CEfxXFadeLoop();
        loop->Initialize(44100, 10000, 30000);
        effect = loop;
        view = which == "xloop" ? PanelOf<CXEfxXFadeLoopGUI>() : PanelOf<CXEfxXRepeatGUI>();
    } else if (which == "xpaste") {
        auto* paste = new CEfxXPaste();
        CAudioSelection range(2, 1000, 45100);
        paste->Initialize(44100, &range, 44100, 44100);
        effect = paste;
        view = PanelOf<CXEfxXPasteGUI>();
    } else if (which == "xfade" || which == "mix") {
        CAudioSelection range(2, 0, 88200);
        // CEfxXReplace derives from CEfxMix, so one pointer serves both words and the setup is
        // shared.
        CEfxMix* mix = which == "xfade" ? new CEfxXReplace() : new CEfxMix();
        mix->Initialize(44100, &range, &range);
        effect = mix;
        view = which == "xfade" ? PanelOf<CXEfxXFadeGUI>() : PanelOf<CXEfxMixGUI>();
    } else {
        // Reached by "generic" and also by any word not matched above, so a mistyped name shows
        // the equalizer instead of an error.
        auto* eq = new CEfx7BandsEQ();
        eq->Initialize();
        effect = eq;
    }
    QWidget window;
    window.resize(1000, 620);
    window.setWindowTitle("Editor");
    window.show();
    QuitOnAnswer owner;
    CEditorProcessing::ProcessEfxMsg message;
    message.title = which;
    message.prms = new CEPrmsProcessEffx();
    message.selection = new CAudioSelection(2, 0, 88200);
    // This call only opens the sheet; the answer comes while the event loop below is running. A
    // nonzero status means there is no sheet to answer, so main returns 1 without entering a loop
    // that nothing would end.
    const OSStatus status = CXOffLineEfxPlugDLG::ExecuteDialog(&window, &owner, view, effect, nullptr,
                                                               effect->GetIfFeatureNeeded(1),
                                                               effect->GetIfFeatureNeeded(2), message);
    if (status != 0)
        return 1;
    const int result = application.exec();
    // Released only after the loop has ended, because the panel works on the effect until then.
    effect->Release(nullptr);
    return result;
}
