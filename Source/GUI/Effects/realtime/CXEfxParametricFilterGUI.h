#pragma once
// The panel of the four-band parametric filter in its insert window: per
// band a frequency control over the table 20, 200, 1000, 2000, 4000, 10000,
// 16000 Hz (command 141 with band and Hz), a Q control whose field counts
// 0 to 5 and which sends its position 0 to 1 (142) and a gain control from
// -18 to +18 dB (143); a reset button (115) and a bypass button.

#include <cstdint>

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CEfxParametricFilter;
class QAbstractButton;

class CXEfxParametricFilterGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxParametricFilterGUI";
    static constexpr const char* kWindowName = "CXEfxParametricFilter2GUI";
    static constexpr OSType kKind = TypeCode("ePRf");
    static constexpr std::int32_t kViewID = 6104;
    static constexpr std::int32_t kBands = 4;
    static constexpr std::int32_t kFirstControl = 4000; // + 10 x band + (0 frequency, 1 Q, 2 gain)
    static constexpr std::int32_t kMsgReset = 4400;
    static constexpr double kFrequencyTable[7] = {20.0, 200.0, 1000.0, 2000.0, 4000.0, 10000.0, 16000.0};

    explicit CXEfxParametricFilterGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    void DoUpdateAllParameters() override;
    static std::int32_t ControlID(std::int32_t inBand, std::int32_t inWhich) { return kFirstControl + 10 * inBand + inWhich; }

protected:
    OSStatus SetManagerSelf() override;

private:
    CEfxParametricFilter* GetFilter() const;
    void ShowBand(std::uint32_t inBand, float inFrequency, float inQ, float inGain);

    QAbstractButton* mBypass = nullptr;
};
