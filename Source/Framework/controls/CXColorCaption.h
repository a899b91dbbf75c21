/*
 * Declares the settings as read from a placeholder and the caption that uses them, both built on
 * their CXCaption counterparts.
 */
#pragma once
// A caption with an optional background colour. Properties under Ccap:
// D002, D003, D004 red, green, blue (16 bit), D001 use the background.

#include <cstdint>

#include "CXCaption.h"

struct CXColorCaptionPrms : CXCaptionPrms {
    std::int32_t mRed = 65025;
    std::int32_t mGreen = 65025;
    std::int32_t mBlue = 65025;
    // A 32-bit number because it is read and passed on as a Long; the caption turns it into a
    // bool.
    std::int32_t mUseBackground = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};

class CXColorCaption : public CXCaption {
public:
    using Prms = CXColorCaptionPrms;
    static constexpr const char* kClassName = "CXColorCaption";
    static constexpr OSType kKind = TypeCode("Ccap");

    using CXCaption::CXCaption;
    OSType GetKind() const override { return kKind; }
    OSStatus Initialize(const ParamBag& inParams) override;
    void Draw(QPainter& ioPainter) override;

    // Also switches the background on, so a colour set here shows without a call of
    // SetUseBackColor.
    void SetColor(const RGBColor& inColor);
    void SetUseBackColor(bool inUse);
    bool GetUseBackColor() const { return mUseBackground; }
    const RGBColor& GetColor() const { return mBackground; }

private:
    RGBColor mBackground{65025, 65025, 65025};
    bool mUseBackground = false;
};
