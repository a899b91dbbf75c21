#pragma once
// The panel of "Mix" on CEfxMix: two "Change Gain" panels side by side, the
// first on the envelope of the audio already in the selection, the second on
// the envelope of the clipboard's audio mixed into it. Each half is made
// from the window "CXEfxMixSubGUI" and talks to its own envelope alone; the
// mix panel has no controls of its own.

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CEfxMix;
class CXEfxInOutGainGUI;

class CXEfxMixGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxMixGUI";
    static constexpr OSType kKind = TypeCode("mixG");
    static constexpr std::int32_t kViewID = 6156;
    static constexpr const char* kSubWindow = "CXEfxMixSubGUI";

    explicit CXEfxMixGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;

    // The half on the selection's audio (1) or on the mixed-in audio (2);
    // null when its view could not be loaded.
    CXEfxInOutGainGUI* GetSubPanel(int inWhich) const { return inWhich == 1 ? mFirst : inWhich == 2 ? mSecond : nullptr; }

protected:
    OSStatus SetManagerSelf() override;

private:
    // A half made from the sub-panel window, its left edge at inX; null
    // when the window or its view is missing. outWidth gets its width.
    CXEfxInOutGainGUI* MakeSubPanel(int inX, int* outWidth);

    CXEfxInOutGainGUI* mFirst = nullptr;
    CXEfxInOutGainGUI* mSecond = nullptr;
};
