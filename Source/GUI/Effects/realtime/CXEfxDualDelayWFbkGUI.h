#pragma once
// The panel of the dual feedback delay in its insert window: for each of the
// two lines a delay time (0 to the longest delay, ms), a feedback depth
// (position) and a feedback cut-off (band-frequency table, Hz), one dry/wet
// balance, a bypass button and a link button. While linked (the panel starts
// linked; the effect knows nothing of it), a change of one line is sent to
// the other line as well. Each line shows its delay as a tempo in its tempo
// field; a tempo typed into either field goes to both lines while linked.

#include <cstdint>
#include <vector>

#include "CXEfxDelayControlsGUI.h"
#include "CXViewPrms.h"

class CXEfxDualDelayWFbkGUI : public CXEfxDelayControlsGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxDualDelayWFbkGUI";
    static constexpr const char* kWindowName = "CXEfxDualDelayWFbk2GUI";
    static constexpr OSType kKind = TypeCode("eDDx");
    static constexpr std::int32_t kViewID = 6112;
    static constexpr std::int32_t kDelay = 4000;     // second line: + kSecondLine
    static constexpr std::int32_t kTempo = 4004;
    static constexpr std::int32_t kFeedback = 4010;
    static constexpr std::int32_t kCutOff = 4020;
    static constexpr std::int32_t kBalance = 4030;
    static constexpr std::int32_t kSecondLine = 10000;
    static constexpr std::int32_t kMsgLink = 4200;

    explicit CXEfxDualDelayWFbkGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    bool IsLinked() const { return mLinked; }

protected:
    const std::vector<Control>& GetControls() const override;
    const std::vector<TempoField>& GetTempoFields() const override;
    bool EditsEffect() const override;
    void SetScale(const Control& inControl, CXStandardSlider* ioSlider) override;
    const char* BindingName() const override { return "CXEfxDualDelayWFbkGUI::SetManagerSelf"; }
    void ControlSent(const Control& inControl, float inValue) override;

private:
    QAbstractButton* mLink = nullptr;
    bool mLinked = true;
};
