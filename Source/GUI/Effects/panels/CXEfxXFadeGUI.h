#pragma once
// The panel of "Replace With X-Fade" and "Copy Channel" on CEfxXFade: the
// start and end cross-fade sliders (2000, 2001, milliseconds in the fields
// 5000, 5001; a full travel is half the selection) send commands 154 and 155
// in frames, the curve menus (2010, 2011) commands 156 and 157 with the
// item's exponent. The effect passes every fade command to both of its
// envelopes, so one length sets the fade out of the old audio and the fade
// into the new one. The sliders start where the effect's fades are: at 0.

#include "CXEfxFadeInOutGUI.h"

class CEfxXFade;

class CXEfxXFadeGUI : public CXEfxFadeInOutGUI {
public:
    static constexpr const char* kClassName = "CXEfxXFadeGUI";
    static constexpr OSType kKind = TypeCode("xrlG");
    static constexpr std::int32_t kViewID = 6162;

    explicit CXEfxXFadeGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

protected:
    bool GetFadeFacts(FadeFacts& outFacts) const override;
    OSStatus SetFadeInMenuIcons(CXMenuController* inMenu) override;
    OSStatus SetFadeOutMenuIcons(CXMenuController* inMenu) override;
    const char* BindingName() const override { return "CXEfxXFadeGUI::SetManagerSelf"; }

private:
    CEfxXFade* GetXFade() const;
};
