#pragma once
// The panel of the chorus in its insert window: the delay 0 to 30 ms
// (command 141), the modulation depth as a position (145), the modulation
// rate 0 to 5 Hz (146), the dry/wet mix as a position (143), and a bypass
// button.

#include <cstdint>
#include <vector>

#include "CXEfxControlsGUI.h"
#include "CXViewPrms.h"

class CXEfxChorusGUI : public CXEfxControlsGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxChorusGUI";
    static constexpr const char* kWindowName = "CXEfxChorus2GUI";
    static constexpr OSType kKind = TypeCode("efxC");
    static constexpr std::int32_t kViewID = 6106;
    static constexpr std::int32_t kDelay = 4000;
    static constexpr std::int32_t kDepth = 4010;
    static constexpr std::int32_t kRate = 4020;
    static constexpr std::int32_t kMix = 4030;
    static constexpr double kMaxDelayMs = 30.0;
    static constexpr double kMaxRateHz = 5.0;

    explicit CXEfxChorusGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

protected:
    const std::vector<Control>& GetControls() const override;
    bool EditsEffect() const override;
    void SetScale(const Control& inControl, CXStandardSlider* ioSlider) override;
    const char* BindingName() const override { return "CXEfxChorusGUI::SetManagerSelf"; }
};
