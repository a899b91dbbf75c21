#pragma once
// The panel of the stereoizer in its insert window: the delay 0 to 30 ms
// (command 141) and a bypass button.

#include <cstdint>
#include <vector>

#include "CXEfxControlsGUI.h"
#include "CXViewPrms.h"

class CXEfxStereoizerGUI : public CXEfxControlsGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxStereoizerGUI";
    static constexpr const char* kWindowName = "CXEfxStereoizer2GUI";
    static constexpr OSType kKind = TypeCode("eStz");
    static constexpr std::int32_t kViewID = 6108;
    static constexpr std::int32_t kDelay = 4000;

    explicit CXEfxStereoizerGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

protected:
    const std::vector<Control>& GetControls() const override;
    bool EditsEffect() const override;
    void SetScale(const Control& inControl, CXStandardSlider* ioSlider) override;
    const char* BindingName() const override { return "CXEfxStereoizerGUI::SetManagerSelf"; }
};
