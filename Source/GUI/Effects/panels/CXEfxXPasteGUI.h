#pragma once
// The panel of the cross-fade paste on CEfxXPaste: the fade-in and fade-out
// length sliders (2000, 2001, milliseconds in the fields 5000, 5001) send
// commands 141 and 142 in frames (the full travel is half the longest fade),
// the curve menus (2010, 2011) commands 143 and 144 with the item's exponent.

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CEfxXPaste;

class CXEfxXPasteGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxXPasteGUI";
    static constexpr OSType kKind = TypeCode("xpsG");
    static constexpr std::int32_t kViewID = 6157;
    static constexpr std::int32_t kFadeInSlider = 2000;
    static constexpr std::int32_t kFadeOutSlider = 2001;
    static constexpr std::int32_t kFadeInMenu = 2010;
    static constexpr std::int32_t kFadeOutMenu = 2011;

    explicit CXEfxXPasteGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;

private:
    CEfxXPaste* GetPaste() const;
    double MaximumOf(std::int32_t inSlider) const;
};
