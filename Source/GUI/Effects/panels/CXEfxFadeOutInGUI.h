#pragma once
// The panel of "Silence with Fades": the fade panel with the falling icons on
// the first menu (the audio fades into the silence) and the rising icons on
// the second (it comes back out of it).

#include "CXEfxFadeInOutGUI.h"

class CXEfxFadeOutInGUI : public CXEfxFadeInOutGUI {
public:
    static constexpr const char* kClassName = "CXEfxFadeOutInGUI";
    static constexpr OSType kKind = TypeCode("oifG");
    static constexpr std::int32_t kViewID = 6158;

    explicit CXEfxFadeOutInGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

protected:
    OSStatus SetFadeInMenuIcons(CXMenuController* inMenu) override;
    OSStatus SetFadeOutMenuIcons(CXMenuController* inMenu) override;
};
