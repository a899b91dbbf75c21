#pragma once
// The panel of "Fade In&Out" (and the base of the other fade and gain
// panels) on CEfxInOutGain: the fade-in and fade-out length sliders (2000,
// 2001, whole milliseconds in the fields 5000, 5001) send commands 154 and
// 155 in frames, the curve menus (2010, 2011) commands 156 and 157 with the
// item's exponent. A fade covers at most half the selection here.

#include <cstdint>

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CEfxEnvelope;
class CEfxInOutGain;

class CXEfxFadeInOutGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxFadeInOutGUI";
    static constexpr OSType kKind = TypeCode("iofG");
    static constexpr std::int32_t kViewID = 6151;
    static constexpr std::int32_t kFadeInSlider = 2000;
    static constexpr std::int32_t kFadeOutSlider = 2001;
    static constexpr std::int32_t kFadeInMenu = 2010;
    static constexpr std::int32_t kFadeOutMenu = 2011;

    explicit CXEfxFadeInOutGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    // What the fade controls read from the bound effect: the longest fade
    // range (the selection), the channel code of the commands, the rate, the
    // envelope whose stage exponents the menus show and the envelope whose
    // fade lengths the sliders show at binding (null: the sliders stay).
    struct FadeFacts {
        std::uint64_t maxLength = 0;
        std::int16_t channel = 2;
        double rate = 0.0;
        const CEfxEnvelope* curves = nullptr;
        const CEfxInOutGain* lengths = nullptr;
    };
    // False when no effect of the panel's kind is bound.
    virtual bool GetFadeFacts(FadeFacts& outFacts) const;

    OSStatus SetManagerSelf() override;
    CEfxInOutGain* GetInOutGain() const;
    // The share of the selection a slider's full travel stands for.
    virtual double FadeShare() const { return 0.5; }
    // The controls this panel has: both fades or one of them.
    virtual bool HasFadeIn() const { return true; }
    virtual bool HasFadeOut() const { return true; }
    // The menus' icons (rising for the fade-in, falling for the fade-out).
    virtual OSStatus SetFadeInMenuIcons(CXMenuController* inMenu);
    virtual OSStatus SetFadeOutMenuIcons(CXMenuController* inMenu);
    // The name the debug report gives a failed binding.
    virtual const char* BindingName() const { return "CXEfxFadeInOutGUI::SetManagerSelf"; }
    // The building and binding steps of the fades, for the subclasses.
    OSStatus BuildFades(QWidget* inView, std::uint16_t inFadeInItem, std::uint16_t inFadeOutItem);
    void BindFades(const FadeFacts& inFacts);
};
