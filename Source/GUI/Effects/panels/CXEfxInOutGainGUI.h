#pragma once
// The panel of "Change Gain" (and each half of the mix panel): the fades of
// the fade panel plus the gain slider (2002, dB in the field 5002 over the
// table -96, -48, -24, -12, -6, -3, 0, +6; "-INF" at the bottom), which sends
// command 152 with the amplitude (0.0 at the bottom of its travel).

#include "CXEfxFadeInOutGUI.h"

class CXEfxInOutGainGUI : public CXEfxFadeInOutGUI {
public:
    static constexpr const char* kClassName = "CXEfxInOutGainGUI";
    static constexpr OSType kKind = TypeCode("iogG");
    static constexpr std::int32_t kViewID = 6150;
    static constexpr std::int32_t kGainSlider = 2002;

    explicit CXEfxInOutGainGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    // The gain slider's table of levels in dB.
    static const double kGainTable[8];

protected:
    OSStatus SetManagerSelf() override;
    const char* BindingName() const override { return "CXEfxInOutGainGUI::SetManagerSelf"; }
};
