#pragma once
// The panel of both reverbs (feedback-delay network and all-pass) in their
// insert window: the pre-delay from 0 to the effect's longest pre-delay in
// ms (command 141), the decay and the high-frequency damping as positions
// (142, 143), the dry/wet balance 0 to 1 (144), and a bypass button.

#include <cstdint>
#include <vector>

#include "CXEfxControlsGUI.h"
#include "CXViewPrms.h"

class CXEfxReverbGUI : public CXEfxControlsGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxReverbGUI";
    static constexpr const char* kWindowName = "CXEfxReverb2GUI";
    static constexpr OSType kKind = TypeCode("eRVx");
    static constexpr std::int32_t kViewID = 6116;
    static constexpr std::int32_t kPreDelay = 4000;
    static constexpr std::int32_t kDamping = 4010;
    static constexpr std::int32_t kDecay = 4020;
    static constexpr std::int32_t kBalance = 4030;

    explicit CXEfxReverbGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

protected:
    const std::vector<Control>& GetControls() const override;
    bool EditsEffect() const override;
    void SetScale(const Control& inControl, CXStandardSlider* ioSlider) override;
    const char* BindingName() const override { return "CXEfxReverbGUI::SetManagerSelf"; }
};
