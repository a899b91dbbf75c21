#pragma once
// The panel of "Fade Out": only the fade-out slider (2001) and curve menu (2011); the slider's travel
// covers the whole selection.

#include "CXEfxFadeInOutGUI.h"

class CXEfxFadeOutGUI : public CXEfxFadeInOutGUI {
public:
    static constexpr const char* kClassName = "CXEfxFadeOutGUI";
    static constexpr OSType kKind = TypeCode("fouG");
    static constexpr std::int32_t kViewID = 6154;

    explicit CXEfxFadeOutGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;

protected:
    double FadeShare() const override { return 1.0; }
    bool HasFadeIn() const override { return false; }
    bool HasFadeOut() const override { return true; }
    const char* BindingName() const override { return "CXEfxFadeOutGUI::SetManagerSelf"; }
};
