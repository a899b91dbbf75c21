#pragma once
// The panel of "X-Fade Loop" on CEfxXFadeLoop: the cross-fade length slider
// (2000, milliseconds in the field 5000; its travel covers the longest
// cross-fade the loop allows) sends command 141 in frames, the curve menu
// (2010) command 142 with the item's exponent.

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CEfxXFadeLoop;

class CXEfxXFadeLoopGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxXFadeLoopGUI";
    static constexpr OSType kKind = TypeCode("xflG");
    static constexpr std::int32_t kViewID = 6152;
    static constexpr std::int32_t kLengthSlider = 2000;
    static constexpr std::int32_t kCurveMenu = 2010;

    explicit CXEfxXFadeLoopGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;
    CEfxXFadeLoop* GetLoop() const;
};
