#pragma once
// The panel of the 7-band graphic equaliser in its insert window: one row of
// seven faders per channel (-18 to +18 dB), each captioned with its band's
// centre frequency, a link button that makes both rows move together, a
// reset button that flattens every band and a bypass button. A fader sends
// command 142 with (channel, band, dB) and moves when the effect announces
// it, so with the link on the other row follows through the effect's echo.

#include <cstdint>
#include <string>

#include "CXDSPEffectGUI.h"
#include "CXViewPrms.h"

class CEfx7BandsEQ;
class QAbstractButton;

class CXEfx7BandsEQGUI : public CXDSPEffectGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXEfx7BandsEQGUI";
    static constexpr const char* kWindowName = "CXEfx7BandsEQ2GUI";
    static constexpr OSType kKind = TypeCode("e7eq");
    static constexpr std::int32_t kViewID = 6100;
    static constexpr std::int32_t kBands = 7;
    static constexpr std::int32_t kFirstFader = 4000;  // + 10 x channel + band
    static constexpr std::int32_t kFirstField = 5000;
    static constexpr std::int32_t kFirstCaption = 6000;
    static constexpr std::int32_t kMsgLink = 4200;
    static constexpr std::int32_t kMsgReset = 4400;
    static constexpr double kMinDB = -18.0;
    static constexpr double kMaxDB = 18.0;

    explicit CXEfx7BandsEQGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus FinishCreate(QWidget* inView) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    void DoUpdateAllParameters() override;

    // The caption of a band: "60Hz", "1kHz", "2.4kHz" (one decimal where the
    // kilohertz are not whole).
    static std::string BandCaption(float inHertz);
    static std::int32_t FaderID(std::int32_t inChannel, std::int32_t inBand) { return kFirstFader + 10 * inChannel + inBand; }
    QAbstractButton* GetLinkButton() const { return mLink; }

protected:
    OSStatus SetManagerSelf() override;

private:
    CEfx7BandsEQ* GetEQ() const;
    void ShowParameters();

    QAbstractButton* mLink = nullptr;
    QAbstractButton* mReset = nullptr;
    QAbstractButton* mBypass = nullptr;
};
