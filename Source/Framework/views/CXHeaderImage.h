#pragma once
// An image view with a one-point line on its left edge: the header strip
// above the columns of list windows.

#include "CXImage.h"
#include "RGBColor.h"

class CXHeaderImage : public CXImage {
public:
    using Prms = CXImagePrms;
    static constexpr const char* kClassName = "CXHeaderImage";
    static constexpr OSType kKind = TypeCode("hImg");

    using CXImage::CXImage;
    OSType GetKind() const override { return kKind; }

    void SetLeftBorderColor(const RGBColor& inColor);
    const RGBColor& GetLeftBorderColor() const { return mLeftBorderColor; }
    void Draw(QPainter& ioPainter) override;

private:
    RGBColor mLeftBorderColor{7500, 7500, 7500};
};
