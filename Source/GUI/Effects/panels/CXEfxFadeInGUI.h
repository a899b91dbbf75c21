#pragma once
// The panel of "Fade In": only the fade-in slider (2000) and curve menu (2010); the slider's travel
// covers the whole selection.

#include "CXEfxFadeInOutGUI.h"

class CXEfxFadeInGUI : public CXEfxFadeInOutGUI {
public:
    static constexpr const char* kClassName = "CXEfxFadeInGUI";
    static constexpr OSType kKind = TypeCode("finG");
    static constexpr std::int32_t kViewID = 6153;

    explicit CXEfxFadeInGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;

protected:
    double FadeShare() const override { return 1.0; }
    bool HasFadeIn() const override { return true; }
    bool HasFadeOut() const override { return false; }
    const char* BindingName() const override { return "CXEfxFadeInGUI::SetManagerSelf"; }
};
