#pragma once
// The panel of the feedback delay in its insert window: the delay time from
// 0 to the effect's longest delay in ms (command 141), the feedback depth
// and the dry/wet balance as positions 0 to 1 (145, 143), the cut-off of the
// filter in the feedback path over the band-frequency table 20 Hz to 16 kHz
// (146), a bypass button, and the delay shown as a tempo in its tempo field.

#include <cstdint>
#include <vector>

#include "CXEfxDelayControlsGUI.h"
#include "CXViewPrms.h"

class CXEfxDelayWFbkGUI : public CXEfxDelayControlsGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxDelayWFbkGUI";
    static constexpr const char* kWindowName = "CXEfxDelayWFbk2GUI";
    static constexpr OSType kKind = TypeCode("eDFx");
    static constexpr std::int32_t kViewID = 6110;
    static constexpr std::int32_t kDelay = 4000;
    static constexpr std::int32_t kTempo = 4004;
    static constexpr std::int32_t kFeedback = 4010;
    static constexpr std::int32_t kCutOff = 4020;
    static constexpr std::int32_t kBalance = 4030;

    explicit CXEfxDelayWFbkGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

protected:
    const std::vector<Control>& GetControls() const override;
    const std::vector<TempoField>& GetTempoFields() const override;
    bool EditsEffect() const override;
    void SetScale(const Control& inControl, CXStandardSlider* ioSlider) override;
    const char* BindingName() const override { return "CXEfxDelayWFbkGUI::SetManagerSelf"; }
};
