#pragma once
// A button showing a colour: a click (pressed and released over it) opens
// the colour dialog with the swatch's colour and prompt; a confirmed colour
// becomes the swatch's, which redraws and broadcasts its value message with a
// pointer to the colour. Drawn as the colour inset by 3 points over a grey
// shadow 3 points right and down, darkened while pressed. Properties under
// cxSW: C001 red, C002 green, C003 blue (0 to 65535; a swatch given only some
// stays white).

#include <cstdint>
#include <functional>
#include <string>

#include "CXControl.h"
#include "CXViewPrms.h"
#include "RGBColor.h"

struct CXColorSwatchControlPrms : CXViewPrms {
    std::uint16_t mRed = 65535;
    std::uint16_t mGreen = 65535;
    std::uint16_t mBlue = 65535;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXColorSwatchControl : public CXControl {
public:
    using Prms = CXColorSwatchControlPrms;
    static constexpr const char* kClassName = "CXColorSwatchControl";
    static constexpr OSType kKind = TypeCode("cxSW");

    explicit CXColorSwatchControl(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;

    void SetSwatchColor(const RGBColor& inColor);
    void GetSwatchColor(RGBColor& outColor) const { outColor = mColor; }
    void SetPushedState(bool inPushed) { SetValue(inPushed ? 1 : 0, false); }
    // The prompt of the colour dialog.
    std::string GetDescriptor() const override { return mPrompt; }
    OSStatus SetDescriptor(const std::string& inText) override;
    void BroadcastValueMessage() override;

    void Draw(QPainter& ioPainter) override;
    OSStatus StartTracking(const QPointF& inPoint, std::uint32_t inModifiers) override;
    OSStatus HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                           std::uint32_t inModifiers) override;
    OSStatus EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t inModifiers) override;

    // The colour dialog (a non-native QColorDialog run by the modal runner):
    // true with the chosen colour when confirmed.
    static bool PickColor(const std::string& inPrompt, RGBColor& ioColor, QWidget* inParent);

private:
    RGBColor mColor{65535, 65535, 65535};
    std::string mPrompt;
};
