#pragma once
// The panel of "Normalize To" on CEfxNormalizeTo: the level statistics of the
// selection measured before the sheet opened (peak frame, time, value and
// level, RMS in percent and dB, clipped samples and their ratio) and the
// target level slider (2002, dB over the table -96 ... +6, "-INF" at the
// bottom), which starts at the peak's own level and sends command 142; the
// option check box (2105) sends command 144.

#include <memory>
#include <string>

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CEfxNormalizeTo;
class CXControlWrapper;

class CXEfxNormalizeToGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfxNormalizeToGUI";
    static constexpr OSType kKind = TypeCode("nrTG");
    static constexpr std::int32_t kViewID = 6163;
    static constexpr std::int32_t kLevelSlider = 2002;
    static constexpr std::int32_t kOptionBox = 2105;

    explicit CXEfxNormalizeToGUI(QWidget* inParent = nullptr);
    ~CXEfxNormalizeToGUI() override;
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    // The text of read-out inID (2100 to 2108); empty when it is missing.
    std::string GetReadOut(std::int32_t inID) const;
    // Milliseconds as hours:minutes:seconds:milliseconds.
    static std::string TimeText(std::uint64_t inMilliseconds);

protected:
    OSStatus SetManagerSelf() override;

private:
    CEfxNormalizeTo* GetNormalizer() const;
    std::unique_ptr<CXControlWrapper> mOption;
};
