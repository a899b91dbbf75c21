#pragma once
// The panel of the four-tap delay in its insert window: for each tap t its
// delay (0 to the longest delay, ms), feedback depth (position), feedback
// cut-off (band-frequency table, Hz), level (position) and pan (position,
// shown from -64 to +64), each sent with the tap's number; one dry/wet
// balance and a bypass button. Tap t's controls are numbered from
// 3100 + 100 t. Each tap shows its delay as a tempo in its tempo field
// (3103 + 100 t).

#include <cstdint>
#include <vector>

#include "CXEfxDelayControlsGUI.h"
#include "CXViewPrms.h"

class CXEfxMultiTapDelayWFbkGUI : public CXEfxDelayControlsGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxMultiTapDelayWFbkGUI";
    static constexpr const char* kWindowName = "CXEfxMultiTapDelayWFbk2GUI";
    static constexpr OSType kKind = TypeCode("eMtD");
    static constexpr std::int32_t kViewID = 6114;
    static constexpr std::int32_t kTaps = 4;
    static constexpr std::int32_t kBalance = 3000;
    enum Which : std::int32_t { kDelay = 0, kTempo = 3, kFeedback = 10, kCutOff = 20, kLevel = 30, kPan = 40 };
    static std::int32_t ControlID(std::int32_t inTap, Which inWhich) { return 3100 + 100 * inTap + inWhich; }

    explicit CXEfxMultiTapDelayWFbkGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

protected:
    const std::vector<Control>& GetControls() const override;
    const std::vector<TempoField>& GetTempoFields() const override;
    // Every tap needs a longest delay: binding to an effect without one fails
    // with 'asrt'.
    OSStatus NoLongestDelayStatus() const override;
    bool EditsEffect() const override;
    void SetScale(const Control& inControl, CXStandardSlider* ioSlider) override;
    const char* BindingName() const override { return "CXEfxMultiTapDelayWFbkGUI::SetManagerSelf"; }
    OSStatus SendValue(const Control& inControl, float inValue) override;
    bool ValueOfAnnouncement(const Control& inControl, std::int32_t inMessage, const void* inParam,
                             float* outValue) const override;
};
