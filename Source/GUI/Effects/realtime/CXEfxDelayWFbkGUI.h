#pragma once
// The panel of the feedback delay in its insert window: the delay time from
// 0 to the effect's longest delay in ms (command 141), the feedback depth
// and the dry/wet balance as positions 0 to 1 (145, 143), the cut-off of the
// filter in the feedback path over the band-frequency table 20 Hz to 16 kHz
// (146), and a bypass button. Each control moves when the effect announces
// its value (a program change replays them all).

#include <cstdint>

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CEfxDelayWFbk;
class QAbstractButton;

class CXEfxDelayWFbkGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxDelayWFbkGUI";
    static constexpr const char* kWindowName = "CXEfxDelayWFbk2GUI";
    static constexpr OSType kKind = TypeCode("eDFx");
    static constexpr std::int32_t kViewID = 6110;
    static constexpr std::int32_t kDelay = 4000;
    static constexpr std::int32_t kFeedback = 4010;
    static constexpr std::int32_t kCutOff = 4020;
    static constexpr std::int32_t kBalance = 4030;

    explicit CXEfxDelayWFbkGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;

private:
    // One control: its command, the effect's parameter, whether it sends its
    // position (else its table value).
    struct Control {
        std::int32_t id;
        std::int32_t command;
        std::uint32_t parameter;
        bool sendsPosition;
    };
    static const Control kControls[4];
    CEfxDelayWFbk* GetDelay() const;
    void Show(const Control& inControl, float inValue);

    QAbstractButton* mBypass = nullptr;
};
