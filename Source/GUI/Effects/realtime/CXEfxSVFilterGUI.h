#pragma once
// The panel of the resonant state-variable filter (low, high and band pass,
// band reject) in its insert window: a cut-off control over the table 20,
// 300, 750, 1250, 2250, 4000, 7500 Hz (command 141 with the Hz), a resonance
// control whose field counts 0 to 255 and which sends its position 0 to 1
// (142), two slope buttons (143 with 1 or 2) and a bypass button.

#include <cstdint>

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CEfxSVFilter;
class QAbstractButton;

class CXEfxSVFilterGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxSVFilterGUI";
    static constexpr const char* kWindowName = "CXEfxSVFilter2GUI";
    static constexpr OSType kKind = TypeCode("eLPf");
    static constexpr std::int32_t kViewID = 6102;
    static constexpr std::int32_t kCutOff = 4000;
    static constexpr std::int32_t kResonance = 4010;
    static constexpr std::int32_t kFirstSlope = 7001;
    static constexpr std::int32_t kSecondSlope = 7002;
    static constexpr double kCutOffTable[7] = {20.0, 300.0, 750.0, 1250.0, 2250.0, 4000.0, 7500.0};

    explicit CXEfxSVFilterGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;

private:
    CEfxSVFilter* GetFilter() const;
    void ShowSlope(std::int32_t inSlope);

    QAbstractButton* mSlopes[2] = {nullptr, nullptr};
    QAbstractButton* mBypass = nullptr;
};
